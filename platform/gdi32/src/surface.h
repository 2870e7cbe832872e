// What drawing operations write to: a surface of 0x00RRGGBB pixels, the part of it a DC may touch,
// and the pixel arithmetic of the raster operations.
#pragma once

#include "kodrin_display.h"
#include "region.h"
#include "wingdi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kodrin::gdi {

struct Surface {
    uint32_t* base = nullptr; // row 0
    std::ptrdiff_t stride = 0; // pixels from one row to the next (negative for bottom-up DIBs)
    int width = 0;
    int height = 0;
    bool mono = false; // holds only 0 and 0xFFFFFF

    uint32_t* Row(int y) const { return base + y * stride; }
    bool valid() const { return base && width > 0 && height > 0; }
};

inline Surface SurfaceOf(PixelBuffer& buffer)
{
    if (buffer.pixels.size() < static_cast<size_t>(buffer.width) * static_cast<size_t>(buffer.height)
        || buffer.width <= 0 || buffer.height <= 0)
        return {};
    return {buffer.pixels.data(), buffer.width, buffer.width, buffer.height, false};
}

// A DC's view of its surface for one operation. Surface coordinates are logical ones plus `offset`.
struct Canvas {
    Surface surface;
    std::vector<RECT> clip; // disjoint, inside the surface
    POINT offset {}; // logical to surface
    POINT deviceOffset {}; // device to surface

    bool empty() const { return !surface.valid() || clip.empty(); }
    bool Visible(int x, int y) const
    {
        for (const RECT& r : clip)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return true;
        return false;
    }
    // Calls f(rect) for each part of `r` (surface coordinates) that may be drawn.
    template <class F> void ForEach(const RECT& r, F&& f) const
    {
        for (const RECT& c : clip) {
            RECT part = Intersection(c, r);
            if (!IsEmpty(part))
                f(part);
        }
    }
    void LimitTo(const RECT& r)
    {
        std::vector<RECT> limited;
        for (const RECT& c : clip) {
            RECT part = Intersection(c, r);
            if (!IsEmpty(part))
                limited.push_back(part);
        }
        clip.swap(limited);
    }
};

constexpr uint32_t kWhite = 0xFFFFFF;

inline uint32_t ToMono(uint32_t pixel)
{
    unsigned sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
    return sum >= 384 ? kWhite : 0;
}

// The pixel a colour gives on the surface.
inline uint32_t SurfacePixel(const Surface& s, COLORREF color)
{
    uint32_t p = PixelFromColorref(color & 0xFFFFFF);
    return s.mono ? ToMono(p) : p;
}

// Binary raster operation (R2_*) of pen or brush P over destination D.
inline uint32_t Rop2(int mode, uint32_t p, uint32_t d)
{
    switch (mode) {
    case R2_COPYPEN:
        return p;
    case R2_NOT:
        return ~d & kWhite;
    case R2_XORPEN:
        return p ^ d;
    case R2_NOP:
        return d;
    default:
        break;
    }
    unsigned code = static_cast<unsigned>(mode - 1) & 0xF;
    uint32_t r = 0;
    if (code & 1)
        r |= ~p & ~d;
    if (code & 2)
        r |= ~p & d;
    if (code & 4)
        r |= p & ~d;
    if (code & 8)
        r |= p & d;
    return r & kWhite;
}

// Ternary raster operation: the high word's low byte is the truth table over pattern, source, dest.
inline uint32_t Rop3(unsigned code, uint32_t p, uint32_t s, uint32_t d)
{
    switch (code) {
    case 0xCC:
        return s;
    case 0xF0:
        return p;
    case 0x00:
        return 0;
    case 0xFF:
        return kWhite;
    case 0x55:
        return ~d & kWhite;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0x5A:
        return p ^ d;
    default:
        break;
    }
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(code >> i & 1))
            continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & kWhite;
}

inline bool RopUsesSource(unsigned code)
{
    return ((code >> 2) & 0x33) != (code & 0x33);
}
inline bool RopUsesPattern(unsigned code)
{
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// Coverage 0..255 of `fg` over `bg`; full coverage gives `fg` exactly.
inline uint32_t Blend(uint32_t bg, uint32_t fg, unsigned a)
{
    if (a >= 255)
        return fg;
    if (a == 0)
        return bg;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned b = (bg >> shift) & 0xFF;
        unsigned f = (fg >> shift) & 0xFF;
        unsigned v = (f * a + b * (255 - a) + 127) / 255;
        out |= v << shift;
    }
    return out;
}

} // namespace kodrin::gdi
