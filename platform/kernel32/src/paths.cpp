// Windows paths on the host: both separators, and a case-insensitive lookup where the path does not
// exist as spelled.
#include "kodrin_host.h"

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace kodrin {

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

// The entry of directory `dir` that matches `name` without regard to case; the first in byte
// order when several do, so that the choice does not depend on the order readdir gives.
bool FindNoCase(const std::string& dir, std::string_view name, std::string& found)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    bool any = false;
    while (dirent* entry = readdir(d)) {
        std::string_view candidate = entry->d_name;
        if (!EqualNoCase(candidate, name))
            continue;
        if (!any || candidate < found) {
            found = candidate;
            any = true;
        }
    }
    closedir(d);
    return any;
}

std::vector<std::string_view> SplitComponents(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string_view::npos)
            slash = path.size();
        if (slash > i)
            parts.push_back(path.substr(i, slash - i));
        i = slash + 1;
    }
    return parts;
}

std::string Resolve(const std::string& spelled)
{
    bool absolute = spelled.front() == '/';
    bool trailingSlash = spelled.size() > 1 && spelled.back() == '/';
    std::vector<std::string_view> parts = SplitComponents(spelled);

    std::string resolved = absolute ? "/" : "";
    size_t i = 0;
    for (; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        std::string candidate = resolved + std::string(part);
        if (part == "." || part == ".." || Exists(candidate)) {
            resolved = candidate + "/";
            continue;
        }
        std::string match;
        if (!FindNoCase(resolved, part, match))
            break;
        resolved += match + "/";
    }
    // What did not resolve is kept as spelled, so that it can be created.
    for (; i < parts.size(); ++i)
        resolved += std::string(parts[i]) + "/";
    if (resolved.size() > 1 && !trailingSlash)
        resolved.pop_back();
    return resolved;
}

} // namespace

std::string HostPath(std::string_view windowsPath)
{
    std::string spelled(windowsPath);
    std::replace(spelled.begin(), spelled.end(), '\\', '/');
    if (spelled.empty() || Exists(spelled))
        return spelled;
    return Resolve(spelled);
}

} // namespace kodrin
