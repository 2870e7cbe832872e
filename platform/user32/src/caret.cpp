// The caret: one per thread, drawn by inverting its rectangle on the screen over its window, so
// that painting the window never has to hide it. It does not blink: a steady caret is what a test
// can look at.
#include "window.h"

namespace user32 {

namespace {

struct Caret {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    POINT pos = {0, 0};
    int hidden = 1; // a new caret is hidden until ShowCaret
} g_caret;

UINT g_blinkTime = 530;

void MarkCaret()
{
    RECT r;
    if (CaretScreenRect(&r))
        MarkScreenDirty(r);
}

} // namespace

HWND CaretOwner()
{
    return g_caret.owner;
}

bool CaretScreenRect(RECT* r)
{
    Window* w = FromHandle(g_caret.owner);
    if (!w || g_caret.hidden > 0 || !IsVisibleChain(w))
        return false;
    POINT o = ClientOriginOnScreen(w);
    RECT caret = {o.x + g_caret.pos.x, o.y + g_caret.pos.y, o.x + g_caret.pos.x + g_caret.width,
        o.y + g_caret.pos.y + g_caret.height};
    // Only where the window's client area shows.
    for (Window* c = w; c; c = c->parent) {
        POINT co = ClientOriginOnScreen(c);
        RECT client = RectOffset(ClientRectLocal(c), co.x, co.y);
        caret = Intersection(caret, client);
    }
    if (IsEmpty(caret))
        return false;
    *r = caret;
    return true;
}

void CaretWindowGone(Window* w)
{
    if (g_caret.owner == w->hwnd) {
        MarkCaret();
        g_caret = Caret {};
    }
}

} // namespace user32

using namespace user32;

extern "C" {

BOOL WINAPI CreateCaret(HWND hwnd, HBITMAP, int width, int height)
{
    if (!FromHandle(hwnd))
        return FALSE;
    MarkCaret();
    g_caret = Caret {};
    g_caret.owner = hwnd;
    g_caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    g_caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    return TRUE;
}

BOOL WINAPI DestroyCaret(void)
{
    if (!g_caret.owner)
        return FALSE;
    MarkCaret();
    g_caret = Caret {};
    return TRUE;
}

BOOL WINAPI ShowCaret(HWND hwnd)
{
    if (!g_caret.owner || (hwnd && hwnd != g_caret.owner) || g_caret.hidden == 0)
        return FALSE;
    g_caret.hidden--;
    MarkCaret();
    return TRUE;
}

BOOL WINAPI HideCaret(HWND hwnd)
{
    if (!g_caret.owner || (hwnd && hwnd != g_caret.owner))
        return FALSE;
    MarkCaret();
    g_caret.hidden++;
    return TRUE;
}

BOOL WINAPI SetCaretPos(int x, int y)
{
    if (!g_caret.owner)
        return FALSE;
    MarkCaret();
    g_caret.pos = {x, y};
    MarkCaret();
    return TRUE;
}

BOOL WINAPI GetCaretPos(LPPOINT pt)
{
    if (!pt || !g_caret.owner)
        return FALSE;
    *pt = g_caret.pos;
    return TRUE;
}

UINT WINAPI GetCaretBlinkTime(void)
{
    return g_blinkTime;
}

BOOL WINAPI SetCaretBlinkTime(UINT ms)
{
    g_blinkTime = ms;
    return TRUE;
}

} // extern "C"
