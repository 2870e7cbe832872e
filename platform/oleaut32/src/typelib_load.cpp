// LoadTypeLib and LoadTypeLibEx: a compiled library from a .tlb file, or from the "TYPELIB"
// resource of a module; and the process's table of live libraries.
#include "ansi_text.h"
#include "kodrin_host.h"
#include "msft_format.h"
#include "typelib.h"
#include "typelib_cache.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace kodrin::typelib {

namespace {

// The live libraries: an intrusive list under a lock, neither of which needs the heap, so that
// nothing is left over when the module is unloaded and nothing is gone while libraries are still
// released during exit.
constinit std::mutex g_liveLock;
TypeLib* g_liveHead = nullptr;

// Match runs with g_liveLock held, so it must not call anything here that takes the lock again.
// The lock also keeps RemoveLoaded from unlinking an entry during the walk. An entry whose
// TryAddRef fails is passed over, and the search goes on. The result carries its own reference, or
// is empty when nothing matches.
template <typename Match>
ComRef<ITypeLib> FindLive(Match match)
{
    std::lock_guard<std::mutex> lock(g_liveLock);
    for (TypeLib* lib = g_liveHead; lib; lib = lib->Link().next)
        if (match(*lib) && lib->TryAddRef())
            return ComRef<ITypeLib>::Adopt(lib);
    return {};
}

} // namespace

ComRef<ITypeLib> FindLoadedByKey(const std::string& key)
{
    return FindLive([&](const TypeLib& lib) { return lib.CacheKey() == key; });
}

// The major version must be equal, while a higher minor version will do: a request for 2.1 accepts
// a live 2.3 but neither 2.0 nor 3.1. The first match wins, and since AddLoaded inserts at the
// head, that is the latest one added, not the highest minor.
ComRef<ITypeLib> FindLoadedById(const GUID& libid, WORD major, WORD minor)
{
    return FindLive([&](const TypeLib& lib) {
        const TypeLibData& d = lib.Data();
        return d.libid == libid && d.majorVersion == major && d.minorVersion >= minor;
    });
}

// Looks for the key again under the same lock as the insertion, because two threads can both miss
// in FindLoadedByKey and parse the same file. The later one gets the library already listed, and
// its own stays unlinked. The caller keeps its reference to lib either way.
ComRef<ITypeLib> AddLoaded(TypeLib* lib)
{
    std::lock_guard<std::mutex> lock(g_liveLock);
    for (TypeLib* other = g_liveHead; other; other = other->Link().next)
        if (other->CacheKey() == lib->CacheKey() && other->TryAddRef())
            return ComRef<ITypeLib>::Adopt(other);
    TypeLib::LiveLink& link = lib->Link();
    link.next = g_liveHead;
    link.prev = nullptr;
    link.linked = true;
    if (g_liveHead)
        g_liveHead->Link().prev = lib;
    g_liveHead = lib;
    // The list itself holds no reference. This one belongs to the returned ComRef.
    lib->AddRef();
    return ComRef<ITypeLib>::Adopt(lib);
}

void RemoveLoaded(TypeLib* lib)
{
    std::lock_guard<std::mutex> lock(g_liveLock);
    TypeLib::LiveLink& link = lib->Link();
    // A library that AddLoaded turned down was never linked. Its null prev would otherwise be
    // taken for the head of the list, and the assignment below would drop every live entry.
    if (!link.linked)
        return;
    if (link.prev)
        link.prev->Link().next = link.next;
    else
        g_liveHead = link.next;
    if (link.next)
        link.next->Link().prev = link.prev;
    link = TypeLib::LiveLink{};
}

namespace {

bool IsFile(const std::string& hostPath)
{
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Appends to bytes. A read error and the end of the file both end the loop with a count of 0, so
// ferror tells them apart; an empty file succeeds with nothing added.
bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(hostPath.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// "module.so\2" names the module's TYPELIB resource 2.
bool SplitResourceIndex(const std::string& path, std::string& file, int& index)
{
    size_t cut = path.find_last_of("\\/");
    // Fails when there is no separator or nothing follows the last one.
    if (cut == std::string::npos || cut + 1 >= path.size())
        return false;
    int value = 0;
    for (size_t i = cut + 1; i < path.size(); ++i) {
        // The range is tested before each multiplication, so value stays at or below 65535 * 10 +
        // 9 and cannot overflow an int. "70000" passes the loop and is turned down by the final
        // check, as is "0".
        if (path[i] < '0' || path[i] > '9' || value > 0xFFFF)
            return false;
        value = value * 10 + (path[i] - '0');
    }
    file = path.substr(0, cut);
    index = value;
    return value > 0 && value <= 0xFFFF;
}

HRESULT ReadModuleResource(const std::string& path, int index, std::vector<uint8_t>& bytes)
{
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        return TYPE_E_CANTLOADLIBRARY;
    HRESULT hr = TYPE_E_CANTLOADLIBRARY;
    if (HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(index), "TYPELIB")) {
        HGLOBAL data = LoadResource(module, res);
        const uint8_t* p = static_cast<const uint8_t*>(LockResource(data));
        DWORD size = SizeofResource(module, res);
        if (p) {
            // The resource lies in the module's own memory, so it is copied out before
            // FreeLibrary.
            bytes.assign(p, p + size);
            hr = S_OK;
        }
    }
    FreeLibrary(module);
    return hr;
}

bool LooksLikeModule(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
}

HRESULT Load(const std::string& path, REGKIND regkind, ITypeLib** out)
{
    std::string file = path;
    std::string host = HostPath(file);
    int index = 1;
    bool explicitIndex = false;
    // The whole path is tried as a file first. Only when that fails is a trailing number read as a
    // resource index, so a real file named "2" in a folder wins over resource 2.
    if (!IsFile(host)) {
        std::string shorter;
        if (!SplitResourceIndex(path, shorter, index) || !IsFile(HostPath(shorter)))
            return TYPE_E_CANTLOADLIBRARY;
        file = shorter;
        host = HostPath(file);
        explicitIndex = true;
    }
    char resolved[PATH_MAX];
    // The resolved path lets different spellings and symbolic links share one live library. The
    // index is part of the key because one module can hold several libraries: "/opt/a.so" gives
    // "/opt/a.so\1", and "/opt/a.so\2" keeps its own entry.
    std::string key = (realpath(host.c_str(), resolved) ? std::string(resolved) : host) + "\\" + std::to_string(index);
    if (ComRef<ITypeLib> cached = FindLoadedByKey(key)) {
        *out = cached.detach();
        return S_OK;
    }

    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(host, bytes))
        return TYPE_E_CANTLOADLIBRARY;
    bool isLibrary = bytes.size() >= 4 && memcmp(bytes.data(), "MSFT", 4) == 0;
    if (!isLibrary || explicitIndex) {
        if (!LooksLikeModule(bytes)) {
            // A file that stops inside the magic is a truncated library.
            bool prefix = bytes.size() < 4 && std::string_view("MSFT").substr(0, bytes.size())
                == std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // A file holding just "MS", or nothing at all, counts as a cut-off library and gives
            // TYPE_E_INVDATAREAD; "MZ" or any longer unknown content gives TYPE_E_UNSUPFORMAT.
            return prefix ? TYPE_E_INVDATAREAD : TYPE_E_UNSUPFORMAT;
        }
        bytes.clear();
        HRESULT hr = ReadModuleResource(file, index, bytes);
        if (FAILED(hr))
            return hr;
    }
    TypeLibData data;
    HRESULT hr = ParseTypeLib(bytes.data(), bytes.size(), data);
    if (FAILED(hr))
        return hr;
    TypeLib* created = nullptr;
    try {
        created = new TypeLib(std::move(data), key);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ComRef<ITypeLib> lib = AddLoaded(created);
    // Drops the reference from construction. If AddLoaded returned another thread's library, this
    // releases the duplicate, and it must happen outside g_liveLock because RemoveLoaded takes
    // that lock.
    created->Release();
    if (regkind == REGKIND_REGISTER) {
        std::u16string wide = WideFromAnsi(path);
        // Keeps the separator: "C:\libs\a.tlb" gives "C:\libs\". Without a separator find_last_of
        // returns npos, npos + 1 wraps to 0, and the empty result becomes a null help folder.
        std::string dir = path.substr(0, path.find_last_of("\\/:") + 1);
        std::u16string wideDir = WideFromAnsi(dir);
        hr = RegisterTypeLib(lib.get(), reinterpret_cast<LPCOLESTR>(wide.c_str()),
                             dir.empty() ? nullptr : reinterpret_cast<LPCOLESTR>(wideDir.c_str()));
        if (FAILED(hr))
            return hr;
    }
    *out = lib.detach();
    return S_OK;
}

} // namespace

} // namespace kodrin::typelib

// REGKIND_DEFAULT does not register here: a library is registered only when asked to.
HRESULT WINAPI LoadTypeLibEx(LPCOLESTR szFile, REGKIND regkind, ITypeLib** pptlib)
{
    if (!pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    // The output is already null here, and Load writes it only on success, so a failed call leaves
    // the caller with a null pointer.
    if (!szFile || !*szFile)
        return E_INVALIDARG;
    return kodrin::typelib::Load(kodrin::AnsiFromWide(szFile), regkind, pptlib);
}

HRESULT WINAPI LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib)
{
    return LoadTypeLibEx(szFile, REGKIND_DEFAULT, pptlib);
}
