// regsvr: registers or unregisters an in-process COM server by calling its DllRegisterServer or
// DllUnregisterServer.
//
//   regsvr [/u] [/s] MODULE
//   regsvr --version
//
// /u unregisters, /s says nothing. The exit status is 0 when the call succeeded and 1 otherwise.
#include "kodrin_host.h"
#include "objbase.h"

#include <kodrin_version.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Options {
    bool unregister = false;
    bool silent = false;
    bool version = false;
    std::string module;
};

void PrintUsage()
{
    std::fprintf(stderr,
        "usage: regsvr [/u] [/s] MODULE\n"
        "       regsvr --version\n"
        "  /u  call DllUnregisterServer instead of DllRegisterServer\n"
        "  /s  print nothing\n");
}

// Options are two characters, '/' or '-' and a letter in either case, so that an absolute path is a
// module; exactly one module is named.
bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--version") {
            options.version = true;
            return true;
        }
        bool optionLike
            = (arg.size() == 2 && (arg[0] == '/' || arg[0] == '-')) || (arg.size() > 2 && arg[0] == '-');
        if (optionLike) {
            char flag = arg.size() == 2 ? static_cast<char>(arg[1] | 0x20) : 0;
            if (flag == 'u') {
                options.unregister = true;
            } else if (flag == 's') {
                options.silent = true;
            } else {
                std::fprintf(stderr, "regsvr: unknown option \"%s\"\n", arg.c_str());
                return false;
            }
            continue;
        }
        if (!options.module.empty()) {
            std::fprintf(stderr, "regsvr: only one module may be named, not also \"%s\"\n", arg.c_str());
            return false;
        }
        options.module = arg;
    }
    if (options.module.empty()) {
        std::fprintf(stderr, "regsvr: no module named\n");
        return false;
    }
    return true;
}

// "0x80070005: Access is denied." or, for a code without a text, "0x8004ABCD."
std::string Describe(HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(hr), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message;
    if (length && text) {
        message.assign(text, length);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
    }
    if (text)
        LocalFree(text);
    if (message.empty())
        return std::string(code) + ".";
    return std::string(code) + ": " + message;
}

typedef HRESULT(STDAPICALLTYPE* RegistrationEntry)(void);

int Run(const Options& options)
{
    const char* entryName = options.unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const char* name = options.module.c_str();
    HMODULE module = LoadLibraryA(name);
    if (!module) {
        if (!options.silent) {
            DWORD error = GetLastError();
            std::fprintf(stderr, "regsvr: %s could not be loaded: %s\n", name,
                Describe(HRESULT_FROM_WIN32(error ? error : ERROR_MOD_NOT_FOUND)).c_str());
            std::string why = kodrin::LastLoadError();
            if (!why.empty())
                std::fprintf(stderr, "regsvr: the loader said: %s\n", why.c_str());
        }
        return 1;
    }
    auto entry = reinterpret_cast<RegistrationEntry>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, entryName)));
    if (!entry) {
        if (!options.silent)
            std::fprintf(stderr, "regsvr: %s was loaded, but it has no %s entry point.\n", name, entryName);
        FreeLibrary(module);
        return 1;
    }
    HRESULT hr = entry();
    FreeLibrary(module);
    if (SUCCEEDED(hr)) {
        if (!options.silent)
            std::printf("regsvr: %s in %s succeeded.\n", entryName, name);
        return 0;
    }
    if (!options.silent)
        std::fprintf(stderr, "regsvr: %s in %s failed: %s\n", entryName, name, Describe(hr).c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        PrintUsage();
        return 1;
    }
    if (options.version) {
        std::fputs(KODRIN_VERSION_LINE("regsvr"), stdout);
        return kodrin::AnsweredStatus("regsvr");
    }
    // A server may well use COM while it registers.
    HRESULT init = CoInitialize(nullptr);
    int status = Run(options);
    if (SUCCEEDED(init))
        CoUninitialize();
    return status;
}
