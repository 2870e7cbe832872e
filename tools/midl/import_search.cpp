#include "import_search.h"

#include "kodrin_registry.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kodrin::midl {

namespace {

std::string Lower(std::string s)
{
    std::transform(
        s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return s;
}

std::string DefaultValue(HKEY key, const std::string& subKey)
{
    char value[1024];
    LONG size = sizeof value;
    if (RegQueryValueA(key, subKey.c_str(), value, &size) != ERROR_SUCCESS || size <= 0)
        return {};
    return std::string(value, strnlen(value, static_cast<size_t>(size)));
}

// The last component of a Windows or host path.
std::string BaseName(const std::string& path)
{
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

std::string FindFileInFolder(const std::string& folder, const std::string& fileName)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exact = fs::path(folder) / fileName;
    if (fs::is_regular_file(exact, ec))
        return exact.string();
    std::string wanted = Lower(fileName);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (Lower(it->path().filename().string()) == wanted && it->is_regular_file(ec))
            return it->path().string();
    return {};
}

std::string FindRegisteredTypeLibFile(const std::string& fileName)
{
    HKEY root = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "TypeLib", 0, KEY_READ, &root) != ERROR_SUCCESS)
        return {};
    std::string wanted = Lower(fileName);
    std::string found;
    for (const std::string& libid : RegSubKeyNames(root)) {
        HKEY lib = nullptr;
        if (RegOpenKeyExA(root, libid.c_str(), 0, KEY_READ, &lib) != ERROR_SUCCESS)
            continue;
        for (const std::string& version : RegSubKeyNames(lib)) {
            HKEY ver = nullptr;
            if (RegOpenKeyExA(lib, version.c_str(), 0, KEY_READ, &ver) != ERROR_SUCCESS)
                continue;
            for (const std::string& locale : RegSubKeyNames(ver)) {
                std::string path = DefaultValue(ver, locale + "\\win32");
                if (found.empty() && !path.empty() && Lower(BaseName(path)) == wanted)
                    found = path;
            }
            RegCloseKey(ver);
        }
        RegCloseKey(lib);
    }
    RegCloseKey(root);
    return found;
}

} // namespace kodrin::midl
