// Windows-1252, the ANSI code page of our programs, to and from Unicode.
#pragma once

#include <cstdint>

namespace kodrin::gdi {

inline char32_t UnicodeOf1252(unsigned char c)
{
    // 0x80..0x9F; the five bytes the code page leaves undefined keep their C1 value.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
}

// The byte of a character, or -1 when Windows-1252 has none for it.
inline int ByteOf1252(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<int>(u);
    for (int c = 0x80; c < 0xA0; ++c)
        if (UnicodeOf1252(static_cast<unsigned char>(c)) == u)
            return c;
    return -1;
}

} // namespace kodrin::gdi
