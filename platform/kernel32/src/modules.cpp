// Modules: LoadLibrary and friends over dlopen, with HMODULEs as small tokens that fit in 32 bits.
//
// The table holds one dlopen reference for each module it knows. A module that was already mapped
// when we first met it (linked to the program, or the program itself) is resident: it stays in the
// table and its DllMain is never called, as a statically linked DLL's attach has long happened by
// the time anyone calls LoadLibrary on Windows. A module that LoadLibraryA maps is attached through
// its DllMain and leaves the table, detached and unmapped, with its last FreeLibrary; one still
// attached when the process exits is detached then, before its own static objects go. A module that
// LoadLibraryExA opens as a data file is never mapped: the table keeps the notes read from its file,
// for its resources, under a handle whose lowest bit is set, as Windows marks such handles.
#include "kodrin_host.h"
#include "modules.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr DWORD kExecutableToken = 0x00400000;
constexpr DWORD kFirstLibraryToken = 0x10000000;
constexpr DWORD kTokenStep = 0x10000;
constexpr DWORD kLastLibraryToken = 0x7FFF0000;
constexpr DWORD kDataFileBit = 1;

struct Module {
    DWORD token = 0;
    void* handle = nullptr; // our one dlopen reference
    const void* base = nullptr;
    std::string path;
    int loadCount = 0; // LoadLibrary references not yet freed
    bool resident = false;
    bool attached = false;
    unsigned attachOrder = 0;
    std::shared_ptr<const kodrin::ModuleNotes> dataFile; // the notes of a module opened as data
};

struct ModuleTable {
    // Recursive, as Windows' loader lock is: DllMain and constructors run under it and may call back.
    std::recursive_mutex mutex;
    std::map<DWORD, Module> modules;
    DWORD nextToken = kFirstLibraryToken;
    unsigned attachCount = 0;
};

ModuleTable& Table()
{
    static auto* table = new ModuleTable; // never destroyed: modules unload during exit
    return *table;
}

thread_local std::string t_loadError;

HMODULE AsHandle(DWORD token)
{
    return reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(token));
}

bool TokenOf(HMODULE module, DWORD& token)
{
    auto value = reinterpret_cast<ULONG_PTR>(module);
    if (value > 0xFFFFFFFFu)
        return false;
    token = static_cast<DWORD>(value);
    return true;
}

const void* LoadBaseOf(const void* address)
{
    Dl_info info;
    if (!address || !dladdr(address, &info))
        return nullptr;
    return info.dli_fbase;
}

std::string ExecutablePath()
{
    std::vector<char> buffer(PATH_MAX);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string Parent(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileName(std::string_view path)
{
    size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Absolute(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return path;
    std::string result = std::string(cwd) + "/" + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
    free(cwd);
    return result;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view Stem(std::string_view name)
{
    size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Whether a name given to GetModuleHandleA names the file: the same name, or the same without
// its extension ("Kodrin" and "Kodrin.dll" both find Kodrin.so).
bool NamesFile(std::string_view wanted, std::string_view file)
{
    return EqualNoCase(wanted, file) || EqualNoCase(wanted, Stem(file))
        || EqualNoCase(Stem(wanted), Stem(file));
}

// The address of the first loadable segment of each mapped object; dladdr turns it into the load
// base that KodrinRegisterResources also sees.
struct MappedObject {
    std::string name; // empty for the executable
    const void* address = nullptr;
};

int CollectObject(dl_phdr_info* info, size_t, void* data)
{
    auto* objects = static_cast<std::vector<MappedObject>*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            auto address = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            objects->push_back({info->dlpi_name ? info->dlpi_name : "", address});
            break;
        }
    }
    return 0;
}

std::vector<MappedObject> MappedObjects()
{
    std::vector<MappedObject> objects;
    dl_iterate_phdr(CollectObject, &objects);
    return objects;
}

Module* Find(ModuleTable& table, DWORD token)
{
    auto it = table.modules.find(token);
    return it == table.modules.end() ? nullptr : &it->second;
}

Module* FindByBase(ModuleTable& table, const void* base)
{
    for (auto& [token, module] : table.modules) {
        if (module.base == base)
            return &module;
    }
    return nullptr;
}

Module& Executable(ModuleTable& table)
{
    if (Module* module = Find(table, kExecutableToken))
        return *module;
    Module module;
    module.token = kExecutableToken;
    module.handle = dlopen(nullptr, RTLD_NOW);
    std::vector<MappedObject> objects = MappedObjects();
    if (!objects.empty())
        module.base = LoadBaseOf(objects.front().address);
    module.path = ExecutablePath();
    module.resident = true;
    return table.modules.emplace(kExecutableToken, std::move(module)).first->second;
}

// The module a handle names; a null handle is the executable.
Module* FromHandle(ModuleTable& table, HMODULE handle)
{
    DWORD token;
    if (!handle)
        return &Executable(table);
    if (!TokenOf(handle, token))
        return nullptr;
    return token == kExecutableToken ? &Executable(table) : Find(table, token);
}

Module* AddModule(ModuleTable& table, Module module)
{
    if (table.nextToken > kLastLibraryToken) {
        SetLastError(ERROR_TOO_MANY_MODULES);
        return nullptr;
    }
    module.token = table.nextToken | (module.dataFile ? kDataFileBit : 0);
    table.nextToken += kTokenStep;
    return &table.modules.emplace(module.token, std::move(module)).first->second;
}

// A module's own export: dlsym also searches what the module links, which is not the module.
void* OwnSymbol(const Module& module, const char* name)
{
    void* symbol = dlsym(module.handle, name);
    if (!symbol)
        return nullptr;
    if (module.token != kExecutableToken && LoadBaseOf(symbol) != module.base)
        return nullptr;
    return symbol;
}

bool CallDllMain(DWORD token, DWORD reason, LPVOID reserved = nullptr)
{
    ModuleTable& table = Table();
    Module* module = Find(table, token);
    if (!module)
        return false;
    auto dllMain = reinterpret_cast<PDLLMAIN>(OwnSymbol(*module, "DllMain"));
    if (!dllMain)
        return true;
    return dllMain(AsHandle(token), reason, reserved) != FALSE;
}

// Detaches every module still attached, the latest first, telling DllMain (by a non-null
// lpvReserved, as Windows does) that the process is ending. The modules stay mapped.
void DetachAtExit()
{
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (;;) {
        Module* latest = nullptr;
        for (auto& [token, module] : table.modules) {
            if (module.attached && (!latest || module.attachOrder > latest->attachOrder))
                latest = &module;
        }
        if (!latest)
            return;
        latest->attached = false;
        CallDllMain(latest->token, DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
    }
}

void RecordLoadError(const std::string& what)
{
    t_loadError = what;
    const char* wanted = getenv("KODRIN_DEBUG_OUTPUT");
    if (wanted && *wanted)
        fprintf(stderr, "LoadLibrary: %s\n", what.c_str());
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file LoadLibraryA should open: a name without a folder is looked for beside the program, then
// in the lib folder beside the program's folder, and otherwise left to the host's search.
std::string LibraryPath(std::string name)
{
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    std::string file = FileName(name);
    if (!file.empty() && file.back() == '.')
        name.pop_back(); // a trailing dot says "no extension", as on Windows
    else if (file.find('.') == std::string::npos)
        name += ".so";
    if (name.find('/') != std::string::npos)
        return Absolute(kodrin::HostPath(name));
    std::string programDir = Parent(ExecutablePath());
    for (const std::string& dir : {programDir, Parent(programDir) + "/lib"}) {
        std::string candidate = kodrin::HostPath(dir + "/" + name);
        if (IsFile(candidate))
            return candidate;
    }
    return name;
}

std::string LinkMapName(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return map->l_name;
}

const void* LinkMapBase(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return nullptr;
    return LoadBaseOf(map->l_ld);
}

HMODULE Load(const std::string& path)
{
    ModuleTable& table = Table();
    // Mapped already: one more reference to a module we know, or a resident one we meet now.
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
        const void* base = LinkMapBase(handle);
        if (Module* known = FindByBase(table, base)) {
            dlclose(handle);
            ++known->loadCount;
            return AsHandle(known->token);
        }
        Module module;
        module.handle = handle;
        module.base = base;
        module.path = Absolute(LinkMapName(handle));
        module.resident = true;
        module.loadCount = 1;
        Module* added = AddModule(table, std::move(module));
        if (!added) {
            dlclose(handle);
            return nullptr;
        }
        return AsHandle(added->token);
    }

    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        RecordLoadError(why ? why : ("cannot load " + path));
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const void* base = LinkMapBase(handle);
    // The loader may have matched a mapped file under another name.
    if (Module* known = FindByBase(table, base)) {
        dlclose(handle);
        ++known->loadCount;
        return AsHandle(known->token);
    }
    Module module;
    module.handle = handle;
    module.base = base;
    module.path = path.find('/') != std::string::npos ? path : LinkMapName(handle);
    module.loadCount = 1;
    Module* added = AddModule(table, std::move(module));
    if (!added) {
        dlclose(handle);
        return nullptr;
    }
    DWORD token = added->token;
    if (!CallDllMain(token, DLL_PROCESS_ATTACH)) {
        // A refused attach is never followed by a detach.
        table.modules.erase(token);
        dlclose(handle);
        RecordLoadError("DllMain of " + path + " refused DLL_PROCESS_ATTACH");
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    if (Module* loaded = Find(table, token)) {
        loaded->attached = true;
        loaded->attachOrder = ++table.attachCount;
    }
    // Registered after the module's constructors, so it runs before the module's static
    // destructors at exit.
    atexit(DetachAtExit);
    return AsHandle(token);
}

// Opens a module's file as data: its notes are read and kept, nothing is mapped or run.
HMODULE LoadDataFile(const std::string& path)
{
    auto notes = std::make_shared<kodrin::ModuleNotes>();
    if (DWORD error = kodrin::ReadModuleNotes(path, *notes)) {
        RecordLoadError("cannot read " + path + " as a module file");
        SetLastError(error);
        return nullptr;
    }
    Module module;
    module.path = path;
    module.loadCount = 1;
    module.dataFile = std::move(notes);
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    Module* added = AddModule(table, std::move(module));
    return added ? AsHandle(added->token) : nullptr;
}

// A module whose code may be reached: not one opened as data.
Module* MappedFromHandle(ModuleTable& table, HMODULE handle)
{
    Module* module = FromHandle(table, handle);
    return module && !module->dataFile ? module : nullptr;
}

// The table's module for a mapped object, made on first use.
Module* Adopt(ModuleTable& table, const MappedObject& object)
{
    if (object.name.empty())
        return &Executable(table);
    const void* base = LoadBaseOf(object.address);
    if (!base)
        return nullptr;
    if (Module* known = FindByBase(table, base))
        return known;
    void* handle = dlopen(object.name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    Module module;
    module.handle = handle;
    module.base = base;
    module.path = Absolute(object.name);
    module.resident = true;
    Module* added = AddModule(table, std::move(module));
    if (!added)
        dlclose(handle);
    return added;
}

} // namespace

namespace kodrin {

std::string LastLoadError()
{
    return t_loadError;
}

bool ModuleResources(HMODULE module, ModuleResourceSource& source)
{
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    Module* found = FromHandle(table, module);
    if (!found) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
    source.base = found->dataFile ? nullptr : found->base;
    source.notes = found->dataFile;
    return true;
}

} // namespace kodrin

extern "C" {

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName)
{
    t_loadError.clear();
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = LibraryPath(lpLibFileName);
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    return Load(path);
}

HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags)
{
    constexpr DWORD kDataFileFlags
        = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
    // The search order is ours whatever is asked. Not resolving references cannot be had: mapping
    // a module runs its initialisers.
    if (hFile || (dwFlags & ~(kDataFileFlags | LOAD_WITH_ALTERED_SEARCH_PATH))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(dwFlags & kDataFileFlags))
        return LoadLibraryA(lpLibFileName);
    t_loadError.clear();
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = LibraryPath(lpLibFileName);
    if (path.find('/') == std::string::npos) {
        // Found neither beside the program nor in its lib folder; the host's search is dlopen's own.
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return LoadDataFile(path);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    DWORD token;
    Module* module = TokenOf(hLibModule, token) ? Find(table, token) : nullptr;
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (module->loadCount == 0 || --module->loadCount > 0 || module->resident)
        return TRUE;
    if (module->dataFile) {
        table.modules.erase(token);
        return TRUE;
    }
    if (module->attached) {
        module->attached = false;
        CallDllMain(token, DLL_PROCESS_DETACH);
    }
    // DllMain may have called back into the table; find the module again.
    module = Find(table, token);
    if (!module)
        return TRUE;
    void* handle = module->handle;
    table.modules.erase(token);
    dlclose(handle);
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    Module* module = MappedFromHandle(table, hModule);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Exports by ordinal do not exist here.
    if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = OwnSymbol(*module, lpProcName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (!lpModuleName)
        return AsHandle(Executable(table).token);
    std::string wanted = lpModuleName;
    for (char& c : wanted) {
        if (c == '\\')
            c = '/';
    }
    bool byPath = wanted.find('/') != std::string::npos;
    if (byPath)
        wanted = Absolute(kodrin::HostPath(wanted));
    std::string executable = ExecutablePath();
    for (const MappedObject& object : MappedObjects()) {
        const std::string& path = object.name.empty() ? executable : object.name;
        bool matches = byPath ? EqualNoCase(wanted, Absolute(path)) : NamesFile(wanted, FileName(path));
        if (!matches)
            continue;
        if (Module* module = Adopt(table, object))
            return AsHandle(module->token);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule)
{
    if (!phModule) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phModule = nullptr;
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    HMODULE found = nullptr;
    if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        Dl_info info;
        if (!lpModuleName || !dladdr(lpModuleName, &info)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        std::vector<MappedObject> objects = MappedObjects();
        for (const MappedObject& object : objects) {
            if (LoadBaseOf(object.address) != info.dli_fbase)
                continue;
            if (Module* module = Adopt(table, object))
                found = AsHandle(module->token);
            break;
        }
        if (!found) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
    } else {
        found = GetModuleHandleA(lpModuleName);
        if (!found)
            return FALSE;
    }
    DWORD token;
    if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && TokenOf(found, token)) {
        if (Module* module = Find(table, token); module && token != kExecutableToken) {
            ++module->loadCount;
            if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN)
                module->resident = true;
        }
    }
    *phModule = found;
    return TRUE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    std::string path;
    {
        ModuleTable& table = Table();
        std::lock_guard lock(table.mutex);
        // A data file is not a module of the process, as on Windows.
        Module* module = MappedFromHandle(table, hModule);
        if (!module) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = module->path;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Too long: as much as fits with its NUL, the buffer's size returned, and the error set.
    if (path.size() >= nSize) {
        memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

} // extern "C"
