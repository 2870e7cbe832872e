// Filling areas: brushes resolved against a DC, and the raster operations that apply them.
#pragma once

#include "dc.h"

#include <array>

namespace kodrin::gdi {

// A brush or a colour as it lands on one surface: solid, or an 8x8 pattern with holes.
struct Paint {
    bool none = true;
    bool solid = true;
    uint32_t color = 0;
    std::array<uint32_t, 64> pixels {};
    std::array<uint8_t, 64> mask {}; // 1 where the pattern draws
    POINT align {}; // surface position of the pattern's top left

    bool At(int x, int y, uint32_t& out) const
    {
        if (none)
            return false;
        if (solid) {
            out = color;
            return true;
        }
        int i = ((y - align.y) & 7) * 8 + ((x - align.x) & 7);
        out = pixels[i];
        return mask[i] != 0;
    }
};

Paint SolidPaint(const Surface& surface, COLORREF color);
Paint BrushPaint(const DeviceContext& dc, const Canvas& canvas, HGDIOBJ brush);
// FillRect and friends also take (HBRUSH)(COLOR_* + 1).
HGDIOBJ ResolveBrush(HGDIOBJ brush);

// `rect` is in surface coordinates.
void FillRop2(const Canvas& canvas, const RECT& rect, const Paint& paint, int rop2);
void FillRop3(const Canvas& canvas, const RECT& rect, const Paint& paint, unsigned code);
inline void FillSolid(const Canvas& canvas, const RECT& rect, uint32_t pixel)
{
    Paint paint;
    paint.none = false;
    paint.color = pixel;
    FillRop3(canvas, rect, paint, 0xF0);
}

RECT ToSurface(const Canvas& canvas, const RECT& logical);

} // namespace kodrin::gdi
