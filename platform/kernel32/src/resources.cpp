// Resources: the tables that tools/rc compiles into modules, found through the module's handle.
//
// A table registers itself from a constructor while dlopen is still mapping its module, before
// LoadLibraryA has made a handle for it, so tables are keyed by the module's load base, which both
// sides can name.
#include "kodrin_host.h"
#include "kodrin_resources.h"
#include "modules.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace {

struct Registration {
    const void* base;
    const KodrinResourceTable* table;
};

struct Registry {
    std::mutex mutex;
    std::vector<Registration> tables;
};

Registry& Resources()
{
    static auto* registry = new Registry; // never destroyed: tables unregister during exit
    return *registry;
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

bool Matches(const ResourceKey& key, LPCSTR entryName, WORD entryId)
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

// exactLanguage: only that language. Otherwise a neutral one, then US English, then any.
HRSRC Find(HMODULE module, LPCSTR type, LPCSTR name, bool exactLanguage, WORD language)
{
    if (!type || !name)
        return Fail(ERROR_INVALID_PARAMETER);
    const void* base = nullptr;
    if (!kodrin::ModuleLoadBase(module, base))
        return nullptr;
    ResourceKey typeKey = KeyOf(type);
    ResourceKey nameKey = KeyOf(name);

    Registry& registry = Resources();
    std::lock_guard lock(registry.mutex);
    bool anyTable = false, anyType = false, anyName = false;
    const KodrinResourceEntry* neutral = nullptr;
    const KodrinResourceEntry* english = nullptr;
    const KodrinResourceEntry* first = nullptr;
    for (const Registration& r : registry.tables) {
        if (r.base != base)
            continue;
        anyTable = true;
        for (DWORD i = 0; i < r.table->count; ++i) {
            const KodrinResourceEntry& e = r.table->entries[i];
            if (!Matches(typeKey, e.typeName, e.typeId))
                continue;
            anyType = true;
            if (!Matches(nameKey, e.name, e.nameId))
                continue;
            anyName = true;
            if (exactLanguage) {
                if (e.language == language)
                    return reinterpret_cast<HRSRC>(const_cast<KodrinResourceEntry*>(&e));
                continue;
            }
            if (!neutral && PreferredLanguage(e.language))
                neutral = &e;
            if (!english && e.language == kUsEnglish)
                english = &e;
            if (!first)
                first = &e;
        }
    }
    const KodrinResourceEntry* chosen = neutral ? neutral : (english ? english : first);
    if (chosen)
        return reinterpret_cast<HRSRC>(const_cast<KodrinResourceEntry*>(chosen));
    if (!anyTable)
        return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    if (!anyType)
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return Fail(anyName ? ERROR_RESOURCE_LANG_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
}

// The entry an HRSRC names, when it is one of a registered table's; never a pointer followed blindly.
const KodrinResourceEntry* EntryOf(HRSRC resource)
{
    auto* wanted = reinterpret_cast<const KodrinResourceEntry*>(resource);
    Registry& registry = Resources();
    std::lock_guard lock(registry.mutex);
    for (const Registration& r : registry.tables) {
        const KodrinResourceEntry* begin = r.table->entries;
        if (wanted >= begin && wanted < begin + r.table->count)
            return wanted;
    }
    return nullptr;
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

bool LoadStringResource(HINSTANCE instance, UINT id, const WCHAR*& text, WORD& length)
{
    HRSRC block = FindResourceA(instance, MAKEINTRESOURCEA((id >> 4) + 1), RT_STRING);
    if (!block)
        return false;
    const KodrinResourceEntry* entry = EntryOf(block);
    if (!entry || !entry->data || !StringInBlock(entry->data, entry->size, id & 15, text, length)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    return true;
}

} // namespace

extern "C" {

void KodrinRegisterResources(const void* addressInModule, const KodrinResourceTable* table)
{
    if (!table || table->magic != KODRIN_RESOURCE_TABLE_MAGIC || (table->count && !table->entries))
        return;
    Dl_info info;
    if (!dladdr(addressInModule, &info))
        return;
    Registry& registry = Resources();
    std::lock_guard lock(registry.mutex);
    registry.tables.push_back({info.dli_fbase, table});
}

void KodrinUnregisterResources(const KodrinResourceTable* table)
{
    Registry& registry = Resources();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.tables, [table](const Registration& r) { return r.table == table; });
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
    const KodrinResourceEntry* entry = EntryOf(hResInfo);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<BYTE*>(entry->data ? entry->data : kEmpty);
}

LPVOID WINAPI LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    const KodrinResourceEntry* entry = EntryOf(hResInfo);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return entry->size;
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
            size_t next = copied + kodrin::AnsiCharLength(CP_ACP, narrow.data() + copied, narrow.size() - copied);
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
