// DefWindowProc: what a window does with the messages its own procedure leaves alone.
#include "menu.h"
#include "window.h"

#include <algorithm>
#include <cstring>

namespace user32 {

namespace {

constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

POINT PointFrom(LPARAM lParam)
{
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

HBRUSH ClassBrush(Window* w)
{
    HBRUSH brush = w->cls->background;
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(brush);
    if (value && value <= COLOR_GRADIENTINACTIVECAPTION + 1)
        return GetSysColorBrush(static_cast<int>(value - 1));
    return brush;
}

LRESULT ControlColorDefault(HDC hdc, UINT msg)
{
    if (msg == WM_CTLCOLORSCROLLBAR) {
        SetTextColor(hdc, GetSysColor(COLOR_3DFACE));
        SetBkColor(hdc, GetSysColor(COLOR_3DHILIGHT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    }
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    SetBkColor(hdc, GetSysColor(COLOR_3DFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
}

LRESULT SetCursorDefault(Window* w, WPARAM wParam, LPARAM lParam)
{
    if (w->IsChild() && w->parent) {
        if (Send(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
    }
    WORD hit = LOWORD(lParam);
    WORD msg = HIWORD(lParam);
    switch (static_cast<SHORT>(hit)) {
    case HTERROR:
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) {
            MessageBeep(0);
            // A click on a window disabled by a modal dialog brings that dialog forward.
            if (Window* target = FromHandle(reinterpret_cast<HWND>(wParam))) {
                HWND popup = GetLastActivePopup(RootOf(target)->hwnd);
                if (popup && popup != RootOf(target)->hwnd)
                    SetForegroundWindow(popup);
            }
        }
        break;
    case HTCLIENT:
        if (w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        return FALSE;
    case HTLEFT:
    case HTRIGHT:
        SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
        return TRUE;
    case HTTOP:
    case HTBOTTOM:
        SetCursor(LoadCursorA(nullptr, IDC_SIZENS));
        return TRUE;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE));
        return TRUE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        SetCursor(LoadCursorA(nullptr, IDC_SIZENESW));
        return TRUE;
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

void ClampToTrackSize(Window* w, WINDOWPOS* wp)
{
    if (wp->flags & SWP_NOSIZE)
        return;
    if (!(w->style & WS_THICKFRAME) && (w->style & (WS_POPUP | WS_CHILD)))
        return;
    MINMAXINFO mmi = {};
    mmi.ptMaxSize = {ScreenWidth(), ScreenHeight()};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    wp->cx
        = std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    wp->cy
        = std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

LRESULT SysCommand(Window* w, WPARAM wParam, LPARAM lParam)
{
    UINT cmd = static_cast<UINT>(wParam) & 0xFFF0;
    switch (cmd) {
    case SC_CLOSE:
        if (!w->closeDisabled)
            Send(w, WM_CLOSE, 0, 0);
        return 0;
    case SC_MOVE:
        BeginMoveSize(w, HTCAPTION, CursorPosition());
        return 0;
    case SC_SIZE: {
        UINT edge = static_cast<UINT>(wParam) & 0x000F;
        if (edge >= WMSZ_LEFT && edge <= WMSZ_BOTTOMRIGHT)
            BeginMoveSize(w, static_cast<int>(edge - WMSZ_LEFT + HTLEFT), CursorPosition());
        return 0;
    }
    case SC_VSCROLL:
        BeginScrollBarTracking(w, SB_VERT, PointFrom(lParam));
        return 0;
    case SC_HSCROLL:
        BeginScrollBarTracking(w, SB_HORZ, PointFrom(lParam));
        return 0;
    case SC_KEYMENU:
        // Alt alone or F10 selects the menu bar; Alt with a letter opens the pop-up it names. Without
        // a bar, or without such a letter, the combination is refused.
        if (lParam == ' ')
            return 0;
        if (!TrackMenuBarFromKey(w, static_cast<char>(lParam)) && lParam)
            MessageBeep(0);
        return 0;
    case SC_MOUSEMENU:
        TrackMenuBarFromMouse(w, PointFrom(lParam));
        return 0;
    }
    return 0;
}

LRESULT NonClientButtonDown(Window* w, WPARAM hit, LPARAM lParam)
{
    switch (hit) {
    case HTCAPTION:
        Send(w, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
        return 0;
    case HTMENU:
        Send(w, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam);
        return 0;
    case HTCLOSE:
        BeginCloseBoxTracking(w);
        return 0;
    case HTVSCROLL:
        Send(w, WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL, lParam);
        return 0;
    case HTHSCROLL:
        Send(w, WM_SYSCOMMAND, SC_HSCROLL + HTHSCROLL, lParam);
        return 0;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        Send(w, WM_SYSCOMMAND, SC_SIZE + hit - HTLEFT + WMSZ_LEFT, lParam);
        return 0;
    }
    return 0;
}

} // namespace

} // namespace user32

using namespace user32;

extern "C" {

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE:
        if (wParam) {
            auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            p->rgrc[0] = WindowClientRect(w, p->rgrc[0]);
        } else if (lParam) {
            auto* r = reinterpret_cast<RECT*>(lParam);
            *r = WindowClientRect(w, *r);
        }
        return 0;
    case WM_NCHITTEST:
        return DefaultHitTest(w, PointFrom(lParam));
    case WM_NCPAINT:
        PaintNonClient(w);
        return 0;
    case WM_NCACTIVATE:
        w->ncActive = wParam != 0;
        if (HasCaption(w))
            InvalidateNonClient(w);
        return TRUE;
    case WM_NCLBUTTONDOWN:
        return NonClientButtonDown(w, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = ClassBrush(w);
        if (!brush)
            return 0;
        RECT r = ClientRectLocal(w);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (HasCaption(w))
            InvalidateNonClient(w);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        return SysCommand(w, wParam, lParam);
    case WM_MOUSEACTIVATE:
        if (w->IsChild() && w->parent) {
            if (LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam))
                return r;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR:
        return SetCursorDefault(w, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        if (w->IsChild() && w->parent)
            return Send(w->parent, msg, wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE))
            SetFocus(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1L << 29))) {
            Window* root = RootOf(w);
            PostMessageA(root->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSKEYUP:
        // Alt pressed and released with nothing between, or F10, goes to the menu bar.
        if ((wParam == VK_MENU && TakeAltTappedAlone())
            || (wParam == VK_F10 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0))
            Send(RootOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSCHAR:
        if ((lParam & (1L << 29)) && wParam != VK_TAB && wParam != VK_ESCAPE)
            Send(RootOf(w), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return ControlColorDefault(reinterpret_cast<HDC>(wParam), msg);
    case WM_WINDOWPOSCHANGING:
        ClampToTrackSize(w, reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!(wp->flags & kNoClientMove))
            Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
        if (!(wp->flags & kNoClientSize) && (w = FromHandle(hwnd))) {
            WPARAM type = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                : (w->style & WS_MINIMIZE)         ? SIZE_MINIMIZED
                                                   : SIZE_RESTORED;
            RECT c = ClientRectLocal(w);
            Send(w, WM_SIZE, type, MAKELPARAM(c.right, c.bottom));
        }
        return 0;
    }
    case WM_SETICON: {
        HICON old = wParam == ICON_SMALL ? w->smallIcon : w->bigIcon;
        (wParam == ICON_SMALL ? w->smallIcon : w->bigIcon) = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? w->smallIcon : w->bigIcon);
    case WM_CANCELMODE:
        if (CaptureWindow() == w)
            ReleaseCapture();
        CancelTracking();
        return 0;
    case WM_SETREDRAW:
        if (wParam) {
            w->style |= WS_VISIBLE;
        } else {
            RedrawWindow(hwnd, nullptr, nullptr, RDW_ALLCHILDREN | RDW_VALIDATE);
            w->style &= ~WS_VISIBLE;
        }
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return -1;
    }
    return 0;
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

} // extern "C"
