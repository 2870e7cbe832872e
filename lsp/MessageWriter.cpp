#include "MessageWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include <sys/uio.h>

bool CMessageWriter::Write(const char* body, size_t size)
{
    return Write(std::vector<std::string_view> {std::string_view(body, size)});
}

bool CMessageWriter::Write(const std::vector<std::string_view>& body)
{
    if (m_broken)
        return false;
    size_t size = 0;
    for (std::string_view piece : body)
        size += piece.size();
    char header[64];
    int headerSize = snprintf(header, sizeof(header), "Content-Length: %zu\r\n\r\n", size);
    std::vector<iovec> parts;
    parts.reserve(body.size() + 1);
    parts.push_back({header, static_cast<size_t>(headerSize)});
    for (std::string_view piece : body) {
        if (!piece.empty())
            parts.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    size_t first = 0;
    while (first < parts.size()) {
        int count = static_cast<int>(std::min<size_t>(parts.size() - first, IOV_MAX));
        ssize_t wrote = writev(m_fd, parts.data() + first, count);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            m_broken = true;
            return false;
        }
        size_t left = static_cast<size_t>(wrote);
        while (first < parts.size() && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            ++first;
        }
        if (first < parts.size()) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}
