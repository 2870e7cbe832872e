#include "FileIO.h"

#include "SaveTemporaries.h"

#include "kodrin_host.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace studio {

namespace {

// Files larger than this are refused rather than read into memory.
constexpr off_t kLargestFile = off_t(1) << 30;

FileError Failure(int code, const std::string& what, const std::string& path)
{
    return FileError {code, what + " " + path + ": " + std::strerror(code)};
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// The target a link names, followed a few levels; the path itself when it is no link.
std::string FollowLinks(std::string path)
{
    for (int depth = 0; depth < 16; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
        if (length <= 0)
            return path;
        std::string next(target.data(), static_cast<size_t>(length));
        path = next.front() == '/' ? next : DirectoryPart(path) + "/" + next;
    }
    return path;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

FileError OutOfMemory(const std::string& what, const std::string& path)
{
    return FileError {ENOMEM, what + " " + path + ": there is not enough memory for it"};
}

std::string FoldedPath(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = slash + 1;
    }
    std::string folded;
    for (const std::string& part : parts)
        folded += "/" + part;
    return folded.empty() ? "/" : folded;
}

std::string AbsoluteHostPath(std::string_view path)
{
    std::string host = kodrin::HostPath(path);
    if (host.empty())
        return host;
    if (host.front() != '/')
        host = CurrentDirectory() + "/" + host;
    return FoldedPath(host);
}

std::string FileNamePart(std::string_view path)
{
    size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DirectoryPart(std::string_view path)
{
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

namespace {

// A descriptor closed however its scope is left.
class CDescriptor {
public:
    explicit CDescriptor(int fd)
        : m_fd(fd)
    {
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    ~CDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

FileError ReadOpenFile(int fd, const std::string& path, FileKinds kinds, std::string& bytes)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return Failure(errno, "Cannot read", path);
    if (S_ISDIR(st.st_mode))
        return Failure(EISDIR, "Cannot open", path);
    if (kinds == FileKinds::FilesOnly && !S_ISREG(st.st_mode)) {
        const char* what = S_ISFIFO(st.st_mode) ? "a FIFO" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
        return FileError {ENODEV, "Cannot open " + path + ": it is " + what + ", not a file"};
    }
    if (kinds == FileKinds::FilesOnly)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (st.st_size > kLargestFile)
        return Failure(EFBIG, "Cannot open", path);
    bytes.clear();
    if (S_ISREG(st.st_mode))
        bytes.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Failure(errno, "Cannot read", path);
        }
        if (got == 0)
            break;
        if (bytes.size() + static_cast<size_t>(got) > static_cast<size_t>(kLargestFile))
            return Failure(EFBIG, "Cannot read", path);
        bytes.append(chunk, static_cast<size_t>(got));
    }
    return {};
}

} // namespace

FileError ReadWholeFile(const std::string& path, std::string& bytes, FileKinds kinds)
{
    // Opening a FIFO would wait for a writer before the check could refuse it.
    CDescriptor fd(
        open(path.c_str(), O_RDONLY | O_CLOEXEC | (kinds == FileKinds::FilesOnly ? O_NONBLOCK : 0)));
    if (fd.Get() < 0)
        return Failure(errno, "Cannot open", path);
    try {
        return ReadOpenFile(fd.Get(), path, kinds, bytes);
    } catch (const std::bad_alloc&) {
        bytes = std::string();
        return OutOfMemory("Cannot open", path);
    }
}

FileStamp StampOf(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return FileStamp {};
    return FileStamp {true, static_cast<unsigned long long>(st.st_dev),
        static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

bool IsReadOnlyFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

namespace {

// A target that exists and is no file cannot be saved over, whatever the folder allows.
FileError RefuseNonFile(const struct stat& st, const std::string& path)
{
    if (S_ISDIR(st.st_mode))
        return FileError {EISDIR, "Cannot save " + path + ": it is a folder now"};
    const char* what = S_ISFIFO(st.st_mode) ? "a FIFO" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
    return FileError {ENODEV, "Cannot save " + path + ": it is " + what + " now, not a file"};
}

} // namespace

FileError SaveFileAtomically(const std::string& requested, std::string_view bytes)
{
    const std::string path = FollowLinks(requested);
    struct stat original;
    bool existed = stat(path.c_str(), &original) == 0;
    if (existed && !S_ISREG(original.st_mode))
        return RefuseNonFile(original, path);
    if (existed && !(original.st_mode & S_IWUSR))
        return Failure(EACCES, "Cannot save", path);

    const std::string folder = DirectoryPart(path);
    RemoveAbandonedSaveTemporaries(folder);
    std::string temporary = SaveTemporaryTemplate(path);
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        int code = errno;
        // The file itself may still be writable where its folder is not.
        if ((code == EACCES || code == EPERM) && existed && access(path.c_str(), W_OK) == 0) {
            FileError error {code,
                "Cannot save " + path + ": its folder " + folder
                    + " is not writable, so no new file can be written there to replace it"};
            error.inPlacePossible = true;
            return error;
        }
        if (code == EACCES || code == EPERM)
            return FileError {code, "Cannot save " + path + ": its folder " + folder + " is not writable"};
        return Failure(code, "Cannot save", path);
    }
    temporary = name.data();

    auto abandon = [&](int code) {
        close(fd);
        unlink(temporary.c_str());
        return Failure(code, "Cannot save", path);
    };
    if (!WriteAll(fd, bytes))
        return abandon(errno);
    if (existed) {
        // The owner first: changing it may clear set-id bits that the mode then puts back.
        if (fchown(fd, original.st_uid, original.st_gid) != 0 && errno != EPERM)
            return abandon(errno);
        if (fchmod(fd, original.st_mode & 07777) != 0)
            return abandon(errno);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0)
            return abandon(errno);
    }
    if (fsync(fd) != 0)
        return abandon(errno);
    if (close(fd) != 0) {
        int code = errno;
        unlink(temporary.c_str());
        return Failure(code, "Cannot save", path);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        unlink(temporary.c_str());
        return Failure(code, "Cannot save", path);
    }
    // The rename itself lasts only once the folder is on disk.
    int dir = open(DirectoryPart(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

FileError SaveFileInPlace(const std::string& requested, std::string_view bytes)
{
    const std::string path = FollowLinks(requested);
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Failure(errno, "Cannot save", path);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int code = errno;
        close(fd);
        return Failure(code, "Cannot save", path);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return RefuseNonFile(st, path);
    }
    // Written from the start and then cut to its length, so the file is never empty on the way.
    auto failed = [&](int code) {
        close(fd);
        return FileError {code,
            "Cannot save " + path + " in place: " + std::strerror(code) + "; the file may be left damaged"};
    };
    if (lseek(fd, 0, SEEK_SET) != 0 || !WriteAll(fd, bytes))
        return failed(errno);
    if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0)
        return failed(errno);
    if (close(fd) != 0)
        return FileError {errno, "Cannot save " + path + " in place: " + std::strerror(errno)};
    return {};
}

} // namespace studio
