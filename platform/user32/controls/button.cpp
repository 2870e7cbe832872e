// The button: push and default push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons, with BN_CLICKED when the mouse or the space bar lets go inside the button.
//
// An owner-drawn button is drawn by its parent through WM_DRAWITEM: ODA_DRAWENTIRE when it paints,
// ODA_SELECT when it is pressed or released, ODA_FOCUS when it gains or loses the focus, with the
// state in ODS_SELECTED, ODS_FOCUS and ODS_DISABLED.
#include "control.h"

#include <algorithm>

namespace user32 {

namespace {

constexpr int kCheckSize = 13;
constexpr int kCheckGap = 4;
constexpr int kGroupTextIndent = 8;

class Button final : public Control {
public:
    Button(HWND hwnd, const CREATESTRUCTA&)
        : Control(hwnd)
    {
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    UINT Type() const { return Style() & BS_TYPEMASK; }
    bool IsCheckBox() const
    {
        UINT t = Type();
        return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE || IsRadio();
    }
    bool IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }
    bool IsThreeState() const { return Type() == BS_3STATE || Type() == BS_AUTO3STATE; }
    bool IsGroupBox() const { return Type() == BS_GROUPBOX; }
    bool IsOwnerDraw() const { return Type() == BS_OWNERDRAW; }
    UINT State() const;
    UINT DrawState() const;
    LRESULT DialogCode() const;

    std::string Text() const;
    RECT Client() const;

    void SetPushed(bool pushed);
    void SetFocusShown(bool focus);
    void SetCheck(WPARAM check);
    void Click();
    void Repaint(UINT ownerDrawAction);

    void Paint(HDC dc);
    void PaintPushButton(HDC dc);
    void PaintCheckBox(HDC dc);
    void PaintGroupBox(HDC dc);
    void PaintOwnerDraw(HDC dc, UINT action);
    void DrawCheckMark(HDC dc, const RECT& inside, COLORREF color);
    void DrawLabel(HDC dc, const std::string& text, RECT rect, UINT horizontal);
    UINT LabelFormat(UINT horizontal) const;
    void DrawRadio(HDC dc, const RECT& box);
    void UncheckOtherRadios();

    void OnButtonDown();
    void OnMouseMove(POINT pt);
    void OnButtonUp();

    HFONT m_font = nullptr;
    UINT m_check = BST_UNCHECKED;
    bool m_pushed = false;
    bool m_focus = false;
    bool m_mouseDown = false;
    bool m_spaceDown = false;
    HANDLE m_image = nullptr;
};

UINT Button::State() const
{
    UINT state = IsCheckBox() ? m_check : 0;
    if (m_pushed)
        state |= BST_PUSHED;
    if (m_focus)
        state |= BST_FOCUS;
    return state;
}

UINT Button::DrawState() const
{
    UINT state = 0;
    if (m_pushed)
        state |= ODS_SELECTED;
    if (m_focus)
        state |= ODS_FOCUS;
    if (!Enabled())
        state |= ODS_DISABLED;
    return state;
}

LRESULT Button::DialogCode() const
{
    switch (Type()) {
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_USERBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    }
    // Owner-drawn buttons are not made the default: BM_SETSTYLE would turn them into push buttons.
    return DLGC_BUTTON;
}

std::string Button::Text() const
{
    int length = GetWindowTextLengthA(Hwnd());
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    int got = GetWindowTextA(Hwnd(), text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

RECT Button::Client() const
{
    RECT r = {};
    GetClientRect(Hwnd(), &r);
    return r;
}

// ---- State changes ------------------------------------------------------------------------------

void Button::Repaint(UINT ownerDrawAction)
{
    if (!IsWindowVisible(Hwnd()))
        return;
    if (!IsOwnerDraw()) {
        InvalidateRect(Hwnd(), nullptr, FALSE);
        UpdateWindow(Hwnd());
        return;
    }
    HDC dc = GetDC(Hwnd());
    if (!dc)
        return;
    PaintOwnerDraw(dc, ownerDrawAction);
    ReleaseDC(Hwnd(), dc);
}

void Button::SetPushed(bool pushed)
{
    if (m_pushed == pushed || IsGroupBox())
        return;
    m_pushed = pushed;
    Repaint(ODA_SELECT);
}

void Button::SetFocusShown(bool focus)
{
    if (m_focus == focus)
        return;
    m_focus = focus;
    Repaint(ODA_FOCUS);
}

void Button::SetCheck(WPARAM check)
{
    if (!IsCheckBox())
        return;
    UINT value = static_cast<UINT>(check) & 3;
    if (value == BST_INDETERMINATE && !IsThreeState())
        value = BST_CHECKED;
    if (value == 3)
        value = BST_UNCHECKED;
    if (value != m_check) {
        m_check = value;
        Repaint(ODA_SELECT);
    }
    if (Type() == BS_AUTORADIOBUTTON && value == BST_CHECKED && !Destroyed())
        UncheckOtherRadios();
}

void Button::UncheckOtherRadios()
{
    // The group runs from the control with WS_GROUP at or before this one to the next WS_GROUP.
    HWND start = Hwnd();
    while (!(GetWindowLongA(start, GWL_STYLE) & WS_GROUP)) {
        HWND previous = GetWindow(start, GW_HWNDPREV);
        if (!previous)
            break;
        start = previous;
    }
    for (HWND c = start; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != start && (GetWindowLongA(c, GWL_STYLE) & WS_GROUP))
            break;
        if (c != Hwnd() && (static_cast<DWORD>(SendMessageA(c, WM_GETDLGCODE, 0, 0)) & DLGC_RADIOBUTTON))
            SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Button::Click()
{
    switch (Type()) {
    case BS_AUTOCHECKBOX:
        SetCheck(m_check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
        break;
    case BS_AUTO3STATE:
        SetCheck((m_check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        SetCheck(BST_CHECKED);
        break;
    }
    if (!Destroyed())
        NotifyParent(Hwnd(), BN_CLICKED);
}

// ---- Mouse --------------------------------------------------------------------------------------

void Button::OnButtonDown()
{
    if (IsGroupBox())
        return;
    if (GetFocus() != Hwnd()) {
        SetFocus(Hwnd());
        if (Destroyed())
            return;
    }
    m_mouseDown = true;
    SetCapture(Hwnd());
    SetPushed(true);
}

void Button::OnMouseMove(POINT pt)
{
    if (!m_mouseDown)
        return;
    RECT c = Client();
    SetPushed(PtInRect(&c, pt) != FALSE);
}

void Button::OnButtonUp()
{
    if (!m_mouseDown)
        return;
    m_mouseDown = false;
    bool clicked = m_pushed;
    ReleaseCapture();
    SetPushed(false);
    if (clicked && !Destroyed())
        Click();
}

// ---- Painting -----------------------------------------------------------------------------------

UINT Button::LabelFormat(UINT horizontal) const
{
    DWORD style = Style();
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    switch (style & BS_CENTER) {
    case BS_LEFT:
        format |= DT_LEFT;
        break;
    case BS_RIGHT:
        format |= DT_RIGHT;
        break;
    case BS_CENTER:
        format |= DT_CENTER;
        break;
    default:
        format |= horizontal;
        break;
    }
    switch (style & BS_VCENTER) {
    case BS_TOP:
        format |= DT_TOP;
        break;
    case BS_BOTTOM:
        format |= DT_BOTTOM;
        break;
    default:
        format |= DT_VCENTER;
        break;
    }
    return format;
}

void Button::DrawLabel(HDC dc, const std::string& text, RECT rect, UINT horizontal)
{
    UINT format = LabelFormat(horizontal);
    if (!Enabled()) {
        DrawDisabledText(dc, text, rect, format);
        return;
    }
    int mode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &rect, format);
    SetBkMode(dc, mode);
}

void Button::PaintPushButton(HDC dc)
{
    ControlColor(Hwnd(), dc, WM_CTLCOLORBTN); // push buttons keep the system colours, whatever the brush
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT r = Client();
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    bool isDefault = Type() == BS_DEFPUSHBUTTON;
    if (isDefault) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (m_pushed && isDefault) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
        InflateRect(&r, -2, -2);
    } else {
        DrawEdge(dc, &r, m_pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
    }
    RECT text = r;
    if (m_pushed)
        OffsetRect(&text, 1, 1);
    DrawLabel(dc, Text(), text, DT_CENTER);
    if (m_focus) {
        RECT focus = r;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

void Button::DrawCheckMark(HDC dc, const RECT& inside, COLORREF color)
{
    // Seven columns, each three pixels tall: down two steps, then up four.
    static const int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int col = 0; col < 7; ++col) {
        for (int k = 0; k < 3; ++k)
            SetPixelV(dc, inside.left + 1 + col, inside.top + 1 + kTop[col] + k, color);
    }
}

void Button::DrawRadio(HDC dc, const RECT& box)
{
    // A round box of two rings, shadowed above and lit below like the square one, and a dot.
    int grey = (m_pushed || !Enabled()) ? COLOR_3DFACE : COLOR_WINDOW;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            double dx = x - 5.5, dy = y - 5.5;
            double d2 = dx * dx + dy * dy;
            bool above = x + y < 11;
            int color;
            if (d2 > 36)
                continue;
            if (d2 > 25)
                color = above ? COLOR_3DSHADOW : COLOR_3DHILIGHT;
            else if (d2 > 16)
                color = above ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
            else if (m_check && d2 <= 4)
                color = Enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
            else
                color = grey;
            SetPixelV(dc, box.left + x, box.top + y, GetSysColor(color));
        }
    }
}

void Button::PaintCheckBox(HDC dc)
{
    HBRUSH background = ControlColor(Hwnd(), dc, WM_CTLCOLORSTATIC);
    RECT c = Client();
    FillRect(dc, &c, background);
    bool boxRight = (Style() & BS_LEFTTEXT) != 0;
    int top = (c.bottom - kCheckSize) / 2;
    int left = boxRight ? c.right - kCheckSize : 0;
    RECT box = {left, top, left + kCheckSize, top + kCheckSize};
    if (IsRadio()) {
        DrawRadio(dc, box);
    } else {
        DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        bool grey = m_pushed || !Enabled();
        FillRect(dc, &box, GetSysColorBrush(grey ? COLOR_3DFACE : COLOR_WINDOW));
        if (m_check == BST_CHECKED)
            DrawCheckMark(dc, box, GetSysColor(Enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        else if (m_check == BST_INDETERMINATE)
            DrawCheckMark(dc, box, GetSysColor(COLOR_GRAYTEXT));
    }

    RECT text = c;
    if (boxRight)
        text.right = left - kCheckGap;
    else
        text.left = kCheckSize + kCheckGap;
    std::string label = Text();
    DrawLabel(dc, label, text, boxRight ? DT_RIGHT : DT_LEFT);
    if (m_focus && !label.empty()) {
        RECT extent = text;
        UINT format = DT_CALCRECT | (LabelFormat(DT_LEFT) & (DT_WORDBREAK | DT_SINGLELINE));
        DrawTextA(dc, label.data(), static_cast<int>(label.size()), &extent, format);
        int height = extent.bottom - extent.top;
        int width = extent.right - extent.left;
        RECT focus = {
            text.left - 1, (c.bottom - height) / 2 - 1, text.left + width + 1, (c.bottom + height) / 2 + 1};
        if (boxRight)
            OffsetRect(&focus, (text.right - text.left) - width, 0);
        IntersectRect(&focus, &focus, &c);
        DrawFocusRect(dc, &focus);
    }
}

void Button::PaintGroupBox(HDC dc)
{
    HBRUSH background = ControlColor(Hwnd(), dc, WM_CTLCOLORSTATIC);
    RECT c = Client();
    std::string label = Text();
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, "M", 1, &extent);
    RECT frame = c;
    frame.top = extent.cy / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (label.empty())
        return;
    RECT text = {kGroupTextIndent, 0, c.right - kGroupTextIndent, extent.cy};
    DrawTextA(dc, label.data(), static_cast<int>(label.size()), &text, DT_CALCRECT | DT_SINGLELINE);
    text.right = std::min(text.right, c.right - kGroupTextIndent);
    // The gap in the frame behind the title is filled as the parent asks; the inside is left alone.
    RECT gap = {text.left - 2, text.top, text.right + 2, text.bottom};
    FillRect(dc, &gap, background);
    int mode = SetBkMode(dc, TRANSPARENT);
    if (Enabled())
        DrawTextA(dc, label.data(), static_cast<int>(label.size()), &text, DT_SINGLELINE | DT_LEFT);
    else
        DrawDisabledText(dc, label, text, DT_SINGLELINE | DT_LEFT);
    SetBkMode(dc, mode);
}

void Button::PaintOwnerDraw(HDC dc, UINT action)
{
    int saved = SaveDC(dc);
    SelectObject(dc, ControlFont(Hwnd(), m_font));
    ControlColor(Hwnd(), dc, WM_CTLCOLORBTN);
    if (!Destroyed()) {
        UINT id = static_cast<UINT>(GetDlgCtrlID(Hwnd()));
        DRAWITEMSTRUCT dis = {ODT_BUTTON, id, 0, action, DrawState(), Hwnd(), dc, Client(), 0};
        SendMessageA(GetParent(Hwnd()), WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    }
    RestoreDC(dc, saved);
}

void Button::Paint(HDC dc)
{
    if (IsOwnerDraw()) {
        PaintOwnerDraw(dc, ODA_DRAWENTIRE);
        return;
    }
    int saved = SaveDC(dc);
    SelectObject(dc, ControlFont(Hwnd(), m_font));
    if (IsGroupBox())
        PaintGroupBox(dc);
    else if (IsCheckBox())
        PaintCheckBox(dc);
    else
        PaintPushButton(dc);
    RestoreDC(dc, saved);
}

// ---- Messages -----------------------------------------------------------------------------------

LRESULT Button::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        // A DC in wParam asks for the button drawn into it.
        if (wParam) {
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        }
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(Hwnd(), &ps)) {
            Paint(dc);
            EndPaint(Hwnd(), &ps);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        return IsGroupBox() ? HTTRANSPARENT : Default(msg, wParam, lParam);
    case WM_GETDLGCODE:
        return DialogCode();
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(Hwnd(), nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SETTEXT: {
        LRESULT r = Default(msg, wParam, lParam);
        if (IsGroupBox()) {
            // The old title may have been wider: the parent repaints what lies behind it.
            RECT area = Client();
            MapWindowPoints(Hwnd(), GetParent(Hwnd()), reinterpret_cast<POINT*>(&area), 2);
            RedrawWindow(GetParent(Hwnd()), &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        } else {
            InvalidateRect(Hwnd(), nullptr, TRUE);
        }
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(Hwnd(), nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocusShown(true);
        if (!Destroyed() && (Style() & BS_NOTIFY))
            NotifyParent(Hwnd(), BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (m_mouseDown || m_spaceDown) {
            m_mouseDown = m_spaceDown = false;
            if (GetCapture() == Hwnd())
                ReleaseCapture();
            SetPushed(false);
        }
        SetFocusShown(false);
        if (!Destroyed() && (Style() & BS_NOTIFY))
            NotifyParent(Hwnd(), BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK:
        // Buttons that tell of double clicks do so instead of a second press.
        if ((Style() & BS_NOTIFY) || IsRadio() || IsOwnerDraw() || Type() == BS_USERBUTTON) {
            NotifyParent(Hwnd(), BN_DOUBLECLICKED);
            return 0;
        }
        OnButtonDown();
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown();
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(PointFromLParam(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp();
        return 0;
    case WM_CAPTURECHANGED:
        if (m_mouseDown && reinterpret_cast<HWND>(lParam) != Hwnd()) {
            m_mouseDown = false;
            SetPushed(false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !(lParam & (1L << 30)) && !m_mouseDown && !IsGroupBox()) {
            m_spaceDown = true;
            SetPushed(true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && m_spaceDown) {
            m_spaceDown = false;
            bool clicked = m_pushed;
            SetPushed(false);
            if (clicked && !Destroyed())
                Click();
        }
        return 0;
    case WM_CHAR:
        return 0;
    case BM_GETCHECK:
        return IsCheckBox() ? m_check : BST_UNCHECKED;
    case BM_SETCHECK:
        SetCheck(wParam);
        return 0;
    case BM_GETSTATE:
        return State();
    case BM_SETSTATE:
        SetPushed(wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style
            = (Style() & ~static_cast<DWORD>(BS_TYPEMASK)) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(style));
        if (lParam)
            InvalidateRect(Hwnd(), nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // As if clicked with the mouse: the button takes the focus, is pressed and let go.
        if (!Enabled() || IsGroupBox())
            return 0;
        OnButtonDown();
        if (!Destroyed())
            OnButtonUp();
        return 0;
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(m_image);
    case BM_SETIMAGE: {
        HANDLE old = m_image;
        m_image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(Hwnd(), nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    }
    return Default(msg, wParam, lParam);
}

} // namespace

void RegisterButtonClass()
{
    RegisterSystemClass(ControlClass(WC_BUTTONA, Control::Procedure<Button>, CS_DBLCLKS));
}

} // namespace user32
