// Scroll bars: the standard ones of WS_VSCROLL and WS_HSCROLL in the non-client area, and the parts
// they share with the scroll bar control: geometry, painting, dragging and SetScrollInfo.
#include "window.h"

#include <algorithm>

namespace user32 {

namespace {

constexpr int kMinThumb = 6;

enum class Part { None, Arrow1, Page1, Thumb, Page2, Arrow2 };

struct Geometry {
    bool vertical;
    RECT rect;
    int arrow; // length of each arrow button
    int thumbStart; // offset from the start of the bar; thumbLength 0 when there is no thumb
    int thumbLength;
};

int Range(const ScrollBarInfo& s)
{
    return s.max - s.min + 1;
}

int MaxPos(const ScrollBarInfo& s)
{
    return s.max - std::max(static_cast<int>(s.page) - 1, 0);
}

Geometry Layout(const RECT& rect, bool vertical, const ScrollBarInfo& s, bool enabled)
{
    Geometry g {vertical, rect, 0, 0, 0};
    int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    int thickness = vertical ? rect.right - rect.left : rect.bottom - rect.top;
    g.arrow = std::min(thickness, length / 2);
    int pixels = length - 2 * g.arrow;
    if (!enabled || (s.disabledArrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH)
        return g;
    int thumb = s.page ? std::max(Scale(pixels, static_cast<int>(s.page), std::max(Range(s), 1)), kMinThumb)
                       : GetSystemMetrics(SM_CXVSCROLL);
    if (pixels - thumb < 0 || s.min >= MaxPos(s))
        return g;
    int value = s.tracking ? s.trackPos : s.pos;
    g.thumbLength = thumb;
    g.thumbStart = g.arrow + Scale(pixels - thumb, value - s.min, MaxPos(s) - s.min);
    return g;
}

RECT PartRect(const Geometry& g, Part part)
{
    RECT r = g.rect;
    int a = g.vertical ? r.top : r.left;
    int end = g.vertical ? r.bottom : r.right;
    int from = a, to = a;
    switch (part) {
    case Part::Arrow1:
        from = a;
        to = a + g.arrow;
        break;
    case Part::Arrow2:
        from = end - g.arrow;
        to = end;
        break;
    case Part::Thumb:
        from = a + g.thumbStart;
        to = from + g.thumbLength;
        break;
    case Part::Page1:
        from = a + g.arrow;
        to = g.thumbLength ? a + g.thumbStart : a + g.arrow;
        break;
    case Part::Page2:
        from = g.thumbLength ? a + g.thumbStart + g.thumbLength : end - g.arrow;
        to = end - g.arrow;
        break;
    case Part::None:
        break;
    }
    if (g.vertical) {
        r.top = from;
        r.bottom = to;
    } else {
        r.left = from;
        r.right = to;
    }
    return r;
}

Part HitPart(const Geometry& g, POINT p)
{
    if (!PtInRect(&g.rect, p))
        return Part::None;
    for (Part part : {Part::Arrow1, Part::Arrow2, Part::Thumb, Part::Page1, Part::Page2}) {
        RECT r = PartRect(g, part);
        if (PtInRect(&r, p))
            return part;
    }
    return Part::None;
}

// The bar's rectangle in screen coordinates.
RECT BarOnScreen(Window* w, int bar)
{
    if (bar == SB_CTL) {
        POINT o = ClientOriginOnScreen(w);
        return RectOffset(ClientRectLocal(w), o.x, o.y);
    }
    POINT o = WindowOriginOnScreen(w);
    return RectOffset(ScrollBarRect(w, bar), o.x, o.y);
}

void DrawArrow(HDC hdc, const RECT& r, bool vertical, bool first, bool grey, bool pushed)
{
    RECT box = r;
    FillRect(hdc, &box, GetSysColorBrush(COLOR_3DFACE));
    if (pushed)
        FrameRect(hdc, &box, GetSysColorBrush(COLOR_3DSHADOW));
    else
        DrawEdge(hdc, &box, EDGE_RAISED, BF_RECT);
    // A small filled triangle pointing away from the track.
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    int size = std::max(2, std::min(w, h) / 4);
    int cx = r.left + w / 2 + (pushed ? 1 : 0);
    int cy = r.top + h / 2 + (pushed ? 1 : 0);
    auto draw = [&](int dx, int dy, COLORREF color) {
        for (int i = 0; i < size; ++i) {
            for (int j = -i; j <= i; ++j) {
                int along = first ? -size / 2 + i : size / 2 - i;
                int x = vertical ? cx + j : cx + along;
                int y = vertical ? cy + along : cy + j;
                SetPixelV(hdc, x + dx, y + dy, color);
            }
        }
    };
    if (grey) {
        draw(1, 1, GetSysColor(COLOR_3DHILIGHT));
        draw(0, 0, GetSysColor(COLOR_3DSHADOW));
    } else {
        draw(0, 0, GetSysColor(COLOR_BTNTEXT));
    }
}

HBRUSH TrackBrush()
{
    static HBRUSH brush = nullptr;
    if (!brush) {
        static const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
        brush = CreatePatternBrush(pattern);
        DeleteObject(pattern);
    }
    return brush;
}

class ScrollTracker : public MouseTracker {
public:
    ScrollTracker(Window* w, int bar, POINT screen)
        : m_hwnd(w->hwnd)
        , m_bar(bar)
    {
        ScrollBarInfo* s = ScrollInfoOf(w, bar);
        Geometry g = Layout(BarOnScreen(w, bar), ScrollBarVertical(w, bar), *s, IsEnabledChain(w));
        m_part = HitPart(g, screen);
        if (m_part == Part::Thumb) {
            s->tracking = true;
            s->trackPos = s->pos;
            m_grab = (g.vertical ? screen.y - g.rect.top : screen.x - g.rect.left) - g.thumbStart;
            return;
        }
        switch (m_part) {
        case Part::Arrow1:
            Notify(SB_LINEUP, 0);
            break;
        case Part::Arrow2:
            Notify(SB_LINEDOWN, 0);
            break;
        case Part::Page1:
            Notify(SB_PAGEUP, 0);
            break;
        case Part::Page2:
            Notify(SB_PAGEDOWN, 0);
            break;
        default:
            break;
        }
    }

    bool Mouse(UINT msg, POINT screen) override
    {
        Window* w = FromHandle(m_hwnd);
        if (!w)
            return false;
        ScrollBarInfo* s = ScrollInfoOf(w, m_bar);
        if (m_part == Part::Thumb && msg == WM_MOUSEMOVE) {
            Geometry g = Layout(BarOnScreen(w, m_bar), ScrollBarVertical(w, m_bar), *s, true);
            int length = g.vertical ? g.rect.bottom - g.rect.top : g.rect.right - g.rect.left;
            int pixels = length - 2 * g.arrow - g.thumbLength;
            int at = (g.vertical ? screen.y - g.rect.top : screen.x - g.rect.left) - m_grab - g.arrow;
            int pos = s->min;
            if (pixels > 0)
                pos = s->min + Scale(std::clamp(at, 0, pixels), MaxPos(*s) - s->min, pixels);
            if (pos != s->trackPos) {
                s->trackPos = pos;
                RedrawScrollBar(w, m_bar);
                Notify(SB_THUMBTRACK, pos);
            }
            return true;
        }
        if (msg != WM_LBUTTONUP)
            return true;
        if (m_part == Part::Thumb) {
            int pos = s->trackPos;
            Notify(SB_THUMBPOSITION, pos);
            if ((w = FromHandle(m_hwnd))) {
                ScrollInfoOf(w, m_bar)->tracking = false;
                RedrawScrollBar(w, m_bar);
            }
        }
        if (m_part != Part::None)
            Notify(SB_ENDSCROLL, 0);
        return false;
    }

    void Cancel() override
    {
        if (Window* w = FromHandle(m_hwnd)) {
            ScrollInfoOf(w, m_bar)->tracking = false;
            RedrawScrollBar(w, m_bar);
        }
    }

private:
    void Notify(int code, int pos)
    {
        Window* w = FromHandle(m_hwnd);
        if (!w)
            return;
        UINT msg = ScrollBarVertical(w, m_bar) ? WM_VSCROLL : WM_HSCROLL;
        WPARAM wParam = MAKEWPARAM(code, static_cast<WORD>(pos));
        if (m_bar == SB_CTL) {
            if (w->parent)
                Send(w->parent, msg, wParam, reinterpret_cast<LPARAM>(m_hwnd));
        } else {
            Send(w, msg, wParam, 0);
        }
    }

    HWND m_hwnd;
    int m_bar;
    Part m_part = Part::None;
    int m_grab = 0;
};

} // namespace

ScrollBarInfo* ScrollInfoOf(Window* w, int bar)
{
    return bar == SB_HORZ ? &w->hscroll : &w->vscroll;
}

bool ScrollBarVertical(const Window* w, int bar)
{
    if (bar == SB_CTL)
        return (w->style & SBS_VERT) != 0;
    return bar == SB_VERT;
}

void PaintScrollBar(HDC hdc, Window* w, int bar, const RECT& rect)
{
    if (IsEmpty(rect))
        return;
    ScrollBarInfo* s = ScrollInfoOf(w, bar);
    bool enabled = IsEnabledChain(w);
    Geometry g = Layout(rect, ScrollBarVertical(w, bar), *s, enabled);
    bool noScroll = s->min >= MaxPos(*s);
    bool grey1 = !enabled || noScroll || (s->disabledArrows & ESB_DISABLE_LTUP);
    bool grey2 = !enabled || noScroll || (s->disabledArrows & ESB_DISABLE_RTDN);
    DrawArrow(hdc, PartRect(g, Part::Arrow1), g.vertical, true, grey1, false);
    DrawArrow(hdc, PartRect(g, Part::Arrow2), g.vertical, false, grey2, false);

    COLORREF oldText = SetTextColor(hdc, GetSysColor(COLOR_3DFACE));
    COLORREF oldBack = SetBkColor(hdc, GetSysColor(COLOR_3DHILIGHT));
    RECT page1 = PartRect(g, Part::Page1);
    RECT page2 = PartRect(g, Part::Page2);
    FillRect(hdc, &page1, TrackBrush());
    FillRect(hdc, &page2, TrackBrush());
    SetTextColor(hdc, oldText);
    SetBkColor(hdc, oldBack);
    if (g.thumbLength) {
        RECT thumb = PartRect(g, Part::Thumb);
        FillRect(hdc, &thumb, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

void RedrawScrollBar(Window* w, int bar)
{
    if (!IsVisibleChain(w))
        return;
    if (bar == SB_CTL) {
        InvalidateWindow(w, nullptr, false, false);
        return;
    }
    if (!(w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
        return;
    // While the thumb is dragged the bar shows each step at once; otherwise it is painted with
    // the rest of the frame, so that a list filled item by item paints its bar once.
    if (!ScrollInfoOf(w, bar)->tracking) {
        InvalidateNonClient(w);
        return;
    }
    HDC hdc = CreateWindowDC(w, false, nullptr);
    if (!hdc)
        return;
    PaintScrollBar(hdc, w, bar, ScrollBarRect(w, bar));
    ReleaseDC(w->hwnd, hdc);
}

bool BeginScrollBarTracking(Window* w, int bar, POINT screen)
{
    if (!IsEnabledChain(w))
        return false;
    StartTracking(std::make_unique<ScrollTracker>(w, bar, screen));
    return true;
}

int SetScrollInfoOf(Window* w, int bar, const SCROLLINFO& si, bool redraw)
{
    ScrollBarInfo* s = ScrollInfoOf(w, bar);
    if (si.fMask & SIF_RANGE) {
        s->min = si.nMin;
        s->max = std::max(si.nMax, si.nMin);
    }
    if (si.fMask & SIF_PAGE)
        s->page = si.nPage;
    s->page = std::min<UINT>(s->page, static_cast<UINT>(Range(*s)));
    if (si.fMask & SIF_POS)
        s->pos = si.nPos;
    s->pos = std::clamp(s->pos, s->min, std::max(s->min, MaxPos(*s)));

    HWND h = w->hwnd;
    if (bar != SB_CTL && (si.fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL))) {
        bool scrollable = s->min < MaxPos(*s);
        if (!scrollable && (si.fMask & SIF_DISABLENOSCROLL)) {
            s->disabledArrows = ESB_DISABLE_BOTH;
        } else if (!scrollable) {
            ShowScrollBar(h, bar, FALSE);
        } else if (si.fMask != SIF_PAGE) {
            s->disabledArrows = ESB_ENABLE_BOTH;
            ShowScrollBar(h, bar, TRUE);
        }
    }
    w = FromHandle(h);
    if (!w)
        return 0;
    s = ScrollInfoOf(w, bar);
    if (redraw)
        RedrawScrollBar(w, bar);
    return s->pos;
}

} // namespace user32

using namespace user32;

extern "C" {

int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw)
{
    Window* w = FromHandle(hwnd);
    if (!w || !si || bar < SB_HORZ || bar > SB_CTL)
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(si)));
    return SetScrollInfoOf(w, bar, *si, redraw != 0);
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si)
{
    Window* w = FromHandle(hwnd);
    if (!w || !si || bar < SB_HORZ || bar > SB_CTL)
        return FALSE;
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si)));
    ScrollBarInfo* s = ScrollInfoOf(w, bar);
    if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
    }
    if (si->fMask & SIF_PAGE)
        si->nPage = s->page;
    if (si->fMask & SIF_POS)
        si->nPos = s->pos;
    if (si->fMask & SIF_TRACKPOS)
        si->nTrackPos = s->tracking ? s->trackPos : s->pos;
    return (si->fMask & SIF_ALL) != 0;
}

int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    SCROLLINFO si = {sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
    SCROLLINFO old = {sizeof(old), SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &old))
        return 0;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old.nPos;
}

int WINAPI GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO si = {sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
    SCROLLINFO si = {sizeof(si), SIF_RANGE, min, max, 0, 0, 0};
    if (!IsWindow(hwnd))
        return FALSE;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL WINAPI GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max)
{
    SCROLLINFO si = {sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si))
        return FALSE;
    if (min)
        *min = si.nMin;
    if (max)
        *max = si.nMax;
    return TRUE;
}

BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style == w->style)
        return TRUE;
    w->style = style;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL WINAPI EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    if (bar == SB_BOTH) {
        w->hscroll.disabledArrows = arrows;
        w->vscroll.disabledArrows = arrows;
        RedrawScrollBar(w, SB_HORZ);
        RedrawScrollBar(w, SB_VERT);
        return TRUE;
    }
    ScrollInfoOf(w, static_cast<int>(bar))->disabledArrows = arrows;
    RedrawScrollBar(w, static_cast<int>(bar));
    return TRUE;
}

} // extern "C"
