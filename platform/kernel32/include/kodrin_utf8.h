// The one rule by which UTF-8 falls into characters, for the modules that convert, draw or step
// through text and for the programs that write it out.
#pragma once

#include <cstddef>

namespace kodrin {

// Decodes the UTF-8 sequence at s (of n > 0 bytes, none read beyond). A well-formed one gives its code point and length; an ill-formed
// one gives U+FFFD, or none when `bad` is null, and the length of its maximal start that could
// still have been well-formed (at least one byte), as Unicode recommends for replacement.
inline char32_t DecodeUtf8Sequence(const unsigned char* s, size_t n, size_t& used, bool* bad = nullptr)
{
    unsigned char lead = s[0];
    used = 1;
    if (bad)
        *bad = false;
    if (lead < 0x80)
        return lead;
    size_t length = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    }
    bool good = length != 0;
    for (; good && used < length; ++used) {
        if (used >= n) {
            good = false;
            break;
        }
        unsigned char c = s[used];
        if (c < (used == 1 ? low : 0x80) || c > (used == 1 ? high : 0xBF)) {
            good = false;
            break;
        }
        code = (code << 6) | (c & 0x3F);
    }
    if (!good) {
        if (bad)
            *bad = true;
        return 0xFFFD;
    }
    return code;
}

} // namespace kodrin
