// The list box as the outline uses it, in a dialog of the test module: owner-drawn fixed items with
// strings; LBN_SELCHANGE on a click and on a keyboard move, never for LB_SETCURSEL; WM_DRAWITEM with
// Windows' actions and states; the focus frame that comes and goes; an item's own colour; a list of
// 21,000 items that draws only what shows; scrolling; a height of whole items unless the style keeps
// the height given; and the LB_ messages with their errors.
#include "dialog_support.h"
#include "dialogs.h"

#include <algorithm>
#include <string>

using namespace usertest;
using namespace kodrin::ui;

namespace {

constexpr int kOtherId = 100; // a second list, made by a test
constexpr DWORD kOutlineStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL
    | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;

struct Drawn {
    UINT item;
    UINT action;
    UINT state;
    bool operator==(const Drawn& o) const { return item == o.item && action == o.action && state == o.state; }
};

std::ostream& operator<<(std::ostream& os, const Drawn& d)
{
    return os << "{item " << static_cast<int>(d.item) << ", action " << d.action << ", state 0x" << std::hex
              << d.state << std::dec << "}";
}

// What the dialog's owner-drawn lists asked for, measured and deleted.
struct Owner {
    std::vector<Drawn> drawn;
    std::vector<UINT> deleted;
    int measured = 0;
    UINT itemHeight = 0; // answered to WM_MEASUREITEM when not 0
};
Owner g_owner;

// Draws an item as the add-in's coloured list does: the dotted frame, inverted, on a selected item
// and again (to take it away) when the item is deselected; the text in the item data's colour.
void DrawLikeTheOutline(const DRAWITEMSTRUCT& d)
{
    g_owner.drawn.push_back({d.itemID, d.itemAction, d.itemState});
    RECT rc = d.rcItem;
    bool selected = (d.itemState & ODS_SELECTED) != 0;
    if ((selected && (d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        || (!selected && (d.itemAction & ODA_SELECT)))
        DrawFocusRect(d.hDC, &rc);
    COLORREF color = d.itemData ? static_cast<COLORREF>(d.itemData)
                                : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    COLORREF oldText = SetTextColor(d.hDC, color);
    COLORREF oldBack = SetBkColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    char text[256] = "";
    if (static_cast<int>(d.itemID) >= 0)
        SendMessageA(d.hwndItem, LB_GETTEXT, d.itemID, reinterpret_cast<LPARAM>(text));
    DrawTextA(d.hDC, text, -1, &rc, DT_SINGLELINE);
    SetTextColor(d.hDC, oldText);
    SetBkColor(d.hDC, oldBack);
}

INT_PTR CALLBACK OwnerProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DRAWITEM:
        DrawLikeTheOutline(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        ++g_owner.measured;
        if (g_owner.itemHeight)
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = g_owner.itemHeight;
        return TRUE;
    case WM_DELETEITEM:
        g_owner.deleted.push_back(
            static_cast<UINT>(reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->itemData));
        return TRUE;
    }
    return TestDialogProc(dlg, msg, wParam, lParam);
}

class ListBoxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks() = DialogHooks {};
        g_owner = Owner {};
        m_dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_LISTS), nullptr, OwnerProc, 0);
        ASSERT_TRUE(m_dlg);
        m_list = GetDlgItem(m_dlg, IDC_LIST);
        ASSERT_TRUE(m_list);
    }

    void Fill(HWND list, int count, COLORREF color = 0)
    {
        for (int i = 0; i < count; ++i) {
            std::string text = "item " + std::to_string(i);
            int index = static_cast<int>(
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
            ASSERT_EQ(index, i);
            SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), color);
        }
    }

    void Show()
    {
        ShowWindow(m_dlg, SW_SHOW);
        ProcessPending();
        g_owner.drawn.clear();
        Log().Clear();
    }

    // Another list in the dialog, shown at once, beside the first in a dialog made wider for it.
    HWND MakeList(DWORD style, RECT r = {330, 10, 630, 210})
    {
        SetWindowPos(m_dlg, nullptr, 0, 0, 660, 300, SWP_NOMOVE | SWP_NOZORDER);
        ShowWindow(m_dlg, SW_SHOW);
        HWND list = CreateWindowExA(0, "ListBox", "", style, r.left, r.top, r.right - r.left,
            r.bottom - r.top, m_dlg, reinterpret_cast<HMENU>(kOtherId), nullptr, nullptr);
        EXPECT_TRUE(list);
        ProcessPending();
        Log().Clear();
        return list;
    }

    POINT ItemPoint(HWND list, int index)
    {
        RECT r = {};
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return ClientPoint(list, 30, (r.top + r.bottom) / 2);
    }

    static int PageSize(HWND list)
    {
        RECT c;
        GetClientRect(list, &c);
        return c.bottom / static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    }

    // The notification codes the dialog received from a list, in order.
    std::vector<WORD> Notifications(int id = IDC_LIST) const
    {
        std::vector<WORD> codes;
        for (const Logged& e : Log().All(m_dlg, WM_COMMAND)) {
            if (LOWORD(e.wParam) == id)
                codes.push_back(HIWORD(e.wParam));
        }
        return codes;
    }

    HWND m_dlg = nullptr;
    HWND m_list = nullptr;
};

TEST_F(ListBoxTest, AClickAndAKeyMoveSelectAndTellTheDialogButSetCurSelIsSilent)
{
    Fill(m_list, 40);
    Show();
    EXPECT_EQ(SendMessageA(m_list, LB_SETCURSEL, 5, 0), 5);
    EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), 5);
    ProcessPending();
    EXPECT_TRUE(Notifications().empty()) << "LB_SETCURSEL";

    SetFocus(GetDlgItem(m_dlg, IDC_FIRST));
    Log().Clear();
    ClickAt(ItemPoint(m_list, 2));
    ProcessPending();
    EXPECT_EQ(GetFocus(), m_list);
    EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Notifications(), (std::vector<WORD> {LBN_SETFOCUS, LBN_SELCHANGE}));

    int page = PageSize(m_list);
    struct Case {
        const char* key;
        int from;
        int to;
    } cases[] = {
        {"down", 2, 3},
        {"up", 2, 1},
        {"home", 7, 0},
        {"end", 7, 39},
        {"next", 2, 2 + page - 1},
        {"prior", 30, 30 - (page - 1)},
    };
    for (const Case& c : cases) {
        SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(c.from), 0);
        Log().Clear();
        ASSERT_TRUE(PressKeys(c.key));
        ProcessPending();
        EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), c.to) << c.key;
        EXPECT_EQ(Notifications(), (std::vector<WORD> {LBN_SELCHANGE})) << c.key;
        int top = static_cast<int>(SendMessageA(m_list, LB_GETTOPINDEX, 0, 0));
        EXPECT_TRUE(c.to >= top && c.to < top + page) << c.key << ": the new selection is in view";
    }

    // A key that moves nowhere tells nobody.
    SendMessageA(m_list, LB_SETCURSEL, 0, 0);
    Log().Clear();
    PressKeys("up");
    ProcessPending();
    EXPECT_TRUE(Notifications().empty());

    // A double click: the first click tells of the selection, the second of the double click.
    Log().Clear();
    AdvanceInputTime(1000);
    MoveMouse(ItemPoint(m_list, 4));
    ClickAt(ItemPoint(m_list, 4));
    ClickAt(ItemPoint(m_list, 4));
    ProcessPending();
    EXPECT_EQ(Notifications(), (std::vector<WORD> {LBN_SELCHANGE, LBN_DBLCLK}));
}

TEST_F(ListBoxTest, WithoutNotifyTheDialogHearsOfNothingButTheFocus)
{
    HWND list = MakeList(kOutlineStyle & ~static_cast<DWORD>(LBS_NOTIFY));
    Fill(list, 10);
    ClickAt(ItemPoint(list, 3));
    PressKeys("down");
    ProcessPending();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(Notifications(kOtherId), (std::vector<WORD> {LBN_SETFOCUS}));
}

TEST_F(ListBoxTest, OwnerDrawnItemsArriveWithTheActionsAndStatesOfWindows)
{
    const UINT none = 0;
    Fill(m_list, 5);
    Show();
    // WM_INITDIALOG gave the list, the first tab stop, the focus: item 0 has the caret.
    ASSERT_EQ(GetFocus(), m_list);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Drawn> drawn;
    } steps[] = {
        {"painting: every item, then the focus on its own", [&] { InvalidateRect(m_list, nullptr, TRUE); },
            {{0, ODA_DRAWENTIRE, none}, {1, ODA_DRAWENTIRE, none}, {2, ODA_DRAWENTIRE, none},
                {3, ODA_DRAWENTIRE, none}, {4, ODA_DRAWENTIRE, none}, {0, ODA_FOCUS, ODS_FOCUS}}},
        {"set-cur-sel where the caret is", [&] { SendMessageA(m_list, LB_SETCURSEL, 0, 0); },
            {{0, ODA_SELECT, ODS_SELECTED | ODS_FOCUS}}},
        // The focus leaves the old item before it is deselected, and comes to the new one after.
        {"a click", [&] { ClickAt(ItemPoint(m_list, 2)); },
            {{0, ODA_FOCUS, ODS_SELECTED}, {0, ODA_SELECT, none}, {2, ODA_SELECT, ODS_SELECTED},
                {2, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}}},
        {"a key", [&] { PressKeys("down"); },
            {{2, ODA_FOCUS, ODS_SELECTED}, {2, ODA_SELECT, none}, {3, ODA_SELECT, ODS_SELECTED},
                {3, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}}},
        {"set-cur-sel elsewhere", [&] { SendMessageA(m_list, LB_SETCURSEL, 1, 0); },
            {{3, ODA_FOCUS, ODS_SELECTED}, {3, ODA_SELECT, none}, {1, ODA_SELECT, ODS_SELECTED},
                {1, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}}},
        {"losing the focus", [&] { SetFocus(GetDlgItem(m_dlg, IDC_FIRST)); }, {{1, ODA_FOCUS, ODS_SELECTED}}},
        {"set-cur-sel without the focus", [&] { SendMessageA(m_list, LB_SETCURSEL, 4, 0); },
            {{1, ODA_SELECT, none}, {4, ODA_SELECT, ODS_SELECTED}}},
        {"getting it back", [&] { SetFocus(m_list); }, {{4, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}}},
        // The focus goes once the list is disabled, so the list says so already.
        {"disabled, which takes the focus away too", [&] { EnableWindow(m_list, FALSE); },
            {{4, ODA_FOCUS, ODS_SELECTED | ODS_DISABLED}, {0, ODA_DRAWENTIRE, ODS_DISABLED},
                {1, ODA_DRAWENTIRE, ODS_DISABLED}, {2, ODA_DRAWENTIRE, ODS_DISABLED},
                {3, ODA_DRAWENTIRE, ODS_DISABLED}, {4, ODA_DRAWENTIRE, ODS_SELECTED | ODS_DISABLED}}},
    };
    for (const Step& s : steps) {
        g_owner.drawn.clear();
        s.act();
        ProcessPending();
        EXPECT_EQ(g_owner.drawn, s.drawn) << s.what;
    }
}

TEST_F(ListBoxTest, AnEmptyListWithTheFocusIsAskedToDrawTheFocusOnly)
{
    Show();
    ASSERT_EQ(GetFocus(), m_list);
    const UINT missing = static_cast<UINT>(-1);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Drawn> drawn;
    } steps[] = {
        {"painting", [&] { InvalidateRect(m_list, nullptr, TRUE); }, {{missing, ODA_FOCUS, ODS_FOCUS}}},
        {"losing the focus", [&] { SetFocus(GetDlgItem(m_dlg, IDC_FIRST)); }, {{missing, ODA_FOCUS, 0}}},
        {"painting without it", [&] { InvalidateRect(m_list, nullptr, TRUE); }, {}},
        {"getting it back", [&] { SetFocus(m_list); }, {{missing, ODA_FOCUS, ODS_FOCUS}}},
    };
    for (const Step& s : steps) {
        g_owner.drawn.clear();
        s.act();
        ProcessPending();
        EXPECT_EQ(g_owner.drawn, s.drawn) << s.what;
    }
}

TEST_F(ListBoxTest, TheFocusFrameAppearsAroundTheSelectionAndVanishesFromTheOldOne)
{
    Fill(m_list, 5);
    Show();
    auto framePixels = [&](int index) {
        RECT r;
        SendMessageA(m_list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        // The top row to the right of any text: only the dotted frame darkens it.
        RECT row = {r.right - 60, r.top, r.right, r.top + 1};
        return 60 - CountClientPixels(m_list, RGB(255, 255, 255), &row);
    };
    EXPECT_EQ(framePixels(1), 0);
    ClickAt(ItemPoint(m_list, 1));
    ProcessPending();
    EXPECT_EQ(framePixels(1), 30) << "every other pixel of the row";
    ClickAt(ItemPoint(m_list, 3));
    ProcessPending();
    EXPECT_EQ(framePixels(1), 0) << "drawn again, so gone";
    EXPECT_EQ(framePixels(3), 30);
    // A repaint shows the same frame, not a second inversion of it.
    InvalidateRect(m_list, nullptr, TRUE);
    EXPECT_EQ(framePixels(1), 0);
    EXPECT_EQ(framePixels(3), 30);
}

TEST_F(ListBoxTest, ItemsAreDrawnInTheirColourAndTheAmpersandUnderlines)
{
    const COLORREF nearWhite = RGB(254, 254, 254);
    SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("almost white"));
    SendMessageA(m_list, LB_SETITEMDATA, 0, nearWhite);
    SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ab"));
    SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a&b"));
    Show();
    RECT r0;
    SendMessageA(m_list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
    EXPECT_GT(CountClientPixels(m_list, nearWhite, &r0), 10);
    // Selected, the colour stays, on the highlight.
    SendMessageA(m_list, LB_SETCURSEL, 0, 0);
    EXPECT_GT(CountClientPixels(m_list, nearWhite, &r0), 10);
    EXPECT_GT(CountClientPixels(m_list, GetSysColor(COLOR_HIGHLIGHT), &r0), 0);

    auto ink = [&](int index) {
        RECT r;
        SendMessageA(m_list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return CountClientPixels(m_list, GetSysColor(COLOR_WINDOWTEXT), &r);
    };
    int plain = ink(1);
    int prefixed = ink(2);
    EXPECT_GT(plain, 10);
    EXPECT_GT(prefixed, plain) << "the same letters and a line under the b";
}

TEST_F(ListBoxTest, TwentyOneThousandItemsPaintOnlyWhatShows)
{
    const int count = 21000;
    SendMessageA(m_list, WM_SETREDRAW, FALSE, 0);
    Fill(m_list, count, RGB(0, 0, 128));
    SendMessageA(m_list, WM_SETREDRAW, TRUE, 0);
    g_owner.drawn.clear();
    ShowWindow(m_dlg, SW_SHOW);
    ProcessPending();
    EXPECT_EQ(SendMessageA(m_list, LB_GETCOUNT, 0, 0), count);
    EXPECT_TRUE(GetWindowLongA(m_list, GWL_STYLE) & WS_VSCROLL) << "more items than room";
    EXPECT_FALSE(GetWindowLongA(m_list, GWL_STYLE) & WS_HSCROLL) << "nothing wider than the list";
    RECT client;
    GetClientRect(m_list, &client);
    int height = static_cast<int>(SendMessageA(m_list, LB_GETITEMHEIGHT, 0, 0));
    UINT rows = static_cast<UINT>((client.bottom + height - 1) / height);
    auto drawnEntire = [&] {
        std::vector<UINT> items;
        for (const Drawn& d : g_owner.drawn) {
            if (d.action == ODA_DRAWENTIRE)
                items.push_back(d.item);
        }
        return items;
    };
    std::vector<UINT> items = drawnEntire();
    ASSERT_FALSE(items.empty());
    EXPECT_LE(items.size(), rows);
    EXPECT_LT(*std::max_element(items.begin(), items.end()), rows);

    SCROLLINFO si = {sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(m_list, SB_VERT, &si));
    EXPECT_EQ(si.nMax, count - 1);
    EXPECT_EQ(static_cast<int>(si.nPage), client.bottom / height);

    // At the bottom, only the last page is drawn.
    g_owner.drawn.clear();
    SendMessageA(m_list, WM_VSCROLL, SB_BOTTOM, 0);
    ProcessPending();
    int top = static_cast<int>(SendMessageA(m_list, LB_GETTOPINDEX, 0, 0));
    EXPECT_EQ(top, count - static_cast<int>(si.nPage));
    items = drawnEntire();
    ASSERT_FALSE(items.empty());
    EXPECT_LE(items.size(), rows);
    EXPECT_GE(*std::min_element(items.begin(), items.end()), static_cast<UINT>(top));
    EXPECT_EQ(GetScrollPos(m_list, SB_VERT), top);
}

TEST_F(ListBoxTest, TheWheelKeysAndScrollBarScroll)
{
    Fill(m_list, 100);
    Show();
    auto top = [&] { return static_cast<int>(SendMessageA(m_list, LB_GETTOPINDEX, 0, 0)); };
    int page = PageSize(m_list);
    SetFocus(m_list);
    Wheel(m_list, -WHEEL_DELTA);
    ProcessPending();
    EXPECT_EQ(top(), 3) << "three lines a notch";
    Wheel(m_list, WHEEL_DELTA);
    ProcessPending();
    EXPECT_EQ(top(), 0);
    PressKeys("end");
    ProcessPending();
    EXPECT_EQ(top(), 100 - page);
    PressKeys("home");
    ProcessPending();
    EXPECT_EQ(top(), 0);

    // The messages a scroll bar sends.
    struct Case {
        const char* what;
        WPARAM wParam;
        int from;
        int top;
    } cases[] = {
        {"line down", SB_LINEDOWN, 0, 1},
        {"line up at the top", SB_LINEUP, 0, 0},
        {"page down", SB_PAGEDOWN, 0, page},
        {"page up", SB_PAGEUP, 50, 50 - page},
        {"thumb", MAKEWPARAM(SB_THUMBPOSITION, 42), 0, 42},
        {"top", SB_TOP, 50, 0},
        {"bottom", SB_BOTTOM, 0, 100 - page},
    };
    for (const Case& c : cases) {
        SendMessageA(m_list, LB_SETTOPINDEX, static_cast<WPARAM>(c.from), 0);
        SendMessageA(m_list, WM_VSCROLL, c.wParam, 0);
        EXPECT_EQ(top(), c.top) << c.what;
        EXPECT_EQ(GetScrollPos(m_list, SB_VERT), c.top) << c.what;
    }

    // The bar itself: its lower arrow scrolls a line, the track below the thumb a page.
    SendMessageA(m_list, LB_SETTOPINDEX, 0, 0);
    LRESULT selected = SendMessageA(m_list, LB_GETCURSEL, 0, 0);
    RECT client;
    GetClientRect(m_list, &client);
    POINT origin = ClientPoint(m_list, 0, 0);
    POINT arrow = {origin.x + client.right + 8, origin.y + client.bottom - 8};
    EXPECT_EQ(SendMessageA(m_list, WM_NCHITTEST, 0, MAKELPARAM(arrow.x, arrow.y)), HTVSCROLL);
    AdvanceInputTime(1000);
    ClickAt(arrow);
    ProcessPending();
    EXPECT_EQ(top(), 1);
    AdvanceInputTime(1000);
    ClickAt({arrow.x, origin.y + client.bottom - 24});
    ProcessPending();
    EXPECT_EQ(top(), 1 + page);
    EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), selected) << "scrolling selects nothing";
}

TEST_F(ListBoxTest, AWideExtentBringsTheHorizontalBar)
{
    Fill(m_list, 3);
    Show();
    RECT client;
    GetClientRect(m_list, &client);
    SendMessageA(m_list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(client.right * 3), 0);
    EXPECT_TRUE(GetWindowLongA(m_list, GWL_STYLE) & WS_HSCROLL);
    SCROLLINFO si = {sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(m_list, SB_HORZ, &si));
    EXPECT_EQ(si.nMax, client.right * 3 - 1);
    SendMessageA(m_list, WM_HSCROLL, SB_PAGERIGHT, 0);
    int pos = GetScrollPos(m_list, SB_HORZ);
    EXPECT_GT(pos, 0);
    RECT item;
    SendMessageA(m_list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.left, -pos) << "items move left as the list scrolls right";
}

TEST_F(ListBoxTest, OwnerDrawnFixedItemsAreMeasuredOnceAndPlainOnesByTheirFont)
{
    EXPECT_EQ(g_owner.measured, 1) << "the dialog's own list";
    g_owner.itemHeight = 19;
    HWND list = MakeList(kOutlineStyle);
    EXPECT_EQ(g_owner.measured, 2);
    Fill(list, 30);
    EXPECT_EQ(g_owner.measured, 2);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), 19);
    RECT r = {};
    SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 3 * 19);
    EXPECT_EQ(r.bottom - r.top, 19);
    DestroyWindow(list);

    HWND plain = MakeList(WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT);
    TEXTMETRICA tm = {};
    HDC dc = GetDC(plain);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    GetTextMetricsA(dc, &tm);
    ReleaseDC(plain, dc);
    EXPECT_EQ(SendMessageA(plain, LB_GETITEMHEIGHT, 0, 0), tm.tmHeight);
    EXPECT_EQ(g_owner.measured, 2);
}

// What a list's height shows: its window and client heights, and its last row, whole or cut.
struct ListHeight {
    int window = 0;
    int frame = 0; // the window's height that is not client
    int client = 0;
    int item = 0;
    int lastRowShown = 0; // how much of the item in the last row the client shows
    int lastRowInk = 0; // and the text pixels that part holds
    int wholeRowInk = 0; // the text pixels of the first row, shown whole

    static ListHeight Of(HWND list)
    {
        ProcessPending();
        ListHeight h;
        RECT w, client;
        GetWindowRect(list, &w);
        GetClientRect(list, &client);
        h.window = static_cast<int>(w.bottom - w.top);
        h.client = static_cast<int>(client.bottom);
        h.frame = h.window - h.client;
        h.item = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        const int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        const int last = top + (h.client + h.item - 1) / h.item - 1;
        auto shownPart = [&](int index) {
            RECT r = {};
            SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
            IntersectRect(&r, &r, &client);
            return r;
        };
        const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
        RECT lastRow = shownPart(last), firstRow = shownPart(top);
        h.lastRowShown = static_cast<int>(lastRow.bottom - lastRow.top);
        h.lastRowInk = CountClientPixels(list, ink, &lastRow);
        h.wholeRowInk = CountClientPixels(list, ink, &firstRow);
        return h;
    }
};

// Without LBS_NOINTEGRALHEIGHT a list takes a whole number of items' height, when made, resized, given
// a new item height or a scroll bar, so its last row is never an item cut short; with the style, or
// with items of their own heights, the list keeps the height it was given and the last row shows
// only the top of its item.
TEST_F(ListBoxTest, AListIsMadeWholeItemsHighUnlessItKeepsTheHeightItWasGiven)
{
    const DWORD shown = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
    struct Case {
        const char* what;
        DWORD style;
        bool integral;
    } cases[] = {
        {"plain", shown, true},
        {"sunken, with a horizontal bar", shown | WS_BORDER | WS_HSCROLL, true},
        {"owner-drawn fixed", shown | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, true},
        {"no integral height", shown | LBS_NOINTEGRALHEIGHT, false},
        {"owner-drawn variable", shown | WS_BORDER | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, false},
    };
    const int width = 300;
    for (const Case& c : cases) {
        for (int given : {203, 150}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(given) + " high");
            HWND list = MakeList(c.style, {330, 10, 330 + width, 10 + given});
            ASSERT_TRUE(list);
            // The same text on every row, so that a whole row always shows the same ink.
            for (int i = 0; i < 40; ++i)
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Wg|jy"));

            auto check = [&](int asked, const char* when) {
                SCOPED_TRACE(when);
                ListHeight h = ListHeight::Of(list);
                const int cut = (asked - h.frame) % h.item;
                RECT w;
                GetWindowRect(list, &w);
                EXPECT_EQ(w.right - w.left, width);
                ASSERT_GT(h.wholeRowInk, 10);
                if (c.integral) {
                    EXPECT_EQ(h.window, asked - cut);
                    EXPECT_EQ(h.client % h.item, 0);
                    EXPECT_EQ(h.lastRowShown, h.item) << "the last row is a whole item";
                    EXPECT_EQ(h.lastRowInk, h.wholeRowInk);
                    return;
                }
                ASSERT_NE(cut, 0) << "the height asked for cuts an item";
                EXPECT_EQ(h.window, asked);
                EXPECT_EQ(h.lastRowShown, cut) << "the last row is cut short";
                EXPECT_GT(h.lastRowInk, 0);
                EXPECT_LT(h.lastRowInk, h.wholeRowInk) << "only the top of the last item shows";
            };
            check(given, "as made");

            ListHeight made = ListHeight::Of(list);
            const int resized = made.frame + 7 * made.item + made.item / 2;
            SetWindowPos(list, nullptr, 0, 0, width, resized, SWP_NOMOVE | SWP_NOZORDER);
            check(resized, "resized");

            if (c.style & WS_HSCROLL) {
                int before = ListHeight::Of(list).window;
                SendMessageA(list, LB_SETITEMHEIGHT, 0, made.item - 3);
                check(before, "a new item height");
                // The bar that a wide item brings takes its height from the client.
                before = ListHeight::Of(list).window;
                SendMessageA(list, LB_SETHORIZONTALEXTENT, 2 * width, 0);
                ASSERT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL);
                check(before, "with the horizontal bar");
            }
            DestroyWindow(list);
        }
    }
}

TEST_F(ListBoxTest, MessagesOnStringsAndTheirErrors)
{
    HWND list = MakeList(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_SORT);
    for (const char* s : {"pear", "Apple", "fig", "apricot"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    auto text = [&](int i) {
        char buffer[64] = "?";
        LRESULT n = SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        return n == LB_ERR ? std::string("LB_ERR") : std::string(buffer, static_cast<size_t>(n));
    };
    EXPECT_EQ(text(0) + "," + text(1) + "," + text(2) + "," + text(3), "Apple,apricot,fig,pear");

    char buffer[64];
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    } cases[] = {
        {"count", LB_GETCOUNT, 0, 0, 4},
        {"length", LB_GETTEXTLEN, 1, 0, 7},
        {"length past the end", LB_GETTEXTLEN, 4, 0, LB_ERR},
        {"text past the end", LB_GETTEXT, 9, reinterpret_cast<LPARAM>(buffer), LB_ERR},
        {"prefix, any case", LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("AP"), 0},
        {"prefix after a start", LB_FINDSTRING, 0, reinterpret_cast<LPARAM>("ap"), 1},
        {"prefix wraps round", LB_FINDSTRING, 2, reinterpret_cast<LPARAM>("ap"), 0},
        {"no such prefix", LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("kiwi"), LB_ERR},
        {"exact", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("FIG"), 2},
        {"exact is not a prefix", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("fi"),
            LB_ERR},
        {"select past the end", LB_SETCURSEL, 4, 0, LB_ERR},
        {"data past the end", LB_GETITEMDATA, 4, 0, LB_ERR},
        {"set data past the end", LB_SETITEMDATA, 4, 7, LB_ERR},
        {"rect past the end", LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(buffer), LB_ERR},
        {"delete past the end", LB_DELETESTRING, 4, 0, LB_ERR},
        {"insert past the end", LB_INSERTSTRING, 5, reinterpret_cast<LPARAM>("x"), LB_ERR},
        {"top past the end", LB_SETTOPINDEX, 4, 0, LB_ERR},
        {"item height too tall", LB_SETITEMHEIGHT, 0, 256, LB_ERR},
        {"no selection yet", LB_GETCURSEL, 0, 0, LB_ERR},
        {"select by prefix", LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("f"), 2},
        {"which is then the selection", LB_GETCURSEL, 0, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(list, c.msg, c.wParam, c.lParam), c.result) << c.what;

    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("banana")), 1); // not sorted in
    EXPECT_EQ(text(1), "banana");
    EXPECT_EQ(
        SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("zz")), 5);
    EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 2, 0xC0FFEE), TRUE);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 2, 0), 0xC0FFEE);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3); // the selection moved with its item
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 5);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR); // and clears
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_TRUE(Notifications(kOtherId).empty());

    // A plain list deletes silently; an owner-drawn one tells of every item as it goes, whichever way.
    g_owner.deleted.clear();
    SendMessageA(list, LB_DELETESTRING, 1, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_TRUE(g_owner.deleted.empty());
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    for (UINT data : {11u, 0u, 12u, 13u}) {
        int i = static_cast<int>(SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")));
        SendMessageA(m_list, LB_SETITEMDATA, static_cast<WPARAM>(i), data);
    }
    SendMessageA(m_list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(g_owner.deleted, (std::vector<UINT> {11}));
    SendMessageA(m_list, LB_DELETESTRING, 2, 0);
    SendMessageA(m_list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(g_owner.deleted, (std::vector<UINT> {11, 13, 0, 12}));
    EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("last"));
    SendMessageA(m_list, LB_SETITEMDATA, 0, 14);
    DestroyWindow(m_list);
    EXPECT_EQ(g_owner.deleted.back(), 14u);
    EXPECT_EQ(SendMessageA(m_list, LB_GETCOUNT, 0, 0), 0); // a destroyed list answers nothing
}

TEST_F(ListBoxTest, TabStopsSpreadTheColumns)
{
    HWND list = MakeList(WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a\tb"));
    RECT r = {};
    SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    auto inkRight = [&] {
        int right = -1;
        for (int x = 0; x < r.right; ++x) {
            for (int y = r.top; y < r.bottom; ++y) {
                if (ClientPixel(list, x, y) == text)
                    right = x;
            }
        }
        return right;
    };
    int defaultStops = inkRight();
    INT stop = 100; // dialog units: well past the default of 32
    SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    InvalidateRect(list, nullptr, TRUE);
    EXPECT_GT(inkRight(), defaultStops + 40);
}

} // namespace
