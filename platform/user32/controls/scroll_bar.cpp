// The scroll bar control (SB_CTL): the standard bar's geometry and dragging in a window of its own,
// telling its parent through WM_VSCROLL or WM_HSCROLL with its own handle.
#include "controls.h"

#include "../src/window.h"

namespace user32 {

namespace {

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    ScrollBarInfo* s = ScrollInfoOf(w, SB_CTL);
    switch (msg) {
    case WM_CREATE:
        *s = ScrollBarInfo {};
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc) {
            RECT r;
            GetClientRect(hwnd, &r);
            PaintScrollBar(hdc, w, SB_CTL, r);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        BeginScrollBarTracking(w, SB_CTL, pt);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case SBM_SETSCROLLINFO:
        if (!lParam)
            return 0;
        return SetScrollInfoOf(w, SB_CTL, *reinterpret_cast<SCROLLINFO*>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si)
            return FALSE;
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
        return TRUE;
    }
    case SBM_SETPOS: {
        int old = s->pos;
        SCROLLINFO si = {sizeof(si), SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
        SetScrollInfoOf(w, SB_CTL, si, lParam != 0);
        return old;
    }
    case SBM_GETPOS:
        return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = s->pos;
        SCROLLINFO si = {sizeof(si), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        SetScrollInfoOf(w, SB_CTL, si, msg == SBM_SETRANGEREDRAW);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s->min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s->max;
        return 0;
    case SBM_ENABLE_ARROWS:
        s->disabledArrows = static_cast<UINT>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterScrollBarClass()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW | CS_PARENTDC;
    wc.lpfnWndProc = ScrollBarProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "ScrollBar";
    RegisterSystemClass(wc);
}

} // namespace user32
