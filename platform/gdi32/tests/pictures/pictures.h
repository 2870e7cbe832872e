// The test pictures: how make_pictures draws them, so that tests know each pixel.
#pragma once

#include <cstdint>

namespace pictures {

// 0x00RRGGBB
constexpr uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// four_bottom_up.bmp: 4 bits per pixel, 5x3, stored bottom-up.
constexpr int kFourWidth = 5, kFourHeight = 3;
inline int FourIndex(int x, int y)
{
    return (x + 3 * y) % 16;
}

// eight_top_down.bmp: 8 bits per pixel, 7x4, stored top-down.
constexpr int kEightWidth = 7, kEightHeight = 4;
inline uint32_t EightPalette(int i)
{
    return (uint32_t(i) << 16) | (uint32_t(255 - i) << 8) | uint32_t((i * 7) & 0xFF);
}
inline int EightIndex(int x, int y)
{
    return (x * 11 + y * 37) & 0xFF;
}

// short_palette.bmp: 8 bits per pixel, 3x2, a palette of four.
constexpr uint32_t kShortPalette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
inline int ShortIndex(int x, int y)
{
    return (x + y) % 4;
}

// mono.bmp: 1 bit per pixel, 9x2, black and white.
constexpr int kMonoWidth = 9, kMonoHeight = 2;
inline bool MonoWhite(int x, int y)
{
    return ((x + y) & 1) != 0;
}

// rgb24.bmp (3x2) and rgb32.bmp (2x2): direct colours.
inline uint32_t DirectColor(int x, int y)
{
    return (uint32_t(40 * x + 10) << 16) | (uint32_t(70 * y + 5) << 8) | 0x33;
}

// pictures.ico: a 16x16 all-green image, a 32x32 black 1-bit image and the 32x32 4-bit image below,
// which LoadIcon must pick. Its columns: transparent, inverting, red.
enum class Column { Transparent, Inverting, Red };
inline Column IconColumn(int x)
{
    return x < 8 ? Column::Transparent : x < 12 ? Column::Inverting : Column::Red;
}

// alpha.ico: 32x32 with an alpha channel: the left half opaque blue, the right half clear (its
// mask says opaque, so only the alpha makes it clear).
inline bool AlphaOpaque(int x)
{
    return x < 16;
}

} // namespace pictures
