// Files and directories by name: attributes, creation and removal, the current and temporary folders.
#include "kodrin_host.h"
#include "time_convert.h"
#include "winbase.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kodrin::HostPath;
using kodrin::Win32ErrorFromErrno;

namespace {

bool FailWithErrno(const std::string& path)
{
    SetLastError(Win32ErrorFromErrno(errno, path));
    return false;
}

bool FailWith(DWORD error)
{
    SetLastError(error);
    return false;
}

DWORD AttributesOf(const struct stat& st)
{
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// The attributes of a path, a link's as a reparse point with its target's others; false with the
// last error set when there is nothing there (a link to nothing included).
bool AttributesAt(const std::string& path, DWORD& attributes, struct stat& st)
{
    if (stat(path.c_str(), &st) != 0) {
        FailWithErrno(path);
        return false;
    }
    attributes = AttributesOf(st);
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        attributes = (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT;
    return true;
}

// Windows' rule for a string returned in a caller's buffer: the length without the NUL when it
// fits, otherwise the size needed with the NUL and the buffer left alone.
DWORD CopyOut(const std::string& value, LPSTR buffer, DWORD size)
{
    if (!buffer || size <= value.size())
        return static_cast<DWORD>(value.size() + 1);
    memcpy(buffer, value.c_str(), value.size() + 1);
    return static_cast<DWORD>(value.size());
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// "." and ".." are folded away by name, as Windows does, without asking the file system.
std::string NormalizeAbsolute(const std::string& path)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(i, slash - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    if (result.empty() || (path.size() > 1 && path.back() == '/'))
        result += "/";
    return result;
}

} // namespace

extern "C" {

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName)
{
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = HostPath(lpFileName);
    struct stat st;
    DWORD attributes = 0;
    return AttributesAt(path, attributes, st) ? attributes : INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    if (!lpFileName)
        return FailWith(ERROR_INVALID_PARAMETER);
    std::string path = HostPath(lpFileName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return FailWithErrno(path);
    // Only the read-only attribute has a host meaning: the owner's write permission.
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    if (wanted != mode && chmod(path.c_str(), wanted) != 0)
        return FailWithErrno(path);
    return TRUE;
}

BOOL WINAPI GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS level, LPVOID lpFileInformation)
{
    if (!lpFileName || !lpFileInformation || level != GetFileExInfoStandard)
        return FailWith(ERROR_INVALID_PARAMETER);
    std::string path = HostPath(lpFileName);
    struct stat st;
    DWORD attributes = 0;
    if (!AttributesAt(path, attributes, st))
        return FALSE;
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    data->dwFileAttributes = attributes;
    // The host keeps no creation time; the status change time is the nearest it has.
    data->ftCreationTime = kodrin::FileTimeFromTimespec(st.st_ctim);
    data->ftLastAccessTime = kodrin::FileTimeFromTimespec(st.st_atim);
    data->ftLastWriteTime = kodrin::FileTimeFromTimespec(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes)
{
    if (!lpPathName || !*lpPathName)
        return FailWith(ERROR_PATH_NOT_FOUND);
    std::string path = HostPath(lpPathName);
    if (mkdir(path.c_str(), 0777) != 0) {
        if (errno == ENOENT)
            return FailWith(ERROR_PATH_NOT_FOUND);
        return FailWithErrno(path);
    }
    return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName)
{
    if (!lpPathName)
        return FailWith(ERROR_INVALID_PARAMETER);
    std::string path = HostPath(lpPathName);
    if (rmdir(path.c_str()) != 0) {
        if (errno == ENOTDIR)
            return FailWith(ERROR_DIRECTORY);
        return FailWithErrno(path);
    }
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName)
{
    if (!lpFileName)
        return FailWith(ERROR_INVALID_PARAMETER);
    std::string path = HostPath(lpFileName);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return FailWithErrno(path);
    // A directory or a read-only file is not deleted, whatever the host's rules.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)))
        return FailWith(ERROR_ACCESS_DENIED);
    if (unlink(path.c_str()) != 0)
        return FailWithErrno(path);
    return TRUE;
}

namespace {

// Makes a rename in the directory of `path` durable.
void SyncDirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    return MoveFileExA(lpExistingFileName, lpNewFileName, 0);
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    if (!lpExistingFileName || !lpNewFileName
        || (dwFlags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)))
        return FailWith(ERROR_INVALID_PARAMETER);
    std::string from = HostPath(lpExistingFileName);
    std::string to = HostPath(lpNewFileName);
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return FailWithErrno(from);
    // The new name found the file itself (it differs only in case): nothing to move.
    if (to == from)
        return TRUE;
    struct stat target;
    if (lstat(to.c_str(), &target) == 0) {
        if (!(dwFlags & MOVEFILE_REPLACE_EXISTING))
            return FailWith(ERROR_ALREADY_EXISTS);
        // Windows replaces neither a directory nor a read-only file.
        if (S_ISDIR(target.st_mode) || !(target.st_mode & S_IWUSR))
            return FailWith(ERROR_ACCESS_DENIED);
        if (rename(from.c_str(), to.c_str()) != 0)
            return FailWithErrno(to);
    } else if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return errno == EEXIST ? FailWith(ERROR_ALREADY_EXISTS) : FailWithErrno(to);
        if (rename(from.c_str(), to.c_str()) != 0)
            return FailWithErrno(to);
    }
    if (dwFlags & MOVEFILE_WRITE_THROUGH)
        SyncDirectoryOf(to);
    return TRUE;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string cwd = CurrentDirectory();
    if (cwd.empty()) {
        SetLastError(Win32ErrorFromErrno(errno));
        return 0;
    }
    return CopyOut(cwd, lpBuffer, nBufferLength);
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName)
{
    if (!lpPathName)
        return FailWith(ERROR_INVALID_PARAMETER);
    std::string path = HostPath(lpPathName);
    if (chdir(path.c_str()) != 0) {
        if (errno == ENOTDIR)
            return FailWith(ERROR_DIRECTORY);
        return FailWithErrno(path);
    }
    return TRUE;
}

DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string path = lpFileName;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    if (path.front() != '/')
        path = CurrentDirectory() + "/" + path;
    std::string full = NormalizeAbsolute(path);
    DWORD result = CopyOut(full, lpBuffer, nBufferLength);
    if (lpFilePart && result == full.size()) {
        size_t slash = full.find_last_of('/');
        *lpFilePart = slash + 1 < full.size() ? lpBuffer + slash + 1 : nullptr;
    }
    return result;
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    const char* tmp = getenv("TMPDIR");
    std::string path = tmp && *tmp ? tmp : "/tmp";
    if (path.back() != '/')
        path += '/';
    return CopyOut(path, lpBuffer, nBufferLength);
}

} // extern "C"
