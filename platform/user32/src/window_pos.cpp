// Placing windows: coordinates, SetWindowPos and its messages, showing and hiding, z-order.
#include "window.h"

#include <algorithm>

namespace user32 {

namespace {

// The internal WINDOWPOS flags that tell DefWindowProc whether the client area moved or changed size.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

void MoveOwnedAbove(Window* w)
{
    auto& tops = TopLevelWindows();
    std::vector<Window*> owned;
    for (Window* t : tops) {
        for (Window* o = t->owner; o; o = o->owner) {
            if (o == w) {
                owned.push_back(t);
                break;
            }
        }
    }
    if (owned.empty())
        return;
    for (Window* t : owned)
        tops.erase(std::find(tops.begin(), tops.end(), t));
    auto at = std::find(tops.begin(), tops.end(), w);
    tops.insert(at, owned.begin(), owned.end());
}

void HiddenWindowCleanup(Window* w)
{
    Window* focus = FocusWindow();
    if (focus && (focus == w || IsDescendant(w, focus))) {
        if (w->IsChild())
            SetFocus(w->parent ? w->parent->hwnd : nullptr);
        else
            SetFocus(nullptr);
    }
    Window* capture = CaptureWindow();
    if (capture && (capture == w || IsDescendant(w, capture)))
        ReleaseCapture();
    if (!w->IsChild() && ActiveWindow() == w)
        ActivateOtherWindow(w);
}

} // namespace

POINT WindowOriginOnScreen(const Window* w)
{
    if (!w->parent)
        return {w->rect.left, w->rect.top};
    POINT p = ClientOriginOnScreen(w->parent);
    return {p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientOriginOnScreen(const Window* w)
{
    POINT p = WindowOriginOnScreen(w);
    return {p.x + w->client.left, p.y + w->client.top};
}

POINT SurfaceOffset(const Window* w)
{
    if (!w->parent)
        return {0, 0};
    POINT p = SurfaceOffset(w->parent);
    return {p.x + w->parent->client.left + w->rect.left, p.y + w->parent->client.top + w->rect.top};
}

RECT ClientRectLocal(const Window* w)
{
    return {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

RECT WindowRectOnScreen(const Window* w)
{
    POINT p = WindowOriginOnScreen(w);
    return {p.x, p.y, p.x + (w->rect.right - w->rect.left), p.y + (w->rect.bottom - w->rect.top)};
}

void SetZOrder(Window* w, HWND insertAfter)
{
    std::vector<Window*>& list = w->parent ? w->parent->children : TopLevelWindows();
    if (!w->parent) {
        if (insertAfter == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST)
            w->exStyle &= ~WS_EX_TOPMOST;
    }
    auto it = std::find(list.begin(), list.end(), w);
    if (it == list.end())
        return;
    list.erase(it);
    if (insertAfter == HWND_BOTTOM) {
        list.push_back(w);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        auto at = list.begin();
        if (!w->parent && !(w->exStyle & WS_EX_TOPMOST)) {
            while (at != list.end() && ((*at)->exStyle & WS_EX_TOPMOST))
                ++at;
        }
        list.insert(at, w);
    } else {
        Window* after = FromHandle(insertAfter);
        auto at = std::find(list.begin(), list.end(), after);
        list.insert(at == list.end() ? list.begin() : at + 1, w);
    }
    if (!w->parent)
        MoveOwnedAbove(w);
}

} // namespace user32

using namespace user32;

extern "C" {

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = FromHandle(hwnd);
    if (!w || hwnd == GetDesktopWindow()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->style & WS_VISIBLE)
        flags &= ~SWP_SHOWWINDOW;
    else
        flags &= ~SWP_HIDEWINDOW;
    if (flags & SWP_NOMOVE) {
        x = w->rect.left;
        y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = w->rect.right - w->rect.left;
        cy = w->rect.bottom - w->rect.top;
    }
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    if (cx == w->rect.right - w->rect.left && cy == w->rect.bottom - w->rect.top)
        flags |= SWP_NOSIZE;
    if (x == w->rect.left && y == w->rect.top)
        flags |= SWP_NOMOVE;
    if (insertAfter == hwnd)
        flags |= SWP_NOZORDER;
    if (w->IsChild())
        flags |= SWP_NOACTIVATE;

    WINDOWPOS wp = {hwnd, insertAfter, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!FromHandle(hwnd))
            return FALSE;
    }
    flags = wp.flags;
    RECT oldRect = w->rect;
    RECT oldClient = RectOffset(w->client, oldRect.left, oldRect.top);
    RECT newRect = oldRect;
    if (!(flags & SWP_NOMOVE))
        newRect = RectOffset(newRect, wp.x - oldRect.left, wp.y - oldRect.top);
    if (!(flags & SWP_NOSIZE)) {
        newRect.right = newRect.left + std::max(wp.cx, 0);
        newRect.bottom = newRect.top + std::max(wp.cy, 0);
    }

    RECT newClient;
    if (!(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS params = {};
        params.rgrc[0] = newRect;
        params.rgrc[1] = oldRect;
        params.rgrc[2] = oldClient;
        params.lppos = &wp;
        Send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        if (!FromHandle(hwnd))
            return FALSE;
        newClient = Intersection(params.rgrc[0], newRect);
        if (IsEmpty(newClient))
            newClient = {
                newRect.left + (params.rgrc[0].left - newRect.left), newRect.top, newRect.left, newRect.top};
    } else {
        newClient = RectOffset(oldClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    }

    bool visibleBefore = IsVisibleChain(w);
    bool moved = !(flags & SWP_NOMOVE);
    bool sized = !(flags & SWP_NOSIZE);
    bool reordered = !(flags & SWP_NOZORDER);
    bool redraw = !(flags & SWP_NOREDRAW);
    if (visibleBefore && (moved || sized || reordered || (flags & SWP_HIDEWINDOW))) {
        if (w->parent)
            InvalidateParentArea(w, oldRect);
        else
            MarkScreenDirty(oldRect);
    }

    w->rect = newRect;
    w->client = RectOffset(newClient, -newRect.left, -newRect.top);
    if (reordered)
        SetZOrder(w, insertAfter);
    if (flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    bool clientSized = (oldClient.right - oldClient.left) != (newClient.right - newClient.left)
        || (oldClient.bottom - oldClient.top) != (newClient.bottom - newClient.top);
    bool clientMoved = oldClient.left != newClient.left || oldClient.top != newClient.top;
    if (!w->parent && sized)
        SurfaceResized(w);

    bool visibleAfter = IsVisibleChain(w);
    if (visibleAfter) {
        // A top-level window keeps its pixels in its own surface, so moving it repaints nothing; a
        // child is painted again wherever it lands.
        bool whole = sized || (flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) || !visibleBefore
            || (w->parent && (moved || reordered));
        if (whole && redraw) {
            InvalidateWindow(w, nullptr, true, true);
            InvalidateNonClient(w);
        } else if (flags & SWP_FRAMECHANGED) {
            InvalidateNonClient(w);
        }
        if (!w->parent)
            MarkScreenDirty(newRect);
    } else if (visibleBefore) {
        HiddenWindowCleanup(w);
        if (!FromHandle(hwnd))
            return TRUE;
    }

    if (!(flags & SWP_NOACTIVATE) && !w->parent && visibleAfter) {
        ActivateWindow(w, WA_ACTIVE);
        if (!FromHandle(hwnd))
            return TRUE;
    }

    constexpr UINT kNoChange = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    constexpr UINT kStatus = kNoChange | SWP_FRAMECHANGED | SWP_HIDEWINDOW | SWP_SHOWWINDOW;
    if ((flags & kStatus) != kNoChange) {
        wp.hwnd = hwnd;
        wp.x = newRect.left;
        wp.y = newRect.top;
        wp.cx = newRect.right - newRect.left;
        wp.cy = newRect.bottom - newRect.top;
        wp.flags = flags | (clientSized ? 0 : kNoClientSize) | (clientMoved ? 0 : kNoClientMove);
        Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    }
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!repaint)
        flags |= SWP_NOREDRAW;
    return SetWindowPos(hwnd, nullptr, x, y, width, height, flags);
}

BOOL WINAPI BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmd)
{
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = cmd != SW_HIDE;
    bool activate = show && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE
        && cmd != SW_MINIMIZE && cmd != SW_FORCEMINIMIZE;
    if (show == wasVisible) {
        if (activate && !w->IsChild() && ActiveWindow() != w)
            ActivateWindow(w, WA_ACTIVE);
        return wasVisible;
    }
    Send(w, WM_SHOWWINDOW, show, 0);
    if (!FromHandle(hwnd))
        return wasVisible;
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    if (w->IsChild() || !activate)
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
    return wasVisible;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (hwnd == GetDesktopWindow() && rect) {
        *rect = {0, 0, ScreenWidth(), ScreenHeight()};
        return TRUE;
    }
    Window* w = FromHandle(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = WindowRectOnScreen(w);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect)
{
    if (hwnd == GetDesktopWindow() && rect) {
        *rect = {0, 0, ScreenWidth(), ScreenHeight()};
        return TRUE;
    }
    Window* w = FromHandle(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = ClientRectLocal(w);
    return TRUE;
}

static bool ClientOrigin(HWND hwnd, POINT* origin)
{
    if (!hwnd || hwnd == GetDesktopWindow()) {
        *origin = {0, 0};
        return true;
    }
    Window* w = FromHandle(hwnd);
    if (!w)
        return false;
    *origin = ClientOriginOnScreen(w);
    return true;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT pt)
{
    POINT o;
    if (!pt || !ClientOrigin(hwnd, &o))
        return FALSE;
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT pt)
{
    POINT o;
    if (!pt || !ClientOrigin(hwnd, &o))
        return FALSE;
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a, b;
    if (!ClientOrigin(from, &a) || !ClientOrigin(to, &b)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(0);
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

HWND WINAPI ChildWindowFromPoint(HWND parentHandle, POINT pt)
{
    Window* p = FromHandle(parentHandle);
    if (!p)
        return nullptr;
    RECT client = ClientRectLocal(p);
    if (pt.x < client.left || pt.x >= client.right || pt.y < client.top || pt.y >= client.bottom)
        return nullptr;
    for (Window* c : p->children) {
        if (pt.x >= c->rect.left && pt.x < c->rect.right && pt.y >= c->rect.top && pt.y < c->rect.bottom)
            return c->hwnd;
    }
    return parentHandle;
}

} // extern "C"
