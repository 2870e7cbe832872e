// The list box: the notifications a click and a key send (and LB_SETCURSEL does not), owner-draw
// requests in Windows' order, the focus frame by pixels, long lists that draw only what shows, and
// the LB_ messages with their errors.
#include "ui_fixture.h"

#include <algorithm>
#include <string>

using namespace usertest;

namespace {

constexpr int kListId = 100;
constexpr DWORD kOutlineStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL
    | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;

struct Draw {
    UINT item;
    UINT action;
    UINT state;
    bool operator==(const Draw& o) const { return item == o.item && action == o.action && state == o.state; }
};

std::ostream& operator<<(std::ostream& os, const Draw& d)
{
    return os << "{item " << static_cast<int>(d.item) << ", action " << d.action << ", state 0x" << std::hex
              << d.state << std::dec << "}";
}

// Draws an item as the add-in's coloured list does: the dotted frame, inverted, on a selected item
// and again (to take it away) when the item is deselected; the text in the item data's colour.
void DrawLikeTheOutline(const DRAWITEMSTRUCT& d)
{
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

class ListBoxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        SetHandler([this](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
            if (msg == WM_DRAWITEM) {
                const auto& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
                m_draws.push_back({d.itemID, d.itemAction, d.itemState});
                DrawLikeTheOutline(d);
                *result = TRUE;
                return true;
            }
            if (msg == WM_MEASUREITEM) {
                ++m_measures;
                if (m_itemHeight)
                    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = m_itemHeight;
            }
            if (msg == WM_DELETEITEM)
                m_deleted.push_back(
                    static_cast<UINT>(reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->itemData));
            return false;
        });
        m_parent = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 420, 320});
        ASSERT_TRUE(m_parent);
    }

    HWND MakeList(DWORD style, int count, RECT r = {10, 10, 310, 210})
    {
        HWND list = CreateWindowExA(0, "ListBox", "", style, r.left, r.top, r.right - r.left,
            r.bottom - r.top, m_parent, reinterpret_cast<HMENU>(kListId), nullptr, nullptr);
        EXPECT_TRUE(list);
        for (int i = 0; i < count; ++i) {
            std::string text = "item " + std::to_string(i);
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        kodrin::ui::ProcessPending();
        m_draws.clear();
        Log().Clear();
        return list;
    }

    // The notification codes the parent received from the list, in order.
    std::vector<WORD> Notifications() const
    {
        std::vector<WORD> codes;
        for (const Logged& e : Log().All(m_parent, WM_COMMAND)) {
            if (LOWORD(e.wParam) == kListId)
                codes.push_back(HIWORD(e.wParam));
        }
        return codes;
    }

    POINT ItemPoint(HWND list, int index)
    {
        RECT r = {};
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return ClientPoint(list, 40, (r.top + r.bottom) / 2);
    }

    int PageSize(HWND list)
    {
        RECT c;
        GetClientRect(list, &c);
        return c.bottom / static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    }

    HWND m_parent = nullptr;
    std::vector<Draw> m_draws;
    std::vector<UINT> m_deleted;
    int m_measures = 0;
    UINT m_itemHeight = 0;
};

TEST_F(ListBoxTest, AClickAndAKeyMoveSelectAndTellTheParentButSetCurSelIsSilent)
{
    HWND list = MakeList(kOutlineStyle, 40);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 5, 0), 5);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 5);
    EXPECT_TRUE(Notifications().empty());

    kodrin::ui::ClickAt(ItemPoint(list, 2));
    kodrin::ui::ProcessPending();
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Notifications(), (std::vector<WORD> {LBN_SETFOCUS, LBN_SELCHANGE}));

    int page = PageSize(list);
    struct Case {
        const char* key;
        int from;
        int to;
    } cases[] = {
        {"down", 2, 3},
        {"up", 2, 1},
        {"right", 2, 3},
        {"left", 2, 1},
        {"home", 7, 0},
        {"end", 7, 39},
        {"next", 2, 2 + page - 1},
        {"prior", 30, 30 - (page - 1)},
    };
    for (const Case& c : cases) {
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(c.from), 0);
        Log().Clear();
        ASSERT_TRUE(kodrin::ui::PressKeys(c.key));
        kodrin::ui::ProcessPending();
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), c.to) << c.key;
        EXPECT_EQ(Notifications(), (std::vector<WORD> {LBN_SELCHANGE})) << c.key;
        // The new selection is in view.
        int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        EXPECT_TRUE(c.to >= top && c.to < top + page) << c.key;
    }

    // A key that moves nowhere tells nobody.
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    Log().Clear();
    kodrin::ui::PressKeys("up");
    kodrin::ui::ProcessPending();
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(ListBoxTest, WithoutNotifyTheParentHearsOfNothingButTheFocus)
{
    HWND list = MakeList(kOutlineStyle & ~static_cast<DWORD>(LBS_NOTIFY), 10);
    kodrin::ui::ClickAt(ItemPoint(list, 3));
    kodrin::ui::PressKeys("down");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(Notifications(), (std::vector<WORD> {LBN_SETFOCUS}));
}

TEST_F(ListBoxTest, ADoubleClickTellsOfItAfterTheSelection)
{
    HWND list = MakeList(kOutlineStyle, 10);
    POINT p = ItemPoint(list, 4);
    kodrin::ui::MoveMouse(p);
    kodrin::ui::DoubleClick(list);
    kodrin::ui::ProcessPending();
    std::vector<WORD> codes = Notifications();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), LBN_DBLCLK);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 1);
}

TEST_F(ListBoxTest, OwnerDrawRequestsComeAsWindowsSendsThem)
{
    const UINT none = 0;
    HWND list = MakeList(kOutlineStyle, 5);
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    m_draws.clear();

    // Painting draws every item that shows, with its state.
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    ASSERT_EQ(m_draws.size(), 5u);
    for (UINT i = 0; i < 5; ++i)
        EXPECT_EQ(m_draws[i], (Draw {i, ODA_DRAWENTIRE, i == 1 ? static_cast<UINT>(ODS_SELECTED) : none}));

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Draw> draws;
    } steps[] = {
        {"focus comes", [&] { SetFocus(list); }, {{1, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}}},
        {"down moves the selection", [&] { kodrin::ui::PressKeys("down"); },
            {{1, ODA_FOCUS, ODS_SELECTED}, {1, ODA_SELECT, none}, {2, ODA_SELECT, ODS_SELECTED},
                {2, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}}},
        {"set-cur-sel with the focus", [&] { SendMessageA(list, LB_SETCURSEL, 4, 0); },
            {{2, ODA_FOCUS, ODS_SELECTED}, {2, ODA_SELECT, none}, {4, ODA_SELECT, ODS_SELECTED},
                {4, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}}},
        {"focus goes", [&] { SetFocus(m_parent); }, {{4, ODA_FOCUS, ODS_SELECTED}}},
        {"set-cur-sel without the focus", [&] { SendMessageA(list, LB_SETCURSEL, 0, 0); },
            {{4, ODA_SELECT, none}, {0, ODA_SELECT, ODS_SELECTED}}},
        {"disabled",
            [&] {
                EnableWindow(list, FALSE);
                UpdateWindow(list);
            },
            {{0, ODA_DRAWENTIRE, ODS_SELECTED | ODS_DISABLED}, {1, ODA_DRAWENTIRE, ODS_DISABLED},
                {2, ODA_DRAWENTIRE, ODS_DISABLED}, {3, ODA_DRAWENTIRE, ODS_DISABLED},
                {4, ODA_DRAWENTIRE, ODS_DISABLED}}},
    };
    for (const Step& s : steps) {
        m_draws.clear();
        s.act();
        kodrin::ui::ProcessPending();
        EXPECT_EQ(m_draws, s.draws) << s.what;
    }
}

TEST_F(ListBoxTest, AnEmptyListShowsItsFocusByTheMissingItem)
{
    HWND list = MakeList(kOutlineStyle, 0);
    SetFocus(list);
    kodrin::ui::ProcessPending();
    ASSERT_FALSE(m_draws.empty());
    EXPECT_EQ(m_draws.front(), (Draw {static_cast<UINT>(-1), ODA_FOCUS, ODS_FOCUS}));
    m_draws.clear();
    SetFocus(m_parent);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(m_draws, (std::vector<Draw> {{static_cast<UINT>(-1), ODA_FOCUS, 0}}));
}

TEST_F(ListBoxTest, TheFocusFrameAppearsAroundTheSelectionAndGoesWithIt)
{
    HWND list = MakeList(kOutlineStyle, 4);
    RECT first = {}, second = {};
    SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&first));
    SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&second));
    // The right part of an item's top and bottom rows, where no text reaches.
    auto frameDots = [&](const RECT& r) {
        RECT rows[]
            = {{r.right - 40, r.top, r.right, r.top + 1}, {r.right - 40, r.bottom - 1, r.right, r.bottom}};
        int dots = 0;
        for (const RECT& row : rows)
            dots += 40 - kodrin::ui::CountClientPixels(list, GetSysColor(COLOR_WINDOW), &row);
        return dots;
    };
    EXPECT_EQ(frameDots(first), 0);
    EXPECT_EQ(frameDots(second), 0);

    SetFocus(list);
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    EXPECT_GE(frameDots(first), 30); // every other pixel of two rows of 40
    EXPECT_EQ(frameDots(second), 0);

    kodrin::ui::PressKeys("down");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(frameDots(first), 0);
    EXPECT_GE(frameDots(second), 30);

    // A repaint shows the same frame, not a second inversion of it.
    InvalidateRect(list, nullptr, TRUE);
    EXPECT_EQ(frameDots(first), 0);
    EXPECT_GE(frameDots(second), 30);
}

TEST_F(ListBoxTest, AnItemDrawnInItsOwnColourHasThosePixels)
{
    const COLORREF nearWhite = RGB(254, 254, 254);
    HWND list = MakeList(kOutlineStyle, 0);
    int index = static_cast<int>(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("WWWW MMMM")));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), nearWhite);
    RECT r = {};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    EXPECT_GT(kodrin::ui::CountClientPixels(list, nearWhite, &r), 20);
    // Selected, the colour stays, on the highlight.
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    EXPECT_GT(kodrin::ui::CountClientPixels(list, nearWhite, &r), 20);
    EXPECT_GT(kodrin::ui::CountClientPixels(list, GetSysColor(COLOR_HIGHLIGHT), &r), 0);
}

TEST_F(ListBoxTest, ALongListDrawsOnlyTheItemsThatShow)
{
    const int count = 21000;
    HWND list = MakeList(kOutlineStyle & ~static_cast<DWORD>(WS_VISIBLE), 0);
    for (int i = 0; i < count; ++i) {
        std::string text = "line\t" + std::to_string(i);
        ASSERT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())), i);
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), RGB(0, 0, 128));
    }
    ShowWindow(list, SW_SHOW);
    kodrin::ui::ProcessPending();
    RECT c;
    GetClientRect(list, &c);
    int height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    size_t rows = static_cast<size_t>((c.bottom + height - 1) / height);
    auto drawnEntire = [&] {
        std::vector<UINT> items;
        for (const Draw& d : m_draws) {
            if (d.action == ODA_DRAWENTIRE)
                items.push_back(d.item);
        }
        return items;
    };
    std::vector<UINT> items = drawnEntire();
    ASSERT_FALSE(items.empty());
    EXPECT_LE(items.size(), rows);
    EXPECT_LT(*std::max_element(items.begin(), items.end()), rows);

    SCROLLINFO si = {sizeof si, SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    EXPECT_EQ(si.nMax, count - 1);
    EXPECT_EQ(si.nPage, static_cast<UINT>(c.bottom / height));

    m_draws.clear();
    SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
    kodrin::ui::ProcessPending();
    int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    EXPECT_EQ(top, count - static_cast<int>(si.nPage));
    items = drawnEntire();
    ASSERT_FALSE(items.empty());
    EXPECT_LE(items.size(), rows);
    EXPECT_GE(*std::min_element(items.begin(), items.end()), static_cast<UINT>(top));
    si.fMask = SIF_POS;
    GetScrollInfo(list, SB_VERT, &si);
    EXPECT_EQ(si.nPos, top);
}

TEST_F(ListBoxTest, ScrollsByWheelKeysAndBar)
{
    HWND list = MakeList(kOutlineStyle, 100);
    int page = PageSize(list);
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wParam;
        int from;
        int top;
    } cases[] = {
        {"wheel towards the user", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0, 3},
        {"wheel away", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 10, 7},
        {"line down", WM_VSCROLL, SB_LINEDOWN, 0, 1},
        {"line up at the top", WM_VSCROLL, SB_LINEUP, 0, 0},
        {"page down", WM_VSCROLL, SB_PAGEDOWN, 0, page},
        {"page up", WM_VSCROLL, SB_PAGEUP, 50, 50 - page},
        {"thumb", WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 42), 0, 42},
        {"top", WM_VSCROLL, SB_TOP, 50, 0},
        {"bottom", WM_VSCROLL, SB_BOTTOM, 0, 100 - page},
    };
    for (const Case& c : cases) {
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(c.from), 0);
        SendMessageA(list, c.msg, c.wParam, 0);
        EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), c.top) << c.what;
        EXPECT_EQ(GetScrollPos(list, SB_VERT), c.top) << c.what;
    }
    // Scrolling leaves the selection alone.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);

    SendMessageA(list, LB_SETHORIZONTALEXTENT, 900, 0);
    SCROLLINFO si = {sizeof si, SIF_RANGE};
    ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &si));
    EXPECT_EQ(si.nMax, 899);
    SendMessageA(list, WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_GT(GetScrollPos(list, SB_HORZ), 0);
    RECT item = {};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(SendMessageA(list, LB_GETTOPINDEX, 0, 0)),
        reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.left, -GetScrollPos(list, SB_HORZ));
}

TEST_F(ListBoxTest, OwnerDrawnFixedItemsAreMeasuredOnce)
{
    m_itemHeight = 19;
    HWND list = MakeList(kOutlineStyle, 30);
    EXPECT_EQ(m_measures, 1);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), 19);
    RECT r = {};
    SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 3 * 19);
    EXPECT_EQ(r.bottom - r.top, 19);
    // Without the owner's say, a plain list takes the height of its font.
    HWND plain = MakeList(WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 1, {10, 220, 200, 300});
    TEXTMETRICA tm = {};
    HDC dc = GetDC(plain);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    GetTextMetricsA(dc, &tm);
    ReleaseDC(plain, dc);
    EXPECT_EQ(SendMessageA(plain, LB_GETITEMHEIGHT, 0, 0), tm.tmHeight);
    EXPECT_EQ(m_measures, 1);
}

TEST_F(ListBoxTest, MessagesOnStringsAndTheirErrors)
{
    HWND list = MakeList(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_SORT, 0);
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(list, c.msg, c.wParam, c.lParam), c.result) << c.what;

    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("banana")), 1); // not sorted in
    EXPECT_EQ(text(1), "banana");
    EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 2, 0xC0FFEE), TRUE);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 2, 0), 0xC0FFEE);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 3, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 4); // the selection moves with its item
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR); // and clears
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_TRUE(Notifications().empty());

    // A plain list deletes silently; an owner-drawn one tells of every item as it goes, whichever way.
    m_deleted.clear();
    SendMessageA(list, LB_DELETESTRING, 1, 0);
    EXPECT_TRUE(m_deleted.empty());
    HWND drawn = MakeList(kOutlineStyle, 0, {10, 220, 200, 300});
    for (UINT data : {11u, 0u, 12u, 13u}) {
        int i = static_cast<int>(SendMessageA(drawn, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")));
        SendMessageA(drawn, LB_SETITEMDATA, static_cast<WPARAM>(i), data);
    }
    SendMessageA(drawn, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(m_deleted, (std::vector<UINT> {11}));
    SendMessageA(drawn, LB_DELETESTRING, 2, 0);
    SendMessageA(drawn, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(m_deleted, (std::vector<UINT> {11, 13, 0, 12}));
    SendMessageA(drawn, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("last"));
    SendMessageA(drawn, LB_SETITEMDATA, 0, 14);
    DestroyWindow(drawn);
    EXPECT_EQ(m_deleted.back(), 14u);
    DestroyWindow(list);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0); // a destroyed list answers nothing
}

TEST_F(ListBoxTest, TabStopsSpreadTheColumns)
{
    HWND list = MakeList(WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, 0);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a\tb"));
    RECT r = {};
    SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    auto inkRight = [&] {
        int right = -1;
        for (int x = 0; x < r.right; ++x) {
            for (int y = r.top; y < r.bottom; ++y) {
                if (kodrin::ui::ClientPixel(list, x, y) == text)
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
