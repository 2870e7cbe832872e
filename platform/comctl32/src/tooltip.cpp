// Tooltips: one window that shows the text of the tool the pointer rests on. A timer waits the
// initial delay once the pointer comes onto a tool; while the tip shows, another notices the
// pointer leaving and the tip's time running out.
#include "comctl32.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace comctl32 {

namespace {

const char kSubclassProc[] = "comctl32.ToolTip.Proc";
const char kSubclassTip[] = "comctl32.ToolTip.Owner";

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kWatchTimer = 2; // the pointer leaving, and the tip's time running out
constexpr UINT kWatchEvery = 100;

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect {};
    HINSTANCE instance = nullptr;
    LPSTR callbackOrNull = nullptr; // LPSTR_TEXTCALLBACK when the owner gives the text
    std::string text;
    LPARAM lParam = 0;

    HWND Window() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : hwnd; }
    bool Same(const TOOLINFOA& info) const { return hwnd == info.hwnd && id == info.uId; }
};

struct ToolTip {
    HWND hwnd = nullptr;
    std::vector<Tool> tools;
    int current = -1; // the tool the pointer is on
    bool showing = false;
    bool popped = false; // shown and gone for this tool: it waits for the pointer to leave it
    bool active = true;
    UINT initial = 500;
    UINT autoPop = 5000;
    UINT reshow = 100;
    DWORD shownAt = 0;
    DWORD hiddenAt = 0;
};

ToolTip* TipOf(HWND hwnd)
{
    return reinterpret_cast<ToolTip*>(GetWindowLongPtrA(hwnd, 0));
}

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto proc = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kSubclassProc));
    HWND tip = static_cast<HWND>(GetPropA(hwnd, kSubclassTip));
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) && IsWindow(tip)) {
        MSG msg {hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
        GetCursorPos(&msg.pt);
        SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
        RemovePropA(hwnd, kSubclassProc);
        RemovePropA(hwnd, kSubclassTip);
    }
    return proc ? CallWindowProcA(proc, hwnd, message, wParam, lParam)
                : DefWindowProcA(hwnd, message, wParam, lParam);
}

void Subclass(HWND window, HWND tip)
{
    if (!IsWindow(window) || GetPropA(window, kSubclassProc))
        return;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    SetPropA(window, kSubclassProc, reinterpret_cast<HANDLE>(previous));
    SetPropA(window, kSubclassTip, tip);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc));
}

void Unsubclass(HWND window)
{
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, kSubclassProc));
    if (!previous || !IsWindow(window))
        return;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropA(window, kSubclassProc);
    RemovePropA(window, kSubclassTip);
}

int FindTool(const ToolTip& tip, const TOOLINFOA& info)
{
    for (size_t i = 0; i < tip.tools.size(); ++i) {
        if (tip.tools[i].Same(info))
            return static_cast<int>(i);
    }
    return -1;
}

// The tool under a screen point of one of the tools' windows.
int ToolAt(const ToolTip& tip, HWND window, POINT screen)
{
    for (size_t i = 0; i < tip.tools.size(); ++i) {
        const Tool& tool = tip.tools[i];
        if (tool.Window() != window)
            continue;
        if (tool.flags & TTF_IDISHWND)
            return static_cast<int>(i);
        POINT client = screen;
        ScreenToClient(window, &client);
        if (PtInRect(&tool.rect, client))
            return static_cast<int>(i);
    }
    return -1;
}

void Notify(const ToolTip& tip, const Tool& tool, UINT code)
{
    NMHDR header {tip.hwnd, tool.id, code};
    if (IsWindow(tool.hwnd))
        SendMessageA(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
}

std::string TextOf(const ToolTip& tip, const Tool& tool)
{
    if (tool.callbackOrNull != LPSTR_TEXTCALLBACKA)
        return tool.text;
    NMTTDISPINFOA info {};
    info.hdr = NMHDR {tip.hwnd, tool.id, TTN_GETDISPINFOA};
    info.lpszText = info.szText;
    info.hinst = tool.instance;
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    if (IsWindow(tool.hwnd))
        SendMessageA(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    if (info.hinst && info.lpszText && IS_INTRESOURCE(info.lpszText))
        return TextOrResource(info.hinst, info.lpszText);
    return info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKA ? std::string(info.lpszText) : std::string();
}

void Hide(ToolTip& tip)
{
    KillTimer(tip.hwnd, kShowTimer);
    if (!tip.showing)
        return;
    tip.showing = false;
    tip.hiddenAt = GetTickCount();
    ShowWindow(tip.hwnd, SW_HIDE);
    if (tip.current >= 0)
        Notify(tip, tip.tools[static_cast<size_t>(tip.current)], TTN_POP);
}

void Show(ToolTip& tip)
{
    KillTimer(tip.hwnd, kShowTimer);
    if (tip.current < 0 || !tip.active)
        return;
    const Tool& tool = tip.tools[static_cast<size_t>(tip.current)];
    std::string text = TextOf(tip, tool);
    if (text.empty())
        return;
    SetWindowTextA(tip.hwnd, text.c_str());
    HDC dc = GetDC(tip.hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(tip.hwnd, WM_GETFONT, 0, 0)));
    RECT size {0, 0, 0, 0};
    UINT prefix = (GetWindowLongA(tip.hwnd, GWL_STYLE) & TTS_NOPREFIX) ? DT_NOPREFIX : 0;
    DrawTextA(dc, text.c_str(), -1, &size, DT_SINGLELINE | DT_CALCRECT | prefix);
    SelectObject(dc, old);
    ReleaseDC(tip.hwnd, dc);
    // Below the pointer, as far from it as the pointer is tall, and inside the screen.
    POINT at;
    GetCursorPos(&at);
    int width = size.right + 8;
    int height = size.bottom + 4;
    at.y += 20;
    at.x = std::max(0, std::min<int>(at.x, GetSystemMetrics(SM_CXSCREEN) - width));
    if (at.y + height > GetSystemMetrics(SM_CYSCREEN))
        at.y -= 20 + height + 4;
    Notify(tip, tool, TTN_SHOW);
    SetWindowPos(tip.hwnd, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip.hwnd, nullptr, TRUE);
    tip.showing = true;
    tip.shownAt = GetTickCount();
    SetTimer(tip.hwnd, kWatchTimer, kWatchEvery, nullptr);
}

void Relay(ToolTip& tip, const MSG& msg)
{
    if (!tip.active)
        return;
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        int tool = ToolAt(tip, msg.hwnd, msg.pt);
        if (tool == tip.current)
            return;
        bool wasShowing = tip.showing || GetTickCount() - tip.hiddenAt < tip.reshow;
        Hide(tip);
        tip.current = tool;
        tip.popped = false;
        if (tool >= 0) {
            // From one tip to the next the wait is short.
            SetTimer(tip.hwnd, kShowTimer, wasShowing ? tip.reshow : tip.initial, nullptr);
            SetTimer(tip.hwnd, kWatchTimer, kWatchEvery, nullptr);
        }
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        // A press ends the tip until the pointer comes onto a tool again.
        Hide(tip);
        tip.popped = true;
        return;
    default:
        return;
    }
}

// While the pointer is on a tool: gone from it, the tip goes; shown long enough, it goes too.
void Watch(ToolTip& tip)
{
    if (tip.current < 0) {
        KillTimer(tip.hwnd, kWatchTimer);
        return;
    }
    const Tool& tool = tip.tools[static_cast<size_t>(tip.current)];
    POINT cursor;
    GetCursorPos(&cursor);
    HWND under = WindowFromPoint(cursor);
    if (!IsWindow(tool.Window()) || under != tool.Window() || ToolAt(tip, under, cursor) != tip.current) {
        Hide(tip);
        tip.current = -1;
        KillTimer(tip.hwnd, kWatchTimer);
        return;
    }
    if (tip.showing && GetTickCount() - tip.shownAt >= tip.autoPop) {
        Hide(tip);
        tip.popped = true;
    }
}

void Paint(ToolTip& tip)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tip.hwnd, &ps);
    RECT client;
    GetClientRect(tip.hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
    char text[512];
    int length = GetWindowTextA(tip.hwnd, text, sizeof text);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(tip.hwnd, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    RECT inner {client.left + 3, client.top + 1, client.right, client.bottom};
    UINT prefix = (GetWindowLongA(tip.hwnd, GWL_STYLE) & TTS_NOPREFIX) ? DT_NOPREFIX : 0;
    DrawTextA(dc, text, length, &inner, DT_SINGLELINE | DT_VCENTER | prefix);
    SelectObject(dc, old);
    EndPaint(tip.hwnd, &ps);
}

bool ReadTool(const TOOLINFOA* info)
{
    return info && info->cbSize >= offsetof(TOOLINFOA, lParam);
}

LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ToolTip* tip = TipOf(hwnd);
    switch (message) {
    case WM_NCCREATE: {
        auto* made = new ToolTip;
        made->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(made));
        // Always a pop-up of its own, over everything, with a thin border and nothing else of a
        // frame: created with no style, it would be an overlapped window with a caption.
        SetWindowLongA(hwnd, GWL_STYLE,
            static_cast<LONG>((GetWindowLongA(hwnd, GWL_STYLE) & 0xFFFF) | WS_POPUP | WS_BORDER));
        SetWindowLongA(
            hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_NCDESTROY:
        if (tip) {
            for (const Tool& tool : tip->tools) {
                if (tool.flags & TTF_SUBCLASS)
                    Unsubclass(tool.Window());
            }
            SetWindowLongPtrA(hwnd, 0, 0);
            delete tip;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    default:
        break;
    }
    if (!tip)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case TTM_ADDTOOLA: {
        auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (!ReadTool(info))
            return FALSE;
        Tool tool;
        tool.flags = info->uFlags;
        tool.hwnd = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        tool.instance = info->hinst;
        tool.lParam = info->lParam;
        if (info->lpszText == LPSTR_TEXTCALLBACKA)
            tool.callbackOrNull = LPSTR_TEXTCALLBACKA;
        else
            tool.text = TextOrResource(info->hinst, info->lpszText);
        int existing = FindTool(*tip, *info);
        if (existing >= 0)
            tip->tools[static_cast<size_t>(existing)] = tool;
        else
            tip->tools.push_back(tool);
        if (tool.flags & TTF_SUBCLASS)
            Subclass(tool.Window(), hwnd);
        return TRUE;
    }
    case TTM_DELTOOLA: {
        auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
        int at = ReadTool(info) ? FindTool(*tip, *info) : -1;
        if (at < 0)
            return 0;
        if (at == tip->current) {
            Hide(*tip);
            tip->current = -1;
        } else if (at < tip->current) {
            --tip->current;
        }
        Tool gone = tip->tools[static_cast<size_t>(at)];
        tip->tools.erase(tip->tools.begin() + at);
        if (gone.flags & TTF_SUBCLASS) {
            bool stillUsed = false;
            for (const Tool& tool : tip->tools)
                stillUsed = stillUsed || ((tool.flags & TTF_SUBCLASS) && tool.Window() == gone.Window());
            if (!stillUsed)
                Unsubclass(gone.Window());
        }
        return 0;
    }
    case TTM_NEWTOOLRECTA:
    case TTM_UPDATETIPTEXTA: {
        auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
        int at = ReadTool(info) ? FindTool(*tip, *info) : -1;
        if (at < 0)
            return 0;
        Tool& tool = tip->tools[static_cast<size_t>(at)];
        if (message == TTM_NEWTOOLRECTA) {
            tool.rect = info->rect;
        } else {
            tool.callbackOrNull = info->lpszText == LPSTR_TEXTCALLBACKA ? LPSTR_TEXTCALLBACKA : nullptr;
            tool.text = tool.callbackOrNull
                ? std::string()
                : TextOrResource(info->hinst ? info->hinst : tool.instance, info->lpszText);
            if (tip->showing && at == tip->current)
                Show(*tip);
        }
        return 0;
    }
    case TTM_GETTEXTA: {
        auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
        int at = ReadTool(info) ? FindTool(*tip, *info) : -1;
        if (at < 0 || !info->lpszText)
            return 0;
        std::string text = TextOf(*tip, tip->tools[static_cast<size_t>(at)]);
        size_t room = wParam ? static_cast<size_t>(wParam) : 80;
        size_t n = std::min(text.size(), room - 1);
        memcpy(info->lpszText, text.data(), n);
        info->lpszText[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(tip->tools.size());
    case TTM_RELAYEVENT:
        if (lParam)
            Relay(*tip, *reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_ACTIVATE:
        tip->active = wParam != 0;
        if (!tip->active)
            Hide(*tip);
        return 0;
    case TTM_POP:
        Hide(*tip);
        tip->popped = true;
        return 0;
    case TTM_SETDELAYTIME: {
        int ms = static_cast<short>(LOWORD(lParam));
        UINT value = ms < 0 ? 500 : static_cast<UINT>(ms);
        switch (wParam) {
        case TTDT_INITIAL:
            tip->initial = value;
            break;
        case TTDT_AUTOPOP:
            tip->autoPop = ms < 0 ? 5000 : value;
            break;
        case TTDT_RESHOW:
            tip->reshow = ms < 0 ? 100 : value;
            break;
        default:
            // One time sets them all in the usual proportions.
            tip->initial = value;
            tip->autoPop = value * 10;
            tip->reshow = value / 5;
            break;
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam == kShowTimer && !tip->popped)
            Show(*tip);
        else if (wParam == kShowTimer)
            KillTimer(hwnd, kShowTimer);
        else if (wParam == kWatchTimer)
            Watch(*tip);
        return 0;
    case WM_PAINT:
        Paint(*tip);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_SETFONT:
        SetPropA(hwnd, "comctl32.ToolTip.Font", reinterpret_cast<HANDLE>(wParam));
        return 0;
    case WM_GETFONT: {
        HANDLE font = GetPropA(hwnd, "comctl32.ToolTip.Font");
        if (font)
            return reinterpret_cast<LRESULT>(font);
        static HFONT status
            = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
        return reinterpret_cast<LRESULT>(status);
    }
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterToolTips()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = ToolTipProc;
    wc.cbWndExtra = sizeof(ToolTip*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = TOOLTIPS_CLASSA;
    RegisterClassExA(&wc);
}

} // namespace comctl32
