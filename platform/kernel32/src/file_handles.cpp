// Open files: CreateFileA and the calls on its handles. Share modes hold between processes through
// flock on the open file: an open that shares nothing takes the lock exclusively, every other open
// takes it shared, and neither waits.
#include "handles.h"
#include "kodrin_host.h"
#include "time_convert.h"

#include <cerrno>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using kodrin::HostPath;
using kodrin::Win32ErrorFromErrno;

namespace {

class FileObject : public kodrin::KernelObject {
public:
    FileObject(int fd, bool canRead, bool canWrite)
        : KernelObject(kodrin::ObjectKind::File)
        , m_fd(fd)
        , m_canRead(canRead)
        , m_canWrite(canWrite)
    {
    }
    ~FileObject() override { close(m_fd); }

    int fd() const { return m_fd; }
    bool canRead() const { return m_canRead; }
    bool canWrite() const { return m_canWrite; }

private:
    int m_fd;
    bool m_canRead;
    bool m_canWrite;
};

FileObject* FileFromHandle(HANDLE handle)
{
    return static_cast<FileObject*>(kodrin::LookUpObject(handle, kodrin::ObjectKind::File));
}

BOOL FailWith(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

HANDLE FailOpen(int fd, DWORD error)
{
    if (fd >= 0)
        close(fd);
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

int OpenFlags(DWORD access, DWORD disposition)
{
    int flags = O_CLOEXEC;
    bool read = access & GENERIC_READ;
    bool write = access & GENERIC_WRITE;
    flags |= write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
    // A FIFO's open would wait for its other end; the handle is made blocking again once open.
    flags |= O_NONBLOCK;
    // Truncation waits until the share lock is held, so a refused open changes nothing.
    switch (disposition) {
    case CREATE_NEW:
        // O_EXCL fails on a link whatever it names, so a new file is never made through one.
        return flags | O_CREAT | O_EXCL | O_NOFOLLOW;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        return flags | O_CREAT;
    default:
        return flags;
    }
}

bool ValidDisposition(DWORD disposition, DWORD access)
{
    switch (disposition) {
    case CREATE_NEW:
    case CREATE_ALWAYS:
    case OPEN_EXISTING:
    case OPEN_ALWAYS:
        return true;
    case TRUNCATE_EXISTING:
        return access & GENERIC_WRITE;
    default:
        return false;
    }
}

} // namespace

extern "C" {

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
    LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
    HANDLE hTemplateFile)
{
    if (!lpFileName || !*lpFileName)
        return FailOpen(-1, ERROR_PATH_NOT_FOUND);
    if (!ValidDisposition(dwCreationDisposition, dwDesiredAccess))
        return FailOpen(-1, ERROR_INVALID_PARAMETER);

    std::string path = HostPath(lpFileName);
    bool wantsWrite = dwDesiredAccess & GENERIC_WRITE;
    struct stat before;
    bool existed = stat(path.c_str(), &before) == 0;
    // A read-only file is not opened for writing, whoever asks: the attribute is the owner's write bit.
    if (existed && wantsWrite && !(before.st_mode & S_IWUSR) && dwCreationDisposition != CREATE_NEW)
        return FailOpen(-1, ERROR_ACCESS_DENIED);

    int fd = open(path.c_str(), OpenFlags(dwDesiredAccess, dwCreationDisposition), 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return FailOpen(-1, ERROR_FILE_EXISTS);
        return FailOpen(-1, Win32ErrorFromErrno(errno, path));
    }
    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return FailOpen(fd, Win32ErrorFromErrno(errno));
    bool shareNothing = (dwShareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE)) == 0;
    if (flock(fd, (shareNothing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        DWORD error = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : Win32ErrorFromErrno(errno);
        return FailOpen(fd, error);
    }
    bool truncate
        = dwCreationDisposition == TRUNCATE_EXISTING || (dwCreationDisposition == CREATE_ALWAYS && existed);
    if (truncate && ftruncate(fd, 0) != 0)
        return FailOpen(fd, Win32ErrorFromErrno(errno));

    HANDLE handle = kodrin::RegisterObject(
        std::make_unique<FileObject>(fd, dwDesiredAccess & GENERIC_READ, wantsWrite));
    // Windows says whether an "always" disposition found the file already there.
    bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

DWORD WINAPI GetFileType(HANDLE hFile)
{
    FileObject* file = FileFromHandle(hFile);
    if (!file)
        return FILE_TYPE_UNKNOWN;
    struct stat st;
    if (fstat(file->fd(), &st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FILE_TYPE_PIPE;
    if (S_ISCHR(st.st_mode))
        return FILE_TYPE_CHAR;
    return FILE_TYPE_DISK;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
    void* lpOverlapped)
{
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    FileObject* file = FileFromHandle(hFile);
    if (!file)
        return FALSE;
    if (!file->canRead())
        return FailWith(ERROR_ACCESS_DENIED);
    if (!lpBuffer && nNumberOfBytesToRead)
        return FailWith(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    auto* out = static_cast<char*>(lpBuffer);
    while (done < nNumberOfBytesToRead) {
        ssize_t n = read(file->fd(), out + done, nNumberOfBytesToRead - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A directory opened as a file fails here, on its first read.
            if (lpNumberOfBytesRead)
                *lpNumberOfBytesRead = done;
            return FailWith(Win32ErrorFromErrno(errno));
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = done;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
    LPDWORD lpNumberOfBytesWritten, void* lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    FileObject* file = FileFromHandle(hFile);
    if (!file)
        return FALSE;
    if (!file->canWrite())
        return FailWith(ERROR_ACCESS_DENIED);
    if (!lpBuffer && nNumberOfBytesToWrite)
        return FailWith(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    const auto* in = static_cast<const char*>(lpBuffer);
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = write(file->fd(), in + done, nNumberOfBytesToWrite - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = done;
            return FailWith(Win32ErrorFromErrno(errno));
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = done;
    return TRUE;
}

DWORD WINAPI SetFilePointer(
    HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    FileObject* file = FileFromHandle(hFile);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    int whence;
    switch (dwMoveMethod) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // Without the high part the distance is a signed 32-bit number.
    int64_t distance = lpDistanceToMoveHigh
        ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32)
            | static_cast<DWORD>(lDistanceToMove))
        : static_cast<int64_t>(lDistanceToMove);
    off_t base = 0;
    if (whence != SEEK_SET) {
        base = lseek(file->fd(), 0, whence);
        if (base < 0) {
            SetLastError(Win32ErrorFromErrno(errno));
            return INVALID_SET_FILE_POINTER;
        }
    }
    if (distance < 0 && base + distance < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    off_t position = lseek(file->fd(), base + distance, SEEK_SET);
    if (position < 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    auto unsignedPosition = static_cast<uint64_t>(position);
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = static_cast<LONG>(unsignedPosition >> 32);
    // A low part of 0xFFFFFFFF is a valid answer; the caller tells it from failure by the last error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(unsignedPosition);
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    FileObject* file = FileFromHandle(hFile);
    if (!file)
        return INVALID_FILE_SIZE;
    struct stat st;
    if (fstat(file->fd(), &st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL WINAPI SetEndOfFile(HANDLE hFile)
{
    FileObject* file = FileFromHandle(hFile);
    if (!file)
        return FALSE;
    if (!file->canWrite())
        return FailWith(ERROR_ACCESS_DENIED);
    off_t position = lseek(file->fd(), 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->fd(), position) != 0)
        return FailWith(Win32ErrorFromErrno(errno));
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile)
{
    FileObject* file = FileFromHandle(hFile);
    if (!file)
        return FALSE;
    if (!file->canWrite())
        return FailWith(ERROR_ACCESS_DENIED);
    if (fsync(file->fd()) != 0)
        return FailWith(Win32ErrorFromErrno(errno));
    return TRUE;
}

BOOL WINAPI GetFileTime(
    HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime)
{
    FileObject* file = FileFromHandle(hFile);
    if (!file)
        return FALSE;
    struct stat st;
    if (fstat(file->fd(), &st) != 0)
        return FailWith(Win32ErrorFromErrno(errno));
    if (lpCreationTime)
        *lpCreationTime = kodrin::FileTimeFromTimespec(st.st_ctim);
    if (lpLastAccessTime)
        *lpLastAccessTime = kodrin::FileTimeFromTimespec(st.st_atim);
    if (lpLastWriteTime)
        *lpLastWriteTime = kodrin::FileTimeFromTimespec(st.st_mtim);
    return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
    const FILETIME* lpLastWriteTime)
{
    FileObject* file = FileFromHandle(hFile);
    if (!file)
        return FALSE;
    if (!file->canWrite())
        return FailWith(ERROR_ACCESS_DENIED);
    // The host has no creation time to set; a null time leaves that time as it is.
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (lpLastAccessTime)
        times[0] = kodrin::TimespecFromFileTime(*lpLastAccessTime);
    if (lpLastWriteTime)
        times[1] = kodrin::TimespecFromFileTime(*lpLastWriteTime);
    if (futimens(file->fd(), times) != 0)
        return FailWith(Win32ErrorFromErrno(errno));
    return TRUE;
}

} // extern "C"
