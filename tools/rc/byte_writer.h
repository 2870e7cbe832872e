// Little-endian binary output, as resource data is laid out in a Windows module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

class ByteWriter {
public:
    void u8(uint8_t v) { m_bytes.push_back(v); }
    void u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void bytes(const std::string& s) { m_bytes.insert(m_bytes.end(), s.begin(), s.end()); }
    void bytes(const std::vector<uint8_t>& b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); }
    // UTF-16 text; with its terminating NUL unless told otherwise.
    void text(const std::u16string& s, bool terminate = true)
    {
        for (char16_t c : s)
            u16(c);
        if (terminate)
            u16(0);
    }
    // Pads with zero bytes to the next multiple of four from the start.
    void align4()
    {
        while (m_bytes.size() % 4)
            u8(0);
    }
    void patchU16(size_t offset, uint16_t v)
    {
        m_bytes[offset] = static_cast<uint8_t>(v);
        m_bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
    }

    size_t size() const { return m_bytes.size(); }
    std::vector<uint8_t>& data() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace rc
