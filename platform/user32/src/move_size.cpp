// Dragging with the mouse in the non-client area: moving by the caption, sizing by the frame, and
// pressing the close box. Each is a tracker that takes the mouse until the button goes up.
#include "window.h"

#include <algorithm>

namespace user32 {

namespace {

std::unique_ptr<MouseTracker> g_tracker;

LPARAM PointParam(POINT p)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
}

class MoveSizeTracker : public MouseTracker {
public:
    MoveSizeTracker(Window* w, int hit, POINT start)
        : m_hwnd(w->hwnd)
        , m_hit(hit)
        , m_start(start)
        , m_rect(w->rect)
    {
        Send(w, WM_ENTERSIZEMOVE, 0, 0);
    }

    bool Mouse(UINT msg, POINT pt) override
    {
        Window* w = FromHandle(m_hwnd);
        if (!w)
            return false;
        if (msg == WM_LBUTTONUP) {
            Send(w, WM_EXITSIZEMOVE, 0, 0);
            return false;
        }
        int dx = pt.x - m_start.x;
        int dy = pt.y - m_start.y;
        RECT r = m_rect;
        if (m_hit == HTCAPTION) {
            r = RectOffset(r, dx, dy);
            Send(w, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
            if ((w = FromHandle(m_hwnd)))
                SetWindowPos(
                    m_hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return FromHandle(m_hwnd) != nullptr;
        }
        bool left = m_hit == HTLEFT || m_hit == HTTOPLEFT || m_hit == HTBOTTOMLEFT;
        bool right = m_hit == HTRIGHT || m_hit == HTTOPRIGHT || m_hit == HTBOTTOMRIGHT;
        bool top = m_hit == HTTOP || m_hit == HTTOPLEFT || m_hit == HTTOPRIGHT;
        bool bottom = m_hit == HTBOTTOM || m_hit == HTBOTTOMLEFT || m_hit == HTBOTTOMRIGHT;
        if (left)
            r.left += dx;
        if (right)
            r.right += dx;
        if (top)
            r.top += dy;
        if (bottom)
            r.bottom += dy;

        MINMAXINFO mmi = {};
        mmi.ptMaxSize = {ScreenWidth(), ScreenHeight()};
        mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!(w = FromHandle(m_hwnd)))
            return false;
        int width = std::clamp<int>(
            r.right - r.left, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        int height = std::clamp<int>(
            r.bottom - r.top, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        if (left)
            r.left = r.right - width;
        else
            r.right = r.left + width;
        if (top)
            r.top = r.bottom - height;
        else
            r.bottom = r.top + height;

        int edge = m_hit - HTLEFT + WMSZ_LEFT;
        Send(w, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&r));
        if (!FromHandle(m_hwnd))
            return false;
        SetWindowPos(m_hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
        return FromHandle(m_hwnd) != nullptr;
    }

    void Cancel() override
    {
        if (Window* w = FromHandle(m_hwnd))
            Send(w, WM_EXITSIZEMOVE, 0, 0);
    }

private:
    HWND m_hwnd;
    int m_hit;
    POINT m_start;
    RECT m_rect;
};

class CloseBoxTracker : public MouseTracker {
public:
    explicit CloseBoxTracker(Window* w)
        : m_hwnd(w->hwnd)
    {
        Draw(true);
    }

    bool Mouse(UINT msg, POINT pt) override
    {
        Window* w = FromHandle(m_hwnd);
        if (!w)
            return false;
        RECT box = RectOffset(CloseButtonRect(w), WindowOriginOnScreen(w).x, WindowOriginOnScreen(w).y);
        bool inside = PtInRect(&box, pt) != 0;
        if (msg == WM_LBUTTONUP) {
            Draw(false);
            if (inside)
                Send(w, WM_SYSCOMMAND, SC_CLOSE, PointParam(pt));
            return false;
        }
        if (inside != m_pushed)
            Draw(inside);
        return true;
    }

    void Cancel() override { Draw(false); }

private:
    void Draw(bool pushed)
    {
        m_pushed = pushed;
        Window* w = FromHandle(m_hwnd);
        if (!w)
            return;
        HDC hdc = GetWindowDC(m_hwnd);
        if (!hdc)
            return;
        DrawCloseBox(hdc, CloseButtonRect(w), pushed, w->closeDisabled);
        ReleaseDC(m_hwnd, hdc);
    }

    HWND m_hwnd;
    bool m_pushed = false;
};

} // namespace

void StartTracking(std::unique_ptr<MouseTracker> tracker)
{
    CancelTracking();
    g_tracker = std::move(tracker);
}

bool TrackingActive()
{
    return g_tracker != nullptr;
}

void TrackMouse(UINT msg, POINT screen)
{
    if (!g_tracker)
        return;
    MouseTracker* current = g_tracker.get();
    bool more = current->Mouse(msg, screen);
    if (!more && g_tracker.get() == current)
        g_tracker.reset();
}

void CancelTracking()
{
    if (!g_tracker)
        return;
    std::unique_ptr<MouseTracker> t = std::move(g_tracker);
    t->Cancel();
}

void BeginMoveSize(Window* w, int hit, POINT screen)
{
    StartTracking(std::make_unique<MoveSizeTracker>(w, hit, screen));
}

void BeginCloseBoxTracking(Window* w)
{
    if (w->closeDisabled)
        return;
    StartTracking(std::make_unique<CloseBoxTracker>(w));
}

} // namespace user32
