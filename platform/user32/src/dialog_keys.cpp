// The dialog manager's keyboard: Tab and Shift+Tab, arrows within groups, Enter and Esc, and
// mnemonics; IsDialogMessage, GetNextDlgTabItem and GetNextDlgGroupItem.
#include "dialog.h"

#include <algorithm>

namespace user32 {

namespace {

bool Usable(Window* c)
{
    return (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}

// Every control of the dialog in tab order, with those of nested control parents (property pages)
// in their place.
void Flatten(Window* parent, std::vector<Window*>& out)
{
    for (Window* c : parent->children) {
        out.push_back(c);
        if ((c->exStyle & WS_EX_CONTROLPARENT) && Usable(c))
            Flatten(c, out);
    }
}

bool IsTabStop(Window* c)
{
    return Usable(c) && (c->style & WS_TABSTOP) && !(c->exStyle & WS_EX_CONTROLPARENT);
}

UINT DialogCode(HWND hwnd, const MSG* msg)
{
    return static_cast<UINT>(
        SendMessageA(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

char FoldCase(char c)
{
    char s[2] = {c, 0};
    CharLowerA(s);
    return s[0];
}

// True when the text has "&" before `ch` (not "&&").
bool HasMnemonic(const std::string& text, char ch)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return FoldCase(text[i + 1]) == FoldCase(ch);
    }
    return false;
}

bool PressMnemonic(HWND dlg, HWND from, char ch)
{
    Window* d = FromHandle(dlg);
    if (!d)
        return false;
    std::vector<Window*> all;
    Flatten(d, all);
    if (all.empty())
        return false;
    // Start after the control that has the focus, so that repeated presses move through controls that
    // share a letter.
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i]->hwnd == from)
            start = i + 1;
    }
    for (size_t n = 0; n < all.size(); ++n) {
        Window* c = all[(start + n) % all.size()];
        if (!Usable(c) || !IsVisibleChain(c))
            continue;
        HWND h = c->hwnd;
        UINT code = DialogCode(h, nullptr);
        if (!(code & (DLGC_BUTTON | DLGC_STATIC)))
            continue;
        if ((code & DLGC_STATIC) && (GetWindowLongA(h, GWL_STYLE) & SS_NOPREFIX))
            continue;
        Window* again = FromHandle(h);
        if (!again || !HasMnemonic(again->text, ch))
            continue;
        if (code & DLGC_STATIC) {
            // A label moves the focus to the control it names: the next tab stop after it.
            HWND next = GetNextDlgTabItem(dlg, h, FALSE);
            if (next)
                SetDialogFocus(next);
        } else {
            SendMessageA(h, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

void PressEnter(HWND dlg)
{
    HWND focus = GetFocus();
    if (focus && IsChild(dlg, focus) && (DialogCode(focus, nullptr) & DLGC_DEFPUSHBUTTON)
        && IsWindowEnabled(focus)) {
        SendMessageA(
            dlg, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED), reinterpret_cast<LPARAM>(focus));
        return;
    }
    LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) {
        HWND button = GetDlgItem(dlg, LOWORD(def));
        if (!button || IsWindowEnabled(button))
            SendMessageA(
                dlg, WM_COMMAND, MAKEWPARAM(LOWORD(def), BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return;
    }
    SendMessageA(dlg, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
}

} // namespace

} // namespace user32

using namespace user32;

extern "C" {

HWND WINAPI GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous)
{
    Window* d = FromHandle(dlg);
    if (!d)
        return nullptr;
    std::vector<Window*> all;
    Flatten(d, all);
    if (all.empty())
        return nullptr;
    size_t n = all.size();
    size_t at = n; // "before the first" when there is no current control
    for (size_t i = 0; i < n; ++i) {
        if (all[i]->hwnd == ctl)
            at = i;
    }
    for (size_t step = 1; step <= n; ++step) {
        size_t i;
        if (at == n)
            i = previous ? n - step : step - 1;
        else
            i = previous ? (at + n - step) % n : (at + step) % n;
        if (IsTabStop(all[i]))
            return all[i]->hwnd;
    }
    return ctl;
}

HWND WINAPI GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous)
{
    Window* d = FromHandle(dlg);
    Window* c = FromHandle(ctl);
    if (!d)
        return nullptr;
    if (!c || !c->parent) {
        for (Window* child : d->children) {
            if (Usable(child))
                return child->hwnd;
        }
        return nullptr;
    }
    const std::vector<Window*>& siblings = c->parent->children;
    size_t at = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), c) - siblings.begin());
    size_t first = at;
    while (first > 0 && !(siblings[first]->style & WS_GROUP))
        --first;
    size_t end = at + 1;
    while (end < siblings.size() && !(siblings[end]->style & WS_GROUP))
        ++end;
    size_t count = end - first;
    for (size_t step = 1; step < count; ++step) {
        size_t offset = at - first;
        size_t i = first + (previous ? (offset + count - step) % count : (offset + step) % count);
        if (Usable(siblings[i]))
            return siblings[i]->hwnd;
    }
    return ctl;
}

BOOL WINAPI IsDialogMessageA(HWND dlg, LPMSG msg)
{
    if (!msg || !FromHandle(dlg))
        return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))
        return FALSE;
    HWND focus = GetFocus();
    switch (msg->message) {
    case WM_KEYDOWN: {
        UINT code = DialogCode(msg->hwnd, msg);
        if (code & DLGC_WANTMESSAGE)
            break;
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            SendMessageA(dlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
            return TRUE;
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP: {
            if (code & DLGC_WANTARROWS)
                break;
            bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dlg, focus, previous);
            if (next && next != focus) {
                SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), 1);
                if (DialogCode(next, nullptr) & DLGC_RADIOBUTTON)
                    SendMessageA(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_CANCEL:
        case VK_ESCAPE:
            SendMessageA(dlg, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
            return TRUE;
        case VK_EXECUTE:
        case VK_RETURN:
            PressEnter(dlg);
            return TRUE;
        }
        break;
    }
    case WM_CHAR: {
        UINT code = DialogCode(msg->hwnd, msg);
        if (msg->wParam == '\t' && (code & DLGC_WANTTAB))
            break;
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))
            break;
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B)
            return TRUE;
        if (PressMnemonic(dlg, focus, static_cast<char>(msg->wParam)))
            return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (PressMnemonic(dlg, focus, static_cast<char>(msg->wParam)))
            return TRUE;
        break;
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

} // extern "C"
