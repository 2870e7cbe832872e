// advapi32: the registry.
//
// Each root key is one hive file in the registry directory ($KODRIN_REGISTRY_DIR, by default
// $XDG_CONFIG_HOME/kodrin/registry): HKEY_CURRENT_USER.reg, HKEY_CLASSES_ROOT.reg and so on, in
// REGEDIT4 text. Every change is written to disk before the call returns, so processes sharing a
// directory see each other's values. Names of keys and values are compared without regard to case
// (ASCII and the letters of Windows-1252) and keep the case they were created with.
#pragma once

#include "windef.h"
#include "winerror.h"

typedef DWORD REGSAM;
typedef LONG LSTATUS;

// Predefined roots. On 64-bit hosts the value is sign-extended, as on Win64.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

// Standard and generic access rights, shared with the other securable objects.
#ifndef DELETE
#define DELETE 0x00010000L
#endif
#ifndef READ_CONTROL
#define READ_CONTROL 0x00020000L
#endif
#ifndef WRITE_DAC
#define WRITE_DAC 0x00040000L
#endif
#ifndef WRITE_OWNER
#define WRITE_OWNER 0x00080000L
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000L
#endif
#ifndef STANDARD_RIGHTS_REQUIRED
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#endif
#ifndef STANDARD_RIGHTS_READ
#define STANDARD_RIGHTS_READ READ_CONTROL
#endif
#ifndef STANDARD_RIGHTS_WRITE
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#endif
#ifndef STANDARD_RIGHTS_EXECUTE
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
#endif
#ifndef STANDARD_RIGHTS_ALL
#define STANDARD_RIGHTS_ALL 0x001F0000L
#endif
#ifndef MAXIMUM_ALLOWED
#define MAXIMUM_ALLOWED 0x02000000L
#endif
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#endif
#ifndef GENERIC_WRITE
#define GENERIC_WRITE 0x40000000u
#endif
#ifndef GENERIC_EXECUTE
#define GENERIC_EXECUTE 0x20000000u
#endif
#ifndef GENERIC_ALL
#define GENERIC_ALL 0x10000000u
#endif

// Key access rights.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_WOW64_RES 0x0300
#define KEY_READ                                                                                             \
    ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & (~SYNCHRONIZE))
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & (~SYNCHRONIZE))
#define KEY_EXECUTE ((KEY_READ) & (~SYNCHRONIZE))
#define KEY_ALL_ACCESS                                                                                       \
    ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS    \
         | KEY_NOTIFY | KEY_CREATE_LINK)                                                                     \
        & (~SYNCHRONIZE))

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_RESOURCE_LIST 8
#define REG_FULL_RESOURCE_DESCRIPTOR 9
#define REG_RESOURCE_REQUIREMENTS_LIST 10
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11

// Options of RegCreateKeyEx. Only non-volatile keys are kept; the others are refused with
// ERROR_INVALID_PARAMETER.
#define REG_OPTION_RESERVED 0x00000000L
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_OPTION_CREATE_LINK 0x00000002L
#define REG_OPTION_BACKUP_RESTORE 0x00000004L
#define REG_OPTION_OPEN_LINK 0x00000008L

// Dispositions reported by RegCreateKeyEx.
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#ifdef __cplusplus
extern "C" {
#endif

// Access is checked as the handle was granted it: a handle without KEY_SET_VALUE cannot set or delete
// values, one without KEY_CREATE_SUB_KEY cannot create keys below it. A hive whose file or directory
// the user may not write, or that someone else could have written (kodrin_registry.h), refuses, at
// open time, every request for a right that writes. Handles are
// valid in every thread; a closed or unknown handle is ERROR_INVALID_HANDLE. A handle whose key was
// deleted (by this or another process) is ERROR_KEY_DELETED.

// Creates every missing key of the path ("\" separated) and opens the last one.
LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
    REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
    LPDWORD lpdwDisposition);
// A null or empty subkey hands back hKey itself.
LONG WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// A missing key is ERROR_FILE_NOT_FOUND. A null or empty subkey opens a new handle to hKey's key.
LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// A null or empty subkey hands back hKey itself.
LONG WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LONG WINAPI RegCloseKey(HKEY hKey);
// Until restored with a null hNewHKey, every use of the predefined root hKey in this process reaches
// the key of hNewHKey instead, with the rights it was opened with; hNewHKey may be closed meanwhile.
// Installers use it to see what a module's self-registration writes. hNewHKey cannot be a root.
LONG WINAPI RegOverridePredefKey(HKEY hKey, HKEY hNewHKey);
// Every change is on disk when its call returns; this only checks the handle.
LONG WINAPI RegFlushKey(HKEY hKey);
// Refuses a key that has subkeys with ERROR_ACCESS_DENIED, as Windows NT does.
LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
// The subkey with everything below it, in one change; with a null or empty subkey, everything
// below hKey and its values, the key itself staying.
LONG WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey);

// The bytes come back exactly as they were set: a string stored without its NUL comes back without.
// With null data the size alone is reported; a buffer too small gives ERROR_MORE_DATA and the size
// needed.
LONG WINAPI RegQueryValueExA(
    HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG WINAPI RegSetValueExA(
    HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// The default value of a subkey (created when missing), which must be a REG_SZ; the length is that
// of the string with its NUL, whatever cbData says.
LONG WINAPI RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData);
// The default value of a subkey; a key without one reads as the empty string.
LONG WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData);

// Subkeys are enumerated in name order, without regard to case; values in the order they were made.
LONG WINAPI RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
LONG WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
    LPSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);
LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
    LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Keys have no class here; the last write time is that of the hive file.
LONG WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
    LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
    LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
    LPFILETIME lpftLastWriteTime);

#ifdef __cplusplus
}
#endif

#define RegCreateKeyEx RegCreateKeyExA
#define RegDeleteTree RegDeleteTreeA
#define RegCreateKey RegCreateKeyA
#define RegOpenKeyEx RegOpenKeyExA
#define RegOpenKey RegOpenKeyA
#define RegDeleteKey RegDeleteKeyA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx RegSetValueExA
#define RegDeleteValue RegDeleteValueA
#define RegSetValue RegSetValueA
#define RegQueryValue RegQueryValueA
#define RegEnumKey RegEnumKeyA
#define RegEnumKeyEx RegEnumKeyExA
#define RegEnumValue RegEnumValueA
#define RegQueryInfoKey RegQueryInfoKeyA
