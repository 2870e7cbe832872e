// Lines, shapes and single pixels, drawn with the DC's pen and brush through its ROP2 mode.
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace kodrin::gdi;

namespace {

struct PenPaint {
    bool none = true;
    bool dotted = false;
    bool opaqueGaps = false;
    uint32_t color = 0;
    uint32_t gap = 0;
    int width = 1;
};

PenPaint PenOfDc(const DeviceContext& dc, const Surface& surface)
{
    PenPaint pen;
    Pen* p = PenOf(dc.state.pen);
    if (!p || p->log.lopnStyle == PS_NULL)
        return pen;
    pen.none = false;
    pen.color = SurfacePixel(surface, p->dcPen ? dc.state.dcPenColor : p->log.lopnColor);
    pen.width = std::max<LONG>(1, p->log.lopnWidth.x);
    UINT style = p->log.lopnStyle;
    pen.dotted = pen.width == 1 && style >= PS_DASH && style <= PS_DASHDOTDOT;
    pen.opaqueGaps = dc.state.bkMode == OPAQUE;
    pen.gap = SurfacePixel(surface, dc.state.bkColor);
    return pen;
}

class PenPlotter {
public:
    PenPlotter(const Canvas& canvas, const PenPaint& pen, int rop2)
        : m_canvas(canvas)
        , m_pen(pen)
        , m_rop2(rop2)
    {
    }

    void Plot(int x, int y)
    {
        uint32_t color = m_pen.color;
        if (m_pen.dotted && (m_step++ & 1)) {
            if (!m_pen.opaqueGaps)
                return;
            color = m_pen.gap;
        }
        if (m_pen.width == 1) {
            Put(x, y, color);
            return;
        }
        int half = m_pen.width / 2;
        for (int dy = 0; dy < m_pen.width; ++dy)
            for (int dx = 0; dx < m_pen.width; ++dx)
                Put(x - half + dx, y - half + dy, color);
    }

    // Leaves out the last point, as Windows does.
    void Line(int x0, int y0, int x1, int y1)
    {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        while (x0 != x1 || y0 != y1) {
            Plot(x0, y0);
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

private:
    void Put(int x, int y, uint32_t color)
    {
        if (!m_canvas.Visible(x, y))
            return;
        uint32_t& d = m_canvas.surface.Row(y)[x];
        d = Rop2(m_rop2, color, d & kWhite);
    }

    const Canvas& m_canvas;
    PenPaint m_pen;
    int m_rop2;
    unsigned m_step = 0;
};

void FillPixels(const Canvas& canvas, const Paint& paint, int rop2, int y, int x0, int x1)
{
    FillRop2(canvas, {x0, y, x1, y + 1}, paint, rop2);
}

} // namespace

WINEXPORT BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->state.pos;
    dc->state.pos = {x, y};
    return TRUE;
}

WINEXPORT BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !lppt)
        return FALSE;
    *lppt = dc->state.pos;
    return TRUE;
}

WINEXPORT BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    Canvas canvas = dc->MakeCanvas();
    PenPaint pen = PenOfDc(*dc, canvas.surface);
    if (!canvas.empty() && !pen.none) {
        PenPlotter plotter(canvas, pen, dc->state.rop2);
        plotter.Line(dc->state.pos.x + canvas.offset.x, dc->state.pos.y + canvas.offset.y,
            x + canvas.offset.x, y + canvas.offset.y);
    }
    dc->state.pos = {x, y};
    return TRUE;
}

WINEXPORT BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !apt || cpt < 2)
        return FALSE;
    Canvas canvas = dc->MakeCanvas();
    PenPaint pen = PenOfDc(*dc, canvas.surface);
    if (canvas.empty() || pen.none)
        return TRUE;
    PenPlotter plotter(canvas, pen, dc->state.rop2);
    POINT o = canvas.offset;
    for (int i = 1; i < cpt; ++i)
        plotter.Line(apt[i - 1].x + o.x, apt[i - 1].y + o.y, apt[i].x + o.x, apt[i].y + o.y);
    return TRUE;
}

WINEXPORT BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !apt || cpt < 2)
        return FALSE;
    Canvas canvas = dc->MakeCanvas();
    if (canvas.empty())
        return TRUE;
    POINT o = canvas.offset;
    Paint brush = BrushPaint(*dc, canvas, dc->state.brush);
    if (!brush.none) {
        int top = apt[0].y, bottom = apt[0].y;
        for (int i = 0; i < cpt; ++i) {
            top = std::min<int>(top, apt[i].y);
            bottom = std::max<int>(bottom, apt[i].y);
        }
        std::vector<double> crossings;
        for (int y = top; y < bottom; ++y) {
            double cy = y + 0.5;
            crossings.clear();
            for (int i = 0; i < cpt; ++i) {
                const POINT& a = apt[i];
                const POINT& b = apt[(i + 1) % cpt];
                if ((a.y <= cy) == (b.y <= cy))
                    continue;
                crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                int x0 = static_cast<int>(std::ceil(crossings[i] - 0.5));
                int x1 = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
                if (x1 > x0)
                    FillPixels(canvas, brush, dc->state.rop2, y + o.y, x0 + o.x, x1 + o.x);
            }
        }
    }
    PenPaint pen = PenOfDc(*dc, canvas.surface);
    if (!pen.none) {
        PenPlotter plotter(canvas, pen, dc->state.rop2);
        for (int i = 0; i < cpt; ++i) {
            const POINT& a = apt[i];
            const POINT& b = apt[(i + 1) % cpt];
            plotter.Line(a.x + o.x, a.y + o.y, b.x + o.x, b.y + o.y);
        }
    }
    return TRUE;
}

WINEXPORT BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    Canvas canvas = dc->MakeCanvas();
    if (canvas.empty())
        return TRUE;
    RECT r = ToSurface(canvas, {left, top, right, bottom});
    Paint brush = BrushPaint(*dc, canvas, dc->state.brush);
    PenPaint pen = PenOfDc(*dc, canvas.surface);
    int rop2 = dc->state.rop2;
    if (pen.none) {
        // Without a pen Windows fills one pixel less to the right and bottom.
        FillRop2(canvas, {r.left, r.top, r.right - 1, r.bottom - 1}, brush, rop2);
        return TRUE;
    }
    int w = std::min(
        {pen.width, static_cast<int>(r.right - r.left + 1) / 2, static_cast<int>(r.bottom - r.top + 1) / 2});
    w = std::max(w, 1);
    FillRop2(canvas, {r.left + w, r.top + w, r.right - w, r.bottom - w}, brush, rop2);
    if (!pen.dotted) {
        Paint solid;
        solid.none = false;
        solid.color = pen.color;
        FillRop2(canvas, {r.left, r.top, r.right, r.top + w}, solid, rop2);
        FillRop2(canvas, {r.left, r.bottom - w, r.right, r.bottom}, solid, rop2);
        FillRop2(canvas, {r.left, r.top + w, r.left + w, r.bottom - w}, solid, rop2);
        FillRop2(canvas, {r.right - w, r.top + w, r.right, r.bottom - w}, solid, rop2);
        return TRUE;
    }
    PenPlotter plotter(canvas, pen, rop2);
    plotter.Line(r.left, r.top, r.right - 1, r.top);
    plotter.Line(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    plotter.Line(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    plotter.Line(r.left, r.bottom - 1, r.left, r.top);
    return TRUE;
}

WINEXPORT BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return FALSE;
    Canvas canvas = dc->MakeCanvas();
    RECT r = ToSurface(canvas, {left, top, right, bottom});
    if (canvas.empty() || IsEmpty(r))
        return TRUE;
    Paint brush = BrushPaint(*dc, canvas, dc->state.brush);
    PenPaint pen = PenOfDc(*dc, canvas.surface);
    Paint outline;
    outline.none = pen.none;
    outline.color = pen.color;
    int rop2 = dc->state.rop2;
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    double w = pen.none ? 0 : pen.width;
    auto inside = [](double px, double py, double ax, double ay) {
        if (ax <= 0 || ay <= 0)
            return false;
        return (px * px) / (ax * ax) + (py * py) / (ay * ay) <= 1.0;
    };
    for (int y = r.top; y < r.bottom; ++y) {
        double py = y + 0.5 - cy;
        for (int x = r.left; x < r.right; ++x) {
            double px = x + 0.5 - cx;
            if (!inside(px, py, rx, ry))
                continue;
            bool interior = w == 0 || inside(px, py, rx - w, ry - w);
            FillRop2(canvas, {x, y, x + 1, y + 1}, interior ? brush : outline, rop2);
        }
    }
    return TRUE;
}

WINEXPORT COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    Canvas canvas = dc->MakeCanvas();
    int sx = x + canvas.offset.x, sy = y + canvas.offset.y;
    if (canvas.empty() || !canvas.Visible(sx, sy))
        return CLR_INVALID;
    uint32_t pixel = SurfacePixel(canvas.surface, color);
    canvas.surface.Row(sy)[sx] = pixel;
    return kodrin::ColorrefFromPixel(pixel);
}

WINEXPORT BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

WINEXPORT COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    Canvas canvas = dc->MakeCanvas();
    int sx = x + canvas.offset.x, sy = y + canvas.offset.y;
    if (canvas.empty() || !canvas.Visible(sx, sy))
        return CLR_INVALID;
    return kodrin::ColorrefFromPixel(canvas.surface.Row(sy)[sx] & kWhite);
}
