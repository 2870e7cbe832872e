// The list box: single selection, plain or owner-drawn with fixed item height, and the list that a
// combo box drops down ("ComboLBox").
//
// Owner-drawn items are asked for as Windows asks: ODA_DRAWENTIRE when painting, and on a selection
// change the focus leaves the old item (ODA_FOCUS), the old item is deselected and the new one
// selected (ODA_SELECT each), and the focus comes to the new item (ODA_FOCUS). An empty list that
// has the focus asks to draw item -1 with ODA_FOCUS, so that its owner can show the focus.
#include "list_box.h"

#include <algorithm>
#include <cstring>

namespace user32 {

namespace {

constexpr int kTextMargin = 2;
constexpr int kWheelLines = 3;
constexpr size_t kMaxReserve = 1 << 20;
constexpr size_t kMaxItems = 0x7FFFFFF0;

} // namespace

ListBox::ListBox(HWND hwnd, const CREATESTRUCTA& cs)
    : Control(hwnd)
    , m_scrollBars(static_cast<DWORD>(cs.style) & (WS_VSCROLL | WS_HSCROLL))
{
}

ListBox::~ListBox() = default;

ListBox* ListBox::FromWindow(HWND hwnd)
{
    char name[16] = {};
    if (!GetClassNameA(hwnd, name, sizeof name))
        return nullptr;
    if (lstrcmpiA(name, "ListBox") != 0 && lstrcmpiA(name, "ComboLBox") != 0)
        return nullptr;
    // A subclassed list box still keeps our record behind its extra bytes.
    return static_cast<ListBox*>(Control::FromWindow(hwnd));
}

// ---- Owner and notifications --------------------------------------------------------------------

HWND ListBox::Owner() const
{
    return GetParent(ItemWindow());
}

void ListBox::Notify(UINT code)
{
    if (!m_combo)
        NotifyParent(Hwnd(), code);
}

// ---- Geometry -----------------------------------------------------------------------------------

RECT ListBox::Client() const
{
    RECT r = {};
    GetClientRect(Hwnd(), &r);
    return r;
}

int ListBox::PageSize() const
{
    return std::max(1, static_cast<int>(Client().bottom / m_itemHeight));
}

int ListBox::RowsShown() const
{
    return std::max(1, static_cast<int>((Client().bottom + m_itemHeight - 1) / m_itemHeight));
}

int ListBox::MaxTop() const
{
    return std::max(0, Count() - PageSize());
}

RECT ListBox::ItemRect(int index) const
{
    RECT c = Client();
    int width = std::max<int>(c.right, m_extent);
    int y = (index - m_top) * m_itemHeight;
    return {-m_hpos, y, width - m_hpos, y + m_itemHeight};
}

bool ListBox::ItemShown(int index) const
{
    return index >= m_top && index < m_top + RowsShown();
}

int ListBox::ItemFromPoint(POINT pt, bool clamp) const
{
    RECT c = Client();
    if (!clamp && (pt.x < 0 || pt.x >= c.right || pt.y < 0 || pt.y >= c.bottom))
        return -1;
    int row = pt.y < 0 ? 0 : pt.y / m_itemHeight;
    int index = m_top + row;
    if (index >= Count())
        return clamp && Count() ? Count() - 1 : -1;
    return index;
}

// ---- Items --------------------------------------------------------------------------------------

int ListBox::InsertItem(int index, std::string text, ULONG_PTR data)
{
    bool wasEmpty = m_items.empty();
    m_items.insert(m_items.begin() + index, Item {std::move(text), data});
    if (m_sel >= index)
        ++m_sel;
    if (!wasEmpty && m_caret >= index)
        ++m_caret;
    UpdateScrollBars();
    InvalidateFrom(index);
    return index;
}

int ListBox::AddItem(LPARAM lParam)
{
    std::string text;
    ULONG_PTR data = 0;
    if (HasStrings())
        text = std::string(TextArgument(lParam));
    else
        data = static_cast<ULONG_PTR>(lParam);
    if (m_items.size() >= kMaxItems)
        return LB_ERRSPACE;
    int index = Count();
    if ((Style() & LBS_SORT) && HasStrings()) {
        auto at = std::upper_bound(
            m_items.begin(), m_items.end(), text, [](const std::string& t, const Item& item) {
                return lstrcmpiA(t.c_str(), item.text.c_str()) < 0;
            });
        index = static_cast<int>(at - m_items.begin());
    } else if (Style() & LBS_SORT) {
        index = SortedPlaceByOwner(data);
        if (Destroyed())
            return LB_ERR;
    }
    return InsertItem(index, std::move(text), data);
}

int ListBox::SortedPlaceByOwner(ULONG_PTR data)
{
    // Items without strings are ordered by their owner, asked item by item.
    UINT id = static_cast<UINT>(GetDlgCtrlID(ItemWindow()));
    int index = 0;
    for (; index < Count() && !Destroyed(); ++index) {
        COMPAREITEMSTRUCT c = {OwnerType(), id, ItemWindow(), static_cast<UINT>(-1), data,
            static_cast<UINT>(index), m_items[static_cast<size_t>(index)].data, 0x0409};
        if (SendMessageA(Owner(), WM_COMPAREITEM, id, reinterpret_cast<LPARAM>(&c)) < 0)
            break;
    }
    return index;
}

void ListBox::SendDeleteItem(int index)
{
    // Windows NT tells of deleted items of owner-drawn lists only (Windows 95 of items with data).
    if (!OwnerDraw() || m_combo)
        return;
    ULONG_PTR data = m_items[static_cast<size_t>(index)].data;
    UINT id = static_cast<UINT>(GetDlgCtrlID(ItemWindow()));
    DELETEITEMSTRUCT d = {OwnerType(), id, static_cast<UINT>(index), ItemWindow(), data};
    SendMessageA(Owner(), WM_DELETEITEM, id, reinterpret_cast<LPARAM>(&d));
}

int ListBox::DeleteItem(int index)
{
    SendDeleteItem(index);
    if (Destroyed() || index >= Count())
        return LB_ERR;
    m_items.erase(m_items.begin() + index);
    if (m_sel == index)
        m_sel = -1;
    else if (m_sel > index)
        --m_sel;
    if (m_caret > index)
        --m_caret;
    m_caret = std::clamp(m_caret, 0, std::max(0, Count() - 1));
    m_top = std::min(m_top, MaxTop());
    UpdateScrollBars();
    InvalidateFrom(index);
    return Count();
}

void ListBox::ResetContent()
{
    for (int i = 0; i < Count() && OwnerDraw(); ++i) {
        SendDeleteItem(i);
        if (Destroyed())
            return;
    }
    m_items.clear();
    m_items.shrink_to_fit();
    m_sel = -1;
    m_caret = 0;
    m_top = 0;
    UpdateScrollBars();
    if (Visible())
        InvalidateRect(Hwnd(), nullptr, TRUE);
}

int ListBox::FindString(int start, LPARAM key, bool exact) const
{
    // Items without strings are found by their data.
    std::string_view text = TextArgument(key);
    int n = Count();
    if (n == 0)
        return LB_ERR;
    if (start < 0 || start >= n)
        start = -1;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        const Item& item = m_items[static_cast<size_t>(i)];
        if (!HasStrings()) {
            if (item.data == static_cast<ULONG_PTR>(key))
                return i;
            continue;
        }
        if (exact ? EqualsNoCase(item.text, text) : StartsWithNoCase(item.text, text))
            return i;
    }
    return LB_ERR;
}

LRESULT ListBox::GetText(int index, LPARAM buffer) const
{
    if (!ValidIndex(static_cast<WPARAM>(index)) || !buffer)
        return LB_ERR;
    const Item& item = m_items[static_cast<size_t>(index)];
    char* out = reinterpret_cast<char*>(buffer);
    if (!HasStrings()) {
        memcpy(out, &item.data, sizeof item.data);
        return sizeof item.data;
    }
    memcpy(out, item.text.data(), item.text.size());
    out[item.text.size()] = 0;
    return static_cast<LRESULT>(item.text.size());
}

// ---- Selection and caret ------------------------------------------------------------------------

UINT ListBox::ItemState(int index) const
{
    UINT state = 0;
    if (index >= 0 && index == m_sel)
        state |= ODS_SELECTED;
    if (m_caretShown && (index == m_caret || index < 0))
        state |= ODS_FOCUS;
    if (!Enabled())
        state |= ODS_DISABLED;
    return state;
}

void ListBox::ShowCaretItem(bool on)
{
    if (m_caretShown == on)
        return;
    m_caretShown = on;
    Redraw(m_items.empty() ? -1 : m_caret, ODA_FOCUS);
}

void ListBox::SetSelection(int index)
{
    int caret = index >= 0 ? index : m_caret;
    bool caretMoves = caret != m_caret;
    bool showCaret = m_caretShown;
    if (caretMoves && showCaret) {
        ShowCaretItem(false);
        if (Destroyed())
            return;
    }
    int old = m_sel;
    if (old != index && old >= 0) {
        m_sel = -1;
        Redraw(old, ODA_SELECT);
        if (Destroyed())
            return;
    }
    m_caret = caret;
    if (old != index) {
        m_sel = index;
        if (index >= 0)
            Redraw(index, ODA_SELECT);
        if (Destroyed())
            return;
    }
    if (caretMoves && showCaret)
        ShowCaretItem(true);
}

void ListBox::SelectByUser(int index)
{
    bool changed = index != m_sel;
    SetSelection(index);
    if (Destroyed())
        return;
    EnsureVisible(index);
    if (changed && (Style() & LBS_NOTIFY))
        Notify(LBN_SELCHANGE);
}

int ListBox::KeyTarget(UINT vk) const
{
    int n = Count();
    int caret = std::clamp(m_caret, 0, n - 1);
    int current = m_sel >= 0 ? m_sel : caret;
    bool none = m_sel < 0;
    int step = std::max(1, PageSize() - 1);
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        return none ? caret : std::max(0, current - 1);
    case VK_DOWN:
    case VK_RIGHT:
        return none ? caret : std::min(n - 1, current + 1);
    case VK_PRIOR:
        return std::max(0, current - step);
    case VK_NEXT:
        return std::min(n - 1, current + step);
    case VK_HOME:
        return 0;
    case VK_END:
        return n - 1;
    }
    return -1;
}

void ListBox::OnKeyDown(UINT vk)
{
    if (Style() & LBS_WANTKEYBOARDINPUT) {
        // The owner may take the key (-2), leave it to the list (-1) or name the item to go to.
        LRESULT r = SendMessageA(
            GetParent(Hwnd()), WM_VKEYTOITEM, MAKEWPARAM(vk, m_caret), reinterpret_cast<LPARAM>(Hwnd()));
        if (Destroyed() || r == -2)
            return;
        if (r >= 0 && r < Count()) {
            SelectByUser(static_cast<int>(r));
            return;
        }
    }
    // With items wider than the list, Left and Right scroll sideways.
    int room = static_cast<int>(Client().right);
    if ((vk == VK_LEFT || vk == VK_RIGHT) && (m_scrollBars & WS_HSCROLL) && m_extent > room) {
        SetHorizontalPos(m_hpos + (vk == VK_LEFT ? -m_averageWidth : m_averageWidth));
        return;
    }
    if (m_items.empty())
        return;
    int target = KeyTarget(vk);
    if (target >= 0)
        SelectByUser(target);
}

void ListBox::MoveByKey(UINT vk)
{
    if (m_items.empty())
        return;
    int target = KeyTarget(vk);
    if (target < 0)
        return;
    SetSelection(target);
    if (!Destroyed())
        EnsureVisible(target);
}

void ListBox::OnChar(char c)
{
    if (!HasStrings() && (Style() & LBS_WANTKEYBOARDINPUT)) {
        LRESULT r = SendMessageA(GetParent(Hwnd()), WM_CHARTOITEM, MAKEWPARAM(static_cast<BYTE>(c), m_caret),
            reinterpret_cast<LPARAM>(Hwnd()));
        if (!Destroyed() && r >= 0 && r < Count())
            SelectByUser(static_cast<int>(r));
        return;
    }
    if (m_items.empty() || !HasStrings() || static_cast<unsigned char>(c) < 0x20)
        return;
    char prefix[2] = {c, 0};
    int found = FindString(m_sel >= 0 ? m_sel : m_caret, reinterpret_cast<LPARAM>(prefix), false);
    if (found >= 0)
        SelectByUser(found);
}

// ---- Scrolling ----------------------------------------------------------------------------------

void ListBox::SetTop(int top)
{
    top = std::clamp(top, 0, MaxTop());
    if (top == m_top)
        return;
    m_top = top;
    UpdateScrollBars();
    if (Visible())
        InvalidateRect(Hwnd(), nullptr, TRUE);
}

void ListBox::EnsureVisible(int index)
{
    if (index < 0)
        return;
    if (index < m_top)
        SetTop(index);
    else if (index >= m_top + PageSize())
        SetTop(index - PageSize() + 1);
}

void ListBox::SetHorizontalPos(int pos)
{
    pos = std::clamp(pos, 0, std::max(0, m_extent - static_cast<int>(Client().right)));
    if (pos == m_hpos)
        return;
    m_hpos = pos;
    UpdateScrollBars();
    if (Visible())
        InvalidateRect(Hwnd(), nullptr, TRUE);
}

void ListBox::UpdateScrollBars()
{
    if (!m_redraw || m_updatingScrollBars) {
        m_scrollBarsStale = true;
        return;
    }
    m_updatingScrollBars = true;
    // Showing or hiding one bar resizes the client and may call for the other; a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        m_scrollBarsStale = false;
        UINT keep = (Style() & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
        if (m_scrollBars & WS_VSCROLL) {
            SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, std::max(0, Count() - 1),
                static_cast<UINT>(PageSize()), m_top, 0};
            SetScrollInfo(Hwnd(), SB_VERT, &si, TRUE);
        }
        if (Destroyed())
            break;
        if (m_scrollBars & WS_HSCROLL) {
            SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, std::max(0, m_extent - 1),
                static_cast<UINT>(std::max<LONG>(0, Client().right)), m_hpos, 0};
            SetScrollInfo(Hwnd(), SB_HORZ, &si, TRUE);
        }
        if (Destroyed() || !m_scrollBarsStale)
            break;
    }
    m_updatingScrollBars = false;
}

void ListBox::OnScroll(int bar, WPARAM wParam)
{
    int code = LOWORD(wParam);
    bool vertical = bar == SB_VERT;
    int pos = vertical ? m_top : m_hpos;
    int line = vertical ? 1 : m_averageWidth;
    int page = vertical ? PageSize() : std::max<int>(1, Client().right);
    int last = vertical ? MaxTop() : std::max(0, m_extent - static_cast<int>(Client().right));
    switch (code) {
    case SB_LINEUP:
        pos -= line;
        break;
    case SB_LINEDOWN:
        pos += line;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        pos = last;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = ThumbPosition(Hwnd(), bar, wParam);
        break;
    default:
        return;
    }
    if (vertical)
        SetTop(pos);
    else
        SetHorizontalPos(pos);
}

// ---- Drawing ------------------------------------------------------------------------------------

HBRUSH ListBox::PrepareDc(HDC dc)
{
    SelectObject(dc, ControlFont(Hwnd(), m_font));
    return ControlColorFrom(Owner(), Hwnd(), dc, WM_CTLCOLORLISTBOX);
}

void ListBox::DrawItem(HDC dc, int index, UINT action, UINT state, HBRUSH background)
{
    RECT r = ItemRect(std::max(index, 0));
    if (OwnerDraw() && !m_combo) {
        UINT id = static_cast<UINT>(GetDlgCtrlID(ItemWindow()));
        ULONG_PTR data = index >= 0 ? m_items[static_cast<size_t>(index)].data : 0;
        DRAWITEMSTRUCT dis
            = {OwnerType(), id, static_cast<UINT>(index), action, state, ItemWindow(), dc, r, data};
        int saved = SaveDC(dc);
        SendMessageA(Owner(), WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
        RestoreDC(dc, saved);
        return;
    }
    COLORREF text = GetTextColor(dc);
    int mode = SetBkMode(dc, TRANSPARENT);
    if (index >= 0 && (state & ODS_SELECTED)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        FillRect(dc, &r, background);
    }
    if (state & ODS_DISABLED)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    if (index >= 0) {
        const std::string& s = m_items[static_cast<size_t>(index)].text;
        int x = r.left + kTextMargin;
        if (Style() & LBS_USETABSTOPS)
            TabbedTextOutA(dc, x, r.top, s.data(), static_cast<int>(s.size()),
                static_cast<int>(m_tabs.size()), m_tabs.empty() ? nullptr : m_tabs.data(), x);
        else
            ExtTextOutA(dc, x, r.top, ETO_CLIPPED, &r, s.data(), static_cast<UINT>(s.size()), nullptr);
    }
    if (state & ODS_FOCUS)
        DrawFocusRect(dc, &r);
    SetBkMode(dc, mode);
    SetTextColor(dc, text);
}

void ListBox::Redraw(int index, UINT action)
{
    if (!Visible() || !ItemShown(std::max(index, 0)))
        return;
    HDC dc = GetDC(Hwnd());
    if (!dc)
        return;
    int saved = SaveDC(dc);
    HBRUSH background = PrepareDc(dc);
    if (!Destroyed())
        DrawItem(dc, index, action, ItemState(index), background);
    RestoreDC(dc, saved);
    ReleaseDC(Hwnd(), dc);
}

void ListBox::InvalidateFrom(int index)
{
    if (!Visible() || index >= m_top + RowsShown())
        return;
    RECT r = ItemRect(std::max(index, m_top));
    r.left = 0;
    r.bottom = Client().bottom;
    r.right = Client().right;
    InvalidateRect(Hwnd(), &r, TRUE);
}

void ListBox::Paint(HDC dc, const RECT& area)
{
    if (!m_redraw)
        return;
    HBRUSH background = PrepareDc(dc);
    FillRect(dc, &area, background);
    int first = m_top + std::max<int>(0, area.top) / m_itemHeight;
    int last = std::min(Count() - 1, m_top + (std::max<int>(1, area.bottom) - 1) / m_itemHeight);
    bool ownerDraw = OwnerDraw() && !m_combo;
    for (int i = first; i <= last && !Destroyed(); ++i) {
        UINT state = ItemState(i);
        // An owner hears of the focus on its own, after the items, as when the focus moves.
        if (ownerDraw)
            state &= ~static_cast<UINT>(ODS_FOCUS);
        DrawItem(dc, i, ODA_DRAWENTIRE, state, background);
    }
    if (!m_caretShown || Destroyed())
        return;
    int focus = m_items.empty() ? -1 : m_caret;
    if (focus < 0 || (ownerDraw && focus >= first && focus <= last))
        DrawItem(dc, focus, ODA_FOCUS, ItemState(focus), background);
}

// ---- Mouse --------------------------------------------------------------------------------------

void ListBox::OnButtonDown(POINT pt, bool doubleClick)
{
    if (GetFocus() != Hwnd()) {
        SetFocus(Hwnd());
        if (Destroyed())
            return;
    }
    m_tracking = doubleClick ? Tracking::DoubleClick : Tracking::Click;
    m_trackingSelected = false;
    SetCapture(Hwnd());
    int index = ItemFromPoint(pt, false);
    if (index < 0)
        return;
    SetSelection(index);
    if (Destroyed())
        return;
    EnsureVisible(index);
    m_trackingSelected = true;
    if (doubleClick && (Style() & LBS_NOTIFY))
        Notify(LBN_DBLCLK);
}

void ListBox::OnMouseMove(POINT pt)
{
    if (m_tracking == Tracking::None || m_items.empty())
        return;
    RECT c = Client();
    int index;
    if (pt.y < 0) {
        SetTop(m_top - 1);
        index = m_top;
    } else if (pt.y >= c.bottom) {
        SetTop(m_top + 1);
        index = std::min(Count() - 1, m_top + PageSize() - 1);
    } else {
        index = ItemFromPoint(pt, true);
    }
    if (index < 0 || index == m_sel)
        return;
    SetSelection(index);
    m_trackingSelected = true;
}

void ListBox::OnButtonUp(POINT)
{
    if (m_tracking == Tracking::None)
        return;
    Tracking was = m_tracking;
    m_tracking = Tracking::None;
    ReleaseCapture();
    if (was == Tracking::Click && m_trackingSelected && (Style() & LBS_NOTIFY))
        Notify(LBN_SELCHANGE);
}

void ListBox::BeginDroppedTracking(bool buttonDown)
{
    m_dropped = true;
    m_droppedButtonDown = buttonDown;
    m_droppedCapture = true;
    SetCapture(Hwnd());
}

void ListBox::EndDroppedTracking()
{
    m_dropped = false;
    m_droppedButtonDown = false;
    if (m_droppedCapture) {
        m_droppedCapture = false;
        if (GetCapture() == Hwnd())
            ReleaseCapture();
    }
}

void ListBox::OnDroppedMouseMove(POINT pt)
{
    if (!m_droppedCapture) {
        // Back from the scroll bar, which took the mouse for a while.
        m_droppedCapture = true;
        SetCapture(Hwnd());
    }
    int index = ItemFromPoint(pt, false);
    if (index >= 0 && index != m_sel) {
        SetSelection(index);
        if (!Destroyed())
            EnsureVisible(index);
    }
}

void ListBox::OnDroppedButtonDown(POINT pt)
{
    RECT c = Client();
    if (PtInRect(&c, pt)) {
        int index = ItemFromPoint(pt, false);
        if (index >= 0)
            SetSelection(index);
        return;
    }
    POINT screen = pt;
    ClientToScreen(Hwnd(), &screen);
    RECT window = {};
    GetWindowRect(Hwnd(), &window);
    if (PtInRect(&window, screen)) {
        // The list's own scroll bar: let the window manager run it, and take the mouse back after.
        m_droppedCapture = false;
        ReleaseCapture();
        LPARAM where = MAKELPARAM(screen.x, screen.y);
        LRESULT hit = SendMessageA(Hwnd(), WM_NCHITTEST, 0, where);
        DefWindowProcA(Hwnd(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), where);
        return;
    }
    m_combo->ListCancelled();
}

void ListBox::OnDroppedButtonUp(POINT pt)
{
    bool opening = m_droppedButtonDown;
    m_droppedButtonDown = false;
    RECT c = Client();
    if (PtInRect(&c, pt)) {
        int index = ItemFromPoint(pt, false);
        if (index >= 0) {
            m_combo->ListPicked(index);
            return;
        }
    }
    if (opening)
        m_combo->ListOpeningClickEnded();
}

// ---- Fonts, heights, tab stops ------------------------------------------------------------------

void ListBox::SetFont(HFONT font, bool redraw)
{
    m_font = font;
    FontMetrics m = MeasureFont(ControlFont(Hwnd(), font));
    m_averageWidth = m.averageWidth;
    if (!OwnerDraw())
        m_itemHeight = std::clamp(m.height, 1, 255);
    Relayout(redraw);
}

void ListBox::Relayout(bool redraw)
{
    // A new item height may leave part of an item showing at the bottom.
    RECT w = {};
    GetWindowRect(Hwnd(), &w);
    SetWindowPos(Hwnd(), nullptr, 0, 0, w.right - w.left, IntegralHeight(w.bottom - w.top),
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (Destroyed())
        return;
    m_top = std::min(m_top, MaxTop());
    UpdateScrollBars();
    if (redraw && Visible())
        InvalidateRect(Hwnd(), nullptr, TRUE);
}

void ListBox::MeasureOwnerDrawItems()
{
    // The owner is asked once; its default answer is the height of its own font, as a dialog's
    // owner-drawn list shows rows of the dialog's text.
    HWND owner = Owner();
    HFONT ownerFont = owner ? reinterpret_cast<HFONT>(SendMessageA(owner, WM_GETFONT, 0, 0)) : nullptr;
    UINT id = static_cast<UINT>(GetDlgCtrlID(ItemWindow()));
    MEASUREITEMSTRUCT mis = {OwnerType(), id, 0, static_cast<UINT>(std::max<LONG>(0, Client().right)),
        static_cast<UINT>(MeasureFont(ControlFont(Hwnd(), ownerFont)).height), 0};
    if (owner)
        SendMessageA(owner, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis));
    m_itemHeight = std::clamp<int>(static_cast<int>(mis.itemHeight), 1, 255);
}

int ListBox::IntegralHeight(int windowHeight) const
{
    if (m_combo || (Style() & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)))
        return windowHeight;
    RECT w = {}, c = {};
    GetWindowRect(Hwnd(), &w);
    GetClientRect(Hwnd(), &c);
    int frame = static_cast<int>((w.bottom - w.top) - c.bottom);
    int client = windowHeight - frame;
    // A list lower than one item is left as it is: shrinking it would show nothing at all.
    if (client < m_itemHeight)
        return windowHeight;
    return windowHeight - client % m_itemHeight;
}

void ListBox::KeepIntegralHeight()
{
    // A change of frame, such as a scroll bar coming or going, changes the client without a resize.
    RECT w = {};
    GetWindowRect(Hwnd(), &w);
    int height = IntegralHeight(w.bottom - w.top);
    if (height != w.bottom - w.top)
        SetWindowPos(
            Hwnd(), nullptr, 0, 0, w.right - w.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ListBox::SetTabStops(int count, const INT* stops)
{
    m_tabs.clear();
    if (count < 0 || (count > 0 && !stops))
        return;
    // Tab stops come in dialog units of the list's font: a quarter of its average character width.
    count = std::min(count, 256);
    for (int i = 0; i < count; ++i)
        m_tabs.push_back(stops[i] * m_averageWidth / 4);
    if (count == 0)
        m_tabs.push_back(32 * m_averageWidth / 4);
}

// ---- Window messages ----------------------------------------------------------------------------

void ListBox::OnNcCreate()
{
    // In the three-dimensional look a bordered list is sunken instead; a dropped list keeps its line.
    if ((Style() & WS_BORDER) && !(Style() & LBS_COMBOBOX)) {
        SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(Style() & ~static_cast<DWORD>(WS_BORDER)));
        SetWindowLongA(Hwnd(), GWL_EXSTYLE, GetWindowLongA(Hwnd(), GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    }
}

LRESULT ListBox::OnCreate()
{
    if (OwnerDraw() && !m_combo)
        MeasureOwnerDrawItems();
    if (Destroyed())
        return -1;
    SetFont(nullptr, false);
    return 0;
}

void ListBox::OnDestroy()
{
    for (int i = 0; i < Count() && OwnerDraw() && !Destroyed(); ++i)
        SendDeleteItem(i);
}

void ListBox::OnPaint(HDC given)
{
    // A DC in wParam asks for the list drawn into it.
    if (given) {
        int saved = SaveDC(given);
        Paint(given, Client());
        RestoreDC(given, saved);
        return;
    }
    PAINTSTRUCT ps;
    if (HDC dc = BeginPaint(Hwnd(), &ps)) {
        Paint(dc, ps.rcPaint);
        EndPaint(Hwnd(), &ps);
    }
}

void ListBox::OnSize()
{
    KeepIntegralHeight();
    if (Destroyed())
        return;
    m_top = std::min(m_top, MaxTop());
    m_hpos = std::clamp(m_hpos, 0, std::max(0, m_extent - static_cast<int>(Client().right)));
    UpdateScrollBars();
    if (Visible())
        InvalidateRect(Hwnd(), nullptr, TRUE);
}

void ListBox::OnSetRedraw(bool redraw)
{
    m_redraw = redraw;
    if (!m_redraw)
        return;
    if (m_scrollBarsStale)
        UpdateScrollBars();
    InvalidateRect(Hwnd(), nullptr, TRUE);
}

void ListBox::OnSetFocus()
{
    if (m_combo) {
        SetFocus(m_combo->ComboWindow());
        return;
    }
    m_focus = true;
    ShowCaretItem(true);
    if (!Destroyed())
        Notify(LBN_SETFOCUS);
}

void ListBox::OnKillFocus()
{
    m_focus = false;
    if (m_tracking != Tracking::None) {
        m_tracking = Tracking::None;
        if (GetCapture() == Hwnd())
            ReleaseCapture();
    }
    ShowCaretItem(false);
    if (!Destroyed() && !m_combo)
        Notify(LBN_KILLFOCUS);
}

void ListBox::OnCaptureChanged(HWND capture)
{
    if (capture == Hwnd())
        return;
    m_tracking = Tracking::None;
    if (m_dropped && m_droppedCapture) {
        m_droppedCapture = false;
        if (m_combo)
            m_combo->ListCancelled();
    }
}

LRESULT ListBox::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= LB_ADDSTRING && msg <= LB_ITEMFROMPOINT)
        return HandleListMessage(msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        OnNcCreate();
        return Default(msg, wParam, lParam);
    case WM_CREATE:
        return OnCreate();
    case WM_DESTROY:
        OnDestroy();
        return Default(msg, wParam, lParam);
    case WM_PAINT:
    case WM_PRINTCLIENT:
        OnPaint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        OnSize();
        return 0;
    case WM_WINDOWPOSCHANGING: {
        Default(msg, wParam, lParam);
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!(pos->flags & SWP_NOSIZE))
            pos->cy = IntegralHeight(pos->cy);
        return 0;
    }
    case WM_SETFONT:
        SetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SETREDRAW:
        OnSetRedraw(wParam != 0);
        return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
        if (Visible())
            InvalidateRect(Hwnd(), nullptr, TRUE);
        return Default(msg, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
        return m_combo ? MA_NOACTIVATE : Default(msg, wParam, lParam);
    case WM_SETFOCUS:
        OnSetFocus();
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus();
        return 0;
    case WM_KEYDOWN:
        if (!m_combo)
            OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        if (!m_combo)
            OnChar(static_cast<char>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (m_dropped)
            OnDroppedButtonDown(PointFromLParam(lParam));
        else if (!m_combo)
            OnButtonDown(PointFromLParam(lParam), msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        if (m_dropped)
            OnDroppedMouseMove(PointFromLParam(lParam));
        else
            OnMouseMove(PointFromLParam(lParam));
        return 0;
    case WM_NCMOUSEMOVE:
        if (m_dropped && !m_droppedCapture) {
            m_droppedCapture = true;
            SetCapture(Hwnd());
        }
        return Default(msg, wParam, lParam);
    case WM_LBUTTONUP:
        if (m_dropped)
            OnDroppedButtonUp(PointFromLParam(lParam));
        else
            OnButtonUp(PointFromLParam(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        SetTop(m_top - TakeWheelNotches(m_wheelRest, GET_WHEEL_DELTA_WPARAM(wParam)) * kWheelLines);
        return 0;
    case WM_VSCROLL:
        OnScroll(SB_VERT, wParam);
        return 0;
    case WM_HSCROLL:
        OnScroll(SB_HORZ, wParam);
        return 0;
    }
    return Default(msg, wParam, lParam);
}

// ---- List messages ------------------------------------------------------------------------------

LRESULT ListBox::OnInsertString(int index, LPARAM lParam)
{
    if (index == -1)
        index = Count();
    if (index < 0 || index > Count())
        return LB_ERR;
    if (HasStrings())
        return InsertItem(index, std::string(TextArgument(lParam)), 0);
    return InsertItem(index, std::string(), static_cast<ULONG_PTR>(lParam));
}

LRESULT ListBox::OnSetCurSel(WPARAM index)
{
    if (static_cast<int>(index) == -1) {
        SetSelection(-1);
        return LB_ERR;
    }
    if (!ValidIndex(index))
        return LB_ERR;
    SetSelection(static_cast<int>(index));
    if (!Destroyed())
        EnsureVisible(static_cast<int>(index));
    return static_cast<LRESULT>(index);
}

LRESULT ListBox::OnGetTextLength(WPARAM index) const
{
    if (!ValidIndex(index))
        return LB_ERR;
    return HasStrings() ? static_cast<LRESULT>(ItemText(static_cast<int>(index)).size()) : sizeof(ULONG_PTR);
}

LRESULT ListBox::OnSetItemData(WPARAM index, ULONG_PTR data)
{
    if (static_cast<int>(index) == -1) {
        for (Item& item : m_items)
            item.data = data;
        return TRUE;
    }
    if (!ValidIndex(index))
        return LB_ERR;
    m_items[index].data = data;
    return TRUE;
}

LRESULT ListBox::OnGetItemRect(WPARAM index, RECT* r) const
{
    if (!r || !ValidIndex(index))
        return LB_ERR;
    *r = ItemRect(static_cast<int>(index));
    return 1;
}

LRESULT ListBox::OnItemFromPoint(POINT pt) const
{
    int index = ItemFromPoint(pt, true);
    RECT c = Client();
    bool outside = index < 0 || !PtInRect(&c, pt) || ItemFromPoint(pt, false) < 0;
    return MAKELONG(static_cast<WORD>(std::max(index, 0)), outside ? 1 : 0);
}

LRESULT ListBox::OnSetCaretIndex(WPARAM index)
{
    if (!ValidIndex(index))
        return LB_ERR;
    if (m_caretShown) {
        ShowCaretItem(false);
        m_caret = static_cast<int>(index);
        ShowCaretItem(true);
    } else {
        m_caret = static_cast<int>(index);
    }
    if (!Destroyed())
        EnsureVisible(m_caret);
    return LB_OKAY;
}

LRESULT ListBox::OnSetItemHeight(int height)
{
    if (height <= 0 || height > 255)
        return LB_ERR;
    m_itemHeight = height;
    Relayout(true);
    return LB_OKAY;
}

LRESULT ListBox::OnSelectString(int start, LPARAM key)
{
    if (HasStrings() && !key)
        return LB_ERR;
    int found = FindString(start, key, false);
    if (found < 0)
        return LB_ERR;
    SetSelection(found);
    if (!Destroyed())
        EnsureVisible(found);
    return found;
}

void ListBox::OnSetHorizontalExtent(int extent)
{
    m_extent = std::max(0, extent);
    m_hpos = std::clamp(m_hpos, 0, std::max(0, m_extent - static_cast<int>(Client().right)));
    UpdateScrollBars();
    if (Visible())
        InvalidateRect(Hwnd(), nullptr, TRUE);
}

LRESULT ListBox::HandleListMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case LB_ADDSTRING:
        return AddItem(lParam);
    case LB_INSERTSTRING:
        return OnInsertString(static_cast<int>(wParam), lParam);
    case LB_DELETESTRING:
        return ValidIndex(wParam) ? DeleteItem(static_cast<int>(wParam)) : LB_ERR;
    case LB_RESETCONTENT:
        ResetContent();
        return 0;
    case LB_GETCOUNT:
        return Count();
    case LB_GETCURSEL:
        return m_sel;
    case LB_SETCURSEL:
        return OnSetCurSel(wParam);
    case LB_GETSEL:
        return ValidIndex(wParam) ? (static_cast<int>(wParam) == m_sel ? 1 : 0) : LB_ERR;
    case LB_SETSEL:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
    case LB_SETCOUNT:
    case LB_DIR:
    case LB_ADDFILE:
        return LB_ERR; // single selection, strings kept: these do not apply
    case LB_GETTEXT:
        return GetText(static_cast<int>(wParam), lParam);
    case LB_GETTEXTLEN:
        return OnGetTextLength(wParam);
    case LB_GETITEMDATA:
        return ValidIndex(wParam) ? static_cast<LRESULT>(m_items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
        return OnSetItemData(wParam, static_cast<ULONG_PTR>(lParam));
    case LB_GETITEMRECT:
        return OnGetItemRect(wParam, reinterpret_cast<RECT*>(lParam));
    case LB_ITEMFROMPOINT:
        return OnItemFromPoint(PointFromLParam(lParam));
    case LB_GETTOPINDEX:
        return m_top;
    case LB_SETTOPINDEX:
        if (!ValidIndex(wParam) && !(wParam == 0 && m_items.empty()))
            return LB_ERR;
        SetTop(static_cast<int>(wParam));
        return LB_OKAY;
    case LB_GETCARETINDEX:
        return m_caret;
    case LB_SETCARETINDEX:
        return OnSetCaretIndex(wParam);
    case LB_GETANCHORINDEX:
        return m_sel;
    case LB_SETANCHORINDEX:
        return ValidIndex(wParam) ? LB_OKAY : LB_ERR;
    case LB_GETITEMHEIGHT:
        return m_itemHeight;
    case LB_SETITEMHEIGHT:
        return OnSetItemHeight(LOWORD(lParam));
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        if (HasStrings() && !lParam)
            return LB_ERR;
        return FindString(static_cast<int>(wParam), lParam, msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING:
        return OnSelectString(static_cast<int>(wParam), lParam);
    case LB_GETHORIZONTALEXTENT:
        return m_extent;
    case LB_SETHORIZONTALEXTENT:
        OnSetHorizontalExtent(static_cast<int>(wParam));
        return 0;
    case LB_SETTABSTOPS:
        SetTabStops(static_cast<int>(wParam), reinterpret_cast<const INT*>(lParam));
        if (Visible())
            InvalidateRect(Hwnd(), nullptr, TRUE);
        return TRUE;
    case LB_SETCOLUMNWIDTH:
        return 0;
    case LB_INITSTORAGE:
        m_items.reserve(std::min(m_items.size() + static_cast<size_t>(wParam), kMaxReserve));
        return static_cast<LRESULT>(m_items.capacity());
    case LB_GETLOCALE:
    case LB_SETLOCALE:
        return 0x0409;
    }
    return Default(msg, wParam, lParam);
}

void RegisterListBoxClass()
{
    WNDCLASSEXA wc = ControlClass(WC_LISTBOXA, Control::Procedure<ListBox>, CS_DBLCLKS);
    RegisterSystemClass(wc);
    WNDCLASSEXA popup = ControlClass("ComboLBox", Control::Procedure<ListBox>, CS_DBLCLKS | CS_SAVEBITS);
    RegisterSystemClass(popup);
}

} // namespace user32
