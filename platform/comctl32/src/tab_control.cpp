// The tab control: one row of tabs over a raised body, drawn in the classic look.
#include "comctl32.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace comctl32 {

namespace {

// The selected tab grows by this much to the sides and upwards, and one pixel down into the body.
constexpr int kSelectedGrow = 2;
// The body's frame and the gap inside it that TCM_ADJUSTRECT leaves around the display area.
constexpr int kBodyInset = 4;

// What the caller sets for one tab, plus the place Layout gives it. The rect is stale whenever
// TabControl::laidOut is false, so code that reads it calls Layout first.
struct TabItem {
    std::string text;
    LPARAM param = 0;
    DWORD state = 0;
    int image = -1;
    RECT rect = {}; // as an unselected tab; the selected one grows by kSelectedGrow
};

// The state of one control window, allocated on WM_NCCREATE and deleted on WM_NCDESTROY. Every
// change to items must keep selected either -1, for no selection, or a valid index, because
// HitTest and Paint index items with it unchecked beyond the sign.
struct TabControl {
    HWND hwnd = nullptr;
    std::vector<TabItem> items;
    int selected = -1;
    // Borrowed from whoever sent WM_SETFONT; the control does not delete it. Null means the system
    // font, see FontOf.
    HFONT font = nullptr;
    SIZE padding = {6, 3};
    // A lower bound on each tab's full width, padding included; 0 sets no bound.
    int minWidth = 0;
    // False means the item rects and bodyTop are out of date; Layout rebuilds them on the next
    // use.
    bool laidOut = false;
    int bodyTop = 0;
};

// The state pointer lives in the window's extra bytes. It is null before WM_NCCREATE stores it and
// after WM_NCDESTROY clears it.
TabControl* Data(HWND hwnd)
{
    return reinterpret_cast<TabControl*>(GetWindowLongPtrA(hwnd, 0));
}

HFONT FontOf(const TabControl& tc)
{
    return tc.font ? tc.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Measures the tabs and places them left to right, doing nothing while the last result still
// holds. With a 16 pixel font, the default padding and a 30 pixel text, the first tab is 30 + 12 =
// 42 wide and 16 + 6 = 22 high: {2, 2, 44, 24}. The next starts at x 44 and bodyTop is 24.
void Layout(TabControl& tc)
{
    if (tc.laidOut)
        return;
    HDC dc = GetDC(tc.hwnd);
    HGDIOBJ old = SelectObject(dc, FontOf(tc));
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    int height = tm.tmHeight + 2 * tc.padding.cy;
    // Starting this far in leaves room for a selected first tab to grow to x 0 and y 0 without
    // being clipped.
    int top = kSelectedGrow;
    int x = kSelectedGrow;
    for (TabItem& item : tc.items) {
        RECT extent = {0, 0, 0, 0};
        // DT_CALCRECT draws nothing; it only writes the text's size into extent.
        DrawTextA(dc, item.text.c_str(), -1, &extent, DT_SINGLELINE | DT_CALCRECT);
        int width = std::max<int>(extent.right + 2 * tc.padding.cx, tc.minWidth);
        item.rect = {x, top, x + width, top + height};
        x += width;
    }
    // The caller's font must not stay selected in a DC that is being released.
    SelectObject(dc, old);
    ReleaseDC(tc.hwnd, dc);
    tc.bodyTop = top + height;
    tc.laidOut = true;
}

// For changes that can move tabs. It only marks the layout stale, so inserting ten tabs in a row
// costs one measurement, made when something next needs the positions.
void Relayout(TabControl& tc)
{
    tc.laidOut = false;
    InvalidateRect(tc.hwnd, nullptr, TRUE);
}

// The rect a tab takes while selected: {44, 2, 86, 24} becomes {42, 0, 88, 25}. It overlaps each
// neighbour by two pixels, and its last row is the body's top edge.
RECT SelectedRect(const TabItem& item)
{
    RECT r = item.rect;
    InflateRect(&r, kSelectedGrow, 0);
    r.top -= kSelectedGrow;
    r.bottom += 1;
    return r;
}

int HitTest(TabControl& tc, POINT pt)
{
    Layout(tc);
    // The selected tab is tried first because it is drawn over its neighbours. If it starts at x
    // 44, a click at x 43 belongs to it, although the tab on its left also contains that point.
    if (tc.selected >= 0) {
        RECT r = SelectedRect(tc.items[static_cast<size_t>(tc.selected)]);
        if (PtInRect(&r, pt))
            return tc.selected;
    }
    for (size_t i = 0; i < tc.items.size(); ++i) {
        if (PtInRect(&tc.items[i].rect, pt))
            return static_cast<int>(i);
    }
    return -1;
}

// Sends rather than posts, so the header can live on the stack and the parent's answer comes back
// to the caller. The parent may do anything meanwhile, including destroying this window.
LRESULT Notify(HWND hwnd, UINT code)
{
    NMHDR header = {hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
    return SendMessageA(GetParent(hwnd), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// A change the user asked for: the parent may refuse it.
void Choose(HWND hwnd, int index)
{
    TabControl* tc = Data(hwnd);
    // A click that hit no tab arrives here as -1 and is dropped. Choosing the tab that is already
    // selected sends no notifications.
    if (!tc || index < 0 || index >= static_cast<int>(tc->items.size()) || index == tc->selected)
        return;
    // A nonzero answer from the parent is the refusal; the selection is still untouched at this
    // point.
    if (Notify(hwnd, TCN_SELCHANGING))
        return;
    // The parent may have destroyed the window or deleted tabs while it handled the notification,
    // so the pointer is fetched again and the index checked against the current count.
    if (!IsWindow(hwnd) || !(tc = Data(hwnd)) || index >= static_cast<int>(tc->items.size()))
        return;
    // Stored before TCN_SELCHANGE goes out, so that a parent asking for TCM_GETCURSEL in its
    // handler gets the new tab. Nothing may use tc after that last notification.
    tc->selected = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, TCN_SELCHANGE);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, int color)
{
    // Inclusive of both ends; one of the two directions is a single pixel wide.
    RECT r = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    if (r.right > r.left && r.bottom > r.top)
        FillRect(dc, &r, GetSysColorBrush(color));
}

// The raised edge: light on the left and top, two dark lines on the right and bottom. The light
// lines stop a pixel short, leaving the outer corners to the dark ones. With left 0 and right 100,
// the top line covers x 0 to 98 and the dark edge is x 99.
void DrawBody(HDC dc, RECT r)
{
    Line(dc, r.left, r.top, r.right - 2, r.top, COLOR_3DHILIGHT);
    Line(dc, r.left, r.top, r.left, r.bottom - 2, COLOR_3DHILIGHT);
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, COLOR_3DDKSHADOW);
    Line(dc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, COLOR_3DDKSHADOW);
    Line(dc, r.right - 2, r.top + 1, r.right - 2, r.bottom - 2, COLOR_3DSHADOW);
    Line(dc, r.left + 1, r.bottom - 2, r.right - 2, r.bottom - 2, COLOR_3DSHADOW);
}

// A tab's frame: light on the left and top with cut corners, dark on the right; open at the bottom.
void DrawTabFrame(HDC dc, RECT r)
{
    // The rect's bottom is exclusive, whereas Line includes its end points.
    int bottom = r.bottom - 1;
    Line(dc, r.left, r.top + 2, r.left, bottom, COLOR_3DHILIGHT);
    Line(dc, r.left + 1, r.top + 1, r.left + 1, r.top + 1, COLOR_3DHILIGHT);
    // The top line stops two pixels from each side, and the single pixels before and after it cut
    // the corners. For a tab from 0 to 40 it runs from x 2 to 37, with corner pixels at 1 and 38
    // one row lower.
    Line(dc, r.left + 2, r.top, r.right - 3, r.top, COLOR_3DHILIGHT);
    Line(dc, r.right - 2, r.top + 1, r.right - 2, r.top + 1, COLOR_3DDKSHADOW);
    Line(dc, r.right - 1, r.top + 2, r.right - 1, bottom, COLOR_3DDKSHADOW);
    Line(dc, r.right - 2, r.top + 2, r.right - 2, bottom, COLOR_3DSHADOW);
}

void DrawLabel(HDC dc, const TabItem& item, RECT r, bool enabled)
{
    SetBkMode(dc, TRANSPARENT);
    UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    // Disabled text looks engraved: a light copy one pixel down and to the right, then the gray
    // text over it. The transparent background keeps the second drawing from wiping out the first.
    if (!enabled) {
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextA(dc, item.text.c_str(), -1, &shadow, format);
    }
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, item.text.c_str(), -1, &r, format);
}

void Paint(HWND hwnd)
{
    TabControl* tc = Data(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc || !tc) {
        EndPaint(hwnd, &ps);
        return;
    }
    // Must come before the body is drawn, since it sets bodyTop.
    Layout(*tc);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    DrawBody(dc, {client.left, tc->bodyTop, client.right, client.bottom});

    HGDIOBJ oldFont = SelectObject(dc, FontOf(*tc));
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    // Unselected tabs go first. The selected one overlaps them and the body's top edge, so it has
    // to be drawn last.
    for (size_t i = 0; i < tc->items.size(); ++i) {
        if (static_cast<int>(i) == tc->selected)
            continue;
        const TabItem& item = tc->items[i];
        DrawTabFrame(dc, item.rect);
        RECT label = item.rect;
        label.top += 1;
        DrawLabel(dc, item, label, enabled);
    }
    if (tc->selected >= 0) {
        const TabItem& item = tc->items[static_cast<size_t>(tc->selected)];
        RECT r = SelectedRect(item);
        // The selected tab covers the body's top edge beneath it, so that it joins the body.
        RECT inside = {r.left + 1, r.top + 1, r.right - 2, r.bottom};
        // Filled before the frame is drawn, because the area includes the frame's top left corner
        // pixel.
        FillRect(dc, &inside, GetSysColorBrush(COLOR_3DFACE));
        DrawTabFrame(dc, r);
        RECT label = item.rect;
        // Unselected labels lose a row at the top and this one gains a row, so its centred text
        // sits about a pixel higher than theirs.
        label.top -= 1;
        DrawLabel(dc, item, label, enabled);
        if (GetFocus() == hwnd) {
            // Around the label, a pixel clear of its letters.
            RECT text = {0, 0, 0, 0};
            DrawTextA(dc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_CALCRECT);
            int x = label.left + ((label.right - label.left) - text.right) / 2;
            int y = label.top + ((label.bottom - label.top) - text.bottom) / 2;
            RECT focus = {x - 2, y - 1, x + text.right + 2, y + text.bottom + 1};
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            DrawFocusRect(dc, &focus);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Turns a window rect into its display area, or the reverse when larger is set. With bodyTop 24,
// {0, 0, 200, 100} becomes {4, 28, 196, 96}, and larger turns that back. Each edge is only
// shifted, so the rect may be in any coordinates.
void AdjustRect(TabControl& tc, BOOL larger, RECT* r)
{
    Layout(tc);
    int sign = larger ? -1 : 1;
    r->left += sign * kBodyInset;
    r->right -= sign * kBodyInset;
    r->bottom -= sign * kBodyInset;
    r->top += sign * (tc.bodyTop + kBodyInset);
}

BOOL GetItem(const TabControl& tc, int index, TCITEMA* out)
{
    if (!out || index < 0 || index >= static_cast<int>(tc.items.size()))
        return FALSE;
    const TabItem& item = tc.items[static_cast<size_t>(index)];
    // Text that is too long is cut to leave room for the terminator: a cchTextMax of 4 turns
    // "Second" into "Sec". The check for a positive size comes first because 0 - 1 would become a
    // huge size_t.
    if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        size_t n = std::min(item.text.size(), static_cast<size_t>(out->cchTextMax - 1));
        memcpy(out->pszText, item.text.data(), n);
        out->pszText[n] = 0;
    }
    if (out->mask & TCIF_PARAM)
        out->lParam = item.param;
    if (out->mask & TCIF_IMAGE)
        out->iImage = item.image;
    if (out->mask & TCIF_STATE)
        out->dwState = item.state & out->dwStateMask;
    return TRUE;
}

// Changes only the fields named in the mask; the others keep their values, which for a new tab are
// TabItem's defaults. The text is copied, so the caller may reuse its buffer.
void SetItem(TabItem& item, const TCITEMA& in)
{
    if (in.mask & TCIF_TEXT)
        item.text = in.pszText ? in.pszText : "";
    if (in.mask & TCIF_PARAM)
        item.param = in.lParam;
    if (in.mask & TCIF_IMAGE)
        item.image = in.iImage;
    // Bits outside dwStateMask survive. State 0101 with mask 0011 and new bits 0010 becomes 0110.
    if (in.mask & TCIF_STATE)
        item.state = (item.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

LRESULT Insert(TabControl& tc, int index, const TCITEMA* in)
{
    if (!in || index < 0)
        return -1;
    // An index past the end appends: 99 with three tabs inserts at 3, and 3 is what the caller
    // gets back.
    size_t at = std::min(static_cast<size_t>(index), tc.items.size());
    TabItem item;
    SetItem(item, *in);
    tc.items.insert(tc.items.begin() + static_cast<ptrdiff_t>(at), std::move(item));
    // The first tab is selected as it arrives; later ones keep the selection on its tab.
    if (tc.selected < 0)
        tc.selected = 0;
    else if (static_cast<int>(at) <= tc.selected)
        ++tc.selected;
    Relayout(tc);
    return static_cast<LRESULT>(at);
}

// Deleting the selected tab leaves none selected; no neighbour takes its place and the parent is
// not notified. Deleting an earlier one moves the index along with its tab, from 2 to 1 when tab 0
// goes.
BOOL Delete(TabControl& tc, int index)
{
    if (index < 0 || index >= static_cast<int>(tc.items.size()))
        return FALSE;
    tc.items.erase(tc.items.begin() + index);
    if (tc.selected == index)
        tc.selected = -1;
    else if (tc.selected > index)
        --tc.selected;
    Relayout(tc);
    return TRUE;
}

LRESULT KeyDown(HWND hwnd, TabControl& tc, WPARAM key)
{
    int count = static_cast<int>(tc.items.size());
    int target = tc.selected;
    switch (key) {
    case VK_LEFT:
        target = tc.selected - 1;
        break;
    case VK_RIGHT:
        target = tc.selected + 1;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    default:
        return 0;
    }
    // Arrows stop at the ends instead of wrapping. With nothing selected, Right goes from -1 to 0
    // and Left gives -2, which is dropped, as are Home and End in an empty control.
    if (target >= 0 && target < count)
        Choose(hwnd, target);
    return 0;
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TabControl* tc = Data(hwnd);
    // Messages can arrive before WM_NCCREATE and after WM_NCDESTROY, when there is no state to
    // work on; they get the default handling.
    if (!tc) {
        if (msg != WM_NCCREATE)
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        tc = new TabControl;
        tc->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(tc));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_NCDESTROY:
        // Cleared before the delete, so that any later message finds null instead of a freed
        // pointer.
        SetWindowLongPtrA(hwnd, 0, 0);
        delete tc;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT covers every pixel
    case WM_SETFONT:
        tc->font = reinterpret_cast<HFONT>(wParam);
        // Marked stale even when no redraw is asked for, as the next query must use the new font.
        tc->laidOut = false;
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(tc->font);
    case WM_SIZE:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Without DLGC_WANTARROWS a dialog would use the arrow keys to move the focus, and KeyDown
        // would not see them.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks comes as this message and must
    // choose a tab too.
    case WM_LBUTTONDBLCLK: {
        DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        if ((style & TCS_FOCUSONBUTTONDOWN) && !(style & TCS_FOCUSNEVER))
            SetFocus(hwnd);
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // SetFocus sends messages to other windows, which may destroy this one, so the state is
        // looked up again instead of using tc.
        if (Data(hwnd))
            Choose(hwnd, HitTest(*Data(hwnd), pt));
        return 0;
    }
    case WM_KEYDOWN:
        return KeyDown(hwnd, *tc, wParam);
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(tc->items.size());
    case TCM_GETITEMA:
        return GetItem(*tc, static_cast<int>(wParam), reinterpret_cast<TCITEMA*>(lParam));
    case TCM_SETITEMA: {
        int index = static_cast<int>(wParam);
        auto* in = reinterpret_cast<const TCITEMA*>(lParam);
        if (!in || index < 0 || index >= static_cast<int>(tc->items.size()))
            return FALSE;
        SetItem(tc->items[static_cast<size_t>(index)], *in);
        Relayout(*tc);
        return TRUE;
    }
    case TCM_INSERTITEMA:
        return Insert(*tc, static_cast<int>(wParam), reinterpret_cast<const TCITEMA*>(lParam));
    case TCM_DELETEITEM:
        return Delete(*tc, static_cast<int>(wParam));
    case TCM_DELETEALLITEMS:
        tc->items.clear();
        tc->selected = -1;
        Relayout(*tc);
        return TRUE;
    // Gives the unselected rect even for the selected tab; its growth is not included.
    case TCM_GETITEMRECT: {
        int index = static_cast<int>(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || index < 0 || index >= static_cast<int>(tc->items.size()))
            return FALSE;
        Layout(*tc);
        *r = tc->items[static_cast<size_t>(index)].rect;
        return TRUE;
    }
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
        return tc->selected;
    // Unlike TCM_SETCURFOCUS, this selects without asking or telling the parent. The -1 for a bad
    // index is also the answer when nothing was selected before.
    case TCM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(tc->items.size()))
            return -1;
        int previous = tc->selected;
        tc->selected = index;
        if (previous != index)
            InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case TCM_SETCURFOCUS:
        Choose(hwnd, static_cast<int>(wParam));
        return 0;
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        int index = HitTest(*tc, info->pt);
        info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
        return index;
    }
    case TCM_ADJUSTRECT:
        if (lParam)
            AdjustRect(*tc, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
        return 0;
    case TCM_SETPADDING:
        tc->padding = {LOWORD(lParam), HIWORD(lParam)};
        Relayout(*tc);
        return 0;
    case TCM_SETMINTABWIDTH: {
        int previous = tc->minWidth;
        tc->minWidth = std::max(0, static_cast<int>(lParam));
        Relayout(*tc);
        return previous;
    }
    case TCM_GETROWCOUNT:
        return tc->items.empty() ? 0 : 1;
    case TCM_GETIMAGELIST:
    case TCM_SETIMAGELIST:
    case TCM_SETITEMEXTRA:
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

// CS_GLOBALCLASS makes the class usable by every module in the process. cbWndExtra reserves the
// slot that Data reads; it starts as zero, which is how TabProc recognises a window without state.
void RegisterTabControl()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = TabProc;
    wc.cbWndExtra = sizeof(TabControl*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_TABCONTROLA;
    RegisterClassExA(&wc);
}

} // namespace comctl32
