// rc: compiles a resource script into a C++ source holding the module's resource table.
#include "compiler.h"
#include "diagnostics.h"

#include <kodrin_version.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void Usage(FILE* to)
{
    std::fprintf(to,
        "usage: rc [-I dir]... [-D name[=value]]... [--depfile file] -o output.cpp script.rc\n"
        "       rc --help | --version\n");
}

// Writes through a temporary beside the target, so the target is either the old file or the
// whole new one.
bool WriteAtomically(const std::string& path, const std::string& text)
{
    std::string temporary = path + ".tmp." + std::to_string(::getpid());
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "rc: error: cannot write '%s': %s\n", temporary.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "rc: error: cannot write '%s': %s\n", path.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// A path in Makefile syntax, as ninja and make read a depfile.
std::string DepfileEscape(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out.push_back('\\');
        if (c == '$')
            out.push_back('$');
        out.push_back(c);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    rc::CompileOptions options;
    std::string output, depfile, script;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* option) -> std::string {
            if (arg.size() > std::strlen(option))
                return arg.substr(std::strlen(option));
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rc: error: %s needs a value\n", option);
                std::exit(1);
            }
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return kodrin::AnsweredStatus("rc");
        }
        if (arg == "--version") {
            std::fputs(KODRIN_VERSION_LINE("rc"), stdout);
            return kodrin::AnsweredStatus("rc");
        }
        if (arg.rfind("-I", 0) == 0) {
            options.includeDirs.push_back(value("-I"));
        } else if (arg.rfind("-D", 0) == 0) {
            std::string define = value("-D");
            size_t eq = define.find('=');
            options.defines.emplace_back(
                define.substr(0, eq), eq == std::string::npos ? "1" : define.substr(eq + 1));
        } else if (arg == "-o") {
            output = value("-o");
        } else if (arg == "--depfile") {
            depfile = value("--depfile");
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "rc: error: unknown option '%s'\n", arg.c_str());
            Usage(stderr);
            return 1;
        } else if (script.empty()) {
            script = arg;
        } else {
            std::fprintf(stderr, "rc: error: more than one script given ('%s' and '%s')\n", script.c_str(),
                arg.c_str());
            return 1;
        }
    }
    if (script.empty() || output.empty()) {
        Usage(stderr);
        return 1;
    }

    try {
        rc::DiskFileSystem files;
        rc::CompileResult result = rc::CompileScript(files, script, options);
        std::string source = rc::GenerateSource(result.resources, script);
        if (!depfile.empty()) {
            std::string deps = DepfileEscape(output) + ":";
            for (const std::string& d : result.dependencies)
                deps += " \\\n  " + DepfileEscape(d);
            if (!WriteAtomically(depfile, deps + "\n"))
                return 1;
        }
        if (!WriteAtomically(output, source))
            return 1;
        return 0;
    } catch (const rc::CompileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rc: error: %s\n", e.what());
    }
    // A failed compilation leaves no output behind, so nothing stale gets built.
    std::remove(output.c_str());
    if (!depfile.empty())
        std::remove(depfile.c_str());
    return 1;
}
