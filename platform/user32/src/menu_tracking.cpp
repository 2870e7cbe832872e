// The menu loop: while a menu bar or a pop-up menu is open, the loop takes every key and mouse
// message itself and lets the others through. Pop-ups are windows of the class "#32768" that never
// take the activation; the owner keeps the mouse captured so that every click reaches the loop.
#include "menu.h"

#include "../controls/controls.h"

#include <algorithm>
#include <vector>

namespace user32 {

namespace {

const char kPopupClass[] = "#32768";

class MenuLoop;
MenuLoop* g_running = nullptr;

bool IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        || (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

bool IsKeyMessage(UINT message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

class MenuLoop {
public:
    // `bar` is the window's menu bar, or null for a pop-up of TrackPopupMenu.
    MenuLoop(HWND owner, HMENU bar, bool notify)
        : m_owner(owner)
        , m_bar(bar)
        , m_notify(notify)
    {
    }

    // Runs the loop until an item is chosen or the menu is dismissed; the chosen id, or 0.
    UINT Run();

    void Open(HMENU parent, int index, bool selectFirst);
    void ShowPopup(HMENU popup, POINT at, UINT alignment);
    void Select(HMENU menu, int index, bool byMouse);
    void End() { m_done = true; }
    void MouseIsDown() { m_mouseDown = true; }

private:
    Menu* Current() const;
    HMENU CurrentHandle() const { return m_open.empty() ? m_bar : m_open.back(); }
    void ClosePopupsFrom(size_t level);
    void Choose(HMENU menu, int index);
    void Move(int step);
    void Right();
    void Left();
    void Escape();
    void Mnemonic(char c);
    void Mouse(const MSG& msg);
    void Key(MSG& msg);
    void Cleanup();
    // Where a screen point falls: the menu (an open pop-up, or the bar) and its item there.
    bool MenuAt(POINT screen, HMENU* menu, int* item, size_t* level) const;
    RECT BarOnScreen() const;

    HWND m_owner;
    HMENU m_bar;
    bool m_notify;
    std::vector<HMENU> m_open; // the pop-ups that show, outermost first
    bool m_done = false;
    bool m_mouseDown = false;
    UINT m_chosen = 0;
};

Menu* MenuLoop::Current() const
{
    return MenuFromHandle(CurrentHandle());
}

RECT MenuLoop::BarOnScreen() const
{
    Window* w = FromHandle(m_owner);
    if (!w || !m_bar)
        return RECT {0, 0, 0, 0};
    RECT bar = MenuBarRect(w);
    POINT origin = WindowOriginOnScreen(w);
    OffsetRect(&bar, origin.x, origin.y);
    return bar;
}

void MenuLoop::Select(HMENU handle, int index, bool byMouse)
{
    Menu* menu = MenuFromHandle(handle);
    if (!menu || menu->hilite == index)
        return;
    menu->hilite = index;
    if (handle == m_bar) {
        if (Window* w = FromHandle(m_owner))
            InvalidateNonClient(w);
    } else if (menu->popup) {
        InvalidateRect(menu->popup, nullptr, FALSE);
    }
    if (!m_notify || index < 0 || static_cast<size_t>(index) >= menu->items.size())
        return;
    const MenuItem& item = menu->items[static_cast<size_t>(index)];
    UINT flags
        = (item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | MF_HILITE | (byMouse ? MF_MOUSESELECT : 0);
    WPARAM id = item.submenu ? static_cast<WPARAM>(index) : item.id;
    if (item.submenu)
        flags |= MF_POPUP;
    SendMessageA(m_owner, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(handle));
}

void MenuLoop::ShowPopup(HMENU handle, POINT at, UINT alignment)
{
    Menu* menu = MenuFromHandle(handle);
    if (!menu || menu->popup)
        return;
    SIZE size = LayoutPopupMenu(menu);
    if (alignment & TPM_CENTERALIGN)
        at.x -= size.cx / 2;
    else if (alignment & TPM_RIGHTALIGN)
        at.x -= size.cx;
    if (alignment & TPM_VCENTERALIGN)
        at.y -= size.cy / 2;
    else if (alignment & TPM_BOTTOMALIGN)
        at.y -= size.cy;
    at.x = std::max(0, std::min<int>(at.x, ScreenWidth() - size.cx));
    at.y = std::max(0, std::min<int>(at.y, ScreenHeight() - size.cy));
    menu->hilite = -1;
    HWND popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, at.x, at.y,
        size.cx, size.cy, m_owner, nullptr, nullptr, handle);
    if (!popup || !(menu = MenuFromHandle(handle)))
        return;
    menu->popup = popup;
    m_open.push_back(handle);
    SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void MenuLoop::Open(HMENU parentHandle, int index, bool selectFirst)
{
    Menu* parent = MenuFromHandle(parentHandle);
    if (!parent || index < 0 || static_cast<size_t>(index) >= parent->items.size())
        return;
    HMENU sub = parent->items[static_cast<size_t>(index)].submenu;
    if (!sub || MenuFromHandle(sub)->popup)
        return;
    if (m_notify)
        SendMessageA(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(index, FALSE));
    // The owner may have changed the menus.
    if (!(parent = MenuFromHandle(parentHandle)) || !MenuFromHandle(sub) || !FromHandle(m_owner)
        || static_cast<size_t>(index) >= parent->items.size())
        return;
    RECT item = parent->items[static_cast<size_t>(index)].rect;
    POINT at;
    if (parentHandle == m_bar) {
        RECT bar = BarOnScreen();
        at = POINT {bar.left + item.left, bar.top + item.bottom};
    } else {
        RECT frame;
        GetWindowRect(parent->popup, &frame);
        at = POINT {frame.left + item.right, frame.top + item.top - 3};
    }
    ShowPopup(sub, at, 0);
    if (selectFirst && !m_open.empty() && m_open.back() == sub)
        Move(1);
}

void MenuLoop::ClosePopupsFrom(size_t level)
{
    while (m_open.size() > level) {
        HMENU handle = m_open.back();
        m_open.pop_back();
        if (Menu* menu = MenuFromHandle(handle)) {
            HWND popup = menu->popup;
            menu->popup = nullptr;
            menu->hilite = -1;
            if (popup)
                DestroyWindow(popup);
            if (m_notify && IsWindow(m_owner))
                SendMessageA(m_owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(handle), 0);
        }
    }
}

void MenuLoop::Choose(HMENU handle, int index)
{
    Menu* menu = MenuFromHandle(handle);
    if (!menu || index < 0 || static_cast<size_t>(index) >= menu->items.size())
        return;
    const MenuItem& item = menu->items[static_cast<size_t>(index)];
    if (item.IsSeparator())
        return;
    if (item.submenu) {
        if (item.IsGrayed())
            return;
        // Whatever shows below this menu goes, then the item's own pop-up opens.
        for (size_t level = 0; level < m_open.size(); ++level) {
            if (m_open[level] == handle) {
                ClosePopupsFrom(level + 1);
                break;
            }
        }
        if (handle == m_bar)
            ClosePopupsFrom(0);
        Open(handle, index, true);
        return;
    }
    // A grayed command cannot run: the menu stays as it is.
    if (item.IsGrayed())
        return;
    m_chosen = item.id;
    End();
}

void MenuLoop::Move(int step)
{
    Menu* menu = Current();
    if (!menu || menu->items.empty())
        return;
    int count = static_cast<int>(menu->items.size());
    int at = menu->hilite;
    for (int tries = 0; tries < count; ++tries) {
        at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
        if (!menu->items[static_cast<size_t>(at)].IsSeparator()) {
            Select(CurrentHandle(), at, false);
            return;
        }
    }
}

void MenuLoop::Right()
{
    Menu* menu = Current();
    if (!menu)
        return;
    if (!m_open.empty() && menu->hilite >= 0) {
        const MenuItem& item = menu->items[static_cast<size_t>(menu->hilite)];
        if (item.submenu && !item.IsGrayed()) {
            Open(CurrentHandle(), menu->hilite, true);
            return;
        }
    }
    Menu* bar = MenuFromHandle(m_bar);
    if (!bar || bar->items.empty())
        return;
    bool wasOpen = !m_open.empty();
    int next = (bar->hilite + 1) % static_cast<int>(bar->items.size());
    ClosePopupsFrom(0);
    Select(m_bar, next, false);
    if (wasOpen)
        Open(m_bar, next, true);
}

void MenuLoop::Left()
{
    if (m_open.size() > 1) {
        ClosePopupsFrom(m_open.size() - 1);
        return;
    }
    Menu* bar = MenuFromHandle(m_bar);
    if (!bar || bar->items.empty())
        return;
    bool wasOpen = !m_open.empty();
    int count = static_cast<int>(bar->items.size());
    int previous = (bar->hilite - 1 + count) % count;
    ClosePopupsFrom(0);
    Select(m_bar, previous, false);
    if (wasOpen)
        Open(m_bar, previous, true);
}

void MenuLoop::Escape()
{
    // One level at a time: the pop-up first, then the bar.
    if (m_open.empty() || (m_open.size() == 1 && !m_bar)) {
        End();
        return;
    }
    ClosePopupsFrom(m_open.size() - 1);
}

void MenuLoop::Mnemonic(char c)
{
    Menu* menu = Current();
    if (!menu)
        return;
    char wanted = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    std::vector<int> matches;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (!menu->items[i].IsSeparator() && menu->items[i].Mnemonic() == wanted)
            matches.push_back(static_cast<int>(i));
    }
    HMENU handle = CurrentHandle();
    if (matches.size() == 1) {
        Select(handle, matches[0], false);
        Choose(handle, matches[0]);
        return;
    }
    if (matches.size() > 1) {
        // Several items share the letter: each press moves to the next of them.
        int next = matches[0];
        for (int at : matches) {
            if (at > menu->hilite) {
                next = at;
                break;
            }
        }
        Select(handle, next, false);
        return;
    }
    UINT flags = handle == m_bar ? 0 : MF_POPUP;
    LRESULT answer = SendMessageA(
        m_owner, WM_MENUCHAR, MAKEWPARAM(static_cast<BYTE>(c), flags), reinterpret_cast<LPARAM>(handle));
    switch (HIWORD(answer)) {
    case MNC_EXECUTE:
        Select(handle, LOWORD(answer), false);
        Choose(handle, LOWORD(answer));
        return;
    case MNC_SELECT:
        Select(handle, LOWORD(answer), false);
        return;
    case MNC_CLOSE:
        End();
        return;
    default:
        MessageBeep(0);
        return;
    }
}

bool MenuLoop::MenuAt(POINT screen, HMENU* handle, int* item, size_t* level) const
{
    for (size_t i = m_open.size(); i-- > 0;) {
        Menu* menu = MenuFromHandle(m_open[i]);
        RECT frame;
        if (!menu || !GetWindowRect(menu->popup, &frame) || !PtInRect(&frame, screen))
            continue;
        *handle = m_open[i];
        *item = MenuItemAt(menu, POINT {screen.x - frame.left, screen.y - frame.top});
        *level = i + 1;
        return true;
    }
    RECT bar = BarOnScreen();
    if (Menu* menu = MenuFromHandle(m_bar); menu && PtInRect(&bar, screen)) {
        *handle = m_bar;
        *item = MenuItemAt(menu, POINT {screen.x - bar.left, screen.y - bar.top});
        *level = 0;
        return true;
    }
    return false;
}

void MenuLoop::Mouse(const MSG& msg)
{
    HMENU handle = nullptr;
    int item = -1;
    size_t level = 0;
    bool over = MenuAt(msg.pt, &handle, &item, &level);
    Menu* menu = MenuFromHandle(handle);
    UINT message = msg.message;
    if (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK)
        message = message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK
        || message == WM_RBUTTONDBLCLK;
    bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP;

    if (!over || !menu) {
        // A click anywhere else dismisses the menu.
        if (down)
            End();
        return;
    }
    if (handle == m_bar) {
        if (item < 0)
            return;
        if (down && item == menu->hilite && !m_open.empty()) {
            End(); // a click on the open menu's title closes it
            return;
        }
        if (down || ((m_mouseDown || !m_open.empty()) && item != menu->hilite)) {
            ClosePopupsFrom(0);
            Select(m_bar, item, true);
            Open(m_bar, item, false);
        }
        if (down)
            m_mouseDown = true;
        // A bar item without a pop-up is a command of its own.
        if (up && !menu->items[static_cast<size_t>(item)].submenu && m_mouseDown)
            Choose(m_bar, item);
        if (up)
            m_mouseDown = false;
        return;
    }
    if (message == WM_MOUSEMOVE || down) {
        if (down)
            m_mouseDown = true;
        if (item < 0 || menu->items[static_cast<size_t>(item)].IsSeparator())
            return;
        if (item != menu->hilite) {
            ClosePopupsFrom(level);
            Select(handle, item, true);
            const MenuItem& target = menu->items[static_cast<size_t>(item)];
            if (target.submenu && !target.IsGrayed())
                Open(handle, item, false);
        }
        return;
    }
    if (up) {
        m_mouseDown = false;
        if (item >= 0 && !menu->items[static_cast<size_t>(item)].submenu)
            Choose(handle, item);
    }
}

void MenuLoop::Key(MSG& msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        bool repeat = (msg.lParam & (1L << 30)) != 0;
        switch (msg.wParam) {
        case VK_MENU:
        case VK_F10:
            if (!repeat)
                End();
            return;
        case VK_ESCAPE:
            Escape();
            return;
        case VK_UP:
        case VK_DOWN:
            if (m_open.empty()) {
                if (Menu* bar = MenuFromHandle(m_bar); bar && bar->hilite >= 0)
                    Choose(m_bar, bar->hilite);
                return;
            }
            Move(msg.wParam == VK_DOWN ? 1 : -1);
            return;
        case VK_RIGHT:
            Right();
            return;
        case VK_LEFT:
            Left();
            return;
        case VK_RETURN:
            if (Menu* menu = Current())
                Choose(CurrentHandle(), menu->hilite);
            return;
        default:
            // Letters come as characters.
            TranslateMessage(&msg);
            return;
        }
    }
    case WM_CHAR:
    case WM_SYSCHAR:
        if (msg.wParam != VK_ESCAPE && msg.wParam != '\r')
            Mnemonic(static_cast<char>(msg.wParam));
        return;
    default:
        return; // key releases belong to the menu too
    }
}

UINT MenuLoop::Run()
{
    MenuLoop* outer = g_running;
    g_running = this;
    SetCapture(m_owner);
    while (!m_done) {
        if (!IsWindow(m_owner) || GetCapture() != m_owner)
            break;
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            HWND top = nullptr;
            if (Menu* menu = MenuFromHandle(m_open.empty() ? nullptr : m_open.back()))
                top = menu->popup;
            SendMessageA(m_owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(top));
            if (!m_done && IsWindow(m_owner))
                WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (IsMouseMessage(msg.message))
            Mouse(msg);
        else if (IsKeyMessage(msg.message))
            Key(msg);
        else
            DispatchMessageA(&msg);
    }
    Cleanup();
    g_running = outer;
    return m_chosen;
}

void MenuLoop::Cleanup()
{
    ClosePopupsFrom(0);
    if (Menu* bar = MenuFromHandle(m_bar)) {
        bar->hilite = -1;
        if (Window* w = FromHandle(m_owner))
            InvalidateNonClient(w);
    }
    if (GetCapture() == m_owner)
        ReleaseCapture();
    if (IsWindow(m_owner) && m_notify)
        SendMessageA(m_owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
}

// Runs the bar's loop from its first messages to the command it ends with.
void RunBar(Window* w, int index, bool open, bool byMouse)
{
    HWND owner = w->hwnd;
    HMENU bar = reinterpret_cast<HMENU>(w->id);
    MenuLoop loop(owner, bar, true);
    SendMessageA(owner, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    if (!IsWindow(owner) || !MenuFromHandle(bar))
        return;
    loop.Select(bar, index, byMouse);
    if (open)
        loop.Open(bar, index, !byMouse);
    if (byMouse)
        loop.MouseIsDown();
    UINT chosen = loop.Run();
    if (IsWindow(owner)) {
        SendMessageA(owner, WM_EXITMENULOOP, FALSE, 0);
        if (chosen)
            PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrA(hwnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (Menu* menu = MenuFromHandle(reinterpret_cast<HMENU>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)))) {
            RECT client;
            GetClientRect(hwnd, &client);
            PaintPopupMenu(dc, menu, client);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

bool MenuLoopRunning()
{
    return g_running != nullptr;
}

bool TrackMenuBarFromKey(Window* w, char key)
{
    Menu* bar = WindowMenuBar(w);
    if (!bar || bar->items.empty() || g_running || (w->style & WS_DISABLED))
        return false;
    if (key == 0) {
        RunBar(w, 0, false, false);
        return true;
    }
    char wanted = static_cast<char>(key >= 'A' && key <= 'Z' ? key + 32 : key);
    for (size_t i = 0; i < bar->items.size(); ++i) {
        const MenuItem& item = bar->items[i];
        if (item.Mnemonic() != wanted || item.IsSeparator())
            continue;
        if (!item.submenu) {
            // A command on the bar itself runs at once.
            if (!item.IsGrayed())
                PostMessageA(w->hwnd, WM_COMMAND, MAKEWPARAM(item.id, 0), 0);
            return true;
        }
        RunBar(w, static_cast<int>(i), true, false);
        return true;
    }
    LRESULT answer = SendMessageA(
        w->hwnd, WM_MENUCHAR, MAKEWPARAM(static_cast<BYTE>(key), 0), reinterpret_cast<LPARAM>(bar->handle));
    return HIWORD(answer) != MNC_IGNORE;
}

void TrackMenuBarFromMouse(Window* w, POINT screen)
{
    Menu* bar = WindowMenuBar(w);
    if (!bar || g_running)
        return;
    RECT area = MenuBarRect(w);
    POINT origin = WindowOriginOnScreen(w);
    int item = MenuItemAt(bar, POINT {screen.x - origin.x - area.left, screen.y - origin.y - area.top});
    if (item < 0)
        return;
    RunBar(w, item, true, true);
}

void RegisterMenuClass()
{
    WNDCLASSEXA wc {};
    wc.cbSize = sizeof wc;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = PopupProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    RegisterSystemClass(wc, 32768); // "#32768" names the atom
}

} // namespace user32

using namespace user32;

extern "C" {

BOOL WINAPI TrackPopupMenuEx(HMENU handle, UINT flags, int x, int y, HWND owner, LPTPMPARAMS)
{
    Menu* menu = MenuFromHandle(handle);
    if (!menu || !IsWindow(owner) || g_running) {
        SetLastError(!menu         ? ERROR_INVALID_MENU_HANDLE
                : !IsWindow(owner) ? ERROR_INVALID_WINDOW_HANDLE
                                   : ERROR_BUSY);
        return FALSE;
    }
    bool notify = !(flags & TPM_NONOTIFY);
    if (notify) {
        SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), MAKELPARAM(0, FALSE));
        if (!MenuFromHandle(handle) || !IsWindow(owner))
            return FALSE;
    }
    MenuLoop loop(owner, nullptr, notify);
    loop.ShowPopup(handle, POINT {x, y}, flags);
    // Opened by a button press, the menu takes the release as a choice.
    if (GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0)
        loop.MouseIsDown();
    UINT chosen = loop.Run();
    if (IsWindow(owner)) {
        if (notify)
            SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
        if (chosen && !(flags & TPM_RETURNCMD))
            PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
    return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(chosen) : TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(handle, flags, x, y, owner, nullptr);
}

BOOL WINAPI EndMenu(void)
{
    if (!g_running)
        return FALSE;
    g_running->End();
    return TRUE;
}

} // extern "C"
