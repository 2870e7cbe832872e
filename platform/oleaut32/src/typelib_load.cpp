// LoadTypeLib and LoadTypeLibEx: a compiled library from a .tlb file, or from the "TYPELIB"
// resource of a module read as a data file (nothing of the module runs); and the process's table
// of live libraries.
#include "ansi_text.h"
#include "kodrin_host.h"
#include "msft_format.h"
#include "typelib.h"
#include "typelib_cache.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kodrin::typelib {

namespace {

// The live libraries: an intrusive list under a lock, neither of which needs the heap, so that
// nothing is left over when the module is unloaded and nothing is gone while libraries are still
// released during exit.
constinit std::mutex g_liveLock;
TypeLib* g_liveHead = nullptr;

template <typename Match> ComRef<ITypeLib> FindLive(Match match)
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
    if (!link.linked)
        return;
    if (link.prev)
        link.prev->Link().next = link.next;
    else
        g_liveHead = link.next;
    if (link.next)
        link.next->Link().prev = link.prev;
    link = TypeLib::LiveLink {};
}

namespace {

bool IsFile(const std::string& hostPath)
{
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Nothing larger is taken for a type library (ours are a few kilobytes).
constexpr off_t kMaxLibraryBytes = 64 << 20;

// Exactly size bytes at offset, or false.
bool ReadAt(int fd, off_t offset, uint8_t* out, size_t size)
{
    while (size > 0) {
        ssize_t n = pread(fd, out, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        offset += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

enum class FileKind { Library, Module };

// What a file is, from its first bytes, and a library's bytes. Nothing is read before the file is
// known to be a regular one (a FIFO would hold the read), and a library only after its size.
HRESULT ReadLibraryFile(const std::string& hostPath, FileKind& kind, std::vector<uint8_t>& bytes)
{
    int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return TYPE_E_CANTLOADLIBRARY;
    struct stat st;
    HRESULT hr = S_OK;
    uint8_t head[4] = {};
    size_t got = 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        hr = TYPE_E_CANTLOADLIBRARY;
    } else {
        got = static_cast<size_t>(std::min<off_t>(st.st_size, sizeof head));
        if (!ReadAt(fd, 0, head, got))
            hr = TYPE_E_CANTLOADLIBRARY;
    }
    if (SUCCEEDED(hr)) {
        if (got == 4 && memcmp(head, "MSFT", 4) == 0) {
            kind = FileKind::Library;
            if (st.st_size > kMaxLibraryBytes) {
                hr = E_OUTOFMEMORY;
            } else {
                bytes.resize(static_cast<size_t>(st.st_size));
                if (!ReadAt(fd, 0, bytes.data(), bytes.size()))
                    hr = TYPE_E_INVDATAREAD;
            }
        } else if (got == 4
            && memcmp(head,
                   "\x7F"
                   "ELF",
                   4)
                == 0) {
            kind = FileKind::Module;
        } else {
            // A file that stops inside the magic is a truncated library.
            bool prefix = got < 4 && memcmp(head, "MSFT", got) == 0;
            hr = prefix ? TYPE_E_INVDATAREAD : TYPE_E_UNSUPFORMAT;
        }
    }
    close(fd);
    return hr;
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

// A module's TYPELIB resource, read from its file as data: the module is neither mapped nor run.
HRESULT ReadModuleResource(const std::string& path, int index, std::vector<uint8_t>& bytes)
{
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return TYPE_E_CANTLOADLIBRARY;
    HRESULT hr = TYPE_E_CANTLOADLIBRARY;
    if (HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(index), "TYPELIB")) {
        HGLOBAL data = LoadResource(module, res);
        const uint8_t* p = static_cast<const uint8_t*>(LockResource(data));
        DWORD size = SizeofResource(module, res);
        if (p) {
            bytes.assign(p, p + size);
            hr = S_OK;
        }
    }
    FreeLibrary(module);
    return hr;
}

HRESULT Load(const std::string& path, REGKIND regkind, ITypeLib** out)
{
    std::string file = path;
    std::string host = HostPath(file);
    int index = 1;
    bool explicitIndex = false;
    if (!IsFile(host)) {
        std::string shorter;
        if (!SplitResourceIndex(path, shorter, index) || !IsFile(HostPath(shorter)))
            return TYPE_E_CANTLOADLIBRARY;
        file = shorter;
        host = HostPath(file);
        explicitIndex = true;
    }
    char resolved[PATH_MAX];
    std::string key
        = (realpath(host.c_str(), resolved) ? std::string(resolved) : host) + "\\" + std::to_string(index);
    if (ComRef<ITypeLib> cached = FindLoadedByKey(key)) {
        *out = cached.detach();
        return S_OK;
    }

    std::vector<uint8_t> bytes;
    FileKind kind = FileKind::Library;
    HRESULT hr = ReadLibraryFile(host, kind, bytes);
    if (FAILED(hr))
        return hr;
    if (kind == FileKind::Module) {
        hr = ReadModuleResource(file, index, bytes);
        if (FAILED(hr))
            return hr;
    } else if (explicitIndex) {
        return TYPE_E_UNSUPFORMAT; // a library file has no resources to choose from
    }
    TypeLibData data;
    hr = ParseTypeLib(bytes.data(), bytes.size(), data);
    if (FAILED(hr))
        return hr;
    TypeLib* created = nullptr;
    try {
        created = new TypeLib(std::move(data), key);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ComRef<ITypeLib> lib = AddLoaded(created);
    created->Release();
    if (regkind == REGKIND_REGISTER) {
        std::u16string wide = WideFromAnsi(path);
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
