#include "tool.h"

#include "com_ref.h"
#include "compiler.h"
#include "diagnostics.h"
#include "dump.h"
#include "header_writer.h"
#include "kodrin_typelib.h"
#include "msft_writer.h"
#include "oleauto.h"
#include "text.h"

#include <kodrin_version.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace kodrin::midl {

namespace {

constexpr const char* kUsage = "usage: midl [-I dir]... -o OUT.tlb [--header OUT.h] FILE.odl\n"
                               "       midl [-I dir]... --dump FILE\n"
                               "       midl --help | --version\n";

struct Arguments {
    std::vector<std::string> includeDirs;
    std::string output, header, dump, input;
    bool help = false, version = false;
};

bool ParseArguments(const std::vector<std::string>& args, Arguments& a, std::string& problem)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                problem = "'" + arg + "' needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            a.help = true;
            return true;
        } else if (arg == "--version") {
            a.version = true;
            return true;
        } else if (arg == "-I") {
            std::string dir;
            if (!value(dir))
                return false;
            a.includeDirs.push_back(dir);
        } else if (arg.rfind("-I", 0) == 0) {
            a.includeDirs.push_back(arg.substr(2));
        } else if (arg == "-o") {
            if (!value(a.output))
                return false;
        } else if (arg == "--header") {
            if (!value(a.header))
                return false;
        } else if (arg == "--dump") {
            if (!value(a.dump))
                return false;
        } else if (!arg.empty() && arg[0] == '-') {
            problem = "unknown option '" + arg + "'";
            return false;
        } else if (a.input.empty()) {
            a.input = arg;
        } else {
            problem = "more than one input file";
            return false;
        }
    }
    if (!a.dump.empty() ? (!a.input.empty() || !a.output.empty()) : (a.input.empty() || a.output.empty())) {
        problem = "expected either -o OUT.tlb FILE.odl or --dump FILE";
        return false;
    }
    return true;
}

// Writes beside the target, then renames, so that a reader never sees half a file.
class PendingFile {
public:
    explicit PendingFile(std::string path)
        : m_path(std::move(path))
        , m_temp(m_path + ".midl-" + std::to_string(getpid()))
    {
    }
    ~PendingFile()
    {
        if (!m_committed)
            std::remove(m_temp.c_str());
    }
    bool Write(const void* data, size_t size)
    {
        std::ofstream f(m_temp, std::ios::binary | std::ios::trunc);
        f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        f.close();
        return static_cast<bool>(f);
    }
    bool Commit()
    {
        m_committed = std::rename(m_temp.c_str(), m_path.c_str()) == 0;
        return m_committed;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path, m_temp;
    bool m_committed = false;
};

int Compile(const Arguments& a, std::ostream& err)
{
    std::ifstream in(a.input, std::ios::binary);
    if (!in) {
        err << a.input << ": error: cannot read the file\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    CompileOptions options;
    options.includeDirs = a.includeDirs;
    try {
        LibraryModel lib = midl::Compile(a.input, text.str(), options);
        std::vector<uint8_t> tlb = WriteMsft(lib);
        PendingFile tlbFile(a.output);
        if (!tlbFile.Write(tlb.data(), tlb.size())) {
            err << a.output << ": error: cannot write the type library\n";
            return 1;
        }
        std::optional<PendingFile> headerFile;
        if (!a.header.empty()) {
            std::string header = WriteHeader(lib, std::filesystem::path(a.input).filename().string());
            headerFile.emplace(a.header);
            if (!headerFile->Write(header.data(), header.size())) {
                err << a.header << ": error: cannot write the header\n";
                return 1;
            }
        }
        if (!tlbFile.Commit() || (headerFile && !headerFile->Commit())) {
            err << a.output << ": error: cannot move the output into place\n";
            std::remove(a.output.c_str());
            return 1;
        }
        return 0;
    } catch (const CompileError& e) {
        err << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << a.input << ": error: " << e.what() << "\n";
        return 1;
    }
}

ComRef<ITypeLib> LoadFile(const std::string& path, HRESULT& hr)
{
    ComRef<ITypeLib> lib;
    std::u16string wide = WideFromAnsi(path);
    hr = LoadTypeLibEx(reinterpret_cast<LPCOLESTR>(wide.c_str()), REGKIND_NONE, lib.put());
    return lib;
}

int Dump(const Arguments& a, std::ostream& out, std::ostream& err)
{
    HRESULT hr = S_OK;
    ComRef<ITypeLib> lib = LoadFile(a.dump, hr);
    if (!lib) {
        char code[16];
        snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        err << a.dump << ": error: cannot load the type library (" << code << ")\n";
        return 1;
    }
    // Imports found beside the library or in -I folders stay loaded while the dump resolves names.
    std::vector<ComRef<ITypeLib>> imports;
    ComRef<IKodrinTypeLibImports> list;
    if (SUCCEEDED(lib->QueryInterface(IID_IKodrinTypeLibImports, reinterpret_cast<void**>(list.put())))) {
        CompileOptions options;
        options.includeDirs = a.includeDirs;
        for (UINT i = 0; i < list->GetImportCount(); ++i) {
            BSTR file = nullptr;
            if (FAILED(list->GetImport(i, &file, nullptr)))
                continue;
            std::string found = FindImport(AnsiFromWide(file), a.dump, options);
            SysFreeString(file);
            HRESULT ignored = S_OK;
            if (!found.empty())
                if (ComRef<ITypeLib> imported = LoadFile(found, ignored))
                    imports.push_back(imported);
        }
    }
    out << DumpTypeLib(lib.get());
    return 0;
}

// The status of an answer to --help or --version: 1 when it could not be written.
int Answered(std::ostream& out, std::ostream& err)
{
    if (out.flush())
        return 0;
    err << "midl: the answer could not be written\n";
    return 1;
}

} // namespace

int RunMidl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Arguments a;
    std::string problem;
    if (!ParseArguments(args, a, problem)) {
        err << "midl: " << problem << "\n" << kUsage;
        return 1;
    }
    if (a.help) {
        out << kUsage;
        return Answered(out, err);
    }
    if (a.version) {
        out << KODRIN_VERSION_LINE("midl");
        return Answered(out, err);
    }
    return a.dump.empty() ? Compile(a, err) : Dump(a, out, err);
}

} // namespace kodrin::midl
