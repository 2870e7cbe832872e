#include "FileSearch.h"

#include "kodrin_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The newest of the C++ library's versioned folders under `root` ("12" under /usr/include/c++).
std::string NewestVersion(const std::string& root)
{
    std::string best;
    int bestNumber = -1;
    if (DIR* dir = opendir(root.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] < '0' || name[0] > '9')
                continue;
            int number = atoi(name);
            if (number > bestNumber && IsDirectory(root + "/" + name)) {
                bestNumber = number;
                best = name;
            }
        }
        closedir(dir);
    }
    return best;
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char here[4096];
    if (!getcwd(here, sizeof(here)))
        return path;
    return std::string(here) + "/" + path;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<std::string> SystemIncludeFolders()
{
    std::vector<std::string> folders;
    utsname system;
    std::string triple = uname(&system) == 0 ? std::string(system.machine) + "-linux-gnu" : std::string();
    std::string cxx = NewestVersion("/usr/include/c++");
    if (!cxx.empty()) {
        folders.push_back("/usr/include/c++/" + cxx);
        if (!triple.empty())
            folders.push_back("/usr/include/" + triple + "/c++/" + cxx);
        folders.push_back("/usr/include/c++/" + cxx + "/backward");
    }
    folders.push_back("/usr/local/include");
    if (!triple.empty())
        folders.push_back("/usr/include/" + triple);
    folders.push_back("/usr/include");
    folders.erase(
        std::remove_if(folders.begin(), folders.end(), [](const std::string& f) { return !IsDirectory(f); }),
        folders.end());
    return folders;
}

std::string FindFile(const std::string& name, const std::vector<std::string>& folders)
{
    if (name.empty() || name.find('\0') != std::string::npos)
        return std::string();
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        std::string candidate = kodrin::HostPath(folder + "/" + name);
        if (IsRegularFile(candidate))
            return Absolute(candidate);
    }
    return std::string();
}

std::string UriFromPath(const std::string& path)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || strchr("/-._~+", c);
        if (plain && c != 0) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += HEX[c >> 4];
            uri += HEX[c & 15];
        }
    }
    return uri;
}

std::string PathFromUri(const std::string& uri)
{
    const char scheme[] = "file://";
    if (uri.compare(0, strlen(scheme), scheme) != 0)
        return std::string();
    size_t at = strlen(scheme);
    // file://host/path: only the local host.
    size_t slash = uri.find('/', at);
    if (slash == std::string::npos)
        return std::string();
    std::string host = uri.substr(at, slash - at);
    if (!host.empty() && host != "localhost")
        return std::string();
    std::string path;
    for (size_t i = slash; i < uri.size(); ++i) {
        char c = uri[i];
        if (c == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 && HexValue(uri[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
            i += 2;
        } else if (c == '?' || c == '#') {
            break;
        } else {
            path += c;
        }
    }
    // A NUL in a path would cut it short wherever it goes.
    if (path.find('\0') != std::string::npos)
        return std::string();
    return path;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
