// Area fills and block transfers: PatBlt, BitBlt, StretchBlt, FillRect, FrameRect, InvertRect,
// FillRgn, DrawFocusRect and DrawEdge.
#include "paint.h"

#include "bitmaps.h"

#include <algorithm>
#include <cstdlib>

namespace kodrin::gdi {

namespace {

constexpr uint8_t kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
};

} // namespace

Paint SolidPaint(const Surface& surface, COLORREF color)
{
    Paint paint;
    paint.none = false;
    paint.color = SurfacePixel(surface, color);
    return paint;
}

HGDIOBJ ResolveBrush(HGDIOBJ brush)
{
    auto value = reinterpret_cast<uintptr_t>(brush);
    if (value >= 1 && value <= COLOR_GRADIENTINACTIVECAPTION + 1)
        return GetSysColorBrush(static_cast<int>(value) - 1);
    return brush;
}

Paint BrushPaint(const DeviceContext& dc, const Canvas& canvas, HGDIOBJ handle)
{
    Brush* brush = BrushOf(ResolveBrush(handle));
    Paint paint;
    if (!brush || brush->log.lbStyle == BS_NULL)
        return paint;
    const Surface& s = canvas.surface;
    if (brush->log.lbStyle == BS_SOLID)
        return SolidPaint(s, brush->dcBrush ? dc.state.dcBrushColor : brush->log.lbColor);

    paint.none = false;
    paint.solid = false;
    paint.align = {canvas.deviceOffset.x + dc.state.brushOrg.x, canvas.deviceOffset.y + dc.state.brushOrg.y};
    if (brush->log.lbStyle == BS_HATCHED) {
        uint32_t line = SurfacePixel(s, brush->log.lbColor);
        uint32_t gap = SurfacePixel(s, dc.state.bkColor);
        bool opaque = dc.state.bkMode == OPAQUE;
        const uint8_t* rows = kHatchRows[brush->log.lbHatch % 6];
        for (int i = 0; i < 64; ++i) {
            bool on = rows[i / 8] & (0x80 >> (i % 8));
            paint.pixels[i] = on ? line : gap;
            paint.mask[i] = on || opaque;
        }
        return paint;
    }
    uint32_t zero = SurfacePixel(s, dc.state.textColor);
    uint32_t one = SurfacePixel(s, dc.state.bkColor);
    for (int i = 0; i < 64; ++i) {
        uint32_t p = brush->pattern[i];
        if (brush->monoPattern && !s.mono)
            p = p ? one : zero;
        else if (!brush->monoPattern && s.mono)
            p = ToMono(p);
        paint.pixels[i] = p;
        paint.mask[i] = 1;
    }
    return paint;
}

void FillRop2(const Canvas& canvas, const RECT& rect, const Paint& paint, int rop2)
{
    if (paint.none)
        return;
    canvas.ForEach(rect, [&](const RECT& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            uint32_t* row = canvas.surface.Row(y);
            for (int x = part.left; x < part.right; ++x) {
                uint32_t p;
                if (paint.At(x, y, p))
                    row[x] = Rop2(rop2, p, row[x] & kWhite);
            }
        }
    });
}

void FillRop3(const Canvas& canvas, const RECT& rect, const Paint& paint, unsigned code)
{
    bool usesPattern = RopUsesPattern(code);
    if (usesPattern && paint.none)
        return;
    canvas.ForEach(rect, [&](const RECT& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            uint32_t* row = canvas.surface.Row(y);
            if (code == 0xF0 && paint.solid) {
                std::fill(row + part.left, row + part.right, paint.color);
                continue;
            }
            for (int x = part.left; x < part.right; ++x) {
                uint32_t p = 0;
                if (usesPattern && !paint.At(x, y, p))
                    continue;
                row[x] = Rop3(code, p, 0, row[x] & kWhite);
            }
        }
    });
}

RECT ToSurface(const Canvas& canvas, const RECT& logical)
{
    RECT r = Normalized(logical.left, logical.top, logical.right, logical.bottom);
    return {r.left + canvas.offset.x, r.top + canvas.offset.y, r.right + canvas.offset.x,
        r.bottom + canvas.offset.y};
}

namespace {

// Converts a source pixel to the destination's kind, as a blt between them does.
struct SourceConverter {
    bool toMono = false;
    bool fromMono = false;
    uint32_t srcBk = 0;
    uint32_t zero = 0, one = kWhite;

    SourceConverter(const DeviceContext& dst, const Surface& dstSurface, const DeviceContext& src,
        const Surface& srcSurface)
    {
        if (srcSurface.mono && !dstSurface.mono) {
            fromMono = true;
            zero = SurfacePixel(dstSurface, dst.state.textColor);
            one = SurfacePixel(dstSurface, dst.state.bkColor);
        } else if (!srcSurface.mono && dstSurface.mono) {
            toMono = true;
            srcBk = PixelFromColorref(src.state.bkColor & 0xFFFFFF);
        }
    }
    uint32_t operator()(uint32_t p) const
    {
        p &= kWhite;
        if (fromMono)
            return p ? one : zero;
        if (toMono)
            return p == srcBk ? kWhite : 0;
        return p;
    }
};

// Copies the source pixels first, so that a transfer within one surface reads them unchanged.
struct SourceBlock {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> present;
};

BOOL Transfer(HDC hdcDest, int x, int y, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
    int hSrc, DWORD rop)
{
    DeviceContext* dst = DcOf(hdcDest);
    if (!dst)
        return FALSE;
    unsigned code = (rop >> 16) & 0xFF;
    Canvas canvas = dst->MakeCanvas();
    Paint paint;
    if (RopUsesPattern(code))
        paint = BrushPaint(*dst, canvas, dst->state.brush);

    DeviceContext* src = nullptr;
    Surface srcSurface;
    POINT srcOffset {};
    if (RopUsesSource(code)) {
        src = DcOf(hdcSrc);
        if (!src)
            return FALSE;
        Canvas sc = src->MakeCanvas();
        srcSurface = sc.surface;
        srcOffset = sc.offset;
    }
    if (wDest == 0 || hDest == 0 || canvas.empty())
        return TRUE;

    int dl = std::min(x, x + wDest), dt = std::min(y, y + hDest);
    int dw = std::abs(wDest), dh = std::abs(hDest);
    RECT target {
        dl + canvas.offset.x, dt + canvas.offset.y, dl + dw + canvas.offset.x, dt + dh + canvas.offset.y};

    SourceBlock block;
    if (src) {
        if (!srcSurface.valid() || wSrc == 0 || hSrc == 0)
            return TRUE;
        SourceConverter convert(*dst, canvas.surface, *src, srcSurface);
        bool mirrorX = (wDest < 0) != (wSrc < 0);
        bool mirrorY = (hDest < 0) != (hSrc < 0);
        int sl = std::min(xSrc, xSrc + wSrc) + srcOffset.x, st = std::min(ySrc, ySrc + hSrc) + srcOffset.y;
        int sw = std::abs(wSrc), sh = std::abs(hSrc);
        block.width = dw;
        block.height = dh;
        block.pixels.resize(static_cast<size_t>(dw) * dh);
        block.present.resize(static_cast<size_t>(dw) * dh);
        std::vector<int> columns(static_cast<size_t>(dw));
        for (int i = 0; i < dw; ++i) {
            int j = static_cast<int>((2LL * i + 1) * sw / (2LL * dw));
            columns[static_cast<size_t>(i)] = sl + (mirrorX ? sw - 1 - j : j);
        }
        for (int row = 0; row < dh; ++row) {
            int j = static_cast<int>((2LL * row + 1) * sh / (2LL * dh));
            int sy = st + (mirrorY ? sh - 1 - j : j);
            if (sy < 0 || sy >= srcSurface.height)
                continue;
            const uint32_t* srow = srcSurface.Row(sy);
            for (int i = 0; i < dw; ++i) {
                int sx = columns[static_cast<size_t>(i)];
                if (sx < 0 || sx >= srcSurface.width)
                    continue;
                size_t k = static_cast<size_t>(row) * dw + i;
                block.pixels[k] = convert(srow[sx]);
                block.present[k] = 1;
            }
        }
    }

    bool usesPattern = RopUsesPattern(code);
    if (usesPattern && paint.none)
        return TRUE;
    canvas.ForEach(target, [&](const RECT& part) {
        for (int py = part.top; py < part.bottom; ++py) {
            uint32_t* row = canvas.surface.Row(py);
            for (int px = part.left; px < part.right; ++px) {
                uint32_t s = 0, p = 0;
                if (src) {
                    size_t k = static_cast<size_t>(py - target.top) * dw + (px - target.left);
                    if (!block.present[k])
                        continue;
                    s = block.pixels[k];
                }
                if (usesPattern && !paint.At(px, py, p))
                    continue;
                row[px] = Rop3(code, p, s, row[px] & kWhite);
            }
        }
    });
    return TRUE;
}

} // namespace

} // namespace kodrin::gdi

using namespace kodrin::gdi;

WINEXPORT BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    unsigned code = (rop >> 16) & 0xFF;
    if (RopUsesSource(code))
        return FALSE;
    return Transfer(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

WINEXPORT BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    if (cx < 0 || cy < 0)
        return DcOf(hdc) != nullptr;
    return Transfer(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

WINEXPORT BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
    int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop)
{
    return Transfer(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

WINEXPORT int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    DeviceContext* dc = DcOf(hDC);
    if (!dc || !lprc || !BrushOf(ResolveBrush(hbr)))
        return 0;
    Canvas canvas = dc->MakeCanvas();
    if (canvas.empty() || IsEmpty(*lprc))
        return 1;
    FillRop3(canvas, ToSurface(canvas, *lprc), BrushPaint(*dc, canvas, hbr), 0xF0);
    return 1;
}

WINEXPORT int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    DeviceContext* dc = DcOf(hDC);
    if (!dc || !lprc || !BrushOf(ResolveBrush(hbr)))
        return 0;
    Canvas canvas = dc->MakeCanvas();
    if (canvas.empty() || IsEmpty(*lprc))
        return 1;
    Paint paint = BrushPaint(*dc, canvas, hbr);
    RECT r = ToSurface(canvas, *lprc);
    FillRop3(canvas, {r.left, r.top, r.right, r.top + 1}, paint, 0xF0);
    FillRop3(canvas, {r.left, r.bottom - 1, r.right, r.bottom}, paint, 0xF0);
    FillRop3(canvas, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, paint, 0xF0);
    FillRop3(canvas, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, paint, 0xF0);
    return 1;
}

WINEXPORT BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc)
{
    DeviceContext* dc = DcOf(hDC);
    if (!dc || !lprc)
        return FALSE;
    Canvas canvas = dc->MakeCanvas();
    if (!canvas.empty())
        FillRop3(canvas, ToSurface(canvas, *lprc), Paint {}, 0x55);
    return TRUE;
}

WINEXPORT BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    DeviceContext* dc = DcOf(hdc);
    RegionObject* region = As<RegionObject>(hrgn);
    if (!dc || !region || !BrushOf(ResolveBrush(hbr)))
        return FALSE;
    Canvas canvas = dc->MakeCanvas();
    if (canvas.empty())
        return TRUE;
    Paint paint = BrushPaint(*dc, canvas, hbr);
    for (const RECT& r : region->region.rects())
        FillRop3(canvas, ToSurface(canvas, r), paint, 0xF0);
    return TRUE;
}

WINEXPORT BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc)
{
    DeviceContext* dc = DcOf(hDC);
    if (!dc || !lprc)
        return FALSE;
    Canvas canvas = dc->MakeCanvas();
    if (canvas.empty() || IsEmpty(*lprc))
        return TRUE;
    RECT r = ToSurface(canvas, *lprc);
    // Every pixel of the frame is visited once, so that a second call puts it back.
    auto dot = [&](int x, int y) {
        int dx = x - canvas.deviceOffset.x, dy = y - canvas.deviceOffset.y;
        if (((dx + dy) & 1) == 0 && canvas.Visible(x, y))
            canvas.surface.Row(y)[x] ^= kWhite;
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}

namespace {

struct EdgeColors {
    int light; // top and left
    int dark; // bottom and right
};

EdgeColors LayerColors(bool outer, bool raised, UINT flags)
{
    bool soft = flags & BF_SOFT;
    if (flags & BF_MONO)
        return outer ? EdgeColors {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME}
                     : EdgeColors {COLOR_WINDOW, COLOR_WINDOW};
    if (flags & BF_FLAT)
        return outer ? EdgeColors {COLOR_3DSHADOW, COLOR_3DSHADOW} : EdgeColors {COLOR_3DFACE, COLOR_3DFACE};
    if (outer)
        return raised ? EdgeColors {soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW}
                      : EdgeColors {soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, COLOR_3DHILIGHT};
    return raised ? EdgeColors {soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT, COLOR_3DSHADOW}
                  : EdgeColors {soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
}

void DrawLayer(const Canvas& canvas, const RECT& r, EdgeColors colors, UINT flags)
{
    uint32_t light = SurfacePixel(canvas.surface, GetSysColor(colors.light));
    uint32_t dark = SurfacePixel(canvas.surface, GetSysColor(colors.dark));
    // The corners where a light and a dark line meet belong to the dark one.
    int lightRight = (flags & BF_RIGHT) ? r.right - 1 : r.right;
    int lightBottom = (flags & BF_BOTTOM) ? r.bottom - 1 : r.bottom;
    if (flags & BF_TOP)
        FillSolid(canvas, {r.left, r.top, lightRight, r.top + 1}, light);
    if (flags & BF_LEFT)
        FillSolid(canvas, {r.left, r.top, r.left + 1, lightBottom}, light);
    if (flags & BF_BOTTOM)
        FillSolid(canvas, {r.left, r.bottom - 1, r.right, r.bottom}, dark);
    if (flags & BF_RIGHT)
        FillSolid(canvas, {r.right - 1, r.top, r.right, r.bottom}, dark);
}

void Inset(RECT& r, UINT flags)
{
    if (flags & BF_LEFT)
        ++r.left;
    if (flags & BF_TOP)
        ++r.top;
    if (flags & BF_RIGHT)
        --r.right;
    if (flags & BF_BOTTOM)
        --r.bottom;
}

} // namespace

WINEXPORT BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !qrc || (grfFlags & BF_DIAGONAL))
        return FALSE;
    Canvas canvas = dc->MakeCanvas();
    RECT r = ToSurface(canvas, *qrc);
    RECT logical = *qrc;
    UINT outer = edge & BDR_OUTER;
    UINT inner = edge & BDR_INNER;
    if (outer) {
        if (!canvas.empty())
            DrawLayer(canvas, r, LayerColors(true, outer & BDR_RAISEDOUTER, grfFlags), grfFlags);
        Inset(r, grfFlags);
        Inset(logical, grfFlags);
    }
    if (inner) {
        if (!canvas.empty())
            DrawLayer(canvas, r, LayerColors(false, inner & BDR_RAISEDINNER, grfFlags), grfFlags);
        Inset(r, grfFlags);
        Inset(logical, grfFlags);
    }
    if ((grfFlags & BF_MIDDLE) && !canvas.empty()) {
        int face = (grfFlags & (BF_MONO | BF_FLAT)) ? COLOR_WINDOW : COLOR_3DFACE;
        FillSolid(canvas, r, SurfacePixel(canvas.surface, GetSysColor(face)));
    }
    if (grfFlags & BF_ADJUST)
        *qrc = logical;
    return TRUE;
}
