// The type library reader on arbitrary bytes: it may refuse them, never read outside them; what
// it accepts, every ITypeLib and ITypeInfo call can walk.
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

// LoadTypeLibEx on the input as a file: it accepts exactly what the parser accepts, and gives the
// same library. Only inputs with the library's magic: any other file is taken for a module, and
// loading arbitrary bytes as one is not what is tested here.
void LoadFromFile(const uint8_t* data, size_t size, HRESULT parsed, UINT parsedCount)
{
    if (size < 4 || memcmp(data, "MSFT", 4) != 0)
        return;
    std::string path(g_file.begin(), g_file.end());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size))
        abort();
    close(fd);
    ComRef<ITypeLib> lib;
    HRESULT loaded = LoadTypeLibEx(reinterpret_cast<LPCOLESTR>(g_file.c_str()), REGKIND_NONE, lib.put());
    if (SUCCEEDED(loaded) != SUCCEEDED(parsed) || (lib && lib->GetTypeInfoCount() != parsedCount))
        abort();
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
