#include "registry_test_util.h"

#include "kodrin_test.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kodrin::test {

StoredValue QueryValue(HKEY root, const char* path, const char* name)
{
    StoredValue result;
    HKEY key = nullptr;
    result.status = RegOpenKeyExA(root, path, 0, KEY_READ, &key);
    if (result.status != ERROR_SUCCESS)
        return result;
    DWORD size = 0;
    result.status = RegQueryValueExA(key, name, nullptr, &result.type, nullptr, &size);
    if (result.status == ERROR_SUCCESS) {
        result.bytes.resize(size);
        result.status = RegQueryValueExA(
            key, name, nullptr, &result.type, reinterpret_cast<BYTE*>(result.bytes.data()), &size);
        result.bytes.resize(size);
    }
    RegCloseKey(key);
    return result;
}

LONG SetValue(HKEY root, const char* path, const char* name, DWORD type, const std::string& bytes)
{
    HKEY key = nullptr;
    LONG status
        = RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = RegSetValueExA(
        key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return status;
}

} // namespace kodrin::test
