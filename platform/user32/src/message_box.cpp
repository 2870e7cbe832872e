// MessageBox: a modal dialog built at run time from the caption, the text with its line breaks, an
// icon and one of the button sets; on stderr when there is no display.
#include "dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace user32 {

namespace {

struct Button {
    int id;
    const char* text;
};

struct BoxState {
    std::vector<Button> buttons;
    int defaultId = IDOK;
    int escapeId = 0; // 0 when Esc and the close box do nothing
    UINT type = 0;
    std::string text;
};

constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0x0014;
constexpr int kMargin = 12;
constexpr int kButtonHeight = 23;
constexpr int kButtonMinWidth = 75;
constexpr int kButtonGap = 6;

std::vector<Button> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "&Try Again"}, {IDCONTINUE, "&Continue"}};
    }
    return {{IDOK, "OK"}};
}

LPCSTR IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    }
    return nullptr;
}

void Layout(HWND dlg, BoxState* box)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
    HDC hdc = GetDC(dlg);
    HGDIOBJ oldFont = SelectObject(hdc, font);

    HICON icon = IconOf(box->type) ? LoadIconA(nullptr, IconOf(box->type)) : nullptr;
    int iconSize = GetSystemMetrics(SM_CXICON);
    int textLeft = kMargin + (icon ? iconSize + kMargin : 0);
    RECT text = {0, 0, std::max(ScreenWidth() * 5 / 8 - textLeft - kMargin, 100), 0};
    UINT format = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT;
    DrawTextA(hdc, box->text.c_str(), -1, &text, format | DT_CALCRECT);
    int textWidth = text.right - text.left;
    int textHeight = std::max<int>(text.bottom - text.top, 1);
    int buttonWidth = kButtonMinWidth;
    for (const Button& b : box->buttons) {
        RECT r = {0, 0, 0, 0};
        DrawTextA(hdc, b.text, -1, &r, DT_SINGLELINE | DT_CALCRECT);
        buttonWidth = std::max<int>(buttonWidth, r.right - r.left + 16);
    }
    SelectObject(hdc, oldFont);
    ReleaseDC(dlg, hdc);

    int contentHeight = std::max(textHeight, icon ? iconSize : 0);
    int textTop = kMargin + (contentHeight - textHeight) / 2;
    int rowWidth = static_cast<int>(box->buttons.size()) * buttonWidth
        + static_cast<int>(box->buttons.size() - 1) * kButtonGap;
    int clientWidth = std::max(textLeft + textWidth + kMargin, rowWidth + 2 * kMargin);
    int buttonTop = kMargin + contentHeight + kMargin;
    int clientHeight = buttonTop + kButtonHeight + kMargin;

    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dlg, GWLP_HINSTANCE));
    if (icon) {
        HWND iconCtl = CreateWindowExA(0, "Static", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, kMargin,
            kMargin + (contentHeight - iconSize) / 2, iconSize, iconSize, dlg,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kIconId)), instance, nullptr);
        SendMessageA(iconCtl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    HWND textCtl = CreateWindowExA(0, "Static", box->text.c_str(),
        WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textLeft, textTop, textWidth, textHeight, dlg,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kTextId)), instance, nullptr);
    SendMessageA(textCtl, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    int x = (clientWidth - rowWidth) / 2;
    HWND defaultButton = nullptr;
    for (size_t i = 0; i < box->buttons.size(); ++i) {
        const Button& b = box->buttons[i];
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)
            | (b.id == box->defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND button = CreateWindowExA(0, "Button", b.text, style, x, buttonTop, buttonWidth, kButtonHeight,
            dlg, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(b.id)), instance, nullptr);
        SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (b.id == box->defaultId)
            defaultButton = button;
        x += buttonWidth + kButtonGap;
    }

    DWORD style = static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE));
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    RECT around = {0, 0, ScreenWidth(), ScreenHeight()};
    HWND owner = GetWindow(dlg, GW_OWNER);
    if (owner && IsWindowVisible(owner))
        GetWindowRect(owner, &around);
    int left = std::max(
        0, std::min(around.left + (around.right - around.left - width) / 2, ScreenWidth() - width));
    int top = std::max(
        0, std::min(around.top + (around.bottom - around.top - height) / 2, ScreenHeight() - height));
    SetWindowPos(dlg, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    if (Window* w = FromHandle(dlg))
        w->closeDisabled = box->escapeId == 0;
    SendMessageA(dlg, DM_SETDEFID, static_cast<WPARAM>(box->defaultId), 0);
    if (defaultButton)
        SetFocus(defaultButton);
}

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<BoxState*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        box = reinterpret_cast<BoxState*>(lParam);
        SetWindowLongPtrA(dlg, DWLP_USER, lParam);
        Layout(dlg, box);
        return FALSE;
    case WM_COMMAND: {
        if (!box)
            return FALSE;
        int id = LOWORD(wParam);
        if (id == IDCANCEL && box->escapeId) {
            EndDialog(dlg, box->escapeId);
            return TRUE;
        }
        for (const Button& b : box->buttons) {
            if (b.id == id) {
                EndDialog(dlg, id);
                return TRUE;
            }
        }
        return FALSE;
    }
    }
    return FALSE;
}

// A template with no controls: the box places its own once it has measured the text.
std::vector<WORD> BoxTemplate(const std::string& caption, DWORD style)
{
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / 2, 0);
    DLGTEMPLATE head = {style, 0, 0, 0, 0, 100, 50};
    memcpy(t.data(), &head, sizeof head);
    t.push_back(0); // no menu
    t.push_back(0); // the dialog class
    if (!caption.empty()) {
        std::u16string wide(caption.size(), u'\0');
        int n = MultiByteToWideChar(CP_ACP, 0, caption.data(), static_cast<int>(caption.size()), wide.data(),
            static_cast<int>(wide.size()));
        for (int i = 0; i < n; ++i)
            t.push_back(static_cast<WORD>(wide[static_cast<size_t>(i)]));
    }
    t.push_back(0);
    t.push_back(8); // point size
    for (const char* f = "MS Sans Serif"; *f; ++f)
        t.push_back(static_cast<WORD>(static_cast<unsigned char>(*f)));
    t.push_back(0);
    return t;
}

} // namespace

} // namespace user32

using namespace user32;

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    BoxState box;
    box.type = type;
    box.buttons = ButtonsOf(type);
    box.text = text ? text : "";
    size_t def = (type & MB_DEFMASK) >> 8;
    if (def >= box.buttons.size())
        def = 0;
    box.defaultId = box.buttons[def].id;
    for (const Button& b : box.buttons) {
        if (b.id == IDCANCEL)
            box.escapeId = IDCANCEL;
    }
    if ((type & MB_TYPEMASK) == MB_OK)
        box.escapeId = IDOK;
    std::string title = caption ? caption : "Error";

    if (!kodrin::GetDisplay()) {
        fprintf(stderr, "%s: %s\n", title.c_str(), box.text.c_str());
        fflush(stderr);
        return box.defaultId;
    }
    MessageBeep(type & MB_ICONMASK);
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_NOIDLEMSG;
    std::vector<WORD> t = BoxTemplate(title, style);
    INT_PTR r = DialogBoxIndirectParamA(
        nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), owner, BoxProc, reinterpret_cast<LPARAM>(&box));
    return r <= 0 ? 0 : static_cast<int>(r);
}

int WINAPI MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD)
{
    return MessageBoxA(owner, text, caption, type);
}

} // extern "C"
