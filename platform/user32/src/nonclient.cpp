// The non-client area in the classic look: frames, the caption with its close box, client edges and
// the standard scroll bars; their sizes, their hit test and their painting.
#include "menu.h"
#include "window.h"

#include <algorithm>

namespace user32 {

namespace {

bool HasThickFrame(DWORD style)
{
    return (style & WS_THICKFRAME) && (style & (WS_DLGFRAME | WS_BORDER)) != WS_DLGFRAME;
}

bool HasStaticOuterFrame(DWORD exStyle)
{
    return (exStyle & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) == WS_EX_STATICEDGE;
}

bool HasBigFrame(DWORD style, DWORD exStyle)
{
    return (style & (WS_THICKFRAME | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME);
}

bool HasFullCaption(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION;
}

int CaptionHeight(DWORD exStyle)
{
    return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// The width of the frame on every side.
int FrameWidth(DWORD style, DWORD exStyle)
{
    int adjust = 0;
    if (HasStaticOuterFrame(exStyle))
        adjust = 1;
    else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_THICKFRAME | WS_DLGFRAME)))
        adjust = 2;
    if (style & WS_THICKFRAME)
        adjust += GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXDLGFRAME);
    if ((style & (WS_BORDER | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME))
        adjust++;
    return adjust;
}

void Fill(HDC hdc, const RECT& r, int color)
{
    FillRect(hdc, &r, GetSysColorBrush(color));
}

void DrawFrame(HDC hdc, RECT& rect, bool active, DWORD style, DWORD exStyle)
{
    if (HasStaticOuterFrame(exStyle))
        DrawEdge(hdc, &rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    else if (HasBigFrame(style, exStyle))
        DrawEdge(hdc, &rect, EDGE_RAISED, BF_RECT | BF_ADJUST);

    auto ring = [&](int width, int color) {
        Fill(hdc, {rect.left, rect.top, rect.right, rect.top + width}, color);
        Fill(hdc, {rect.left, rect.bottom - width, rect.right, rect.bottom}, color);
        Fill(hdc, {rect.left, rect.top, rect.left + width, rect.bottom}, color);
        Fill(hdc, {rect.right - width, rect.top, rect.right, rect.bottom}, color);
        InflateRect(&rect, -width, -width);
    };
    if (style & WS_THICKFRAME)
        ring(GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXDLGFRAME),
            active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    if ((style & (WS_BORDER | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME)) {
        int color = COLOR_WINDOWFRAME;
        if (exStyle & (WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE))
            color = COLOR_3DFACE;
        else if (exStyle & WS_EX_STATICEDGE)
            color = COLOR_WINDOWFRAME;
        else if (style & (WS_DLGFRAME | WS_THICKFRAME))
            color = COLOR_3DFACE;
        ring(1, color);
    }
}

// The close box's cross: two strokes two pixels wide.
void DrawCross(HDC hdc, const RECT& box, COLORREF color, int shift)
{
    int w = box.right - box.left;
    int h = box.bottom - box.top;
    int g = std::max(3, std::min(w, h) - 6);
    int x0 = box.left + (w - g - 1) / 2 + shift;
    int y0 = box.top + (h - g) / 2 + shift;
    for (int i = 0; i < g; ++i) {
        SetPixelV(hdc, x0 + i, y0 + i, color);
        SetPixelV(hdc, x0 + i + 1, y0 + i, color);
        SetPixelV(hdc, x0 + g - 1 - i, y0 + i, color);
        SetPixelV(hdc, x0 + g - i, y0 + i, color);
    }
}

} // namespace

RECT InsideFrameRect(const Window* w)
{
    int f = FrameWidth(w->style, w->exStyle);
    RECT r = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return {r.left + f, r.top + f, r.right - f, r.bottom - f};
}

void DrawCloseBox(HDC hdc, const RECT& box, bool pushed, bool grey)
{
    RECT r = box;
    Fill(hdc, r, COLOR_3DFACE);
    DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    int shift = pushed ? 1 : 0;
    if (grey) {
        DrawCross(hdc, box, GetSysColor(COLOR_3DHILIGHT), 1);
        DrawCross(hdc, box, GetSysColor(COLOR_3DSHADOW), 0);
    } else {
        DrawCross(hdc, box, GetSysColor(COLOR_BTNTEXT), shift);
    }
}

bool HasCaption(const Window* w)
{
    return HasFullCaption(w->style);
}

RECT CaptionRect(const Window* w)
{
    if (!HasCaption(w))
        return {0, 0, 0, 0};
    RECT r = InsideFrameRect(w);
    r.bottom = r.top + CaptionHeight(w->exStyle);
    return r;
}

RECT CloseButtonRect(const Window* w)
{
    if (!HasCaption(w) || !(w->style & WS_SYSMENU))
        return {0, 0, 0, 0};
    RECT r = InsideFrameRect(w);
    if (w->exStyle & WS_EX_TOOLWINDOW) {
        const int size = 11;
        int caption = GetSystemMetrics(SM_CYSMCAPTION);
        r.top += (caption - 1 - size) / 2;
        r.left = r.right - (caption + 1 + size) / 2;
        r.bottom = r.top + size;
        r.right = r.left + size;
    } else {
        r.left = r.right - GetSystemMetrics(SM_CXSIZE);
        r.bottom = r.top + GetSystemMetrics(SM_CYSIZE) - 2;
        r.top += 2;
        r.right -= 2;
    }
    return r;
}

RECT ScrollBarRect(const Window* w, int bar)
{
    const RECT& c = w->client;
    if (bar == SB_VERT && (w->style & WS_VSCROLL)) {
        if (w->exStyle & WS_EX_LEFTSCROLLBAR)
            return {c.left - GetSystemMetrics(SM_CXVSCROLL), c.top, c.left, c.bottom};
        return {c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
    }
    if (bar == SB_HORZ && (w->style & WS_HSCROLL))
        return {c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    return {0, 0, 0, 0};
}

RECT WindowClientRect(const Window* w, const RECT& windowRect)
{
    int f = FrameWidth(w->style, w->exStyle);
    int bar = MenuBarHeight(w, static_cast<int>(windowRect.right - windowRect.left) - 2 * f);
    return DefaultClientRect(w->style, w->exStyle, windowRect, bar);
}

RECT DefaultClientRect(DWORD style, DWORD exStyle, const RECT& windowRect, int menuBarHeight)
{
    RECT r = windowRect;
    if (!(style & WS_MINIMIZE)) {
        int f = FrameWidth(style, exStyle);
        InflateRect(&r, -f, -f);
        if (HasFullCaption(style))
            r.top += CaptionHeight(exStyle);
        r.top += menuBarHeight;
        if (exStyle & WS_EX_CLIENTEDGE)
            InflateRect(&r, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
        if (style & WS_VSCROLL) {
            if (exStyle & WS_EX_LEFTSCROLLBAR)
                r.left += GetSystemMetrics(SM_CXVSCROLL);
            else
                r.right -= GetSystemMetrics(SM_CXVSCROLL);
        }
        if (style & WS_HSCROLL)
            r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    }
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

LRESULT DefaultHitTest(Window* w, POINT pt)
{
    RECT window = WindowRectOnScreen(w);
    if (!PtInRect(&window, pt))
        return HTNOWHERE;
    POINT origin = WindowOriginOnScreen(w);
    POINT p = {pt.x - origin.x, pt.y - origin.y}; // window coordinates
    if (PtInRect(&w->client, p))
        return HTCLIENT;

    RECT rect = {0, 0, window.right - window.left, window.bottom - window.top};
    if (HasThickFrame(w->style)) {
        InflateRect(&rect, -GetSystemMetrics(SM_CXFRAME), -GetSystemMetrics(SM_CYFRAME));
        if (!PtInRect(&rect, p)) {
            int cx = GetSystemMetrics(SM_CXSIZE);
            int cy = GetSystemMetrics(SM_CYSIZE);
            if (p.y < rect.top)
                return p.x < rect.left + cx ? HTTOPLEFT : p.x >= rect.right - cx ? HTTOPRIGHT : HTTOP;
            if (p.y >= rect.bottom)
                return p.x < rect.left + cx  ? HTBOTTOMLEFT
                    : p.x >= rect.right - cx ? HTBOTTOMRIGHT
                                             : HTBOTTOM;
            if (p.x < rect.left)
                return p.y < rect.top + cy ? HTTOPLEFT : p.y >= rect.bottom - cy ? HTBOTTOMLEFT : HTLEFT;
            return p.y < rect.top + cy ? HTTOPRIGHT : p.y >= rect.bottom - cy ? HTBOTTOMRIGHT : HTRIGHT;
        }
    } else {
        int f = FrameWidth(w->style, w->exStyle);
        InflateRect(&rect, -f, -f);
        if (!PtInRect(&rect, p))
            return HTBORDER;
    }
    if (HasCaption(w)) {
        RECT caption = rect;
        caption.bottom = caption.top + CaptionHeight(w->exStyle) - 1;
        if (PtInRect(&caption, p)) {
            RECT close = CloseButtonRect(w);
            if ((w->style & WS_SYSMENU) && p.x >= close.left)
                return HTCLOSE;
            return HTCAPTION;
        }
    }
    RECT bar = MenuBarRect(w);
    if (PtInRect(&bar, p))
        return HTMENU;
    RECT v = ScrollBarRect(w, SB_VERT);
    if (PtInRect(&v, p))
        return HTVSCROLL;
    RECT h = ScrollBarRect(w, SB_HORZ);
    if (PtInRect(&h, p))
        return HTHSCROLL;
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
        RECT box = {v.left, h.top, v.right, h.bottom};
        if (PtInRect(&box, p))
            return HTSIZE;
    }
    return HTNOWHERE;
}

void PaintNonClient(Window* w)
{
    RECT whole = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    if (EqualRect(&whole, &w->client))
        return;
    HDC hdc = CreateWindowDC(w, false, nullptr);
    if (!hdc)
        return;
    // Leave the client area alone: it is the window's own to paint.
    ExcludeClipRect(hdc, w->client.left, w->client.top, w->client.right, w->client.bottom);
    bool active = w->ncActive;
    RECT rect = whole;
    DrawFrame(hdc, rect, active, w->style, w->exStyle);

    if (HasCaption(w)) {
        RECT caption = rect;
        caption.bottom = caption.top + CaptionHeight(w->exStyle);
        rect.top = caption.bottom;
        Fill(hdc, {caption.left, caption.bottom - 1, caption.right, caption.bottom},
            (w->exStyle & WS_EX_DLGMODALFRAME) ? COLOR_WINDOWFRAME : COLOR_3DFACE);
        caption.bottom--;
        Fill(hdc, caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        if (w->style & WS_SYSMENU) {
            DrawCloseBox(hdc, CloseButtonRect(w), false, w->closeDisabled);
            caption.right -= CaptionHeight(w->exStyle) - 1;
        }
        if (!w->text.empty()) {
            HGDIOBJ oldFont = SelectObject(hdc, CaptionFont((w->exStyle & WS_EX_TOOLWINDOW) != 0));
            SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            SetBkMode(hdc, TRANSPARENT);
            caption.left += 2;
            DrawTextA(hdc, w->text.c_str(), -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
            SelectObject(hdc, oldFont);
        }
    }
    PaintWindowMenuBar(w, hdc);
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        RECT edge = w->client;
        RECT v = ScrollBarRect(w, SB_VERT);
        RECT h = ScrollBarRect(w, SB_HORZ);
        if (!IsEmpty(v)) {
            edge.left = std::min(edge.left, v.left);
            edge.right = std::max(edge.right, v.right);
        }
        if (!IsEmpty(h))
            edge.bottom = std::max(edge.bottom, h.bottom);
        InflateRect(&edge, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
        DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    if (w->style & WS_VSCROLL)
        PaintScrollBar(hdc, w, SB_VERT, ScrollBarRect(w, SB_VERT));
    if (w->style & WS_HSCROLL)
        PaintScrollBar(hdc, w, SB_HORZ, ScrollBarRect(w, SB_HORZ));
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
        RECT v = ScrollBarRect(w, SB_VERT);
        RECT h = ScrollBarRect(w, SB_HORZ);
        Fill(hdc, {v.left, h.top, v.right, h.bottom}, COLOR_3DFACE);
    }
    ReleaseDC(w->hwnd, hdc);
}

} // namespace user32

using namespace user32;

extern "C" {

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    style &= ~(WS_HSCROLL | WS_VSCROLL);
    if (!(style & (WS_CHILD | WS_POPUP)))
        style |= WS_CAPTION;
    int f = FrameWidth(style, exStyle);
    InflateRect(rect, f, f);
    if (HasFullCaption(style))
        rect->top -= CaptionHeight(exStyle);
    // A bar of one row; a narrow window may need more.
    if (menu)
        rect->top -= GetSystemMetrics(SM_CYMENU);
    if (exStyle & WS_EX_CLIENTEDGE)
        InflateRect(rect, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

} // extern "C"
