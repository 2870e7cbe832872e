// The registry functions: arguments, handles and rights here; the keys themselves live in hives.
#include "hive.h"
#include "hive_file.h"
#include "key_handles.h"

#include "winreg.h"

#include <algorithm>
#include <cstring>

using namespace kodrin::registry;

namespace {

// Rights that change the hive; a hive the user may not write grants none of them.
constexpr REGSAM kWritingRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | REGSAM(DELETE)
    | REGSAM(WRITE_DAC) | REGSAM(WRITE_OWNER);

// Larger values could not be kept in a hive this registry is willing to read back.
constexpr DWORD kMaxValueBytes = 16u << 20;

REGSAM GrantedRights(REGSAM desired, bool writable)
{
    REGSAM sam = desired & ~REGSAM(KEY_WOW64_RES);
    if (sam & GENERIC_READ)
        sam |= KEY_READ;
    if (sam & GENERIC_WRITE)
        sam |= KEY_WRITE;
    if (sam & GENERIC_EXECUTE)
        sam |= KEY_EXECUTE;
    if (sam & GENERIC_ALL)
        sam |= KEY_ALL_ACCESS;
    if (sam & MAXIMUM_ALLOWED)
        sam |= writable ? KEY_ALL_ACCESS : KEY_READ;
    return sam & ~REGSAM(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
}

KeyPath Join(const KeyPath& base, const KeyPath& sub)
{
    KeyPath path = base;
    path.insert(path.end(), sub.begin(), sub.end());
    return path;
}

const char* NameOrDefault(LPCSTR name)
{
    return name ? name : "";
}

// The key a handle names in the newest tree; ERROR_KEY_DELETED when it went.
DWORD ReadKey(const OpenKey& open, Snapshot& snapshot, const Key*& key)
{
    if (DWORD error = open.hive->Read(snapshot))
        return error;
    key = snapshot.root->Find(open.path);
    return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// The key that holds the key of a path that is not a root's.
Key* FindParent(Key& root, const KeyPath& path)
{
    return root.Find(KeyPath(path.begin(), path.end() - 1));
}

// The key `sub` names below a handle's key in the newest tree; ERROR_FILE_NOT_FOUND when there is
// none.
DWORD ReadSubkey(const OpenKey& open, const KeyPath& sub, Snapshot& snapshot, const Key*& key)
{
    const Key* base;
    if (DWORD error = ReadKey(open, snapshot, base))
        return error;
    key = base->Find(sub);
    return key ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Windows' size rules: with no size nothing is copied; with no buffer the size alone is reported;
// a buffer that is too small gets nothing and the size it needs.
DWORD CopyValueOut(const Value& value, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (type)
        *type = value.type;
    if (!size)
        return ERROR_SUCCESS;
    auto needed = static_cast<DWORD>(value.data.size());
    if (data) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        memcpy(data, value.data.data(), needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
}

FILETIME FileTimeFromNanoseconds(int64_t ns)
{
    // 100-nanosecond ticks since 1601-01-01.
    uint64_t ticks = ns > 0 ? uint64_t(ns) / 100 + 116444736000000000ull : 0;
    return FILETIME {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

LONG OpenOrCreate(
    HKEY hKey, LPCSTR lpSubKey, REGSAM samDesired, bool create, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto parent = ResolveHandle(hKey);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    KeyPath sub;
    if (DWORD error = SplitKeyPath(lpSubKey, sub))
        return error;
    KeyPath path = Join(parent->path, sub);
    if (path.size() > kMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;

    Snapshot snapshot;
    const Key* base;
    if (DWORD error = ReadKey(*parent, snapshot, base))
        return error;
    bool exists = base->Find(sub) != nullptr;
    if (!exists && !create)
        return ERROR_FILE_NOT_FOUND;
    bool writable = parent->hive->Writable();
    REGSAM granted = GrantedRights(samDesired, writable);
    if ((granted & kWritingRights) && !writable)
        return ERROR_ACCESS_DENIED;

    DWORD disposition = REG_OPENED_EXISTING_KEY;
    if (!exists) {
        if (!(parent->access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        DWORD error = parent->hive->Update([&](Key& root, bool& changed) -> DWORD {
            Key* key = root.Find(parent->path);
            if (!key)
                return ERROR_KEY_DELETED;
            bool created = false;
            for (const std::string& part : sub) {
                key = &key->SubkeyForWrite(part, created);
                changed |= created;
            }
            disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
            return ERROR_SUCCESS;
        });
        if (error)
            return error;
    }
    *phkResult = AddHandle(OpenKey {parent->hive, std::move(path), granted});
    if (lpdwDisposition)
        *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

// The older calls, which ask for the most rights the hive grants; without a subkey they hand back the key
// itself, not a new handle.
LONG OpenOrCreateMaximumAllowed(HKEY hKey, LPCSTR lpSubKey, bool create, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    if (!lpSubKey || !*lpSubKey) {
        *phkResult = ResolveHandle(hKey) ? hKey : nullptr;
        return *phkResult ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    }
    return OpenOrCreate(hKey, lpSubKey, MAXIMUM_ALLOWED, create, phkResult, nullptr);
}

} // namespace

extern "C" {

WINEXPORT LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
    DWORD dwOptions, REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
    LPDWORD lpdwDisposition)
{
    if (!lpSubKey || dwOptions != REG_OPTION_NON_VOLATILE) {
        if (phkResult)
            *phkResult = nullptr;
        return ERROR_INVALID_PARAMETER;
    }
    return OpenOrCreate(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition);
}

WINEXPORT LONG WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    return OpenOrCreateMaximumAllowed(hKey, lpSubKey, true, phkResult);
}

WINEXPORT LONG WINAPI RegOpenKeyExA(
    HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    return OpenOrCreate(hKey, lpSubKey, samDesired, false, phkResult, nullptr);
}

WINEXPORT LONG WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    return OpenOrCreateMaximumAllowed(hKey, lpSubKey, false, phkResult);
}

WINEXPORT LONG WINAPI RegCloseKey(HKEY hKey)
{
    if (IsPredefinedHandle(hKey))
        return ERROR_SUCCESS;
    return RemoveHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

WINEXPORT LONG WINAPI RegOverridePredefKey(HKEY hKey, HKEY hNewHKey)
{
    return OverrideRoot(hKey, hNewHKey);
}

WINEXPORT LONG WINAPI RegFlushKey(HKEY hKey)
{
    return ResolveHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

WINEXPORT LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    auto open = ResolveHandle(hKey);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    KeyPath sub;
    if (DWORD error = SplitKeyPath(lpSubKey, sub))
        return error;
    KeyPath path = Join(open->path, sub);
    if (path.empty())
        return ERROR_ACCESS_DENIED; // a root cannot go

    Snapshot snapshot;
    const Key* key;
    if (DWORD error = ReadSubkey(*open, sub, snapshot, key))
        return error;
    return open->hive->Update([&](Key& root, bool& changed) -> DWORD {
        if (!root.Find(open->path))
            return ERROR_KEY_DELETED;
        Key* parent = FindParent(root, path);
        const Key* target = parent ? parent->FindSubkey(path.back()) : nullptr;
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        if (target->subkeyCount() != 0)
            return ERROR_ACCESS_DENIED;
        parent->RemoveSubkey(path.back());
        changed = true;
        return ERROR_SUCCESS;
    });
}

WINEXPORT LONG WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey)
{
    auto open = ResolveHandle(hKey);
    if (!open)
        return ERROR_INVALID_HANDLE;
    KeyPath sub;
    if (DWORD error = SplitKeyPath(lpSubKey, sub))
        return error;
    KeyPath path = Join(open->path, sub);

    Snapshot snapshot;
    const Key* key;
    if (DWORD error = ReadSubkey(*open, sub, snapshot, key))
        return error;
    // One change of the hive, however large the tree.
    return open->hive->Update([&](Key& root, bool& changed) -> DWORD {
        if (!root.Find(open->path))
            return ERROR_KEY_DELETED;
        Key* target = root.Find(path);
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        if (!sub.empty()) {
            FindParent(root, path)->RemoveSubkey(path.back());
            changed = true;
            return ERROR_SUCCESS;
        }
        // Without a subkey the key itself stays, emptied. The names are copied: removing frees them.
        while (target->subkeyCount() > 0) {
            std::string name = target->subkey(0).name();
            target->RemoveSubkey(name);
            changed = true;
        }
        while (!target->values().empty()) {
            std::string name = target->values().back().name;
            target->RemoveValue(name);
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

WINEXPORT LONG WINAPI RegQueryValueExA(
    HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    auto open = ResolveHandle(hKey);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    if (!(open->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Snapshot snapshot;
    const Key* key;
    if (DWORD error = ReadKey(*open, snapshot, key))
        return error;
    const Value* value = key->FindValue(NameOrDefault(lpValueName));
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    return CopyValueOut(*value, lpType, lpData, lpcbData);
}

WINEXPORT LONG WINAPI RegSetValueExA(
    HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    auto open = ResolveHandle(hKey);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!(open->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!lpData && cbData)
        return ERROR_NOACCESS;
    const char* name = NameOrDefault(lpValueName);
    if (strlen(name) > kMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    if (cbData > kMaxValueBytes)
        return ERROR_NOT_ENOUGH_QUOTA;
    std::string data(reinterpret_cast<const char*>(lpData), cbData);
    return open->hive->Update([&](Key& root, bool& changed) -> DWORD {
        Key* key = root.Find(open->path);
        if (!key)
            return ERROR_KEY_DELETED;
        changed = key->SetValue(name, dwType, data);
        return ERROR_SUCCESS;
    });
}

WINEXPORT LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    auto open = ResolveHandle(hKey);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!(open->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    const char* name = NameOrDefault(lpValueName);
    return open->hive->Update([&](Key& root, bool& changed) -> DWORD {
        Key* key = root.Find(open->path);
        if (!key)
            return ERROR_KEY_DELETED;
        if (!key->RemoveValue(name))
            return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
}

WINEXPORT LONG WINAPI RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData)
{
    auto open = ResolveHandle(hKey);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (dwType != REG_SZ || !lpData)
        return ERROR_INVALID_PARAMETER;
    KeyPath sub;
    if (DWORD error = SplitKeyPath(lpSubKey, sub))
        return error;
    if (open->path.size() + sub.size() > kMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;
    if (sub.empty() && !(open->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    std::string data(lpData, strlen(lpData) + 1);
    if (data.size() > kMaxValueBytes)
        return ERROR_NOT_ENOUGH_QUOTA;
    // The subkey and its value are one change, so no reader sees the key without it.
    return open->hive->Update([&](Key& root, bool& changed) -> DWORD {
        Key* key = root.Find(open->path);
        if (!key)
            return ERROR_KEY_DELETED;
        for (const std::string& part : sub) {
            if (!key->FindSubkey(part) && !(open->access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            bool created;
            key = &key->SubkeyForWrite(part, created);
            changed |= created;
        }
        changed |= key->SetValue("", REG_SZ, data);
        return ERROR_SUCCESS;
    });
}

WINEXPORT LONG WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData)
{
    auto open = ResolveHandle(hKey);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    KeyPath sub;
    if (DWORD error = SplitKeyPath(lpSubKey, sub))
        return error;
    if (sub.empty() && !(open->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Snapshot snapshot;
    const Key* key;
    if (DWORD error = ReadSubkey(*open, sub, snapshot, key))
        return error;
    // Every key had a default string once; one that was never set reads as empty.
    static const Value kEmpty {"", REG_SZ, std::string(1, '\0')};
    const Value* value = key->FindValue("");
    if (!lpcbData)
        return ERROR_SUCCESS;
    DWORD size = *lpcbData < 0 ? 0 : static_cast<DWORD>(*lpcbData);
    DWORD error = CopyValueOut(value ? *value : kEmpty, nullptr, reinterpret_cast<LPBYTE>(lpData), &size);
    *lpcbData = static_cast<LONG>(size);
    return error;
}

WINEXPORT LONG WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
    LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime)
{
    auto open = ResolveHandle(hKey);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!lpName || !lpcchName || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    if (!(open->access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    Snapshot snapshot;
    const Key* key;
    if (DWORD error = ReadKey(*open, snapshot, key))
        return error;
    if (dwIndex >= key->subkeyCount())
        return ERROR_NO_MORE_ITEMS;
    const std::string& name = key->subkey(dwIndex).name();
    if (name.size() >= *lpcchName || (lpClass && *lpcchClass == 0))
        return ERROR_MORE_DATA;
    memcpy(lpName, name.c_str(), name.size() + 1);
    *lpcchName = static_cast<DWORD>(name.size());
    if (lpClass)
        *lpClass = '\0';
    if (lpcchClass)
        *lpcchClass = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FileTimeFromNanoseconds(snapshot.mtimeNs);
    return ERROR_SUCCESS;
}

WINEXPORT LONG WINAPI RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName)
{
    DWORD size = cchName;
    return RegEnumKeyExA(hKey, dwIndex, lpName, &size, nullptr, nullptr, nullptr, nullptr);
}

WINEXPORT LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
    LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    auto open = ResolveHandle(hKey);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    if (!(open->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Snapshot snapshot;
    const Key* key;
    if (DWORD error = ReadKey(*open, snapshot, key))
        return error;
    if (dwIndex >= key->values().size())
        return ERROR_NO_MORE_ITEMS;
    const Value& value = key->values()[dwIndex];
    if (value.name.size() >= *lpcchValueName)
        return ERROR_MORE_DATA;
    memcpy(lpValueName, value.name.c_str(), value.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(value.name.size());
    return CopyValueOut(value, lpType, lpData, lpcbData);
}

WINEXPORT LONG WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
    LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
    LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
    LPFILETIME lpftLastWriteTime)
{
    auto open = ResolveHandle(hKey);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    if (!(open->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Snapshot snapshot;
    const Key* key;
    if (DWORD error = ReadKey(*open, snapshot, key))
        return error;
    if (lpClass) {
        if (*lpcchClass == 0)
            return ERROR_MORE_DATA;
        *lpClass = '\0';
    }
    if (lpcchClass)
        *lpcchClass = 0;
    size_t maxSubKey = 0, maxValueName = 0, maxValue = 0;
    for (size_t i = 0; i < key->subkeyCount(); ++i)
        maxSubKey = std::max(maxSubKey, key->subkey(i).name().size());
    for (const Value& value : key->values()) {
        maxValueName = std::max(maxValueName, value.name.size());
        maxValue = std::max(maxValue, value.data.size());
    }
    if (lpcSubKeys)
        *lpcSubKeys = static_cast<DWORD>(key->subkeyCount());
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSubKey);
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcValues)
        *lpcValues = static_cast<DWORD>(key->values().size());
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = static_cast<DWORD>(maxValueName);
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = static_cast<DWORD>(maxValue);
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FileTimeFromNanoseconds(snapshot.mtimeNs);
    return ERROR_SUCCESS;
}

} // extern "C"
