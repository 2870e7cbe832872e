// The combo box as a drop-down list (CBS_DROPDOWNLIST): a field showing the chosen item, a button,
// and a pop-up list. CBN_SELCHANGE comes when the user picks an item, by mouse or keys, and never
// for CB_SETCURSEL.
#include "list_box.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace user32 {

namespace {

class ComboBox {
public:
    explicit ComboBox(HWND hwnd) : m_hwnd(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_STYLE)); }
    LRESULT List(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return m_list ? SendMessageA(m_list, msg, wParam, lParam) : CB_ERR;
    }
    int Selected() const { return static_cast<int>(List(LB_GETCURSEL)); }
    int Count() const { return static_cast<int>(List(LB_GETCOUNT)); }
    void Notify(UINT code) { NotifyParent(m_hwnd, code); }

    void Create(const CREATESTRUCTA* cs);
    int FieldHeight() const;
    void FitField();
    RECT ButtonRect() const;
    RECT TextRect() const;
    void Paint(HDC hdc);
    void RedrawField();
    void DropDown(bool fromMouse);
    void CloseUp(bool ok);
    void Picked(int index);
    void SelectByKey(int index);
    void KeyDown(UINT vk);
    std::string SelectedText() const;

    HWND m_hwnd;
    HWND m_list = nullptr;
    HFONT m_font = nullptr;
    int m_droppedHeight = 100;
    bool m_dropped = false;
    bool m_focused = false;
    bool m_buttonDown = false;
    bool m_sizing = false;
    bool m_extendedUi = false;
    int m_droppedWidth = 0;
    int m_selectionOnDrop = -1;
};

ComboBox* Get(HWND hwnd)
{
    return reinterpret_cast<ComboBox*>(GetWindowLongPtrA(hwnd, 0));
}

void ComboBox::Create(const CREATESTRUCTA* cs)
{
    m_droppedHeight = cs->cy;
    DWORD listStyle = WS_POPUP | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    if (cs->style & CBS_SORT)
        listStyle |= LBS_SORT;
    if (cs->style & WS_VSCROLL)
        listStyle |= WS_VSCROLL;
    if (cs->style & CBS_DISABLENOSCROLL)
        listStyle |= LBS_DISABLENOSCROLL;
    HWND owner = GetAncestor(m_hwnd, GA_ROOT);
    m_list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "ComboLBox", nullptr, listStyle, 0,
                             0, std::max<int>(cs->cx, 1), std::max(m_droppedHeight, 1), owner, nullptr,
                             cs->hInstance, m_hwnd);
}

int ComboBox::FieldHeight() const
{
    HDC hdc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(hdc, ControlFont(m_hwnd, m_font));
    TEXTMETRICA tm = {};
    GetTextMetricsA(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(m_hwnd, hdc);
    // The text, two pixels above and below it, and the sunken edge.
    return tm.tmHeight + 4 + 2 * GetSystemMetrics(SM_CYEDGE);
}

void ComboBox::FitField()
{
    RECT r;
    GetWindowRect(m_hwnd, &r);
    int height = FieldHeight();
    if (r.bottom - r.top == height)
        return;
    m_sizing = true;
    SetWindowPos(m_hwnd, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_sizing = false;
}

RECT ComboBox::ButtonRect() const
{
    RECT r;
    GetClientRect(m_hwnd, &r);
    r.left = std::max<LONG>(r.right - GetSystemMetrics(SM_CXVSCROLL), 0);
    return r;
}

RECT ComboBox::TextRect() const
{
    RECT r;
    GetClientRect(m_hwnd, &r);
    r.right = ButtonRect().left;
    InflateRect(&r, -1, -1);
    return r;
}

std::string ComboBox::SelectedText() const
{
    int sel = Selected();
    if (sel < 0)
        return {};
    int length = static_cast<int>(List(LB_GETTEXTLEN, static_cast<WPARAM>(sel)));
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    List(LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void ComboBox::Paint(HDC hdc)
{
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(m_hwnd, m_font));
    HBRUSH brush = ControlColor(m_hwnd, hdc, WM_CTLCOLORLISTBOX);
    RECT client;
    GetClientRect(m_hwnd, &client);
    RECT field = client;
    field.right = ButtonRect().left;
    bool enabled = IsWindowEnabled(m_hwnd) != 0;
    FillRect(hdc, &field, enabled ? brush : GetSysColorBrush(COLOR_3DFACE));

    RECT text = TextRect();
    bool highlight = m_focused && !m_dropped && enabled;
    if (highlight) {
        FillRect(hdc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!enabled) {
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    }
    SetBkMode(hdc, TRANSPARENT);
    std::string s = SelectedText();
    RECT t = text;
    t.left += 2;
    DrawTextA(hdc, s.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    if (m_focused && !m_dropped)
        DrawFocusRect(hdc, &text);

    RECT button = ButtonRect();
    FillRect(hdc, &button, GetSysColorBrush(COLOR_3DFACE));
    if (m_buttonDown || m_dropped)
        FrameRect(hdc, &button, GetSysColorBrush(COLOR_3DSHADOW));
    else
        DrawEdge(hdc, &button, EDGE_RAISED, BF_RECT);
    // The down arrow.
    int cx = (button.left + button.right) / 2 + ((m_buttonDown || m_dropped) ? 1 : 0);
    int cy = (button.top + button.bottom) / 2 - 1 + ((m_buttonDown || m_dropped) ? 1 : 0);
    COLORREF arrow = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < 4; ++i)
        for (int x = -3 + i; x <= 3 - i; ++x)
            SetPixelV(hdc, cx + x, cy + i - 1, arrow);
    SelectObject(hdc, oldFont);
}

void ComboBox::RedrawField()
{
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void ComboBox::DropDown(bool fromMouse)
{
    if (m_dropped || !m_list)
        return;
    Notify(CBN_DROPDOWN);
    if (!IsWindow(m_hwnd))
        return;
    RECT r;
    GetWindowRect(m_hwnd, &r);
    int itemHeight = static_cast<int>(List(LB_GETITEMHEIGHT));
    int count = std::max(Count(), 1);
    int listHeight = m_droppedHeight - (r.bottom - r.top);
    // Room for the items there are, no more than the template gave, one at least.
    int height = std::min(std::max(listHeight, itemHeight), count * itemHeight) + 2 * GetSystemMetrics(SM_CYBORDER);
    int width = std::max<int>(m_droppedWidth, r.right - r.left);
    int top = r.bottom;
    if (top + height > GetSystemMetrics(SM_CYSCREEN) && r.top - height >= 0)
        top = r.top - height;
    m_selectionOnDrop = Selected();
    SetWindowPos(m_list, HWND_TOPMOST, r.left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (m_selectionOnDrop >= 0)
        List(LB_SETTOPINDEX, static_cast<WPARAM>(m_selectionOnDrop));
    m_dropped = true;
    List(kComboListTrack, fromMouse ? 1 : 0);
    SetCapture(m_list);
    RedrawField();
}

void ComboBox::CloseUp(bool ok)
{
    if (!m_dropped)
        return;
    m_dropped = false;
    Notify(ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(m_hwnd))
        return;
    if (GetCapture() == m_list)
        ReleaseCapture();
    ShowWindow(m_list, SW_HIDE);
    Notify(CBN_CLOSEUP);
    if (IsWindow(m_hwnd))
        RedrawField();
}

void ComboBox::Picked(int index)
{
    CloseUp(true);
    if (!IsWindow(m_hwnd))
        return;
    if (index >= 0)
        List(LB_SETCURSEL, static_cast<WPARAM>(index));
    Notify(CBN_SELCHANGE);
    if (IsWindow(m_hwnd))
        RedrawField();
}

void ComboBox::SelectByKey(int index)
{
    if (index < 0 || index >= Count())
        return;
    if (index != Selected()) {
        List(LB_SETCURSEL, static_cast<WPARAM>(index));
        RedrawField();
    }
    Notify(CBN_SELCHANGE);
}

void ComboBox::KeyDown(UINT vk)
{
    bool alt = GetKeyState(VK_MENU) < 0;
    if (vk == VK_F4 || ((vk == VK_DOWN || vk == VK_UP) && alt)) {
        if (m_dropped)
            CloseUp(true);
        else
            DropDown(false);
        return;
    }
    if (m_dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        if (vk == VK_RETURN)
            Picked(Selected());
        else
            CloseUp(false);
        return;
    }
    int sel = Selected();
    int count = Count();
    if (count == 0)
        return;
    int page = 10;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: SelectByKey(std::max(sel - 1, 0)); break;
    case VK_DOWN:
    case VK_RIGHT: SelectByKey(sel < 0 ? 0 : std::min(sel + 1, count - 1)); break;
    case VK_PRIOR: SelectByKey(std::max(sel - page, 0)); break;
    case VK_NEXT: SelectByKey(std::min(std::max(sel, 0) + page, count - 1)); break;
    case VK_HOME: SelectByKey(0); break;
    case VK_END: SelectByKey(count - 1); break;
    }
}

LRESULT ComboBox::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = m_hwnd;
    switch (msg) {
    case WM_CREATE:
        Create(reinterpret_cast<CREATESTRUCTA*>(lParam));
        if (!m_list)
            return -1;
        FitField();
        return 0;
    case WM_DESTROY:
        if (m_list && IsWindow(m_list))
            DestroyWindow(m_list);
        m_list = nullptr;
        return 0;
    case WM_SIZE:
        if (!m_sizing) {
            RECT r;
            GetWindowRect(hwnd, &r);
            if (r.bottom - r.top != FieldHeight()) {
                // A taller window says how far the list may drop.
                m_droppedHeight = r.bottom - r.top;
                FitField();
            }
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hdc);
        if (!wParam)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        List(WM_SETFONT, wParam, 0);
        FitField();
        if (LOWORD(lParam))
            RedrawField();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SETFOCUS:
        m_focused = true;
        RedrawField();
        Notify(CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        CloseUp(false);
        if (IsWindow(hwnd)) {
            RedrawField();
            Notify(CBN_KILLFOCUS);
        }
        return 0;
    case WM_ENABLE:
        if (!wParam)
            CloseUp(false);
        RedrawField();
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        auto* m = reinterpret_cast<MSG*>(lParam);
        if (m && m->message == WM_KEYDOWN && m_dropped && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd);
        if (!IsWindow(hwnd))
            return 0;
        if (m_dropped) {
            CloseUp(false);
        } else {
            m_buttonDown = true;
            DropDown(true);
            m_buttonDown = false;
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (msg == WM_SYSKEYDOWN && wParam != VK_DOWN && wParam != VK_UP)
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        KeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR: {
        char prefix[2] = {static_cast<char>(wParam), 0};
        int found = static_cast<int>(List(LB_FINDSTRING, static_cast<WPARAM>(Selected()),
                                          reinterpret_cast<LPARAM>(prefix)));
        if (found >= 0)
            SelectByKey(found);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (!m_dropped) {
            int sel = Selected();
            int step = GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -1 : 1;
            SelectByKey(std::clamp(sel + step, 0, std::max(Count() - 1, 0)));
        } else {
            List(msg, wParam, lParam);
        }
        return 0;
    case WM_GETTEXT: {
        if (!wParam || !lParam)
            return 0;
        std::string text = SelectedText();
        size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
        memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(SelectedText().size());
    case WM_SETTEXT: {
        int found = static_cast<int>(List(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam));
        if (found < 0)
            return CB_ERR;
        List(LB_SETCURSEL, static_cast<WPARAM>(found));
        RedrawField();
        return TRUE;
    }
    case kComboListPicked:
        Picked(static_cast<int>(wParam));
        return 0;
    case kComboListCanceled:
        CloseUp(false);
        return 0;

    case CB_ADDSTRING: return List(LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return List(LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        LRESULT r = List(LB_DELETESTRING, wParam, lParam);
        RedrawField();
        return r;
    }
    case CB_RESETCONTENT:
        List(LB_RESETCONTENT);
        RedrawField();
        return CB_OKAY;
    case CB_GETCOUNT: return List(LB_GETCOUNT);
    case CB_GETCURSEL: return List(LB_GETCURSEL);
    case CB_SETCURSEL: {
        LRESULT r = List(LB_SETCURSEL, wParam);
        if (r != LB_ERR)
            List(LB_SETTOPINDEX, wParam);
        RedrawField();
        return r == LB_ERR ? CB_ERR : r;
    }
    case CB_GETLBTEXT: return List(LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return List(LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return List(LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return List(LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        LRESULT r = List(LB_SELECTSTRING, wParam, lParam);
        RedrawField();
        return r;
    }
    case CB_GETITEMDATA: return List(LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return List(LB_SETITEMDATA, wParam, lParam);
    case CB_SETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1)
            return CB_OKAY; // the field keeps the font's height
        return List(LB_SETITEMHEIGHT, 0, lParam);
    case CB_GETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1)
            return FieldHeight() - 2 * GetSystemMetrics(SM_CYEDGE);
        return List(LB_GETITEMHEIGHT);
    case CB_SHOWDROPDOWN:
        if (wParam)
            DropDown(false);
        else
            CloseUp(false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return m_dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam)
            return CB_ERR;
        RECT r;
        GetWindowRect(hwnd, &r);
        r.bottom = r.top + m_droppedHeight;
        *reinterpret_cast<RECT*>(lParam) = r;
        return CB_OKAY;
    }
    case CB_SETEXTENDEDUI:
        m_extendedUi = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI: return m_extendedUi;
    case CB_SETDROPPEDWIDTH:
        m_droppedWidth = static_cast<int>(wParam);
        return m_droppedWidth;
    case CB_GETDROPPEDWIDTH: {
        RECT r;
        GetWindowRect(hwnd, &r);
        return std::max<int>(m_droppedWidth, r.right - r.left);
    }
    case CB_GETTOPINDEX: return List(LB_GETTOPINDEX);
    case CB_SETTOPINDEX: return List(LB_SETTOPINDEX, wParam);
    case CB_SETHORIZONTALEXTENT: return List(LB_SETHORIZONTALEXTENT, wParam);
    case CB_GETHORIZONTALEXTENT: return List(LB_GETHORIZONTALEXTENT);
    case CB_INITSTORAGE: return List(LB_INITSTORAGE, wParam, lParam);
    case CB_LIMITTEXT:
    case CB_GETEDITSEL:
    case CB_SETEDITSEL:
        return CB_ERR; // a drop-down list has no edit field
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ComboBox* cb = Get(hwnd);
    if (msg == WM_NCCREATE) {
        cb = new (std::nothrow) ComboBox(hwnd);
        if (!cb)
            return FALSE;
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(cb));
        // The field is sunken; the scroll bar style belongs to the list, not to the field.
        SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) & ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (!cb)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, 0, 0);
        delete cb;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    return cb->Handle(msg, wParam, lParam);
}

} // namespace

void RegisterComboBoxClass()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = ComboBoxProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "ComboBox";
    RegisterSystemClass(wc);
}

} // namespace user32
