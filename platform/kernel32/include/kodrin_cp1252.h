// Windows-1252, the ANSI code page of a locale that is not UTF-8: the one table of its bytes, for
// the modules that convert or draw text and for the resource compiler.
#pragma once

namespace kodrin {

// 0x80-0x9F; the rest of the code page is Latin-1. The five bytes the code page leaves undefined
// map to the C1 control of the same value, so that every byte comes back unchanged.
inline constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D,
    0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline char16_t UnicodeOf1252(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

// The byte of a character; false when Windows-1252 has none for it.
inline bool ByteOf1252(char32_t unit, unsigned char& byte)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        byte = static_cast<unsigned char>(unit);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == unit) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

} // namespace kodrin
