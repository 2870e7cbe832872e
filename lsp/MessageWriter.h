// Writes messages of the base protocol: the Content-Length header and the body, in one call.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class CMessageWriter {
public:
    explicit CMessageWriter(int fd)
        : m_fd(fd)
    {
    }

    // False once the output is gone (the client closed it); later writes do nothing.
    bool Write(const char* body, size_t size);
    // A body in pieces, written as one message without joining them first.
    bool Write(const std::vector<std::string_view>& body);
    bool Broken() const { return m_broken; }

private:
    int m_fd;
    bool m_broken = false;
};
