#include "res_reader.h"

#include <cstring>
#include <stdexcept>

namespace kodrin::peer {

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 4 > b.size())
        throw std::runtime_error("a .res header past the end");
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error("a .res header past the end");
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// A type or name: 0xFFFF and an id, or UTF-16 text up to a NUL (upper case, ASCII here).
std::string Id(const std::vector<uint8_t>& b, size_t& at)
{
    if (U16(b, at) == 0xFFFF) {
        std::string s = "#" + std::to_string(U16(b, at + 2));
        at += 4;
        return s;
    }
    std::string s;
    for (; U16(b, at) != 0; at += 2)
        s += static_cast<char>(U16(b, at) & 0xFF);
    at += 2;
    return s;
}

} // namespace

std::vector<ResEntry> ReadRes(const std::vector<uint8_t>& b)
{
    std::vector<ResEntry> out;
    for (size_t at = 0; at + 8 <= b.size();) {
        uint32_t dataSize = U32(b, at);
        uint32_t headerSize = U32(b, at + 4);
        size_t p = at + 8;
        ResEntry e;
        e.type = Id(b, p);
        e.name = Id(b, p);
        p = (p + 3) & ~size_t(3);
        e.language = U16(b, p + 6); // after DataVersion (4) and MemoryFlags (2)
        size_t data = at + headerSize;
        if (headerSize < 8 || data + dataSize > b.size())
            throw std::runtime_error("a .res entry past the end");
        e.data.assign(b.begin() + data, b.begin() + data + dataSize);
        at = (data + dataSize + 3) & ~size_t(3);
        if (e.type == "#0" && dataSize == 0)
            continue; // the empty entry that opens a 32-bit .res
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace kodrin::peer
