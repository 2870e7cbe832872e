#include "SourceFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int CSourceFile::Open(const std::string& path)
{
    Close();
    if (path == STANDARD_INPUT) {
        // Read from where it stands, as a stream, whatever it is: no lock, no parts.
        m_fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        m_stream = true;
        return m_fd < 0 ? errno : 0;
    }
    m_stream = false;
    m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return errno;
    // Every open but an exclusive one takes the file's lock shared, without waiting.
    if (flock(m_fd, LOCK_SH | LOCK_NB) != 0) {
        int error = errno;
        Close();
        return error;
    }
    return 0;
}

void CSourceFile::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

size_t CSourceFile::Read(char* buffer, size_t size)
{
    for (;;) {
        ssize_t got = read(m_fd, buffer, size);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno != EINTR)
            throw ReadError {errno};
    }
}

unsigned long long CSourceFile::RegularFileSize() const
{
    struct stat status;
    if (m_fd < 0 || m_stream || fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))
        return UNKNOWN_LENGTH;
    return static_cast<unsigned long long>(status.st_size);
}

size_t CSourceFile::ReadAt(char* buffer, size_t size, unsigned long long offset)
{
    size_t done = 0;
    while (done < size) {
        ssize_t got = pread(m_fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw ReadError {errno};
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

std::string FileErrorText(int error)
{
    // The lock another program holds is ours to explain; the system's words would say "try again".
    if (error == EWOULDBLOCK)
        return "In use by another program";
    if (error == ENOMEM)
        return "Not enough memory to outline it";
    return strerror(error);
}
