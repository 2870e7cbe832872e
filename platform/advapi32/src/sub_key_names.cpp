#include "kodrin_registry.h"

#include "hive.h"

namespace kodrin {

std::vector<std::string> RegSubKeyNames(HKEY key)
{
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[registry::kMaxKeyNameLength + 1];
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

} // namespace kodrin
