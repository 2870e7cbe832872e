// The button control: push and default push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons, with BN_CLICKED after the mouse or the space bar lets go inside the button.
#include "controls.h"

#include <algorithm>
#include <new>
#include <string>

namespace user32 {

namespace {

// Beyond the public BST_ bits: the mouse or the space bar pressed the button and has not let go.
constexpr UINT kPressed = 0x0040;

struct ButtonData {
    UINT state = 0;
    HFONT font = nullptr;
    HANDLE image = nullptr;
};

ButtonData* Data(HWND hwnd)
{
    return reinterpret_cast<ButtonData*>(GetWindowLongPtrA(hwnd, 0));
}

DWORD Style(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

DWORD Type(HWND hwnd)
{
    return Style(hwnd) & BS_TYPEMASK;
}

bool IsCheckType(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
           type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsRadio(DWORD type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

std::string Text(HWND hwnd)
{
    int length = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}

void DrawLabel(HWND hwnd, HDC hdc, RECT r, UINT format)
{
    std::string text = Text(hwnd);
    if (text.empty())
        return;
    SetBkMode(hdc, TRANSPARENT);
    if (!IsWindowEnabled(hwnd)) {
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(hdc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextA(hdc, text.c_str(), -1, &shadow, format);
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    }
    DrawTextA(hdc, text.c_str(), -1, &r, format);
}

UINT LabelFormat(DWORD style, UINT horizontal)
{
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= horizontal; break;
    }
    switch (style & BS_VCENTER) {
    case BS_TOP: format |= DT_TOP; break;
    case BS_BOTTOM: format |= DT_BOTTOM; break;
    default: format |= DT_VCENTER; break;
    }
    return format;
}

void PaintPush(HWND hwnd, HDC hdc)
{
    ButtonData* d = Data(hwnd);
    DWORD style = Style(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    ControlColor(hwnd, hdc, WM_CTLCOLORBTN);
    bool pushed = (d->state & BST_PUSHED) != 0;
    bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    if (isDefault) {
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&rc, -1, -1);
    }
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DFACE));
    if (pushed) {
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_3DSHADOW));
    } else {
        RECT edge = rc;
        DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
    }
    RECT label = rc;
    InflateRect(&label, -2, -2);
    if (pushed)
        OffsetRect(&label, 1, 1);
    HGDIOBJ old = SelectObject(hdc, ControlFont(hwnd, d->font));
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    DrawLabel(hwnd, hdc, label, LabelFormat(style, DT_CENTER));
    SelectObject(hdc, old);
    if (d->state & BST_FOCUS) {
        RECT focus = rc;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(hdc, &focus);
    }
}

void DrawCheckMark(HDC hdc, const RECT& box, COLORREF color)
{
    // A tick of three-pixel strokes inside a 13-pixel box.
    int x = box.left + 3;
    int y = box.top + 5;
    for (int i = 0; i < 7; ++i) {
        int dy = i < 3 ? i : 4 - i;
        for (int t = 0; t < 3; ++t)
            SetPixelV(hdc, x + i, y + dy + t, color);
    }
}

void PaintCheck(HWND hwnd, HDC hdc)
{
    ButtonData* d = Data(hwnd);
    DWORD style = Style(hwnd);
    DWORD type = style & BS_TYPEMASK;
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = ControlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    if (brush)
        FillRect(hdc, &rc, brush);
    const int size = 13;
    bool leftText = (style & BS_LEFTTEXT) != 0;
    RECT box = {leftText ? rc.right - size : rc.left, rc.top + (rc.bottom - rc.top - size) / 2, 0, 0};
    box.right = box.left + size;
    box.bottom = box.top + size;
    bool enabled = IsWindowEnabled(hwnd);
    bool pushed = (d->state & BST_PUSHED) != 0;
    RECT inner = box;
    DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(hdc, &inner, GetSysColorBrush(enabled && !pushed ? COLOR_WINDOW : COLOR_3DFACE));
    UINT check = d->state & 3;
    COLORREF mark = GetSysColor(enabled && check != BST_INDETERMINATE ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (check && !IsRadio(type))
        DrawCheckMark(hdc, box, mark);
    if (check && IsRadio(type)) {
        RECT dot = {box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
        HBRUSH b = CreateSolidBrush(mark);
        FillRect(hdc, &dot, b);
        DeleteObject(b);
    }
    RECT label = rc;
    if (leftText)
        label.right = box.left - 4;
    else
        label.left = box.right + 4;
    HGDIOBJ old = SelectObject(hdc, ControlFont(hwnd, d->font));
    DrawLabel(hwnd, hdc, label, LabelFormat(style, DT_LEFT));
    if (d->state & BST_FOCUS) {
        std::string text = Text(hwnd);
        RECT focus = label;
        DrawTextA(hdc, text.c_str(), -1, &focus, LabelFormat(style, DT_LEFT) | DT_CALCRECT);
        int h = focus.bottom - focus.top;
        focus.top = label.top + (label.bottom - label.top - h) / 2;
        focus.bottom = focus.top + h;
        InflateRect(&focus, 1, 1);
        focus = {std::max(focus.left, rc.left), std::max(focus.top, rc.top), std::min(focus.right, rc.right),
                 std::min(focus.bottom, rc.bottom)};
        DrawFocusRect(hdc, &focus);
    }
    SelectObject(hdc, old);
}

void PaintGroup(HWND hwnd, HDC hdc)
{
    ButtonData* d = Data(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = ControlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    HGDIOBJ old = SelectObject(hdc, ControlFont(hwnd, d->font));
    TEXTMETRICA tm = {};
    GetTextMetricsA(hdc, &tm);
    RECT frame = rc;
    frame.top += tm.tmHeight / 2 - 1;
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    std::string text = Text(hwnd);
    if (!text.empty()) {
        RECT label = {rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight};
        DrawTextA(hdc, text.c_str(), -1, &label, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
        RECT clear = {label.left - 1, label.top, std::min(label.right + 1, rc.right - 8), label.bottom};
        if (brush)
            FillRect(hdc, &clear, brush);
        DrawLabel(hwnd, hdc, label, DT_SINGLELINE | DT_LEFT | DT_TOP);
    }
    SelectObject(hdc, old);
}

void PaintOwnerDrawn(HWND hwnd, HDC hdc, UINT action)
{
    ButtonData* d = Data(hwnd);
    HGDIOBJ old = SelectObject(hdc, ControlFont(hwnd, d->font));
    ControlColor(hwnd, hdc, WM_CTLCOLORBTN);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = action;
    dis.itemState = ((d->state & BST_FOCUS) ? ODS_FOCUS : 0) | ((d->state & BST_PUSHED) ? ODS_SELECTED : 0) |
                    (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    GetClientRect(hwnd, &dis.rcItem);
    SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    if (IsWindow(hwnd))
        SelectObject(hdc, old);
}

void Paint(HWND hwnd, HDC hdc, UINT action)
{
    DWORD type = Type(hwnd);
    if (type == BS_OWNERDRAW)
        PaintOwnerDrawn(hwnd, hdc, action);
    else if (type == BS_GROUPBOX)
        PaintGroup(hwnd, hdc);
    else if (IsCheckType(type))
        PaintCheck(hwnd, hdc);
    else
        PaintPush(hwnd, hdc);
}

// Paints at once, as a state change is shown.
void PaintNow(HWND hwnd, UINT action)
{
    if (!IsWindowVisible(hwnd))
        return;
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return;
    Paint(hwnd, hdc, action);
    ReleaseDC(hwnd, hdc);
}

void UncheckOtherRadios(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    // The group: from the control with WS_GROUP at or before this one up to the next WS_GROUP.
    HWND start = hwnd;
    while (!(GetWindowLongA(start, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(start, GW_HWNDPREV);
        if (!prev)
            break;
        start = prev;
    }
    for (HWND c = start; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != start && (GetWindowLongA(c, GWL_STYLE) & WS_GROUP))
            break;
        if (c != hwnd && (static_cast<DWORD>(SendMessageA(c, WM_GETDLGCODE, 0, 0)) & DLGC_RADIOBUTTON))
            SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Release(HWND hwnd, UINT msg, POINT pt)
{
    ButtonData* d = Data(hwnd);
    if (!(d->state & kPressed))
        return;
    d->state &= ~kPressed;
    if (!(d->state & BST_PUSHED)) {
        ReleaseCapture();
        return;
    }
    SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
    if (!IsWindow(hwnd))
        return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (msg == WM_KEYUP || PtInRect(&rc, pt)) {
        UINT check = Data(hwnd)->state & 3;
        switch (Type(hwnd)) {
        case BS_AUTOCHECKBOX: SendMessageA(hwnd, BM_SETCHECK, check ? BST_UNCHECKED : BST_CHECKED, 0); break;
        case BS_AUTORADIOBUTTON: SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0); break;
        case BS_AUTO3STATE: SendMessageA(hwnd, BM_SETCHECK, (check + 1) % 3, 0); break;
        }
        ReleaseCapture();
        NotifyParent(hwnd, BN_CLICKED);
    } else {
        ReleaseCapture();
    }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ButtonData* d = Data(hwnd);
    if (!d && msg != WM_NCCREATE)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new (std::nothrow) ButtonData));
        if (!Data(hwnd))
            return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        delete d;
        SetWindowLongPtrA(hwnd, 0, 0);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
        switch (Type(hwnd)) {
        case BS_USERBUTTON:
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        }
        return DLGC_BUTTON;
    case WM_NCHITTEST:
        if (Type(hwnd) == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        if (Type(hwnd) == BS_OWNERDRAW) {
            HBRUSH brush = ControlColor(hwnd, reinterpret_cast<HDC>(wParam), WM_CTLCOLORBTN);
            RECT rc;
            GetClientRect(hwnd, &rc);
            if (brush)
                FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        }
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hwnd, hdc, ODA_DRAWENTIRE);
        if (!wParam)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        DWORD type = Type(hwnd);
        if ((Style(hwnd) & BS_NOTIFY) || IsRadio(type) || type == BS_USERBUTTON || type == BS_OWNERDRAW) {
            NotifyParent(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    }
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        SetFocus(hwnd);
        if (!IsWindow(hwnd))
            return 0;
        Data(hwnd)->state |= kPressed;
        SendMessageA(hwnd, BM_SETSTATE, TRUE, 0);
        return 0;
    case WM_LBUTTONUP:
        Release(hwnd, msg, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        if ((wParam & MK_LBUTTON) && GetCapture() == hwnd && (d->state & kPressed)) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            bool inside = PtInRect(&rc, pt) != 0;
            if (inside != ((d->state & BST_PUSHED) != 0))
                SendMessageA(hwnd, BM_SETSTATE, inside, 0);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            SendMessageA(hwnd, BM_SETSTATE, TRUE, 0);
            if (IsWindow(hwnd)) {
                Data(hwnd)->state |= kPressed;
                SetCapture(hwnd);
            }
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            Release(hwnd, msg, {0, 0});
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CAPTURECHANGED:
        if ((d->state & kPressed) && reinterpret_cast<HWND>(lParam) != hwnd) {
            d->state &= ~kPressed;
            if (d->state & BST_PUSHED)
                SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
        }
        return 0;
    case WM_SETFOCUS:
        d->state |= BST_FOCUS;
        PaintNow(hwnd, ODA_FOCUS);
        if (IsWindow(hwnd) && (Style(hwnd) & BS_NOTIFY))
            NotifyParent(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d->state &= ~BST_FOCUS;
        PaintNow(hwnd, ODA_FOCUS);
        if (!IsWindow(hwnd))
            return 0;
        if ((Data(hwnd)->state & kPressed) && GetCapture() == hwnd)
            ReleaseCapture();
        if (Style(hwnd) & BS_NOTIFY)
            NotifyParent(hwnd, BN_KILLFOCUS);
        if (Type(hwnd) != BS_OWNERDRAW)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        d->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    case BM_SETSTYLE: {
        DWORD style = (Style(hwnd) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        SendMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
        if (IsWindow(hwnd))
            SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_SETCHECK: {
        DWORD type = Type(hwnd);
        if (!IsCheckType(type))
            return 0;
        UINT check = static_cast<UINT>(wParam);
        if (check > BST_INDETERMINATE || (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE))
            check = check ? BST_CHECKED : BST_UNCHECKED;
        if ((d->state & 3) != check) {
            d->state = (d->state & ~3u) | check;
            PaintNow(hwnd, ODA_SELECT);
        }
        if (type == BS_AUTORADIOBUTTON && check == BST_CHECKED && IsWindow(hwnd))
            UncheckOtherRadios(hwnd);
        return 0;
    }
    case BM_GETCHECK:
        return d->state & 3;
    case BM_SETSTATE: {
        UINT old = d->state;
        if (wParam)
            d->state |= BST_PUSHED;
        else
            d->state &= ~BST_PUSHED;
        if (old != d->state)
            PaintNow(hwnd, ODA_SELECT);
        return 0;
    }
    case BM_GETSTATE:
        return d->state & (3 | BST_PUSHED | BST_FOCUS);
    case BM_SETIMAGE: {
        HANDLE old = d->image;
        d->image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(d->image);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterButtonClass()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW | CS_PARENTDC;
    wc.lpfnWndProc = ButtonProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Button";
    RegisterSystemClass(wc);
}

} // namespace user32
