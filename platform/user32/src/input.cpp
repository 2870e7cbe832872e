// Input: display events become mouse and keyboard messages for the window under the pointer, the
// capture or the focus; double clicks as Windows reports them; the key state; TranslateMessage.
#include "window.h"

#include <cstdlib>
#include <deque>
#include <string>

namespace user32 {

namespace {

BYTE g_keys[256]; // 0x80: down, 0x01: toggled
POINT g_cursor = {0, 0};

struct LastClick {
    HWND hwnd = nullptr;
    UINT message = 0; // the button-down message, client or non-client
    DWORD time = 0;
    POINT pt = {0, 0};
} g_lastClick;

// The character that a key press typed, kept for TranslateMessage: its bytes in the ANSI code page.
struct TypedChar {
    HWND hwnd;
    WPARAM vk;
    LPARAM lParam;
    DWORD time;
    std::string bytes;
};
std::deque<TypedChar> g_typed;

// Alt on its own: set when it goes down, cleared by any other key or a button meanwhile.
bool g_altAlone = false;
bool g_altTapped = false;

// A character as the ANSI code page writes it; one that the code page lacks is "?", as Windows
// gives it to an ANSI window.
std::string AnsiBytes(char32_t ch)
{
    if (ch < 0x80)
        return std::string(1, static_cast<char>(ch));
    std::u16string wide;
    if (ch >= 0x10000 && ch <= 0x10FFFF) {
        wide.push_back(static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10)));
        wide.push_back(static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
    } else if (ch < 0x10000 && !(ch >= 0xD800 && ch <= 0xDFFF)) {
        wide.push_back(static_cast<char16_t>(ch));
    } else {
        return "?";
    }
    char bytes[8] = {};
    int n = WideCharToMultiByte(
        CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes, sizeof bytes, nullptr, nullptr);
    return n > 0 ? std::string(bytes, static_cast<size_t>(n)) : "?";
}

bool Down(int vk)
{
    return (g_keys[vk & 0xFF] & 0x80) != 0;
}

void SetKey(int vk, bool down)
{
    BYTE& k = g_keys[vk & 0xFF];
    if (down && !(k & 0x80))
        k ^= 0x01;
    k = down ? static_cast<BYTE>(k | 0x80) : static_cast<BYTE>(k & ~0x80);
}

void SyncModifiers(UINT modifiers)
{
    SetKey(VK_SHIFT, modifiers & kodrin::MOD_SHIFT_DOWN);
    SetKey(VK_CONTROL, modifiers & kodrin::MOD_CONTROL_DOWN);
    SetKey(VK_MENU, modifiers & kodrin::MOD_ALT_DOWN);
}

WPARAM MouseKeys()
{
    WPARAM mk = 0;
    if (Down(VK_LBUTTON))
        mk |= MK_LBUTTON;
    if (Down(VK_RBUTTON))
        mk |= MK_RBUTTON;
    if (Down(VK_MBUTTON))
        mk |= MK_MBUTTON;
    if (Down(VK_SHIFT))
        mk |= MK_SHIFT;
    if (Down(VK_CONTROL))
        mk |= MK_CONTROL;
    return mk;
}

LPARAM PointParam(POINT p)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
}

bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The deepest visible, enabled window at the point that does not call itself transparent.
Window* ChildAt(Window* w, POINT screen, LRESULT* hit)
{
    POINT origin = ClientOriginOnScreen(w);
    POINT local = {screen.x - origin.x, screen.y - origin.y};
    if (Contains(ClientRectLocal(w), local)) {
        for (Window* c : w->children) {
            if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED) || !Contains(c->rect, local))
                continue;
            if (Window* found = ChildAt(c, screen, hit))
                return found;
        }
    }
    LRESULT h = Send(w, WM_NCHITTEST, 0, PointParam(screen));
    if (h == HTTRANSPARENT)
        return nullptr;
    *hit = h;
    return w;
}

Window* WindowAtPoint(POINT screen, LRESULT* hit)
{
    for (Window* t : TopLevelWindows()) {
        if (!(t->style & WS_VISIBLE) || !Contains(t->rect, screen))
            continue;
        if (t->style & WS_DISABLED) {
            *hit = HTERROR;
            return t;
        }
        if (Window* found = ChildAt(t, screen, hit))
            return found;
    }
    return nullptr;
}

UINT ButtonDownMessage(int button)
{
    return button == 2 ? WM_RBUTTONDOWN : button == 3 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
}

int ButtonVk(int button)
{
    return button == 2 ? VK_RBUTTON : button == 3 ? VK_MBUTTON : VK_LBUTTON;
}

void PostMouse(Window* target, LRESULT hit, UINT clientMsg, POINT screen, DWORD time)
{
    MSG m = {};
    m.hwnd = target->hwnd;
    m.time = time;
    m.pt = screen;
    if (hit == HTCLIENT) {
        POINT origin = ClientOriginOnScreen(target);
        m.message = clientMsg;
        m.wParam = MouseKeys();
        m.lParam = PointParam({screen.x - origin.x, screen.y - origin.y});
    } else {
        m.message = clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = PointParam(screen);
    }
    PostInputMessage(m);
}

void MouseButtonDown(const kodrin::DisplayEvent& e)
{
    POINT pt = {e.x, e.y};
    g_altAlone = g_altTapped = false;
    SetKey(ButtonVk(e.button), true);
    UINT msg = ButtonDownMessage(e.button);
    if (TrackingActive()) {
        CancelTracking();
        return;
    }
    LRESULT hit = HTCLIENT;
    Window* target = CaptureWindow();
    if (!target)
        target = WindowAtPoint(pt, &hit);
    if (!target)
        return;
    HWND h = target->hwnd;
    Window* top = RootOf(target);
    if (hit == HTERROR) {
        Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTERROR, msg));
        return;
    }
    bool eat = false;
    if (top != ActiveWindow() && !CaptureWindow()) {
        LRESULT ma
            = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->hwnd), MAKELPARAM(hit, msg));
        if (!(target = FromHandle(h)))
            return;
        if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT)
            ActivateWindow(RootOf(target), WA_CLICKACTIVE);
        eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
        if (!(target = FromHandle(h)))
            return;
    }
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(hit, msg));
    if (eat || !(target = FromHandle(h)))
        return;

    UINT kind = hit == HTCLIENT ? msg : msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    bool wantsDouble = hit != HTCLIENT || (target->cls->style & CS_DBLCLKS);
    bool isDouble = g_lastClick.message == kind && g_lastClick.hwnd == h
        && e.time - g_lastClick.time < GetDoubleClickTime()
        && std::abs(pt.x - g_lastClick.pt.x) < GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 1
        && std::abs(pt.y - g_lastClick.pt.y) < GetSystemMetrics(SM_CYDOUBLECLK) / 2 + 1;
    if (isDouble && wantsDouble) {
        g_lastClick.message = 0;
        PostMouse(target, hit, msg + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN), pt, e.time);
        return;
    }
    g_lastClick = {h, kind, e.time, pt};
    PostMouse(target, hit, msg, pt, e.time);
}

void MouseButtonUp(const kodrin::DisplayEvent& e)
{
    POINT pt = {e.x, e.y};
    SetKey(ButtonVk(e.button), false);
    UINT msg = ButtonDownMessage(e.button) + 1;
    if (TrackingActive()) {
        if (e.button == 1)
            TrackMouse(WM_LBUTTONUP, pt);
        return;
    }
    LRESULT hit = HTCLIENT;
    Window* target = CaptureWindow();
    if (!target)
        target = WindowAtPoint(pt, &hit);
    if (!target || hit == HTERROR)
        return;
    PostMouse(target, hit, msg, pt, e.time);
}

void MouseMove(const kodrin::DisplayEvent& e)
{
    POINT pt = {e.x, e.y};
    if (TrackingActive()) {
        TrackMouse(WM_MOUSEMOVE, pt);
        return;
    }
    LRESULT hit = HTCLIENT;
    Window* target = CaptureWindow();
    if (!target)
        target = WindowAtPoint(pt, &hit);
    if (!target)
        return;
    HWND h = target->hwnd;
    if (hit != HTERROR || !CaptureWindow())
        Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(hit, WM_MOUSEMOVE));
    if (hit == HTERROR || !(target = FromHandle(h)))
        return;
    PostMouse(target, hit, WM_MOUSEMOVE, pt, e.time);
}

void MouseWheel(const kodrin::DisplayEvent& e)
{
    Window* target = FocusWindow();
    if (!target)
        target = ActiveWindow();
    if (!target)
        return;
    MSG m = {target->hwnd, WM_MOUSEWHEEL,
        MAKEWPARAM(MouseKeys(), static_cast<WORD>(static_cast<SHORT>(e.wheelDelta))), PointParam({e.x, e.y}),
        e.time, {e.x, e.y}};
    PostInputMessage(m);
}

Window* KeyTarget(bool* noFocus)
{
    Window* target = FocusWindow();
    *noFocus = target == nullptr;
    if (!target)
        target = ActiveWindow();
    return target;
}

void Key(const kodrin::DisplayEvent& e, bool down)
{
    UINT vk = e.vk & 0xFF;
    bool modifierKey = vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LSHIFT
        || vk == VK_RSHIFT || vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_LMENU || vk == VK_RMENU;
    if (!modifierKey)
        SyncModifiers(e.modifiers);
    bool wasDown = Down(vk);
    bool altKey = vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
    // Alt released with nothing pressed meanwhile comes as a system key, which opens the menu bar;
    // released after Alt+O it is a plain key release.
    bool altTap = altKey && !down && g_altAlone;
    if (altKey && down && !wasDown) {
        g_altAlone = true;
        g_altTapped = false;
    } else if (altKey && !down) {
        g_altTapped = g_altAlone;
        g_altAlone = false;
    } else if (down && !altKey) {
        g_altAlone = g_altTapped = false;
    }
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        SetKey(VK_SHIFT, down);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        SetKey(VK_CONTROL, down);
    if (vk == VK_LMENU || vk == VK_RMENU)
        SetKey(VK_MENU, down);
    SetKey(vk, down);

    bool noFocus = false;
    Window* target = KeyTarget(&noFocus);
    bool alt = Down(VK_MENU);
    bool sys = (alt && !Down(VK_CONTROL)) || vk == VK_F10 || noFocus || (altTap && !Down(VK_CONTROL));
    LPARAM lParam = 1 | (static_cast<LPARAM>(vk & 0xFF) << 16);
    if (alt)
        lParam |= 1L << 29;
    if (down && wasDown)
        lParam |= 1L << 30;
    if (!down)
        lParam |= (1L << 30) | (1L << 31);

    // A character that the key typed travels with it to TranslateMessage.
    std::string typed;
    if (down) {
        if (kodrin::DisplayEvent* next = PeekRawEvent();
            next && next->type == kodrin::DisplayEvent::Type::Char) {
            typed = AnsiBytes(next->ch);
            DropRawEvent();
        }
    }
    if (!target)
        return;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    MSG m = {target->hwnd, msg, vk, lParam, e.time, g_cursor};
    PostInputMessage(m);
    if (!typed.empty()) {
        g_typed.push_back({target->hwnd, vk, lParam, e.time, typed});
        if (g_typed.size() > 64)
            g_typed.pop_front();
    }
}

void Character(const kodrin::DisplayEvent& e)
{
    bool noFocus = false;
    Window* target = KeyTarget(&noFocus);
    if (!target)
        return;
    bool alt = (e.modifiers & kodrin::MOD_ALT_DOWN) && !(e.modifiers & kodrin::MOD_CONTROL_DOWN);
    UINT msg = alt ? WM_SYSCHAR : WM_CHAR;
    // A character of several bytes comes as one message a byte, as a double-byte one does on Windows.
    for (char byte : AnsiBytes(e.ch)) {
        MSG m = {target->hwnd, msg, static_cast<BYTE>(byte), 1, e.time, g_cursor};
        PostInputMessage(m);
    }
}

// The character a key press types on a US keyboard, for key messages that did not come with one.
char CharForKey(UINT vk, bool shift, bool ctrl)
{
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return static_cast<char>(vk - 'A' + 1);
        bool caps = (g_keys[VK_CAPITAL] & 0x01) != 0;
        return static_cast<char>((shift != caps) ? vk : vk + 32);
    }
    if (ctrl)
        return 0;
    if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<char>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<char>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return '\b';
    case VK_ESCAPE:
        return 0x1B;
    case VK_OEM_1:
        return shift ? ':' : ';';
    case VK_OEM_PLUS:
        return shift ? '+' : '=';
    case VK_OEM_COMMA:
        return shift ? '<' : ',';
    case VK_OEM_MINUS:
        return shift ? '_' : '-';
    case VK_OEM_PERIOD:
        return shift ? '>' : '.';
    case VK_OEM_2:
        return shift ? '?' : '/';
    case VK_OEM_3:
        return shift ? '~' : '`';
    case VK_OEM_4:
        return shift ? '{' : '[';
    case VK_OEM_5:
        return shift ? '|' : '\\';
    case VK_OEM_6:
        return shift ? '}' : ']';
    case VK_OEM_7:
        return shift ? '"' : '\'';
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    }
    return 0;
}

} // namespace

void ProcessDisplayEvent(const kodrin::DisplayEvent& e)
{
    using Type = kodrin::DisplayEvent::Type;
    switch (e.type) {
    case Type::MouseMove:
    case Type::ButtonDown:
    case Type::ButtonUp:
    case Type::Wheel:
        g_cursor = {e.x, e.y};
        SyncModifiers(e.modifiers);
        break;
    default:
        break;
    }
    switch (e.type) {
    case Type::MouseMove:
        MouseMove(e);
        break;
    case Type::ButtonDown:
        MouseButtonDown(e);
        break;
    case Type::ButtonUp:
        MouseButtonUp(e);
        break;
    case Type::Wheel:
        MouseWheel(e);
        break;
    case Type::KeyDown:
        Key(e, true);
        break;
    case Type::KeyUp:
        Key(e, false);
        break;
    case Type::Char:
        Character(e);
        break;
    case Type::Expose:
    case Type::Resize:
        if (kodrin::Display* d = kodrin::GetDisplay())
            MarkScreenDirty({0, 0, d->Screen().width, d->Screen().height});
        break;
    case Type::Close: {
        std::vector<HWND> tops;
        for (Window* t : TopLevelWindows()) {
            if (!t->owner && (t->style & WS_VISIBLE))
                tops.push_back(t->hwnd);
        }
        for (HWND t : tops)
            PostMessageA(t, WM_CLOSE, 0, 0);
        break;
    }
    }
}

void NoteKeyMessageRetrieved(const MSG&) { }

POINT CursorPosition()
{
    return g_cursor;
}

bool TakeAltTappedAlone()
{
    bool tapped = g_altTapped;
    g_altTapped = false;
    return tapped;
}

void ForgetWindowInInput(Window* w)
{
    if (g_lastClick.hwnd == w->hwnd)
        g_lastClick = LastClick {};
    for (auto it = g_typed.begin(); it != g_typed.end();)
        it = it->hwnd == w->hwnd ? g_typed.erase(it) : it + 1;
}

} // namespace user32

using namespace user32;

extern "C" {

BOOL WINAPI TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    std::string bytes;
    bool found = false;
    for (auto it = g_typed.begin(); it != g_typed.end(); ++it) {
        if (it->hwnd == msg->hwnd && it->vk == msg->wParam && it->lParam == msg->lParam
            && it->time == msg->time) {
            bytes = std::move(it->bytes);
            found = true;
            g_typed.erase(it);
            break;
        }
    }
    if (!found) {
        char ch
            = CharForKey(static_cast<UINT>(msg->wParam), Down(VK_SHIFT), Down(VK_CONTROL) && !Down(VK_MENU));
        if (ch)
            bytes.assign(1, ch);
    }
    if (bytes.empty())
        return FALSE;
    UINT charMsg = msg->message == WM_SYSKEYDOWN && (msg->lParam & (1L << 29)) ? WM_SYSCHAR : WM_CHAR;
    for (char byte : bytes)
        PostInternal(msg->hwnd, charMsg, static_cast<BYTE>(byte), msg->lParam);
    return TRUE;
}

SHORT WINAPI GetKeyState(int vk)
{
    BYTE k = g_keys[vk & 0xFF];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT WINAPI GetAsyncKeyState(int vk)
{
    return (g_keys[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL WINAPI GetCursorPos(LPPOINT pt)
{
    if (!pt)
        return FALSE;
    *pt = g_cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y)
{
    g_cursor = {x, y};
    return TRUE;
}

HWND WINAPI WindowFromPoint(POINT pt)
{
    LRESULT hit = HTNOWHERE;
    Window* w = WindowAtPoint(pt, &hit);
    return w ? w->hwnd : nullptr;
}

} // extern "C"
