// Records written now and copied out later, in a fixed amount of memory: what does not fit in the
// buffer goes to an unlinked temporary file, made when first needed. kodrin-outline prints a file's
// counts before its entries and knows them only at its end, so the entries wait here. (A buffer of
// megabytes, which would keep most files off the disk, measured no faster: the temporary file stays
// in the page cache.)
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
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
        if (m_used + size > m_capacity)
            MakeRoom(size);
        return m_buffer.get() + m_used;
    }
    void Commit(char* end) { m_used = static_cast<size_t>(end - m_buffer.get()); }
    void Append(const char* data, size_t size);
    void Append(const std::string& text) { Append(text.data(), text.size()); }

    bool Empty() const { return m_used == 0 && m_spooled == 0; }
    // Writes everything held, in order, to out and empties the spool.
    void CopyTo(FILE* out);
    // Forgets everything held.
    void Clear();

private:
    void MakeRoom(size_t size);

    std::unique_ptr<char[]> m_buffer; // not cleared: its pages are mapped as they are written
    size_t m_capacity = BUFFER_SIZE;
    size_t m_used = 0;
    FILE* m_file = nullptr; // the overflow, once there was any (tmpfile: unlinked)
    unsigned long long m_spooled = 0; // bytes in it
    bool m_noFile = false; // no temporary file could be written: the buffer grows instead
};
