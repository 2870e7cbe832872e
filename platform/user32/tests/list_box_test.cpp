// The list box as the outline uses it: owner-drawn fixed items with strings, LBN_SELCHANGE on a click
// and on a keyboard move but never for LB_SETCURSEL, WM_DRAWITEM with Windows' actions and states,
// the focus frame that comes and goes, scrolling, and a list of 21,000 items.
#include "dialog_support.h"
#include "dialogs.h"

using namespace usertest;
using namespace kodrin::ui;

namespace {

struct Drawn {
    UINT item, action, state;
    bool operator==(const Drawn& o) const { return item == o.item && action == o.action && state == o.state; }
};

std::ostream& operator<<(std::ostream& os, const Drawn& d)
{
    return os << "{item " << static_cast<int>(d.item) << " action " << d.action << " state " << d.state << "}";
}

std::vector<Drawn> g_drawn;

// Draws as the coloured list box of the outline does: the item's text in its colour, the dotted
// frame drawn on selection and drawn again (so taken away) on deselection.
void DrawColoredItem(const DRAWITEMSTRUCT* dis)
{
    g_drawn.push_back({dis->itemID, dis->itemAction, dis->itemState});
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    if (selected && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        DrawFocusRect(dis->hDC, &dis->rcItem);
    if (!selected && (dis->itemAction & ODA_SELECT))
        DrawFocusRect(dis->hDC, &dis->rcItem);
    COLORREF color = static_cast<COLORREF>(dis->itemData);
    if (!color)
        color = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    COLORREF oldText = SetTextColor(dis->hDC, color);
    COLORREF oldBack = SetBkColor(dis->hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (dis->itemID != static_cast<UINT>(-1)) {
        char text[256] = "";
        SendMessageA(dis->hwndItem, LB_GETTEXT, dis->itemID, reinterpret_cast<LPARAM>(text));
        RECT r = dis->rcItem;
        DrawTextA(dis->hDC, text, -1, &r, DT_SINGLELINE);
    }
    SetTextColor(dis->hDC, oldText);
    SetBkColor(dis->hDC, oldBack);
}

class ListBoxInDialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks() = DialogHooks{};
        g_drawn.clear();
        m_dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_LISTS), nullptr, DrawingProc, 0);
        ASSERT_TRUE(m_dlg);
        m_list = GetDlgItem(m_dlg, IDC_LIST);
        ASSERT_TRUE(m_list);
    }

    static INT_PTR CALLBACK DrawingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_DRAWITEM && wParam == IDC_LIST) {
            DrawColoredItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return TestDialogProc(dlg, msg, wParam, lParam);
    }

    void Fill(int count, COLORREF color = 0)
    {
        for (int i = 0; i < count; ++i) {
            std::string text = "item " + std::to_string(i);
            int index = static_cast<int>(SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
            ASSERT_EQ(index, i);
            SendMessageA(m_list, LB_SETITEMDATA, index, color);
        }
    }

    void Show()
    {
        ShowWindow(m_dlg, SW_SHOW);
        ProcessPending();
    }

    POINT ItemCenter(int index)
    {
        RECT r;
        SendMessageA(m_list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        return ClientPoint(m_list, 30, (r.top + r.bottom) / 2);
    }

    int SelChanges() const
    {
        int n = 0;
        for (const Logged& e : Log().All(m_dlg, WM_COMMAND)) {
            if (e.wParam == MAKEWPARAM(IDC_LIST, LBN_SELCHANGE))
                ++n;
        }
        return n;
    }

    int Notifications(WORD code) const
    {
        int n = 0;
        for (const Logged& e : Log().All(m_dlg, WM_COMMAND))
            n += e.wParam == MAKEWPARAM(IDC_LIST, code);
        return n;
    }

    HWND m_dlg = nullptr;
    HWND m_list = nullptr;
};

TEST_F(ListBoxInDialogTest, AClickAndAKeyboardMoveEachSendSelChangeButSetCurSelNever)
{
    Fill(10);
    Show();
    Log().Clear();
    SendMessageA(m_list, LB_SETCURSEL, 4, 0);
    EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), 4);
    ProcessPending();
    EXPECT_EQ(SelChanges(), 0) << "LB_SETCURSEL";

    ClickAt(ItemCenter(2));
    ProcessPending();
    EXPECT_EQ(SelChanges(), 1) << "a click";
    EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(GetFocus(), m_list);

    Log().Clear();
    PressKeys("down");
    ProcessPending();
    EXPECT_EQ(SelChanges(), 1) << "a keyboard move";
    EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), 3);

    Log().Clear();
    PressKeys("end");
    PressKeys("home");
    ProcessPending();
    EXPECT_EQ(SelChanges(), 2);
    EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), 0);

    Log().Clear();
    AdvanceInputTime(1000);
    DoubleClick(m_list);
    ProcessPending();
    EXPECT_EQ(Notifications(LBN_DBLCLK), 1);
    EXPECT_EQ(SelChanges(), 1) << "the first click of the two";
}

TEST_F(ListBoxInDialogTest, OwnerDrawnItemsArriveWithTheActionsAndStatesOfWindows)
{
    Fill(5);
    Show();
    // WM_INITDIALOG gave the list, the first tab stop, the focus: item 0 has the caret.
    ASSERT_EQ(GetFocus(), m_list);
    g_drawn.clear();
    InvalidateRect(m_list, nullptr, TRUE);
    ProcessPending();
    std::vector<Drawn> paint = {{0, ODA_DRAWENTIRE, 0}, {1, ODA_DRAWENTIRE, 0}, {2, ODA_DRAWENTIRE, 0},
                                {3, ODA_DRAWENTIRE, 0}, {4, ODA_DRAWENTIRE, 0}, {0, ODA_FOCUS, ODS_FOCUS}};
    EXPECT_EQ(g_drawn, paint) << "every item, then the focus on its own";

    SendMessageA(m_list, LB_SETCURSEL, 0, 0);
    g_drawn.clear();
    ClickAt(ItemCenter(2));
    ProcessPending();
    // The focus leaves the old item before it is deselected: its deselection carries no focus.
    std::vector<Drawn> click = {{0, ODA_FOCUS, ODS_SELECTED},
                                {0, ODA_SELECT, 0},
                                {2, ODA_SELECT, ODS_SELECTED},
                                {2, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}};
    EXPECT_EQ(g_drawn, click);

    g_drawn.clear();
    PressKeys("down");
    ProcessPending();
    std::vector<Drawn> key = {{2, ODA_FOCUS, ODS_SELECTED},
                              {2, ODA_SELECT, 0},
                              {3, ODA_SELECT, ODS_SELECTED},
                              {3, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}};
    EXPECT_EQ(g_drawn, key);

    g_drawn.clear();
    SetFocus(GetDlgItem(m_dlg, IDC_FIRST));
    EXPECT_EQ(g_drawn, (std::vector<Drawn>{{3, ODA_FOCUS, ODS_SELECTED}})) << "losing the focus";
    g_drawn.clear();
    SetFocus(m_list);
    EXPECT_EQ(g_drawn, (std::vector<Drawn>{{3, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}})) << "getting it back";

    g_drawn.clear();
    EnableWindow(m_list, FALSE);
    ProcessPending();
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_TRUE(g_drawn.front().state & ODS_DISABLED);
}

TEST_F(ListBoxInDialogTest, AnEmptyListWithTheFocusIsAskedToDrawTheFocusOnly)
{
    Show();
    ASSERT_EQ(GetFocus(), m_list);
    g_drawn.clear();
    InvalidateRect(m_list, nullptr, TRUE);
    ProcessPending();
    EXPECT_EQ(g_drawn, (std::vector<Drawn>{{static_cast<UINT>(-1), ODA_FOCUS, ODS_FOCUS}}));
}

TEST_F(ListBoxInDialogTest, TheFocusFrameAppearsAroundTheSelectionAndVanishesFromTheOldOne)
{
    Fill(5);
    Show();
    auto framePixels = [&](int index) {
        RECT r;
        SendMessageA(m_list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        // The top row to the right of any text: only the dotted frame darkens it.
        RECT row = {r.right - 60, r.top, r.right, r.top + 1};
        return 60 - CountClientPixels(m_list, RGB(255, 255, 255), &row);
    };
    EXPECT_EQ(framePixels(1), 0);
    ClickAt(ItemCenter(1));
    ProcessPending();
    EXPECT_EQ(framePixels(1), 30) << "every other pixel of the row";
    ClickAt(ItemCenter(3));
    ProcessPending();
    EXPECT_EQ(framePixels(1), 0) << "drawn again, so gone";
    EXPECT_EQ(framePixels(3), 30);
}

TEST_F(ListBoxInDialogTest, ItemsAreDrawnInTheirColourAndTheAmpersandUnderlines)
{
    SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("almost white"));
    SendMessageA(m_list, LB_SETITEMDATA, 0, RGB(254, 254, 254));
    SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ab"));
    SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a&b"));
    Show();
    RECT r0;
    SendMessageA(m_list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
    EXPECT_GT(CountClientPixels(m_list, RGB(254, 254, 254), &r0), 10);
    auto ink = [&](int index) {
        RECT r;
        SendMessageA(m_list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        return CountClientPixels(m_list, GetSysColor(COLOR_WINDOWTEXT), &r);
    };
    int plain = ink(1);
    int prefixed = ink(2);
    EXPECT_GT(plain, 10);
    EXPECT_GT(prefixed, plain) << "the same letters and a line under the b";
}

TEST_F(ListBoxInDialogTest, TwentyOneThousandItemsPaintOnlyWhatShows)
{
    SendMessageA(m_list, WM_SETREDRAW, FALSE, 0);
    Fill(21000);
    SendMessageA(m_list, WM_SETREDRAW, TRUE, 0);
    Show();
    EXPECT_EQ(SendMessageA(m_list, LB_GETCOUNT, 0, 0), 21000);
    EXPECT_TRUE(GetWindowLongA(m_list, GWL_STYLE) & WS_VSCROLL) << "more items than room";
    EXPECT_FALSE(GetWindowLongA(m_list, GWL_STYLE) & WS_HSCROLL) << "nothing wider than the list";
    RECT client;
    GetClientRect(m_list, &client);
    int height = static_cast<int>(SendMessageA(m_list, LB_GETITEMHEIGHT, 0, 0));
    g_drawn.clear();
    InvalidateRect(m_list, nullptr, TRUE);
    ProcessPending();
    EXPECT_LE(static_cast<int>(g_drawn.size()), client.bottom / height + 2);

    SCROLLINFO si = {sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(m_list, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 20999);
    EXPECT_EQ(static_cast<int>(si.nPage), client.bottom / height);
}

TEST_F(ListBoxInDialogTest, TheWheelKeysAndScrollBarScroll)
{
    Fill(100);
    Show();
    auto top = [&] { return static_cast<int>(SendMessageA(m_list, LB_GETTOPINDEX, 0, 0)); };
    SetFocus(m_list);
    Wheel(m_list, -WHEEL_DELTA);
    ProcessPending();
    EXPECT_EQ(top(), 3) << "three lines a notch";
    Wheel(m_list, WHEEL_DELTA);
    ProcessPending();
    EXPECT_EQ(top(), 0);

    RECT client;
    GetClientRect(m_list, &client);
    int page = client.bottom / static_cast<int>(SendMessageA(m_list, LB_GETITEMHEIGHT, 0, 0));
    PressKeys("end");
    ProcessPending();
    EXPECT_EQ(top(), 100 - page);
    PressKeys("home");
    ProcessPending();
    EXPECT_EQ(top(), 0);

    // The scroll bar's lower arrow: one line.
    LRESULT selected = SendMessageA(m_list, LB_GETCURSEL, 0, 0);
    RECT bar;
    GetWindowRect(m_list, &bar);
    POINT origin = ClientPoint(m_list, 0, 0);
    POINT arrow = {origin.x + client.right + 8, origin.y + client.bottom - 8};
    EXPECT_EQ(SendMessageA(m_list, WM_NCHITTEST, 0, MAKELPARAM(arrow.x, arrow.y)), HTVSCROLL);
    ClickAt(arrow);
    ProcessPending();
    EXPECT_EQ(top(), 1);
    // The track below the thumb: a page.
    AdvanceInputTime(1000);
    ClickAt({arrow.x, origin.y + client.bottom - 24});
    ProcessPending();
    EXPECT_EQ(top(), 1 + page);
    EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), selected) << "scrolling selects nothing";
}

TEST_F(ListBoxInDialogTest, AWideExtentBringsTheHorizontalBar)
{
    Fill(3);
    Show();
    RECT client;
    GetClientRect(m_list, &client);
    SendMessageA(m_list, LB_SETHORIZONTALEXTENT, client.right * 3, 0);
    EXPECT_TRUE(GetWindowLongA(m_list, GWL_STYLE) & WS_HSCROLL);
    SendMessageA(m_list, WM_HSCROLL, SB_PAGERIGHT, 0);
    RECT item;
    SendMessageA(m_list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_LT(item.left, 0) << "items move left as the list scrolls right";
}

TEST_F(ListBoxInDialogTest, TheListMessagesKeepItemsTextAndData)
{
    struct Step {
        UINT msg;
        WPARAM wParam;
        const char* text;
        LRESULT want;
    } steps[] = {
        {LB_ADDSTRING, 0, "Banana", 0},       {LB_ADDSTRING, 0, "apple", 1},
        {LB_INSERTSTRING, 0, "Cherry", 0},    {LB_INSERTSTRING, static_cast<WPARAM>(-1), "date", 3},
        {LB_INSERTSTRING, 9, "far", LB_ERR},  {LB_GETCOUNT, 0, nullptr, 4},
        {LB_FINDSTRING, static_cast<WPARAM>(-1), "AP", 2},
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "BANANA", 1},
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "Ban", LB_ERR},
        {LB_GETTEXTLEN, 0, nullptr, 6},       {LB_GETTEXTLEN, 7, nullptr, LB_ERR},
        {LB_DELETESTRING, 1, nullptr, 3},     {LB_GETTEXTLEN, 1, nullptr, 5},
        {LB_SELECTSTRING, static_cast<WPARAM>(-1), "d", 2},
        {LB_GETCURSEL, 0, nullptr, 2},        {LB_SETCURSEL, 10, nullptr, LB_ERR},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << std::hex << s.msg << " " << (s.text ? s.text : ""));
        EXPECT_EQ(SendMessageA(m_list, s.msg, s.wParam, reinterpret_cast<LPARAM>(s.text)), s.want);
    }
    char text[16];
    SendMessageA(m_list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "apple");
    SendMessageA(m_list, LB_SETITEMDATA, 1, 0x00FEFEFE);
    EXPECT_EQ(SendMessageA(m_list, LB_GETITEMDATA, 1, 0), 0x00FEFEFE);
    EXPECT_EQ(SendMessageA(m_list, LB_GETITEMDATA, 5, 0), LB_ERR);

    Log().Clear();
    SendMessageA(m_list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(Log().Count(m_dlg, WM_DELETEITEM), 3) << "one for each owner-drawn item";
    EXPECT_EQ(SendMessageA(m_list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(m_list, LB_GETCURSEL, 0, 0), LB_ERR);
}

} // namespace
