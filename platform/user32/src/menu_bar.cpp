// A top-level window's menu bar: kept as the window's menu, laid out in the non-client area under
// the caption, painted with it, and found by GetMenuItemRect.
#include "menu.h"

#include <algorithm>

namespace user32 {

Menu* WindowMenuBar(const Window* w)
{
    if (!w || w->IsChild() || !w->id)
        return nullptr;
    return MenuFromHandle(reinterpret_cast<HMENU>(w->id));
}

int MenuBarHeight(const Window* w, int width)
{
    Menu* menu = WindowMenuBar(w);
    return menu ? LayoutMenuBar(menu, std::max(width, 1)) : 0;
}

RECT MenuBarRect(const Window* w)
{
    if (!WindowMenuBar(w))
        return RECT {0, 0, 0, 0};
    RECT inside = InsideFrameRect(w);
    int top = HasCaption(w) ? CaptionRect(w).bottom : inside.top;
    int height = MenuBarHeight(w, inside.right - inside.left);
    return RECT {inside.left, top, inside.right, std::min<LONG>(top + height, w->client.top)};
}

void PaintWindowMenuBar(Window* w, HDC windowDc)
{
    Menu* menu = WindowMenuBar(w);
    RECT bar = MenuBarRect(w);
    if (menu && !IsRectEmpty(&bar))
        PaintMenuBar(windowDc, menu, bar);
}

void WindowMenuGone(Window* w)
{
    if (WindowMenuBar(w))
        DestroyMenu(reinterpret_cast<HMENU>(w->id));
    if (!w->IsChild())
        w->id = 0;
}

} // namespace user32

using namespace user32;

extern "C" {

HMENU WINAPI GetMenu(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    return WindowMenuBar(w) ? reinterpret_cast<HMENU>(w->id) : nullptr;
}

BOOL WINAPI SetMenu(HWND hwnd, HMENU menu)
{
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->IsChild() || (menu && !MenuFromHandle(menu))) {
        SetLastError(w->IsChild() ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    w->id = reinterpret_cast<UINT_PTR>(menu);
    if (Menu* bar = WindowMenuBar(w))
        bar->laidOutWidth = -1;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    Menu* bar = WindowMenuBar(w);
    if (!bar)
        return FALSE;
    // Items may have come or gone: the bar may take another number of rows.
    int before = bar->barHeight;
    bar->laidOutWidth = -1;
    RECT inside = InsideFrameRect(w);
    if (LayoutMenuBar(bar, inside.right - inside.left) != before)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    else
        InvalidateNonClient(w);
    return TRUE;
}

BOOL WINAPI GetMenuItemRect(HWND hwnd, HMENU handle, UINT index, LPRECT rect)
{
    Menu* menu = MenuFromHandle(handle);
    if (!rect || !menu || index >= menu->items.size())
        return FALSE;
    Window* w = FromHandle(hwnd);
    RECT r;
    if (w && WindowMenuBar(w) == menu) {
        RECT bar = MenuBarRect(w); // lays the bar out first
        r = menu->items[index].rect;
        POINT origin = WindowOriginOnScreen(w);
        OffsetRect(&r, origin.x + bar.left, origin.y + bar.top);
    } else if (Window* popup = FromHandle(menu->popup)) {
        r = menu->items[index].rect;
        POINT origin = WindowOriginOnScreen(popup);
        OffsetRect(&r, origin.x, origin.y);
    } else {
        return FALSE;
    }
    *rect = r;
    return TRUE;
}

int WINAPI MenuItemFromPoint(HWND hwnd, HMENU handle, POINT screen)
{
    Menu* menu = MenuFromHandle(handle);
    if (!menu)
        return -1;
    for (UINT i = 0; i < menu->items.size(); ++i) {
        RECT r;
        if (GetMenuItemRect(hwnd, handle, i, &r) && PtInRect(&r, screen))
            return static_cast<int>(i);
    }
    return -1;
}

} // extern "C"
