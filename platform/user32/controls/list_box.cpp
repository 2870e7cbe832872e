// The list box: items with text and data, single selection, owner drawing with the actions and
// states Windows gives each WM_DRAWITEM, LBN_SELCHANGE on a click and on a keyboard move (never for
// LB_SETCURSEL), scrolling by keys, wheel and scroll bars. Only visible items are painted, so a
// list of tens of thousands of items opens at once.
#include "list_box.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace user32 {

namespace {

struct Item {
    std::string text;
    ULONG_PTR data = 0;
};

class ListBox {
public:
    explicit ListBox(HWND hwnd) : m_hwnd(hwnd) {}

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_STYLE)); }
    bool OwnerDrawn() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    bool HasStrings() const { return !OwnerDrawn() || (Style() & LBS_HASSTRINGS); }
    bool Notifies() const { return (Style() & LBS_NOTIFY) != 0; }
    bool MultipleSelection() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    bool InCombo() const { return m_combo != nullptr; }
    int Count() const { return static_cast<int>(m_items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    HWND Owner() const { return m_combo ? m_combo : GetParent(m_hwnd); }
    int ClientWidth() const;
    int ClientHeight() const;
    int PageSize() const { return std::max(1, ClientHeight() / std::max(m_itemHeight, 1)); }

    void Create(const CREATESTRUCTA* cs);
    void Notify(UINT code);
    RECT ItemRect(int index) const;
    bool IsVisible(int index) const;
    HBRUSH PrepareDC(HDC hdc);
    void PaintItem(HDC hdc, const RECT& rect, int index, UINT action, bool ignoreFocus);
    void RepaintItem(int index, UINT action, bool ignoreFocus = false);
    void DrawFocus(bool on);
    void Paint(HDC hdc);
    void UpdateScroll();
    void SetTop(int top);
    void MakeVisible(int index, bool fully);
    int SetSelection(int index);
    void SetCaret(int index, bool fullyVisible);
    void MoveCaret(int index, bool fullyVisible);
    int Insert(int index, LPCSTR text, bool sorted);
    int Delete(int index);
    void Reset();
    void DeleteItemNotice(int index);
    int Find(int start, LPCSTR text, bool exact) const;
    int ItemAt(POINT pt, bool* outside) const;
    void ButtonDown(POINT pt);
    void ButtonUp(POINT pt);
    void MouseMove(POINT pt, WPARAM keys);
    void KeyDown(UINT vk);
    void Character(char ch);
    void Scroll(int bar, WORD code);
    void SetHorizontal(int pos);
    int TextWidthLimit() const;

    HWND m_hwnd;
    HWND m_combo = nullptr;
    std::vector<Item> m_items;
    HFONT m_font = nullptr;
    int m_itemHeight = 16;
    int m_top = 0;
    int m_selected = -1;
    int m_focusItem = -1;
    int m_anchor = -1;
    bool m_inFocus = false;
    bool m_captured = false;
    bool m_noRedraw = false;
    int m_horzExtent = 0;
    int m_horzPos = 0;
    int m_wheelRemain = 0;
    std::vector<int> m_tabStops; // dialog units
    bool m_wantsVertical = false;
    bool m_wantsHorizontal = false;
    bool m_inUpdate = false;
    bool m_changedWhileHidden = false;
    bool m_trackFromCombo = false; // a drop-down list: the button that dropped it is still down
};

ListBox* Get(HWND hwnd)
{
    return reinterpret_cast<ListBox*>(GetWindowLongPtrA(hwnd, 0));
}

int ListBox::ClientWidth() const
{
    RECT r;
    GetClientRect(m_hwnd, &r);
    return r.right;
}

int ListBox::ClientHeight() const
{
    RECT r;
    GetClientRect(m_hwnd, &r);
    return r.bottom;
}

void ListBox::Create(const CREATESTRUCTA* cs)
{
    m_wantsVertical = (cs->style & WS_VSCROLL) != 0;
    m_wantsHorizontal = (cs->style & WS_HSCROLL) != 0;
    char cls[16] = "";
    GetClassNameA(m_hwnd, cls, sizeof cls);
    if (!strcasecmp(cls, "ComboLBox"))
        m_combo = reinterpret_cast<HWND>(cs->lpCreateParams);
    // The parent's font sets the default item height, as the control will draw with it; a parent
    // that has none leaves the system font's.
    HWND parent = Owner();
    HFONT font = parent ? reinterpret_cast<HFONT>(SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
    HDC hdc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(hdc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm = {};
    GetTextMetricsA(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(m_hwnd, hdc);
    m_itemHeight = std::max<int>(tm.tmHeight, 1);
    if (Style() & LBS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = m_combo ? ODT_COMBOBOX : ODT_LISTBOX;
        mis.CtlID = static_cast<UINT>(GetDlgCtrlID(m_combo ? m_combo : m_hwnd));
        mis.itemID = static_cast<UINT>(-1);
        mis.itemHeight = static_cast<UINT>(m_itemHeight);
        HWND to = m_combo ? GetParent(m_combo) : GetParent(m_hwnd);
        if (to)
            SendMessageA(to, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        m_itemHeight = mis.itemHeight ? static_cast<int>(mis.itemHeight) : 1;
    }
}

void ListBox::Notify(UINT code)
{
    HWND owner = Owner();
    if (!owner)
        return;
    HWND self = m_combo ? m_combo : m_hwnd;
    SendMessageA(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(self), code), reinterpret_cast<LPARAM>(m_hwnd));
}

RECT ListBox::ItemRect(int index) const
{
    int width = std::max(ClientWidth(), m_horzExtent);
    int top = (index - m_top) * m_itemHeight;
    return {-m_horzPos, top, width - m_horzPos, top + m_itemHeight};
}

bool ListBox::IsVisible(int index) const
{
    return index >= m_top && (index - m_top) * m_itemHeight < ClientHeight();
}

HBRUSH ListBox::PrepareDC(HDC hdc)
{
    SelectObject(hdc, ControlFont(m_hwnd, m_font));
    return ControlColor(m_hwnd, hdc, WM_CTLCOLORLISTBOX);
}

void ListBox::PaintItem(HDC hdc, const RECT& rect, int index, UINT action, bool ignoreFocus)
{
    bool focused = !ignoreFocus && index == m_focusItem && m_inFocus;
    if (OwnerDrawn()) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = m_combo ? ODT_COMBOBOX : ODT_LISTBOX;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(m_combo ? m_combo : m_hwnd));
        dis.itemID = Valid(index) ? static_cast<UINT>(index) : static_cast<UINT>(-1);
        dis.itemAction = action;
        dis.itemState = (Valid(index) && index == m_selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) |
                        (IsWindowEnabled(m_hwnd) ? 0 : ODS_DISABLED);
        dis.hwndItem = m_hwnd;
        dis.hDC = hdc;
        dis.rcItem = rect;
        dis.itemData = Valid(index) ? m_items[static_cast<size_t>(index)].data : 0;
        HWND to = m_combo ? GetParent(m_combo) : GetParent(m_hwnd);
        if (to)
            SendMessageA(to, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (!Valid(index)) {
        if (action == ODA_FOCUS)
            DrawFocusRect(hdc, &rect);
        return;
    }
    bool selected = index == m_selected;
    if (action == ODA_FOCUS && !selected && !focused) {
        // Only the focus frame changes: drawing it again takes it away.
        DrawFocusRect(hdc, &rect);
        return;
    }
    COLORREF oldText = 0, oldBack = 0;
    if (selected) {
        oldText = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        oldBack = SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
    }
    if (!IsWindowEnabled(m_hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    const std::string& text = m_items[static_cast<size_t>(index)].text;
    ExtTextOutA(hdc, rect.left + 1, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, nullptr, 0, nullptr);
    if (Style() & LBS_USETABSTOPS) {
        LONG units = GetDialogBaseUnits();
        std::vector<INT> stops;
        for (int s : m_tabStops)
            stops.push_back(s * LOWORD(units) / 4);
        if (stops.empty())
            stops.push_back(8 * LOWORD(units));
        TabbedTextOutA(hdc, rect.left + 1, rect.top, text.c_str(), static_cast<int>(text.size()),
                       static_cast<int>(stops.size()), stops.data(), rect.left + 1);
    } else {
        ExtTextOutA(hdc, rect.left + 1, rect.top, ETO_CLIPPED, &rect, text.c_str(), static_cast<UINT>(text.size()),
                    nullptr);
    }
    if (selected) {
        SetTextColor(hdc, oldText);
        SetBkColor(hdc, oldBack);
    }
    if (focused)
        DrawFocusRect(hdc, &rect);
}

void ListBox::RepaintItem(int index, UINT action, bool ignoreFocus)
{
    if (m_noRedraw || !IsWindowVisible(m_hwnd) || !(Valid(index) || (index == -1 && Count() == 0)))
        return;
    if (Valid(index) && !IsVisible(index))
        return;
    HDC hdc = GetDC(m_hwnd);
    if (!hdc)
        return;
    PrepareDC(hdc);
    PaintItem(hdc, ItemRect(Valid(index) ? index : m_top), index, action, ignoreFocus);
    ReleaseDC(m_hwnd, hdc);
}

void ListBox::DrawFocus(bool on)
{
    if (!m_inFocus)
        return;
    if (Count() == 0) {
        RepaintItem(-1, ODA_FOCUS, !on);
        return;
    }
    if (m_focusItem != -1)
        RepaintItem(m_focusItem, ODA_FOCUS, !on);
}

void ListBox::Paint(HDC hdc)
{
    if (m_noRedraw)
        return;
    HBRUSH brush = PrepareDC(hdc);
    RECT rect = {0, 0, ClientWidth(), 0};
    if (Count() == 0 && m_inFocus) {
        RECT first = ItemRect(m_top);
        PaintItem(hdc, first, -1, ODA_FOCUS, false);
    }
    RECT focusRect = {0, 0, 0, 0};
    int height = ClientHeight();
    int y = 0;
    for (int i = m_top; i < Count() && y < height; ++i) {
        rect = ItemRect(i);
        if (i == m_focusItem)
            focusRect = rect;
        PaintItem(hdc, rect, i, ODA_DRAWENTIRE, true);
        y = rect.bottom;
    }
    if (focusRect.bottom > focusRect.top && m_inFocus)
        PaintItem(hdc, focusRect, m_focusItem, ODA_FOCUS, false);
    if (!OwnerDrawn() && brush && y < height) {
        RECT rest = {0, y, ClientWidth(), height};
        FillRect(hdc, &rest, brush);
    }
}

void ListBox::UpdateScroll()
{
    if (m_noRedraw) {
        m_changedWhileHidden = true;
        return;
    }
    if (m_inUpdate)
        return;
    m_inUpdate = true;
    UINT extra = (Style() & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
    // Showing one bar narrows the room for the other: settle in a few rounds.
    for (int round = 0; round < 3; ++round) {
        RECT before;
        GetClientRect(m_hwnd, &before);
        int maxTop = std::max(0, Count() - PageSize());
        m_top = std::clamp(m_top, 0, maxTop);
        m_horzPos = std::clamp(m_horzPos, 0, std::max(0, m_horzExtent - ClientWidth()));
        if (m_wantsVertical) {
            SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | extra, 0, std::max(Count() - 1, 0),
                             static_cast<UINT>(PageSize()), m_top, 0};
            SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
        }
        if (m_wantsHorizontal) {
            SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | extra, 0, std::max(m_horzExtent - 1, 0),
                             static_cast<UINT>(std::max(ClientWidth(), 1)), m_horzPos, 0};
            SetScrollInfo(m_hwnd, SB_HORZ, &si, TRUE);
        }
        RECT after;
        GetClientRect(m_hwnd, &after);
        if (EqualRect(&before, &after))
            break;
    }
    m_inUpdate = false;
}

void ListBox::SetTop(int top)
{
    int maxTop = std::max(0, Count() - PageSize());
    top = std::clamp(top, 0, maxTop);
    if (top == m_top)
        return;
    m_top = top;
    if (!m_noRedraw) {
        InvalidateRect(m_hwnd, nullptr, TRUE);
        UpdateScroll();
    }
}

void ListBox::MakeVisible(int index, bool fully)
{
    if (!Valid(index))
        return;
    int page = PageSize();
    if (index < m_top) {
        SetTop(index);
        return;
    }
    // With a partly visible last row, "fully" wants the whole item in view.
    int rows = fully ? page : (ClientHeight() + m_itemHeight - 1) / std::max(m_itemHeight, 1);
    if (index >= m_top + rows)
        SetTop(index - page + 1);
}

int ListBox::SetSelection(int index)
{
    if (index != -1 && !Valid(index))
        return LB_ERR;
    if (index == m_selected)
        return LB_OKAY;
    int old = m_selected;
    m_selected = index;
    if (old != -1)
        RepaintItem(old, ODA_SELECT);
    if (index != -1)
        RepaintItem(index, ODA_SELECT);
    return LB_OKAY;
}

void ListBox::SetCaret(int index, bool fullyVisible)
{
    if (!Valid(index))
        return;
    if (index == m_focusItem) {
        MakeVisible(index, fullyVisible);
        return;
    }
    DrawFocus(false);
    m_focusItem = index;
    MakeVisible(index, fullyVisible);
    DrawFocus(true);
}

// The order of the repaints is the one Windows keeps: the focus leaves, the old selection goes,
// the new one comes, the focus arrives.
void ListBox::MoveCaret(int index, bool fullyVisible)
{
    if (!Valid(index))
        return;
    DrawFocus(false);
    if (!MultipleSelection()) {
        SetSelection(index);
        m_anchor = index;
    }
    m_focusItem = index;
    MakeVisible(index, fullyVisible);
    DrawFocus(true);
}

void ListBox::DeleteItemNotice(int index)
{
    const Item& item = m_items[static_cast<size_t>(index)];
    if (!OwnerDrawn() && !item.data)
        return;
    DELETEITEMSTRUCT dis = {};
    dis.CtlType = m_combo ? ODT_COMBOBOX : ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(m_combo ? m_combo : m_hwnd));
    dis.itemID = static_cast<UINT>(index);
    dis.hwndItem = m_hwnd;
    dis.itemData = item.data;
    HWND to = m_combo ? GetParent(m_combo) : GetParent(m_hwnd);
    if (to)
        SendMessageA(to, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

int ListBox::Insert(int index, LPCSTR text, bool sorted)
{
    Item item;
    if (HasStrings())
        item.text = text ? text : "";
    else
        item.data = reinterpret_cast<ULONG_PTR>(text);
    if (m_items.size() >= 0x7FFFFFF0)
        return LB_ERRSPACE;
    if (sorted && (Style() & LBS_SORT)) {
        if (HasStrings()) {
            auto at = std::upper_bound(m_items.begin(), m_items.end(), item, [](const Item& a, const Item& b) {
                return lstrcmpiA(a.text.c_str(), b.text.c_str()) < 0;
            });
            index = static_cast<int>(at - m_items.begin());
        } else {
            // Owner-drawn items without strings are ordered by their owner.
            index = 0;
            HWND to = m_combo ? GetParent(m_combo) : GetParent(m_hwnd);
            while (index < Count()) {
                COMPAREITEMSTRUCT cis = {};
                cis.CtlType = m_combo ? ODT_COMBOBOX : ODT_LISTBOX;
                cis.CtlID = static_cast<UINT>(GetDlgCtrlID(m_combo ? m_combo : m_hwnd));
                cis.hwndItem = m_hwnd;
                cis.itemID1 = static_cast<UINT>(-1);
                cis.itemData1 = item.data;
                cis.itemID2 = static_cast<UINT>(index);
                cis.itemData2 = m_items[static_cast<size_t>(index)].data;
                cis.dwLocaleId = LOCALE_USER_DEFAULT;
                if (SendMessageA(to, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)) < 0)
                    break;
                ++index;
            }
        }
    } else if (index < 0 || index > Count()) {
        if (index != -1)
            return LB_ERR;
        index = Count();
    }
    m_items.insert(m_items.begin() + index, std::move(item));
    if (m_selected >= index)
        m_selected++;
    if (m_focusItem >= index && m_items.size() > 1)
        m_focusItem++;
    if (Count() == 1)
        m_focusItem = 0;
    UpdateScroll();
    // Only what is on the screen is painted again.
    if (IsVisible(index) && !m_noRedraw) {
        RECT r = ItemRect(index);
        r.bottom = ClientHeight();
        InvalidateRect(m_hwnd, &r, TRUE);
    }
    return index;
}

int ListBox::Delete(int index)
{
    if (!Valid(index))
        return LB_ERR;
    DeleteItemNotice(index);
    if (!Valid(index))
        return LB_ERR;
    bool visible = IsVisible(index);
    m_items.erase(m_items.begin() + index);
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        m_selected--;
    if (m_focusItem >= Count())
        m_focusItem = Count() - 1;
    else if (m_focusItem > index)
        m_focusItem--;
    UpdateScroll();
    if (visible && !m_noRedraw) {
        RECT r = ItemRect(index);
        r.bottom = ClientHeight();
        InvalidateRect(m_hwnd, &r, TRUE);
    }
    return Count();
}

void ListBox::Reset()
{
    for (int i = 0; i < Count(); ++i)
        DeleteItemNotice(i);
    m_items.clear();
    m_selected = -1;
    m_focusItem = -1;
    m_anchor = -1;
    m_top = 0;
    m_horzPos = 0;
    UpdateScroll();
    if (!m_noRedraw)
        InvalidateRect(m_hwnd, nullptr, TRUE);
}

int ListBox::Find(int start, LPCSTR text, bool exact) const
{
    if (!text || Count() == 0)
        return LB_ERR;
    if (!HasStrings()) {
        for (int n = 1; n <= Count(); ++n) {
            int i = (start + n) % Count();
            if (m_items[static_cast<size_t>(i)].data == reinterpret_cast<ULONG_PTR>(text))
                return i;
        }
        return LB_ERR;
    }
    size_t length = strlen(text);
    if (start < -1 || start >= Count())
        start = -1;
    for (int n = 1; n <= Count(); ++n) {
        int i = (start + n) % Count();
        const std::string& t = m_items[static_cast<size_t>(i)].text;
        if (exact ? strcasecmp(t.c_str(), text) == 0 : strncasecmp(t.c_str(), text, length) == 0)
            return i;
    }
    return LB_ERR;
}

int ListBox::ItemAt(POINT pt, bool* outside) const
{
    *outside = pt.x < 0 || pt.x >= ClientWidth() || pt.y < 0 || pt.y >= ClientHeight();
    if (Count() == 0)
        return -1;
    int index = m_top + (pt.y >= 0 ? pt.y / std::max(m_itemHeight, 1) : -1);
    if (index < 0) {
        *outside = true;
        return std::max(m_top - 1, 0);
    }
    if (index >= Count()) {
        *outside = true;
        return Count() - 1;
    }
    return index;
}

void ListBox::ButtonDown(POINT pt)
{
    if (InCombo()) {
        bool outside = pt.x < 0 || pt.y < 0 || pt.x >= ClientWidth() || pt.y >= ClientHeight();
        if (outside) {
            // A press anywhere else closes the list; the combo box then sees it no more.
            SendMessageA(m_combo, kComboListCanceled, 0, 0);
            return;
        }
        m_captured = true;
        MouseMove(pt, MK_LBUTTON);
        return;
    }
    bool outside = false;
    int index = ItemAt(pt, &outside);
    if (!m_inFocus && !InCombo())
        SetFocus(m_hwnd);
    if (index == -1 || !IsWindow(m_hwnd))
        return;
    m_captured = true;
    SetCapture(m_hwnd);
    MoveCaret(index, false);
}

void ListBox::ButtonUp(POINT pt)
{
    if (InCombo()) {
        bool inside = pt.x >= 0 && pt.y >= 0 && pt.x < ClientWidth() && pt.y < ClientHeight();
        bool pressed = m_captured || m_trackFromCombo;
        m_captured = false;
        m_trackFromCombo = false;
        if (inside && pressed && m_selected >= 0)
            SendMessageA(m_combo, kComboListPicked, static_cast<WPARAM>(m_selected), 0);
        return;
    }
    if (!m_captured)
        return;
    m_captured = false;
    if (GetCapture() == m_hwnd)
        ReleaseCapture();
    if (Notifies() && Count())
        Notify(LBN_SELCHANGE);
}

void ListBox::MouseMove(POINT pt, WPARAM keys)
{
    if (InCombo()) {
        // A drop-down list follows the mouse over its items, pressed or not.
        if (pt.x < 0 || pt.y < 0 || pt.x >= ClientWidth() || pt.y >= ClientHeight())
            return;
        bool outside = false;
        int index = ItemAt(pt, &outside);
        if (index >= 0 && index != m_selected)
            MoveCaret(index, true);
        return;
    }
    if (!m_captured)
        return;
    bool outside = false;
    int index = ItemAt(pt, &outside);
    if (index < 0)
        return;
    if (outside && pt.y >= 0 && pt.y < ClientHeight())
        return;
    MoveCaret(index, true);
    (void)keys;
}

void ListBox::KeyDown(UINT vk)
{
    if (Style() & LBS_WANTKEYBOARDINPUT) {
        LRESULT r = SendMessageA(GetParent(m_hwnd), WM_VKEYTOITEM, MAKEWPARAM(vk, m_focusItem),
                                 reinterpret_cast<LPARAM>(m_hwnd));
        if (r == -2)
            return;
        if (r >= 0 && r < Count()) {
            MoveCaret(static_cast<int>(r), true);
            return;
        }
    }
    int caret = -1;
    int focus = std::max(m_focusItem, 0);
    switch (vk) {
    case VK_LEFT:
        if (m_wantsHorizontal && m_horzExtent > ClientWidth()) {
            SetHorizontal(m_horzPos - 8);
            return;
        }
        [[fallthrough]];
    case VK_UP:
        caret = std::max(focus - 1, 0);
        break;
    case VK_RIGHT:
        if (m_wantsHorizontal && m_horzExtent > ClientWidth()) {
            SetHorizontal(m_horzPos + 8);
            return;
        }
        [[fallthrough]];
    case VK_DOWN:
        caret = std::min(m_focusItem + 1, Count() - 1);
        break;
    case VK_PRIOR:
        caret = std::max(focus - PageSize() + 1, 0);
        break;
    case VK_NEXT:
        caret = std::min(focus + PageSize() - 1, Count() - 1);
        break;
    case VK_HOME:
        caret = 0;
        break;
    case VK_END:
        caret = Count() - 1;
        break;
    default:
        return;
    }
    if (caret < 0 || Count() == 0)
        return;
    MoveCaret(caret, true);
    if (Notifies() && Count() && !InCombo())
        Notify(LBN_SELCHANGE);
}

void ListBox::Character(char ch)
{
    if (!HasStrings()) {
        if (Style() & LBS_WANTKEYBOARDINPUT) {
            LRESULT r = SendMessageA(GetParent(m_hwnd), WM_CHARTOITEM, MAKEWPARAM(static_cast<BYTE>(ch), m_focusItem),
                                     reinterpret_cast<LPARAM>(m_hwnd));
            if (r >= 0 && r < Count())
                MoveCaret(static_cast<int>(r), true);
        }
        return;
    }
    char prefix[2] = {ch, 0};
    int found = Find(m_focusItem, prefix, false);
    if (found == LB_ERR)
        return;
    MoveCaret(found, true);
    if (Notifies() && Count() && !InCombo())
        Notify(LBN_SELCHANGE);
}

void ListBox::SetHorizontal(int pos)
{
    pos = std::clamp(pos, 0, std::max(0, m_horzExtent - ClientWidth()));
    if (pos == m_horzPos)
        return;
    m_horzPos = pos;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    UpdateScroll();
}

void ListBox::Scroll(int bar, WORD code)
{
    if (bar == SB_VERT) {
        switch (code) {
        case SB_LINEUP: SetTop(m_top - 1); break;
        case SB_LINEDOWN: SetTop(m_top + 1); break;
        case SB_PAGEUP: SetTop(m_top - PageSize()); break;
        case SB_PAGEDOWN: SetTop(m_top + PageSize()); break;
        case SB_TOP: SetTop(0); break;
        case SB_BOTTOM: SetTop(Count()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si = {sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(m_hwnd, SB_VERT, &si);
            SetTop(si.nTrackPos);
            break;
        }
        }
        return;
    }
    int line = 8;
    switch (code) {
    case SB_LINELEFT: SetHorizontal(m_horzPos - line); break;
    case SB_LINERIGHT: SetHorizontal(m_horzPos + line); break;
    case SB_PAGELEFT: SetHorizontal(m_horzPos - ClientWidth()); break;
    case SB_PAGERIGHT: SetHorizontal(m_horzPos + ClientWidth()); break;
    case SB_LEFT: SetHorizontal(0); break;
    case SB_RIGHT: SetHorizontal(m_horzExtent); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO si = {sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(m_hwnd, SB_HORZ, &si);
        SetHorizontal(si.nTrackPos);
        break;
    }
    }
}

LRESULT ListBox::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = m_hwnd;
    switch (msg) {
    case WM_CREATE:
        Create(reinterpret_cast<CREATESTRUCTA*>(lParam));
        UpdateScroll();
        return 0;
    case WM_DESTROY:
        Reset();
        return 0;
    case WM_SIZE:
        if (!m_inUpdate)
            UpdateScroll();
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND: {
        if (!OwnerDrawn())
            return 1;
        HBRUSH brush = ControlColor(hwnd, reinterpret_cast<HDC>(wParam), WM_CTLCOLORLISTBOX);
        RECT r;
        GetClientRect(hwnd, &r);
        if (brush)
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hdc);
        if (!wParam)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        m_inFocus = true;
        DrawFocus(true);
        if (!InCombo())
            Notify(LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_inFocus = false;
        m_wheelRemain = 0;
        if (Count() == 0)
            RepaintItem(-1, ODA_FOCUS);
        else if (m_focusItem != -1)
            RepaintItem(m_focusItem, ODA_FOCUS);
        if (!InCombo())
            Notify(LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        if (!OwnerDrawn()) {
            HDC hdc = GetDC(hwnd);
            HGDIOBJ old = SelectObject(hdc, ControlFont(hwnd, m_font));
            TEXTMETRICA tm = {};
            GetTextMetricsA(hdc, &tm);
            SelectObject(hdc, old);
            ReleaseDC(hwnd, hdc);
            m_itemHeight = std::max<int>(tm.tmHeight, 1);
            UpdateScroll();
        }
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SETREDRAW:
        if (wParam) {
            if (m_noRedraw) {
                m_noRedraw = false;
                if (m_changedWhileHidden) {
                    m_changedWhileHidden = false;
                    UpdateScroll();
                    InvalidateRect(hwnd, nullptr, TRUE);
                }
            }
        } else {
            m_noRedraw = true;
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        ButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONDBLCLK:
        if (InCombo()) {
            ButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        if (Notifies())
            Notify(LBN_DBLCLK);
        return 0;
    case WM_LBUTTONUP:
        ButtonUp({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEACTIVATE:
        if (InCombo())
            return MA_NOACTIVATE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case kComboListTrack:
        m_trackFromCombo = wParam != 0;
        m_captured = false;
        return 0;
    case WM_MOUSEMOVE:
        MouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam);
        return 0;
    case WM_CAPTURECHANGED:
        if (m_captured && reinterpret_cast<HWND>(lParam) != hwnd)
            m_captured = false;
        return 0;
    case WM_MOUSEWHEEL: {
        m_wheelRemain += GET_WHEEL_DELTA_WPARAM(wParam);
        int notches = m_wheelRemain / WHEEL_DELTA;
        if (notches) {
            m_wheelRemain -= notches * WHEEL_DELTA;
            SetTop(m_top - notches * 3);
        }
        return 0;
    }
    case WM_KEYDOWN:
        KeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        Character(static_cast<char>(wParam));
        return 0;
    case WM_VSCROLL:
        Scroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_HSCROLL:
        Scroll(SB_HORZ, LOWORD(wParam));
        return 0;

    case LB_ADDSTRING:
        return Insert(-1, reinterpret_cast<LPCSTR>(lParam), true);
    case LB_INSERTSTRING:
        return Insert(static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam), false);
    case LB_DELETESTRING:
        return Delete(static_cast<int>(wParam));
    case LB_RESETCONTENT:
        Reset();
        return 0;
    case LB_GETCOUNT:
        return Count();
    case LB_SETCURSEL:
        if (MultipleSelection())
            return LB_ERR;
        if (static_cast<int>(wParam) == -1) {
            SetSelection(-1);
            return LB_ERR;
        }
        if (!Valid(static_cast<int>(wParam)))
            return LB_ERR;
        SetCaret(static_cast<int>(wParam), true);
        SetSelection(static_cast<int>(wParam));
        return m_selected;
    case LB_GETCURSEL:
        return MultipleSelection() ? m_focusItem : m_selected;
    case LB_GETSEL:
        if (!Valid(static_cast<int>(wParam)))
            return LB_ERR;
        return static_cast<int>(wParam) == m_selected ? 1 : 0;
    case LB_SETSEL:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
        return LB_ERR; // single selection only
    case LB_GETTEXT: {
        int i = static_cast<int>(wParam);
        if (!Valid(i) || !lParam)
            return LB_ERR;
        const Item& item = m_items[static_cast<size_t>(i)];
        if (!HasStrings()) {
            memcpy(reinterpret_cast<void*>(lParam), &item.data, sizeof item.data);
            return sizeof item.data;
        }
        memcpy(reinterpret_cast<char*>(lParam), item.text.c_str(), item.text.size() + 1);
        return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETTEXTLEN: {
        int i = static_cast<int>(wParam);
        if (!Valid(i))
            return LB_ERR;
        return HasStrings() ? static_cast<LRESULT>(m_items[static_cast<size_t>(i)].text.size())
                            : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case LB_GETITEMDATA: {
        int i = static_cast<int>(wParam);
        if (!Valid(i))
            return LB_ERR;
        return static_cast<LRESULT>(m_items[static_cast<size_t>(i)].data);
    }
    case LB_SETITEMDATA: {
        int i = static_cast<int>(wParam);
        if (i == -1) {
            for (Item& item : m_items)
                item.data = static_cast<ULONG_PTR>(lParam);
            return TRUE;
        }
        if (!Valid(i))
            return LB_ERR;
        m_items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    }
    case LB_GETTOPINDEX:
        return m_top;
    case LB_SETTOPINDEX:
        if (!Valid(static_cast<int>(wParam)) && wParam)
            return LB_ERR;
        SetTop(static_cast<int>(wParam));
        return LB_OKAY;
    case LB_GETITEMRECT: {
        int i = static_cast<int>(wParam);
        if ((!Valid(i) && !(i == 0 && Count() == 0)) || !lParam)
            return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(i);
        return IsVisible(i) ? 1 : 0;
    }
    case LB_ITEMFROMPOINT: {
        bool outside = false;
        int i = ItemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        return MAKELONG(std::max(i, 0), outside ? 1 : 0);
    }
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        m_itemHeight = LOWORD(lParam);
        UpdateScroll();
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        return m_itemHeight;
    case LB_FINDSTRING:
        return Find(static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam), false);
    case LB_FINDSTRINGEXACT:
        return Find(static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam), true);
    case LB_SELECTSTRING: {
        int found = Find(static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam), false);
        if (found == LB_ERR)
            return LB_ERR;
        SetCaret(found, true);
        SetSelection(found);
        return found;
    }
    case LB_SETHORIZONTALEXTENT:
        m_horzExtent = std::max(static_cast<int>(wParam), 0);
        UpdateScroll();
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return m_horzExtent;
    case LB_SETTABSTOPS: {
        m_tabStops.clear();
        const INT* stops = reinterpret_cast<const INT*>(lParam);
        if (wParam == 1 && stops)
            m_tabStops.push_back(stops[0]);
        for (WPARAM i = 0; wParam > 1 && stops && i < wParam && i < 1024; ++i)
            m_tabStops.push_back(stops[i]);
        return (Style() & LBS_USETABSTOPS) ? TRUE : FALSE;
    }
    case LB_GETCARETINDEX:
        return m_focusItem;
    case LB_SETCARETINDEX:
        if (!Valid(static_cast<int>(wParam)))
            return LB_ERR;
        SetCaret(static_cast<int>(wParam), !LOWORD(lParam));
        return LB_OKAY;
    case LB_GETANCHORINDEX:
        return m_anchor;
    case LB_SETANCHORINDEX:
        if (!Valid(static_cast<int>(wParam)))
            return LB_ERR;
        m_anchor = static_cast<int>(wParam);
        return 0;
    case LB_INITSTORAGE:
        if (wParam < 0x1000000)
            m_items.reserve(m_items.size() + wParam);
        return static_cast<LRESULT>(m_items.capacity());
    case LB_SETCOLUMNWIDTH:
    case LB_SETLOCALE:
    case LB_GETLOCALE:
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ListBox* lb = Get(hwnd);
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        lb = new (std::nothrow) ListBox(hwnd);
        if (!lb)
            return FALSE;
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(lb));
        // Since the three-dimensional look, a bordered list box has a sunken edge instead.
        if (cs->style & WS_BORDER) {
            SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) & ~WS_BORDER);
            SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (!lb)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, 0, 0);
        delete lb;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    return lb->Handle(msg, wParam, lParam);
}

void RegisterListBoxClass()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ListBoxProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "ListBox";
    RegisterSystemClass(wc);
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpszClassName = "ComboLBox";
    RegisterSystemClass(wc);
}

} // namespace user32
