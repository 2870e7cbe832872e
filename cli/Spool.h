// Records written now and copied out later, in a fixed amount of memory: what does not fit in the
// buffer goes to an unlinked temporary file, made when first needed. kodrin-outline prints a file's
// counts before its entries and knows them only at its end, so the entries wait here.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class CSpool {
public:
    enum { BUFFER_SIZE = 64 * 1024 };

    CSpool();
    CSpool(const CSpool&) = delete;
    CSpool& operator=(const CSpool&) = delete;
    ~CSpool();

    // Room for `size` more bytes at the end of the buffer, to be committed with Commit; `size` is at
    // most BUFFER_SIZE.
    char* Reserve(size_t size)
    {
        if (m_used + size > m_buffer.size())
            MakeRoom(size);
        return &m_buffer[m_used];
    }
    void Commit(char* end) { m_used = static_cast<size_t>(end - m_buffer.data()); }
    void Append(const char* data, size_t size);
    void Append(const std::string& text) { Append(text.data(), text.size()); }

    bool Empty() const { return m_used == 0 && m_spooled == 0; }
    // Writes everything held, in order, to out and empties the spool.
    void CopyTo(FILE* out);
    // Forgets everything held.
    void Clear();

private:
    void MakeRoom(size_t size);

    std::string m_buffer;
    size_t m_used = 0;
    FILE* m_file = nullptr;            // the overflow, once there was any (tmpfile: unlinked)
    unsigned long long m_spooled = 0;  // bytes in it
    bool m_noFile = false;             // no temporary file could be written: the buffer grows instead
};
