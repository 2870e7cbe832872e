// The tools of kodrin_ui.h: finding windows, injecting input into the headless display, reading
// the composed screen.
#include "window.h"

#include <kodrin_host.h>
#include <kodrin_ui.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace kodrin::ui {

namespace {

using user32::Window;

DWORD g_inputTime = 0;
UINT g_modifiers = 0; // the keys and buttons the injected input holds down

DWORD NextTime()
{
    if (!g_inputTime)
        g_inputTime = GetTickCount();
    g_inputTime += 10;
    return g_inputTime;
}

void Inject(DisplayEvent e)
{
    HeadlessDisplay* display = Headless();
    if (!display)
        return;
    e.time = NextTime();
    e.modifiers = g_modifiers;
    display->Inject(e);
}

void Flush()
{
    user32::PaintAllNow();
    user32::ComposeScreen();
}

bool Matches(Window* w, const WindowQuery& q)
{
    if (q.id >= 0 && (!w->IsChild() || static_cast<int>(w->id) != q.id))
        return false;
    if (q.text && w->text != q.text)
        return false;
    if (q.className && strcasecmp(w->cls->name.c_str(), q.className) != 0)
        return false;
    return true;
}

void Collect(Window* w, const WindowQuery& q, std::vector<HWND>& out)
{
    if (!(w->style & WS_VISIBLE))
        return;
    if (Matches(w, q))
        out.push_back(w->hwnd);
    for (Window* c : w->children)
        Collect(c, q, out);
}

RECT VisibleScreenRect(HWND hwnd)
{
    Window* w = user32::FromHandle(hwnd);
    if (!w)
        return {0, 0, 0, 0};
    RECT r = user32::WindowRectOnScreen(w);
    for (Window* p = w->parent; p; p = p->parent) {
        POINT o = user32::ClientOriginOnScreen(p);
        r = user32::Intersection(r, user32::RectOffset(user32::ClientRectLocal(p), o.x, o.y));
    }
    return r;
}

UINT ButtonBit(int button)
{
    if (button == 2)
        return MOD_RBUTTON_DOWN;
    return button == 3 ? MOD_MBUTTON_DOWN : MOD_LBUTTON_DOWN;
}

UINT ModifierVk(UINT bit)
{
    if (bit == MOD_CONTROL_DOWN)
        return VK_CONTROL;
    return bit == MOD_SHIFT_DOWN ? VK_SHIFT : VK_MENU;
}

struct KeyName {
    const char* name;
    UINT vk;
};

const KeyName kKeys[] = {
    {"enter", VK_RETURN},
    {"return", VK_RETURN},
    {"esc", VK_ESCAPE},
    {"escape", VK_ESCAPE},
    {"tab", VK_TAB},
    {"space", VK_SPACE},
    {"backspace", VK_BACK},
    {"back", VK_BACK},
    {"delete", VK_DELETE},
    {"del", VK_DELETE},
    {"insert", VK_INSERT},
    {"ins", VK_INSERT},
    {"home", VK_HOME},
    {"end", VK_END},
    {"pageup", VK_PRIOR},
    {"pgup", VK_PRIOR},
    {"prior", VK_PRIOR},
    {"pagedown", VK_NEXT},
    {"pgdn", VK_NEXT},
    {"next", VK_NEXT},
    {"up", VK_UP},
    {"down", VK_DOWN},
    {"left", VK_LEFT},
    {"right", VK_RIGHT},
    {"apps", VK_APPS},
    {"pause", VK_PAUSE},
    {"ctrl", VK_CONTROL},
    {"shift", VK_SHIFT},
    {"alt", VK_MENU},
};

// The key and shift state that types `c` on a US keyboard; false for a character it has no key for.
bool KeyForChar(char c, UINT* vk, bool* shift)
{
    *shift = false;
    if (c >= 'a' && c <= 'z') {
        *vk = static_cast<UINT>(c - 32);
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        *vk = static_cast<UINT>(c);
        *shift = true;
        return true;
    }
    if (c >= '0' && c <= '9') {
        *vk = static_cast<UINT>(c);
        return true;
    }
    static const char plain[] = " \t\r\n;=,-./`[\\]'";
    static const UINT plainVk[]
        = {VK_SPACE, VK_TAB, VK_RETURN, VK_RETURN, VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS,
            VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7};
    for (size_t i = 0; plain[i]; ++i) {
        if (plain[i] == c) {
            *vk = plainVk[i];
            return true;
        }
    }
    static const char shifted[] = ")!@#$%^&*(:+<_>?~{|}\"";
    static const UINT shiftedVk[]
        = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA,
            VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7};
    for (size_t i = 0; shifted[i]; ++i) {
        if (shifted[i] == c) {
            *vk = shiftedVk[i];
            *shift = true;
            return true;
        }
    }
    return false;
}

} // namespace

HeadlessDisplay* Headless()
{
    return dynamic_cast<HeadlessDisplay*>(GetDisplay());
}

std::vector<HWND> FindAll(const WindowQuery& q)
{
    std::vector<HWND> out;
    if (q.within) {
        Window* w = user32::FromHandle(q.within);
        if (!w)
            return out;
        for (Window* c : w->children)
            Collect(c, q, out);
        return out;
    }
    for (Window* t : user32::TopLevelWindows())
        Collect(t, q, out);
    return out;
}

HWND FindWindowMatching(const WindowQuery& q)
{
    std::vector<HWND> all = FindAll(q);
    return all.empty() ? nullptr : all.front();
}

HWND FindByClass(const char* className, HWND within)
{
    WindowQuery q;
    q.className = className;
    q.within = within;
    return FindWindowMatching(q);
}

HWND FindByText(const char* text, HWND within)
{
    WindowQuery q;
    q.text = text;
    q.within = within;
    return FindWindowMatching(q);
}

HWND FindById(int id, HWND within)
{
    WindowQuery q;
    q.id = id;
    q.within = within;
    return FindWindowMatching(q);
}

void AdvanceInputTime(DWORD milliseconds)
{
    if (!g_inputTime)
        g_inputTime = GetTickCount();
    g_inputTime += milliseconds;
}

void MoveMouse(POINT screen)
{
    DisplayEvent e;
    e.type = DisplayEvent::Type::MouseMove;
    e.x = screen.x;
    e.y = screen.y;
    Inject(e);
}

void MouseDown(POINT screen, int button)
{
    DisplayEvent e;
    e.type = DisplayEvent::Type::ButtonDown;
    e.x = screen.x;
    e.y = screen.y;
    e.button = button;
    Inject(e);
    g_modifiers |= ButtonBit(button);
}

void MouseUp(POINT screen, int button)
{
    g_modifiers &= ~ButtonBit(button);
    DisplayEvent e;
    e.type = DisplayEvent::Type::ButtonUp;
    e.x = screen.x;
    e.y = screen.y;
    e.button = button;
    Inject(e);
}

void ClickAt(POINT screen, int button)
{
    MoveMouse(screen);
    MouseDown(screen, button);
    MouseUp(screen, button);
}

void Click(HWND hwnd, int button)
{
    RECT r = VisibleScreenRect(hwnd);
    ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, button);
}

void DoubleClick(HWND hwnd)
{
    Click(hwnd, 1);
    Click(hwnd, 1);
}

void Drag(POINT from, POINT to, int steps)
{
    MoveMouse(from);
    MouseDown(from, 1);
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i)
        MoveMouse({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    MouseUp(to, 1);
}

void Wheel(HWND hwnd, int delta)
{
    RECT r = VisibleScreenRect(hwnd);
    DisplayEvent e;
    e.type = DisplayEvent::Type::Wheel;
    e.x = (r.left + r.right) / 2;
    e.y = (r.top + r.bottom) / 2;
    e.wheelDelta = delta;
    Inject(e);
}

bool ParseKeyChord(std::string_view chord, UINT* vk, UINT* modifiers)
{
    *vk = 0;
    *modifiers = 0;
    std::string text(chord);
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A "+" right after another separator, or alone, is the plus key itself.
        if (i == text.size() || (text[i] == '+' && i > start)) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.empty() || parts.back().empty())
        return false;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& m = parts[i];
        if (m == "ctrl" || m == "control")
            *modifiers |= MOD_CONTROL_DOWN;
        else if (m == "shift")
            *modifiers |= MOD_SHIFT_DOWN;
        else if (m == "alt")
            *modifiers |= MOD_ALT_DOWN;
        else
            return false;
    }
    const std::string& key = parts.back();
    for (const KeyName& k : kKeys) {
        if (key == k.name) {
            *vk = k.vk;
            return true;
        }
    }
    if (key.size() > 1 && key[0] == 'f') {
        int n = atoi(key.c_str() + 1);
        if (n >= 1 && n <= 24 && key.find_first_not_of("0123456789", 1) == std::string::npos) {
            *vk = static_cast<UINT>(VK_F1 + n - 1);
            return true;
        }
    }
    if (key.size() == 1) {
        bool shift = false;
        if (KeyForChar(key[0], vk, &shift)) {
            if (shift && !(key[0] >= 'a' && key[0] <= 'z'))
                *modifiers |= MOD_SHIFT_DOWN;
            return true;
        }
    }
    return false;
}

void KeyDown(UINT vk, UINT modifiers)
{
    DisplayEvent e;
    e.type = DisplayEvent::Type::KeyDown;
    e.vk = vk;
    UINT saved = g_modifiers;
    g_modifiers = (g_modifiers & (MOD_LBUTTON_DOWN | MOD_RBUTTON_DOWN | MOD_MBUTTON_DOWN)) | modifiers;
    Inject(e);
    g_modifiers = saved;
}

void KeyUp(UINT vk, UINT modifiers)
{
    DisplayEvent e;
    e.type = DisplayEvent::Type::KeyUp;
    e.vk = vk;
    UINT saved = g_modifiers;
    g_modifiers = (g_modifiers & (MOD_LBUTTON_DOWN | MOD_RBUTTON_DOWN | MOD_MBUTTON_DOWN)) | modifiers;
    Inject(e);
    g_modifiers = saved;
}

bool PressKeys(std::string_view chord)
{
    UINT vk = 0, modifiers = 0;
    if (!ParseKeyChord(chord, &vk, &modifiers))
        return false;
    UINT held = 0;
    for (UINT bit : {MOD_CONTROL_DOWN, MOD_SHIFT_DOWN, MOD_ALT_DOWN}) {
        if (modifiers & bit) {
            held |= bit;
            KeyDown(ModifierVk(bit), held);
        }
    }
    KeyDown(vk, modifiers);
    KeyUp(vk, modifiers);
    for (UINT bit : {MOD_ALT_DOWN, MOD_SHIFT_DOWN, MOD_CONTROL_DOWN}) {
        if (modifiers & bit) {
            held &= ~bit;
            KeyUp(ModifierVk(bit), held);
        }
    }
    return true;
}

void TypeText(std::string_view text)
{
    const UINT codePage = GetACP();
    for (size_t at = 0; at < text.size();) {
        char c = text[at];
        UINT vk = 0;
        bool shift = false;
        if (KeyForChar(c, &vk, &shift)) {
            UINT mods = shift ? static_cast<UINT>(MOD_SHIFT_DOWN) : 0u;
            if (shift)
                KeyDown(VK_SHIFT, mods);
            KeyDown(vk, mods);
            KeyUp(vk, mods);
            if (shift)
                KeyUp(VK_SHIFT, 0);
            ++at;
            continue;
        }
        // Any other character is typed whole, as a keyboard layout or an input method gives it.
        size_t length = 1;
        DisplayEvent e;
        e.type = DisplayEvent::Type::Char;
        e.ch = AnsiCharCode(codePage, text.data() + at, text.size() - at, &length);
        Inject(e);
        at += length;
    }
}

COLORREF ScreenPixel(int x, int y)
{
    Flush();
    Display* d = GetDisplay();
    if (!d)
        return CLR_INVALID;
    PixelBuffer& s = d->Screen();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return CLR_INVALID;
    return ColorrefFromPixel(s.Row(y)[x]);
}

COLORREF ClientPixel(HWND hwnd, int x, int y)
{
    POINT p = {x, y};
    if (!ClientToScreen(hwnd, &p))
        return CLR_INVALID;
    return ScreenPixel(p.x, p.y);
}

int CountClientPixels(HWND hwnd, COLORREF color, const RECT* rect)
{
    Flush();
    Display* d = GetDisplay();
    RECT client;
    if (!d || !GetClientRect(hwnd, &client))
        return 0;
    RECT r = rect ? user32::Intersection(*rect, client) : client;
    POINT o = {0, 0};
    ClientToScreen(hwnd, &o);
    PixelBuffer& s = d->Screen();
    uint32_t pixel = PixelFromColorref(color);
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        int sy = y + o.y;
        if (sy < 0 || sy >= s.height)
            continue;
        for (int x = r.left; x < r.right; ++x) {
            int sx = x + o.x;
            if (sx >= 0 && sx < s.width && s.Row(sy)[sx] == pixel)
                ++count;
        }
    }
    return count;
}

bool SaveScreenPng(const std::string& path, std::string* error)
{
    Flush();
    Display* d = GetDisplay();
    if (!d) {
        if (error)
            *error = "there is no display";
        return false;
    }
    return SavePng(d->Screen(), path, error);
}

bool SaveWindowPng(HWND hwnd, const std::string& path, std::string* error)
{
    Flush();
    Display* d = GetDisplay();
    RECT r;
    if (!d || !GetWindowRect(hwnd, &r)) {
        if (error)
            *error = d ? "no such window" : "there is no display";
        return false;
    }
    PixelBuffer& s = d->Screen();
    r = user32::Intersection(r, {0, 0, s.width, s.height});
    PixelBuffer out;
    out.Resize(r.right - r.left, r.bottom - r.top);
    for (int y = r.top; y < r.bottom; ++y)
        std::copy(s.Row(y) + r.left, s.Row(y) + r.right, out.Row(y - r.top));
    return SavePng(out, path, error);
}

} // namespace kodrin::ui
