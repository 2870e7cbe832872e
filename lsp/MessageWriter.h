// Writes messages of the base protocol: the Content-Length header and the body, in one call.
#pragma once

#include <cstddef>

class CMessageWriter {
public:
    explicit CMessageWriter(int fd) : m_fd(fd) {}

    // False once the output is gone (the client closed it); later writes do nothing.
    bool Write(const char* body, size_t size);
    bool Broken() const { return m_broken; }

private:
    int m_fd;
    bool m_broken = false;
};
