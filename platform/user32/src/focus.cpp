// Activation of top-level windows, the keyboard focus, mouse capture and enabling.
#include "window.h"

namespace user32 {

namespace {

HWND g_active = nullptr;
HWND g_focus = nullptr;
HWND g_capture = nullptr;

bool CanActivate(Window* w)
{
    return w && !w->IsChild() && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)
        && !(w->exStyle & WS_EX_NOACTIVATE);
}

// Moves the focus without the CBT hook, as activation does.
void SetFocusWindow(Window* w)
{
    HWND previous = g_focus;
    HWND next = w ? w->hwnd : nullptr;
    if (previous == next)
        return;
    g_focus = next;
    if (Window* old = FromHandle(previous))
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
    if (g_focus != next || !w)
        return;
    if (Window* now = FromHandle(next)) {
        Send(now, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
        if (FromHandle(next) && g_focus == next)
            DialogFocusChanged(FromHandle(next));
    }
}

} // namespace

Window* ActiveWindow()
{
    return FromHandle(g_active);
}

Window* FocusWindow()
{
    return FromHandle(g_focus);
}

Window* CaptureWindow()
{
    return FromHandle(g_capture);
}

void ActivateWindow(Window* w, int how)
{
    HWND next = w ? w->hwnd : nullptr;
    if (next == g_active) {
        if (w) {
            SetZOrder(w, HWND_TOP);
            MarkScreenDirty(w->rect);
        }
        return;
    }
    if (next) {
        CBTACTIVATESTRUCT cbt = {how == WA_CLICKACTIVE, g_active};
        if (CallCbtHooks(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(next), reinterpret_cast<LPARAM>(&cbt)))
            return;
    }
    HWND previous = g_active;
    if (Window* old = FromHandle(previous)) {
        Send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(next));
        if (Window* still = FromHandle(previous))
            Send(still, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (still->style & WS_MINIMIZE) != 0),
                reinterpret_cast<LPARAM>(next));
    }
    g_active = FromHandle(next) ? next : nullptr;
    if (!g_active) {
        if (g_focus)
            SetFocusWindow(nullptr);
        return;
    }
    w = FromHandle(next);
    SetZOrder(w, HWND_TOP);
    MarkScreenDirty(w->rect);
    Send(w, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(previous));
    if (!(w = FromHandle(next)))
        return;
    Send(w, WM_ACTIVATE, MAKEWPARAM(how, (w->style & WS_MINIMIZE) != 0), reinterpret_cast<LPARAM>(previous));
    if (!(w = FromHandle(next)) || g_active != next)
        return;
    Window* focus = FocusWindow();
    if (!focus || RootOf(focus) != w)
        SetFocusWindow(w);
}

void ActivateOtherWindow(Window* leaving)
{
    if (leaving->owner) {
        Window* owner = RootOf(leaving->owner);
        if (CanActivate(owner)) {
            ActivateWindow(owner, WA_ACTIVE);
            return;
        }
    }
    for (Window* t : TopLevelWindows()) {
        if (t != leaving && CanActivate(t) && !IsDescendant(leaving, t)) {
            ActivateWindow(t, WA_ACTIVE);
            return;
        }
    }
    ActivateWindow(nullptr, WA_INACTIVE);
}

void WindowGoingAway(Window* w)
{
    auto inside = [w](HWND h) {
        Window* x = FromHandle(h);
        return x && (x == w || IsDescendant(w, x));
    };
    if (inside(g_focus))
        g_focus = nullptr;
    if (inside(g_capture))
        g_capture = nullptr;
    if (g_active == w->hwnd && w->state != WindowState::Destroyed) {
        g_active = nullptr;
        ActivateOtherWindow(w);
    }
    ForgetWindowInInput(w);
    CaretWindowGone(w);
}

} // namespace user32

using namespace user32;

extern "C" {

HWND WINAPI GetActiveWindow(void)
{
    return ActiveWindow() ? g_active : nullptr;
}

HWND WINAPI SetActiveWindow(HWND hwnd)
{
    HWND previous = GetActiveWindow();
    Window* w = FromHandle(hwnd);
    if (hwnd && !w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w) {
        w = RootOf(w);
        if (w->style & WS_DISABLED)
            return nullptr;
    }
    ActivateWindow(w, WA_ACTIVE);
    return previous;
}

HWND WINAPI GetForegroundWindow(void)
{
    return GetActiveWindow();
}

BOOL WINAPI SetForegroundWindow(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    ActivateWindow(RootOf(w), WA_ACTIVE);
    return TRUE;
}

HWND WINAPI GetFocus(void)
{
    return FocusWindow() ? g_focus : nullptr;
}

HWND WINAPI SetFocus(HWND hwnd)
{
    HWND previous = GetFocus();
    if (!hwnd) {
        if (previous && CallCbtHooks(HCBT_SETFOCUS, 0, reinterpret_cast<LPARAM>(previous)))
            return nullptr;
        SetFocusWindow(nullptr);
        return previous;
    }
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (hwnd == previous)
        return previous;
    for (Window* c = w; c; c = c->parent) {
        if (c->style & (WS_MINIMIZE | WS_DISABLED))
            return nullptr;
    }
    if (CallCbtHooks(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(previous)))
        return nullptr;
    Window* root = RootOf(w);
    if (root != ActiveWindow()) {
        ActivateWindow(root, WA_ACTIVE);
        if (ActiveWindow() != root || !(w = FromHandle(hwnd)))
            return nullptr;
        previous = GetFocus();
        if (hwnd == previous)
            return previous;
    }
    SetFocusWindow(w);
    return previous;
}

HWND WINAPI GetCapture(void)
{
    return CaptureWindow() ? g_capture : nullptr;
}

HWND WINAPI SetCapture(HWND hwnd)
{
    HWND previous = GetCapture();
    if (hwnd && !FromHandle(hwnd))
        return nullptr;
    g_capture = hwnd;
    if (previous && previous != hwnd) {
        if (Window* old = FromHandle(previous))
            Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return previous;
}

BOOL WINAPI ReleaseCapture(void)
{
    HWND previous = GetCapture();
    g_capture = nullptr;
    if (Window* old = FromHandle(previous))
        Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(w, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        Send(w, WM_CANCELMODE, 0, 0);
        if (!(w = FromHandle(hwnd)))
            return FALSE;
        w->style |= WS_DISABLED;
        Window* focus = FocusWindow();
        if (focus && (focus == w || IsDescendant(w, focus)))
            SetFocus(nullptr);
        if (CaptureWindow() == w)
            ReleaseCapture();
        if ((w = FromHandle(hwnd)))
            Send(w, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

} // extern "C"
