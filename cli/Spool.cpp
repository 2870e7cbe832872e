#include "Spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

CSpool::CSpool()
    : m_buffer(new char[BUFFER_SIZE])
{
}

CSpool::~CSpool()
{
    if (m_file)
        fclose(m_file);
}

void CSpool::Append(const char* data, size_t size)
{
    while (size > 0) {
        size_t part = std::min<size_t>(size, BUFFER_SIZE);
        char* at = Reserve(part);
        memcpy(at, data, part);
        Commit(at + part);
        data += part;
        size -= part;
    }
}

namespace {

bool WriteAt(int fd, const char* data, size_t size, unsigned long long offset)
{
    while (size > 0) {
        ssize_t done = pwrite(fd, data, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<size_t>(done);
        offset += static_cast<unsigned long long>(done);
    }
    return true;
}

} // namespace

// Moves the buffer to the file. Without a file (none can be made, or writing it failed) nothing is
// lost: the buffer grows, and memory with it.
void CSpool::MakeRoom(size_t size)
{
    if (!m_noFile && m_used > 0) {
        if (!m_file)
            m_file = tmpfile();
        if (m_file && WriteAt(fileno(m_file), m_buffer.get(), m_used, m_spooled)) {
            m_spooled += m_used;
            m_used = 0;
        } else {
            m_noFile = true;
        }
    }
    if (m_used + size > m_capacity) {
        size_t capacity = std::max(m_capacity * 2, m_used + size);
        std::unique_ptr<char[]> larger(new char[capacity]);
        memcpy(larger.get(), m_buffer.get(), m_used);
        m_buffer = std::move(larger);
        m_capacity = capacity;
    }
}

// Takes no memory: a file's outline, once it has begun to be written, is written whole.
void CSpool::CopyTo(FILE* out)
{
    char block[16 * 1024];
    for (unsigned long long offset = 0; offset < m_spooled;) {
        size_t want = static_cast<size_t>(std::min<unsigned long long>(sizeof(block), m_spooled - offset));
        ssize_t got = pread(fileno(m_file), block, want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        fwrite(block, 1, static_cast<size_t>(got), out);
        offset += static_cast<unsigned long long>(got);
    }
    fwrite(m_buffer.get(), 1, m_used, out);
    Clear();
}

// The file is written from its start again; what lies after the new records is never read.
void CSpool::Clear()
{
    m_used = 0;
    m_spooled = 0;
}
