// The type library reader on arbitrary bytes: it may refuse them, never read outside them; what
// it accepts, every ITypeLib and ITypeInfo call can walk. Inputs that claim to be ELF modules go
// through the module's resources read from its file.
#include "com_ref.h"
#include "typelib.h"
#include "typelib_walk.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

using kodrin::ComRef;

// The file LoadTypeLibEx reads each input from.
std::u16string g_file;

void WriteInput(const uint8_t* data, size_t size)
{
    std::string path(g_file.begin(), g_file.end());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size))
        abort();
    close(fd);
}

// LoadTypeLibEx on the input as a file. A library must be accepted exactly when the parser accepts
// it, and give the same library. Anything else with an ELF module's magic is read as a module: its
// program headers, notes and resource table (kernel32's data-file load, which runs nothing), and
// the library in its TYPELIB resource, which must then walk like any other.
void LoadFromFile(const uint8_t* data, size_t size, HRESULT parsed, UINT parsedCount)
{
    bool library = size >= 4 && memcmp(data, "MSFT", 4) == 0;
    bool module = size >= 4
        && memcmp(data,
               "\x7F"
               "ELF",
               4)
            == 0;
    if (!library && !module)
        return;
    WriteInput(data, size);
    ComRef<ITypeLib> lib;
    HRESULT loaded = LoadTypeLibEx(reinterpret_cast<LPCOLESTR>(g_file.c_str()), REGKIND_NONE, lib.put());
    if (library
        && (SUCCEEDED(loaded) != SUCCEEDED(parsed) || (lib && lib->GetTypeInfoCount() != parsedCount)))
        abort();
    if (module && lib)
        kodrin::test::WalkTypeLib(lib.get());
}

} // namespace

// Imports are looked up in a registry of the fuzzer's own, never the user's.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char dir[] = "/tmp/kodrin-fuzz-typelib-XXXXXX";
    if (!mkdtemp(dir))
        abort();
    setenv("KODRIN_REGISTRY_DIR", dir, 1);
    std::string file = std::string(dir) + "/input.tlb";
    g_file.assign(file.begin(), file.end());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kodrin::typelib::TypeLibData parsed;
    HRESULT hr = kodrin::typelib::ParseTypeLib(data, size, parsed);
    UINT count = static_cast<UINT>(parsed.types.size());
    LoadFromFile(data, size, hr, count);
    if (FAILED(hr))
        return 0;
    auto* lib = new kodrin::typelib::TypeLib(std::move(parsed), "fuzz");
    kodrin::test::WalkTypeLib(lib);
    lib->Release();
    return 0;
}
