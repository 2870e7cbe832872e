// The combo box, drop-down list kind (CBS_DROPDOWNLIST): a field showing the selected item and a
// button that drops down the list, a top-level "ComboLBox" window owned by the combo's dialog.
//
// The user's pick (a click in the dropped list, Enter, or a key in the closed combo) sends
// CBN_SELCHANGE; CB_SETCURSEL changes the selection silently. Esc, or a click outside, closes the
// list and keeps the selection it had before it dropped.
#include "list_box.h"

#include <algorithm>

namespace user32 {

namespace {

// With the initial text height of 13, the field is 13 + 2*2 + 2*3 = 23 pixels high. TextRect and
// Paint use the same two constants, so a change here moves the text as well as the control's
// height.
constexpr int kFieldPadding = 2; // around the item text inside the field
constexpr int kFrame = 3; // the sunken edge and the gap inside it, on each side

// The items and the current selection live in the popup list window; the combo keeps just its own
// dropped, focus and size state and asks the list by message. Input reaches Handle, which either
// changes the selection through SelectByUser while closed or goes through Drop and then ListPicked
// or ListCancelled. Those two restore or set the selection, hide the list with CloseUp and then
// notify the parent. A notification can run code that destroys the combo, so steps after one test
// Destroyed() or fetch the list again.
class ComboBox final : public Control, public ComboListHost {
public:
    ComboBox(HWND hwnd, const CREATESTRUCTA&)
        : Control(hwnd)
    {
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

    HWND ComboWindow() const override { return Hwnd(); }
    void ListPicked(int index) override;
    void ListCancelled() override;
    void ListOpeningClickEnded() override;

private:
    // Looked up from the handle at each call instead of being cached, so a caller can test again
    // for null after a step that ran other code.
    ListBox* List() const { return m_list ? ListBox::FromWindow(m_list) : nullptr; }
    LRESULT ToList(UINT msg, WPARAM wParam, LPARAM lParam) const
    {
        // Without a list the answer is CB_ERR (-1), so Selection() reads as no selection and
        // Count() as -1, which makes SelectByUser reject every index.
        return m_list ? SendMessageA(m_list, msg, wParam, lParam) : CB_ERR;
    }
    int Selection() const { return static_cast<int>(ToList(LB_GETCURSEL, 0, 0)); }
    int Count() const { return static_cast<int>(ToList(LB_GETCOUNT, 0, 0)); }
    std::string ItemText(int index) const;
    int FieldHeight() const { return m_textHeight + 2 * kFieldPadding + 2 * kFrame; }
    RECT Client() const;
    RECT ButtonRect() const;
    RECT TextRect() const;

    LRESULT OnCreate(const CREATESTRUCTA& cs);
    void OnDestroy();
    void SetFont(HFONT font, bool redraw);
    void KeepFieldHeight(WINDOWPOS* pos);

    void Drop(bool buttonDown);
    void CloseUp();
    void Notify(UINT code);
    void SelectByUser(int index);
    void OnKeyDown(UINT vk);
    bool OnDroppedKey(UINT vk);
    LRESULT DialogCode(const MSG* msg) const;

    void Paint(HDC dc);
    void DrawButton(HDC dc, RECT r);
    void Invalidate() { InvalidateRect(Hwnd(), nullptr, FALSE); }

    LRESULT HandleComboMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_list = nullptr;
    HFONT m_font = nullptr;
    // Gives FieldHeight a usable value until SetFont measures the real font.
    int m_textHeight = 13;
    int m_dropHeight = 0; // of the whole control when dropped, as the template gives it
    // A minimum, not an exact width: the list is never narrower than the combo, and 0 leaves it at
    // the combo's width.
    int m_droppedWidth = 0;
    // Set by Drop and meaningful while the list is down: ListCancelled goes back to it, and
    // ListPicked compares with it to decide on CBN_SELCHANGE. -1 means nothing was selected.
    int m_selectionBeforeDrop = -1;
    int m_wheelRest = 0;
    bool m_dropped = false;
    // True from a mouse drop until the opening click ends or the list closes; a drop from the
    // keyboard leaves the button raised.
    bool m_buttonPushed = false;
    bool m_focus = false;
    bool m_extendedUi = false;
    // Set while SetFont resizes the window, so that KeepFieldHeight does not take that height for
    // a new dropped height.
    bool m_sizing = false;
};

std::string ComboBox::ItemText(int index) const
{
    // An invalid index, including -1 for no selection, gives a negative length and so an empty
    // string.
    LRESULT length = ToList(LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    // LB_GETTEXT also writes a terminating null, so the buffer needs one more byte than the
    // length. For "Red" the length is 3, the buffer 4, and the resize below cuts it back to 3.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    LRESULT got = ToList(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return text;
}

RECT ComboBox::Client() const
{
    RECT r = {};
    GetClientRect(Hwnd(), &r);
    return r;
}

RECT ComboBox::ButtonRect() const
{
    RECT r = Client();
    InflateRect(&r, -2, -2);
    // In a control narrower than a scroll bar the button shrinks to the space inside the edge.
    // With a client width of 100 and a scroll bar width of 16, the button spans 82 to 98 and the
    // text area 3 to 81.
    r.left = std::max(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
    return r;
}

RECT ComboBox::TextRect() const
{
    RECT r = Client();
    InflateRect(&r, -kFrame, -kFrame);
    r.right = ButtonRect().left - 1;
    return r;
}

// ---- Creation, fonts and size -------------------------------------------------------------------

LRESULT ComboBox::OnCreate(const CREATESTRUCTA& cs)
{
    // The style comes from the creation structure because WM_NCCREATE has already taken the scroll
    // bar bits off the window's own style, and WS_VSCROLL is still needed for the list.
    DWORD style = static_cast<DWORD>(cs.style);
    DWORD listStyle
        = WS_POPUP | WS_BORDER | LBS_COMBOBOX | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    if (style & CBS_SORT)
        listStyle |= LBS_SORT;
    if (style & WS_VSCROLL)
        listStyle |= WS_VSCROLL;
    if (style & CBS_DISABLENOSCROLL)
        listStyle |= LBS_DISABLENOSCROLL;
    HWND owner = Hwnd();
    // A popup is owned by a top-level window, so climb past each child window: a combo in a panel
    // in a dialog ends at the dialog.
    while ((GetWindowLongA(owner, GWL_STYLE) & WS_CHILD) && GetParent(owner))
        owner = GetParent(owner);
    m_list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", nullptr, listStyle, 0, 0, cs.cx,
        0, owner, nullptr, cs.hInstance, nullptr);
    if (Destroyed())
        return -1;
    ListBox* list = List();
    if (!list)
        return -1;
    // The list must know its combo before it can be dropped, since picks and cancellations come
    // back through ComboListHost.
    list->AttachCombo(this);
    // Recorded before SetFont shrinks the window to its field, after which the window no longer
    // shows the height asked for.
    m_dropHeight = cs.cy;
    SetFont(nullptr, false);
    return 0;
}

void ComboBox::OnDestroy()
{
    // Closes without notifying the parent, unlike ListCancelled.
    if (m_dropped)
        CloseUp();
    // Detached before it is destroyed, so that the list does not call back into a combo that is
    // going away.
    if (ListBox* list = List())
        list->DetachCombo();
    // The list may be gone already, because destroying an owner window also destroys the windows
    // it owns.
    if (m_list && IsWindow(m_list))
        DestroyWindow(m_list);
    m_list = nullptr;
}

void ComboBox::SetFont(HFONT font, bool redraw)
{
    // Kept as given, even when null, so WM_GETFONT returns what was set; ControlFont picks the
    // font to measure and draw with.
    m_font = font;
    m_textHeight = MeasureFont(ControlFont(Hwnd(), font)).height;
    if (m_list)
        SendMessageA(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    RECT w = {};
    GetWindowRect(Hwnd(), &w);
    m_sizing = true;
    SetWindowPos(
        Hwnd(), nullptr, 0, 0, w.right - w.left, FieldHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_sizing = false;
    if (redraw)
        InvalidateRect(Hwnd(), nullptr, TRUE);
}

void ComboBox::KeepFieldHeight(WINDOWPOS* pos)
{
    // A combo box is as tall as its field; the height it is given is that of its dropped state.
    if (pos->flags & SWP_NOSIZE)
        return;
    // Any outside resize to another height sets the size of the dropped state. Resizing to 100
    // with a 23 pixel field stores 100 and leaves the window 23 high.
    if (!m_sizing && pos->cy != FieldHeight())
        m_dropHeight = pos->cy;
    pos->cy = FieldHeight();
}

// ---- Dropping and picking -----------------------------------------------------------------------

void ComboBox::Notify(UINT code)
{
    if (!Destroyed())
        NotifyParent(Hwnd(), code);
}

void ComboBox::Drop(bool buttonDown)
{
    ListBox* list = List();
    if (m_dropped || !list)
        return;
    // Sent before anything is measured, so a parent that fills the list in its handler gets a list
    // sized for the new items. The handler may also destroy the combo, hence the second look at
    // the list.
    Notify(CBN_DROPDOWN);
    if (Destroyed() || !(list = List()))
        return;
    RECT r = {};
    GetWindowRect(Hwnd(), &r);
    int itemHeight = list->ItemHeight();
    int border = 2 * GetSystemMetrics(SM_CYBORDER);
    // The room for items is the dropped height less the field and the list's border, but at least
    // one item. For 100, 23 and 2 it is 75 pixels; with items 13 high that is 5 rows.
    int room = std::max(itemHeight, m_dropHeight - (r.bottom - r.top) - border);
    // The list shrinks to fit a few items, and an empty one still shows a row. With 3 items and
    // room for 5 rows, the height is 3*13 + 2 = 41.
    int rows = std::max(1, std::min(std::max(Count(), 1), room / itemHeight));
    // With this style the row count follows the room alone, however few items there are.
    if (Style() & CBS_NOINTEGRALHEIGHT)
        rows = std::max(1, room / itemHeight);
    int height = rows * itemHeight + border;
    int width = std::max<int>(r.right - r.left, m_droppedWidth);
    int y = r.bottom;
    // The list goes above the field when it would pass the bottom of the screen, provided it fits
    // there. A combo from 700 to 723 with a 100 pixel list on a 768 pixel screen gets y = 600. If
    // neither side fits, it stays below.
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && r.top - height >= 0)
        y = r.top - height;

    // Saved before the list is shown, because moving about in the dropped list changes its current
    // selection.
    m_selectionBeforeDrop = Selection();
    m_dropped = true;
    m_buttonPushed = buttonDown;
    SetWindowPos(m_list, HWND_TOPMOST, r.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (Destroyed() || !(list = List()))
        return;
    SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(m_selectionBeforeDrop), 0);
    list->BeginDroppedTracking(buttonDown);
    Invalidate();
}

void ComboBox::CloseUp()
{
    if (!m_dropped)
        return;
    // Cleared first, so a call back into CloseUp or ListCancelled while the list is being hidden
    // returns at once. This method sends no notifications; the callers do, after it.
    m_dropped = false;
    m_buttonPushed = false;
    if (ListBox* list = List())
        list->EndDroppedTracking();
    if (m_list)
        SetWindowPos(m_list, nullptr, 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    Invalidate();
}

void ComboBox::ListPicked(int index)
{
    // Copied because a handler of the notifications below may drop the list again and overwrite
    // the member.
    int before = m_selectionBeforeDrop;
    SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    CloseUp();
    Notify(CBN_SELENDOK);
    Notify(CBN_CLOSEUP);
    // Compared with the selection before the drop, not the list's current one, which the arrow
    // keys may already have moved. Going from 2 to 4 and back to 2 before Enter reports no change.
    if (index != before)
        Notify(CBN_SELCHANGE);
}

void ComboBox::ListCancelled()
{
    if (!m_dropped)
        return;
    // Undoes any movement made in the dropped list; a saved -1 clears the selection. The parent
    // gets no CBN_SELCHANGE, since the outcome is the old selection.
    SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(m_selectionBeforeDrop), 0);
    CloseUp();
    Notify(CBN_SELENDCANCEL);
    Notify(CBN_CLOSEUP);
}

void ComboBox::ListOpeningClickEnded()
{
    if (!m_buttonPushed)
        return;
    m_buttonPushed = false;
    Invalidate();
}

void ComboBox::SelectByUser(int index)
{
    // Callers may pass an out-of-range index: End in an empty list asks for -1 and is dropped
    // here. Choosing the current item again is not a change and sends nothing.
    if (index < 0 || index >= Count() || index == Selection())
        return;
    SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Invalidate();
    Notify(CBN_SELCHANGE);
}

// ---- Keyboard -----------------------------------------------------------------------------------

bool ComboBox::OnDroppedKey(UINT vk)
{
    switch (vk) {
    case VK_RETURN:
    case VK_F4:
        // Arrow keys have already moved the list's selection, so the pick is whatever it now
        // holds.
        ListPicked(Selection());
        return true;
    case VK_ESCAPE:
        ListCancelled();
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        if (ListBox* list = List())
            list->MoveByKey(vk);
        return true;
    }
    return false;
}

void ComboBox::OnKeyDown(UINT vk)
{
    if (m_dropped) {
        OnDroppedKey(vk);
        return;
    }
    int count = Count();
    int current = Selection();
    int page = 1;
    // A page is one row less than the dropped list can hold, and at least 1. For a dropped height
    // of 100, a field of 23 and items of 13, 77/13 gives 5, so a page is 4.
    if (ListBox* list = List())
        page = std::max(1, (m_dropHeight - FieldHeight()) / std::max(1, list->ItemHeight()) - 1);
    switch (vk) {
    case VK_F4:
        Drop(false);
        return;
    case VK_DOWN:
        // In the extended interface the down key opens the list instead of changing the selection;
        // otherwise it acts like the right key.
        if (m_extendedUi) {
            Drop(false);
            return;
        }
        [[fallthrough]];
    case VK_RIGHT:
        // With nothing selected, either direction starts at the first item. At the last item the
        // index stays the same, so SelectByUser sends nothing.
        SelectByUser(current < 0 ? 0 : std::min(count - 1, current + 1));
        return;
    case VK_UP:
    case VK_LEFT:
        SelectByUser(current < 0 ? 0 : std::max(0, current - 1));
        return;
    case VK_PRIOR:
        SelectByUser(std::max(0, current - page));
        return;
    case VK_NEXT:
        SelectByUser(std::min(count - 1, std::max(current, 0) + page));
        return;
    case VK_HOME:
        SelectByUser(0);
        return;
    case VK_END:
        SelectByUser(count - 1);
        return;
    }
}

LRESULT ComboBox::DialogCode(const MSG* msg) const
{
    // The arrows are claimed so that the dialog does not use them to move the focus. The message
    // pointer may be null when the dialog asks in general, and VK_RETURN and VK_ESCAPE equal the
    // character codes, so one test serves both WM_KEYDOWN and WM_CHAR.
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    // While the list is down, Enter and Esc close it rather than the dialog.
    if (m_dropped && msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)
        && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
    return code;
}

// ---- Painting -----------------------------------------------------------------------------------

void ComboBox::DrawButton(HDC dc, RECT r)
{
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    if (m_buttonPushed)
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    else
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
    // A triangle seven pixels wide pointing down.
    int shift = m_buttonPushed ? 1 : 0;
    int cx = (r.left + r.right) / 2 + shift;
    int top = (r.top + r.bottom) / 2 - 2 + shift;
    auto draw = [&](int dx, int dy, COLORREF color) {
        // The rows are 7, 5, 3 and 1 pixels wide, each losing one pixel on either side.
        for (int row = 0; row < 4; ++row) {
            for (int x = cx - 3 + row; x <= cx + 3 - row; ++x)
                SetPixelV(dc, x + dx, top + row + dy, color);
        }
    };
    if (Enabled()) {
        draw(0, 0, GetSysColor(COLOR_BTNTEXT));
    } else {
        // The light copy, one pixel down and right, goes first so that the dark one covers it and
        // leaves an engraved look.
        draw(1, 1, GetSysColor(COLOR_3DHILIGHT));
        draw(0, 0, GetSysColor(COLOR_3DSHADOW));
    }
}

void ComboBox::Paint(HDC dc)
{
    RECT c = Client();
    RECT edge = c;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    SelectObject(dc, ControlFont(Hwnd(), m_font));
    // The font is selected before this call and the colours are set by it, so the selection and
    // disabled colours below must come later. The call can run the parent's code, hence the check
    // for destruction.
    HBRUSH background = ControlColor(Hwnd(), dc, Enabled() ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    if (Destroyed())
        return;
    FillRect(dc, &edge, background);
    DrawButton(dc, ButtonRect());

    RECT field = TextRect();
    int selection = Selection();
    // While the list is down it shows the highlight itself, so the field is drawn plain.
    bool highlight = m_focus && !m_dropped && Enabled();
    if (highlight) {
        FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    if (selection >= 0) {
        std::string text = ItemText(selection);
        RECT r = field;
        r.left += kFieldPadding;
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT;
        if (!Enabled()) {
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        }
        int mode = SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, text.data(), static_cast<int>(text.size()), &r, format);
        SetBkMode(dc, mode);
    }
    if (highlight)
        DrawFocusRect(dc, &field);
}

// ---- Messages -----------------------------------------------------------------------------------

LRESULT ComboBox::HandleComboMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_DELETESTRING:
    case CB_RESETCONTENT:
    case CB_SETCURSEL:
    case CB_SELECTSTRING: {
        // The two tables run in parallel: the position of the combo message picks the list
        // message, so both must keep the same order and length. These go straight to the list,
        // which is why CB_SETCURSEL sends no CBN_SELCHANGE, and the field is redrawn because its
        // text may have changed.
        static const UINT kListMessage[] = {
            LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_SETCURSEL, LB_SELECTSTRING};
        static const UINT kComboMessage[] = {
            CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_SETCURSEL, CB_SELECTSTRING};
        size_t i = static_cast<size_t>(
            std::find(std::begin(kComboMessage), std::end(kComboMessage), msg) - std::begin(kComboMessage));
        LRESULT r = ToList(kListMessage[i], wParam, lParam);
        Invalidate();
        return r;
    }
    case CB_GETCOUNT:
        return ToList(LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
        return ToList(LB_GETCURSEL, 0, 0);
    case CB_GETLBTEXT:
        return ToList(LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return ToList(LB_GETTEXTLEN, wParam, 0);
    case CB_GETITEMDATA:
        return ToList(LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA:
        return ToList(LB_SETITEMDATA, wParam, lParam);
    case CB_FINDSTRING:
        return ToList(LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return ToList(LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETTOPINDEX:
        return ToList(LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX:
        return ToList(LB_SETTOPINDEX, wParam, 0) == LB_ERR ? CB_ERR : 0;
    case CB_INITSTORAGE:
        return ToList(LB_INITSTORAGE, wParam, lParam);
    case CB_GETHORIZONTALEXTENT:
        return ToList(LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_SETHORIZONTALEXTENT:
        return ToList(LB_SETHORIZONTALEXTENT, wParam, 0);
    case CB_GETITEMHEIGHT:
        // Index -1 means the field, reported without its frame: 13 + 4 = 17 for the initial text
        // height. Setting it is refused below, as it follows the font.
        if (static_cast<int>(wParam) == -1)
            return m_textHeight + 2 * kFieldPadding;
        return ToList(LB_GETITEMHEIGHT, wParam, 0);
    case CB_SETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1)
            return CB_ERR;
        return ToList(LB_SETITEMHEIGHT, wParam, lParam);
    // Hiding the list by message counts as a cancel, so the earlier selection comes back and the
    // parent is notified.
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop(false);
        else if (m_dropped)
            ListCancelled();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return m_dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return CB_ERR;
        GetWindowRect(Hwnd(), r);
        r->right = r->left + std::max<int>(r->right - r->left, m_droppedWidth);
        // Uses the configured dropped height, even if the list is shorter because it holds few
        // items.
        r->bottom = r->top + std::max(m_dropHeight, FieldHeight());
        return TRUE;
    }
    case CB_GETDROPPEDWIDTH: {
        RECT r = {};
        GetWindowRect(Hwnd(), &r);
        return std::max<int>(r.right - r.left, m_droppedWidth);
    }
    case CB_SETDROPPEDWIDTH:
        // Negative widths become 0. A list already down keeps its width until the next drop.
        m_droppedWidth = std::max(0, static_cast<int>(wParam));
        return m_droppedWidth;
    case CB_SETEXTENDEDUI:
        m_extendedUi = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return m_extendedUi ? TRUE : FALSE;
    case CB_LIMITTEXT:
        return TRUE;
    case CB_GETEDITSEL:
    case CB_SETEDITSEL:
    case CB_DIR:
        return CB_ERR; // a drop-down list has no edit field
    case CB_GETLOCALE:
    case CB_SETLOCALE:
        return 0x0409;
    }
    return Default(msg, wParam, lParam);
}

LRESULT ComboBox::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= CB_GETEDITSEL && msg <= CB_INITSTORAGE)
        return HandleComboMessage(msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        // The scroll bar belongs to the list; the field has none, and must not make room for one.
        SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(Style() & ~(WS_VSCROLL | WS_HSCROLL)));
        return Default(msg, wParam, lParam);
    case WM_CREATE:
        return OnCreate(*reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return Default(msg, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(Hwnd(), &ps)) {
            int saved = SaveDC(dc);
            Paint(dc);
            RestoreDC(dc, saved);
            EndPaint(Hwnd(), &ps);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        // Paint covers the whole client area, so erasing first would just cause flicker.
        return 1;
    case WM_WINDOWPOSCHANGING:
        // The default handling runs first, so that the field height set afterwards is the one that
        // stands.
        Default(msg, wParam, lParam);
        KeepFieldHeight(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_SETFONT:
        SetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_GETDLGCODE:
        return DialogCode(reinterpret_cast<const MSG*>(lParam));
    case WM_SETFOCUS:
        m_focus = true;
        Invalidate();
        Notify(CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Cancelled before the focus notification, so the parent hears of the list closing before
        // CBN_KILLFOCUS.
        if (m_dropped)
            ListCancelled();
        m_focus = false;
        Invalidate();
        Notify(CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        if (!wParam && m_dropped)
            ListCancelled();
        InvalidateRect(Hwnd(), nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Taking the focus runs handlers that may destroy the combo or move the focus elsewhere;
        // the list drops only if the focus really arrived.
        if (GetFocus() != Hwnd()) {
            SetFocus(Hwnd());
            if (Destroyed() || GetFocus() != Hwnd())
                return 0;
        }
        if (m_dropped)
            ListCancelled();
        else
            Drop(true);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        // Alt with up or down toggles the list, and closing it this way accepts the current item,
        // whereas a click on the field cancels.
        if (wParam == VK_DOWN || wParam == VK_UP) {
            if (m_dropped)
                ListPicked(Selection());
            else
                Drop(false);
            return 0;
        }
        return Default(msg, wParam, lParam);
    case WM_CHAR: {
        char c = static_cast<char>(wParam);
        // Control characters such as Enter, Esc and Tab are swallowed here so they do not start a
        // search.
        if (static_cast<unsigned char>(c) < 0x20)
            return 0;
        char prefix[2] = {c, 0};
        // The search starts after the current item and wraps round, so repeating a letter steps
        // through its matches. With Apple, Avocado and Banana and Apple selected, "a" finds
        // Avocado, and the next "a" finds Apple.
        int found = static_cast<int>(
            ToList(LB_FINDSTRING, static_cast<WPARAM>(Selection()), reinterpret_cast<LPARAM>(prefix)));
        if (found < 0)
            return 0;
        // In the dropped list a letter just moves the selection; the parent hears of it when the
        // user picks.
        if (m_dropped) {
            SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
            return 0;
        }
        SelectByUser(found);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        int notches = TakeWheelNotches(m_wheelRest, GET_WHEEL_DELTA_WPARAM(wParam));
        if (m_dropped) {
            SendMessageA(m_list, WM_MOUSEWHEEL, wParam, lParam);
            return 0;
        }
        int current = Selection();
        // A positive count moves towards the first item: from 5, two notches give 3. The count is
        // checked because std::clamp needs its upper bound to be no less than its lower one, and
        // an empty list would give -1.
        if (notches != 0 && Count() > 0)
            SelectByUser(std::clamp(current < 0 ? 0 : current - notches, 0, Count() - 1));
        return 0;
    }
    case WM_GETTEXT: {
        int selection = Selection();
        return CopyText(selection >= 0 ? ItemText(selection) : std::string(), wParam, lParam);
    }
    case WM_GETTEXTLENGTH: {
        int selection = Selection();
        return selection >= 0 ? static_cast<LRESULT>(ItemText(selection).size()) : 0;
    }
    case WM_SETTEXT: {
        // A drop-down list shows only its items: setting the text selects the item that matches.
        LRESULT found = lParam ? ToList(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam) : LB_ERR;
        if (found < 0)
            return CB_ERR;
        ToList(LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        Invalidate();
        return TRUE;
    }
    }
    return Default(msg, wParam, lParam);
}

} // namespace

void RegisterComboBoxClass()
{
    // CS_DBLCLKS turns the second of two quick clicks into WM_LBUTTONDBLCLK, which Handle
    // therefore treats like a single press.
    RegisterSystemClass(ControlClass(WC_COMBOBOXA, Control::Procedure<ComboBox>, CS_DBLCLKS));
}

} // namespace user32
