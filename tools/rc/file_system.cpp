/*
 * Reads files from disk and takes paths apart as plain text. DiskFileSystem::read first settles
 * the spelling of the path, then opens that result and loads it whole. The path helpers never
 * touch the disk; DirectoryOf and JoinPath know only '/', so a script's path has to go through
 * NormalizePath first.
 */
#include "file_system.h"

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rc {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative values, which bytes above
        // 0x7F can be where char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of `directory` whose name matches `name` ignoring case, if there is one.
std::optional<std::string> FindIgnoringCase(const std::string& directory, const std::string& name)
{
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = ::readdir(dir)) {
        if (SameIgnoringCase(entry->d_name, name)) {
            // Copies the name out, since the entry is no longer valid after closedir.
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Builds the path from left to right, keeping a component that exists as spelled and searching the
// directory only for one that does not. For "/Res/a.ico" with "res" on disk, "/Res" fails, the
// search in "/" finds "res", and the next step tests "/res/a.ico". If a component has no match,
// the path comes back unchanged and the open that follows fails.
std::string ResolveIgnoringCase(const std::string& path)
{
    if (Exists(path))
        return path;
    std::string resolved = path.size() > 0 && path[0] == '/' ? "/" : "";
    size_t start = resolved.size();
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string component
            = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!component.empty()) {
            std::string candidate = resolved.empty() || resolved.back() == '/' ? resolved + component
                                                                               : resolved + "/" + component;
            if (!Exists(candidate)) {
                auto match = FindIgnoringCase(resolved, component);
                if (!match)
                    return path;
                candidate = resolved.empty() || resolved.back() == '/' ? resolved + *match
                                                                       : resolved + "/" + *match;
            }
            resolved = candidate;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return resolved;
}

} // namespace

std::optional<LoadedFile> DiskFileSystem::read(const std::string& path)
{
    std::string resolved = ResolveIgnoringCase(path);
    int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    // Opening a directory for reading succeeds, so the type has to be checked. Asking the
    // descriptor and not the path makes the answer apply to the file that was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    LoadedFile file {resolved, {}};
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read error discards what was loaded so far, so the caller never gets a truncated file.
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        file.bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return file;
}

std::string NormalizePath(std::string_view path)
{
    std::string out;
    for (char c : path) {
        char d = c == '\\' ? '/' : c;
        if (d == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(d);
    }
    return out;
}

// An empty result means the current directory, which JoinPath understands: "a.rc" gives "",
// "/a.rc" gives "/", "x/a.rc" gives "x".
std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JoinPath(const std::string& directory, const std::string& relative)
{
    // An absolute second path ignores the directory.
    if (directory.empty() || (!relative.empty() && relative[0] == '/'))
        return relative;
    return directory.back() == '/' ? directory + relative : directory + "/" + relative;
}

} // namespace rc
