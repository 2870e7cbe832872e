#include "MessageWriter.h"

#include <cerrno>
#include <cstdio>

#include <sys/uio.h>

bool CMessageWriter::Write(const char* body, size_t size)
{
    if (m_broken)
        return false;
    char header[64];
    int headerSize = snprintf(header, sizeof(header), "Content-Length: %zu\r\n\r\n", size);
    iovec parts[2] = {{header, static_cast<size_t>(headerSize)}, {const_cast<char*>(body), size}};
    int first = 0;
    while (first < 2) {
        ssize_t wrote = writev(m_fd, parts + first, 2 - first);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            m_broken = true;
            return false;
        }
        size_t left = static_cast<size_t>(wrote);
        while (first < 2 && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            ++first;
        }
        if (first < 2) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}
