// Resources: the tables of kodrin_resource_format.h, found through the module's handle.
//
// A mapped module's tables are the notes of its loaded image, found through the program headers
// that dl_iterate_phdr reports, plus any table registered at run time for its load base; a data
// file's are the notes its load read from the file. Nothing is cached: each call looks again, so a
// module unloaded and another mapped at the same address can never be confused. An HRSRC is the
// address of the resource's record in its table, and is honoured only when it is one of the
// module's records.
#include "kodrin_host.h"
#include "kodrin_resources.h"
#include "modules.h"
#include "resource_table.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace {

struct TableBytes {
    const uint8_t* data;
    size_t size;
};

struct Registration {
    const void* base;
    TableBytes table;
};

struct Registry {
    std::mutex mutex;
    std::vector<Registration> tables;
};

Registry& Registered()
{
    static auto* registry = new Registry; // never destroyed: tables unregister during exit
    return *registry;
}

const void* LoadBaseOf(const void* address)
{
    Dl_info info;
    if (!address || !dladdr(address, &info))
        return nullptr;
    return info.dli_fbase;
}

// The in-memory notes of the mapped object whose load base is `base`: the start of its lowest
// loadable page, which is what dladdr reports as dli_fbase.
struct LoadedNotes {
    const void* base;
    std::vector<std::pair<TableBytes, size_t>> segments; // bytes and alignment
};

int CollectLoadedNotes(dl_phdr_info* info, size_t, void* data)
{
    auto* wanted = static_cast<LoadedNotes*>(data);
    const auto page = static_cast<ElfW(Addr)>(sysconf(_SC_PAGESIZE));
    ElfW(Addr) lowest = ~ElfW(Addr)(0);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
            lowest = info->dlpi_phdr[i].p_vaddr;
    }
    if (lowest == ~ElfW(Addr)(0)
        || reinterpret_cast<const void*>(info->dlpi_addr + (lowest & ~(page - 1))) != wanted->base)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE || segment.p_memsz == 0)
            continue;
        TableBytes bytes {
            reinterpret_cast<const uint8_t*>(info->dlpi_addr + segment.p_vaddr), segment.p_memsz};
        wanted->segments.push_back({bytes, segment.p_align});
    }
    return 1;
}

// Every table the module has, checked, in the order they are searched.
bool TablesOf(HMODULE module, std::vector<TableBytes>& tables, kodrin::ModuleResourceSource& source)
{
    if (!kodrin::ModuleResources(module, source))
        return false;
    auto addNotes = [&](const uint8_t* notes, size_t size, size_t alignment) {
        kodrin::ForEachResourceNote(notes, size, alignment, [&](const uint8_t* table, size_t bytes) {
            if (kodrin::IsResourceTable(table, bytes))
                tables.push_back({table, bytes});
        });
    };
    if (source.notes) {
        for (const kodrin::ModuleNotes::Segment& segment : source.notes->segments)
            addNotes(segment.bytes.data(), segment.bytes.size(), segment.alignment);
        return true;
    }
    LoadedNotes loaded {source.base, {}};
    dl_iterate_phdr(CollectLoadedNotes, &loaded);
    for (const auto& [bytes, alignment] : loaded.segments)
        addNotes(bytes.data, bytes.size, alignment);
    Registry& registry = Registered();
    std::lock_guard lock(registry.mutex);
    for (const Registration& r : registry.tables) {
        if (r.base == source.base)
            tables.push_back(r.table);
    }
    return true;
}

// A type or a name as the caller gave it: an integer id, or a string.
struct ResourceKey {
    bool isId = false;
    WORD id = 0;
    std::string name;
};

ResourceKey KeyOf(LPCSTR given)
{
    ResourceKey key;
    if (IS_INTRESOURCE(given)) {
        key.isId = true;
        key.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(given));
        return key;
    }
    // "#123" names id 123.
    if (given[0] == '#' && given[1]) {
        char* end = nullptr;
        unsigned long id = strtoul(given + 1, &end, 10);
        if (*end == '\0' && id <= 0xFFFF) {
            key.isId = true;
            key.id = static_cast<WORD>(id);
            return key;
        }
    }
    key.name = given;
    return key;
}

bool Matches(const ResourceKey& key, const char* entryName, WORD entryId)
{
    if (key.isId)
        return !entryName && entryId == key.id;
    return entryName && strcasecmp(entryName, key.name.c_str()) == 0;
}

bool PreferredLanguage(WORD language)
{
    return PRIMARYLANGID(language) == LANG_NEUTRAL;
}

constexpr WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

HRSRC Fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

HRSRC AsHandle(const void* record)
{
    return reinterpret_cast<HRSRC>(const_cast<void*>(record));
}

// exactLanguage: only that language. Otherwise a neutral one, then US English, then any.
HRSRC Find(HMODULE module, LPCSTR type, LPCSTR name, bool exactLanguage, WORD language)
{
    if (!type || !name)
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<TableBytes> tables;
    kodrin::ModuleResourceSource source;
    if (!TablesOf(module, tables, source))
        return nullptr;
    ResourceKey typeKey = KeyOf(type);
    ResourceKey nameKey = KeyOf(name);

    bool anyType = false, anyName = false;
    const void* exact = nullptr;
    const void* neutral = nullptr;
    const void* english = nullptr;
    const void* first = nullptr;
    for (const TableBytes& table : tables) {
        kodrin::ForEachResourceEntry(table.data, [&](const kodrin::ResourceEntry& e) {
            if (!Matches(typeKey, e.typeName, e.typeId))
                return true;
            anyType = true;
            if (!Matches(nameKey, e.name, e.nameId))
                return true;
            anyName = true;
            if (exactLanguage) {
                if (e.language == language)
                    exact = e.record;
                return !exact;
            }
            if (!neutral && PreferredLanguage(e.language))
                neutral = e.record;
            if (!english && e.language == kUsEnglish)
                english = e.record;
            if (!first)
                first = e.record;
            return true;
        });
        if (exact)
            return AsHandle(exact);
    }
    const void* chosen = neutral ? neutral : (english ? english : first);
    if (chosen)
        return AsHandle(chosen);
    if (tables.empty())
        return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    if (!anyType)
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return Fail(anyName ? ERROR_RESOURCE_LANG_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
}

// The entry an HRSRC names, when it is one of the module's records; never a pointer followed
// blindly. The source keeps a data file's notes alive for as long as the caller holds it.
bool EntryOf(
    HMODULE module, HRSRC resource, kodrin::ResourceEntry& entry, kodrin::ModuleResourceSource& source)
{
    std::vector<TableBytes> tables;
    if (!resource || !TablesOf(module, tables, source))
        return false;
    for (const TableBytes& table : tables) {
        if (kodrin::ResourceEntryAt(table.data, resource, entry))
            return true;
    }
    return false;
}

const BYTE kEmpty[4] = {};

// The string of a string block: 16 counted UTF-16 strings; a count of 0 is a missing string.
bool StringInBlock(const BYTE* data, DWORD size, UINT index, const WCHAR*& text, WORD& length)
{
    DWORD offset = 0;
    for (UINT i = 0; i < 16; ++i) {
        if (offset + 2 > size)
            return false;
        WORD count;
        memcpy(&count, data + offset, sizeof count);
        offset += 2;
        if (offset + DWORD {count} * 2 > size)
            return false;
        if (i == index) {
            text = reinterpret_cast<const WCHAR*>(data + offset);
            length = count;
            return count != 0;
        }
        offset += DWORD {count} * 2;
    }
    return false;
}

// The string points into the module's table, which stays while the module is loaded or open.
bool LoadStringResource(HINSTANCE instance, UINT id, const WCHAR*& text, WORD& length)
{
    HRSRC block = FindResourceA(instance, MAKEINTRESOURCEA((id >> 4) + 1), RT_STRING);
    if (!block)
        return false;
    kodrin::ResourceEntry entry;
    kodrin::ModuleResourceSource source;
    if (!EntryOf(instance, block, entry, source)
        || !StringInBlock(entry.data, entry.size, id & 15, text, length)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    return true;
}

} // namespace

extern "C" {

void KodrinRegisterResources(const void* addressInModule, const void* table, DWORD size)
{
    auto* bytes = static_cast<const uint8_t*>(table);
    if (!kodrin::IsResourceTable(bytes, size))
        return;
    const void* base = LoadBaseOf(addressInModule);
    if (!base)
        return;
    Registry& registry = Registered();
    std::lock_guard lock(registry.mutex);
    registry.tables.push_back({base, {bytes, size}});
}

void KodrinUnregisterResources(const void* table)
{
    Registry& registry = Registered();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.tables, [table](const Registration& r) { return r.table.data == table; });
}

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    return Find(hModule, lpType, lpName, false, 0);
}

HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage)
{
    // The neutral language asks for the usual choice, as it does on Windows.
    bool exact = wLanguage != MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    return Find(hModule, lpType, lpName, exact, wLanguage);
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo)
{
    kodrin::ResourceEntry entry;
    kodrin::ModuleResourceSource source;
    if (!EntryOf(hModule, hResInfo, entry, source)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<BYTE*>(entry.size ? entry.data : kEmpty);
}

LPVOID WINAPI LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    kodrin::ResourceEntry entry;
    kodrin::ModuleResourceSource source;
    if (!EntryOf(hModule, hResInfo, entry, source)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return entry.size;
}

BOOL WINAPI FreeResource(HGLOBAL hResData)
{
    return FALSE;
}

int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR* text = nullptr;
    WORD length = 0;
    bool found = LoadStringResource(hInstance, uID, text, length);
    // A zero-sized buffer asks for a read-only pointer to the string itself, which is not terminated.
    if (cchBufferMax == 0) {
        *reinterpret_cast<const WCHAR**>(lpBuffer) = found ? text : nullptr;
        return found ? length : 0;
    }
    if (cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int copied = found ? (length < cchBufferMax ? length : cchBufferMax - 1) : 0;
    if (copied > 0)
        memcpy(lpBuffer, text, static_cast<size_t>(copied) * sizeof(WCHAR));
    lpBuffer[copied] = 0;
    return copied;
}

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WCHAR* text = nullptr;
    WORD length = 0;
    if (!LoadStringResource(hInstance, uID, text, length)) {
        lpBuffer[0] = '\0';
        return 0;
    }
    std::string narrow;
    if (length > 0) {
        int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
        narrow.resize(static_cast<size_t>(bytes > 0 ? bytes : 0));
        if (bytes > 0)
            WideCharToMultiByte(CP_ACP, 0, text, length, narrow.data(), bytes, nullptr, nullptr);
    }
    // A string longer than the buffer is cut before the character that does not fit whole.
    size_t copied = narrow.size();
    if (copied > static_cast<size_t>(cchBufferMax - 1)) {
        size_t limit = static_cast<size_t>(cchBufferMax - 1);
        copied = 0;
        while (copied < limit) {
            size_t next
                = copied + kodrin::AnsiCharLength(CP_ACP, narrow.data() + copied, narrow.size() - copied);
            if (next > limit)
                break;
            copied = next;
        }
    }
    memcpy(lpBuffer, narrow.data(), copied);
    lpBuffer[copied] = '\0';
    return static_cast<int>(copied);
}

} // extern "C"
