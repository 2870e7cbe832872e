// The drop-down list combo box: the user's pick tells the parent, CB_SETCURSEL does not; the list
// drops down as a window of its own, sized from the height the combo was made with; keys select
// in the closed combo; Esc and a click outside change nothing.
#include "ui_fixture.h"

#include <string>

using namespace usertest;

namespace {

constexpr int kComboId = 200;

class ComboBoxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_parent = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 400, 400});
        ASSERT_TRUE(m_parent);
        m_combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
            10, 10, 180, 150, m_parent, reinterpret_cast<HMENU>(kComboId), nullptr, nullptr);
        ASSERT_TRUE(m_combo);
        for (const char* s : {"*** Include Files ***", "stdafx.h", "resource.h", "outline.h", "settings.h"})
            SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessageA(m_combo, CB_SETCURSEL, 0, 0);
        kodrin::ui::ProcessPending();
        Log().Clear();
    }

    std::vector<WORD> Notifications() const
    {
        std::vector<WORD> codes;
        for (const Logged& e : Log().All(m_parent, WM_COMMAND)) {
            if (LOWORD(e.wParam) == kComboId)
                codes.push_back(HIWORD(e.wParam));
        }
        return codes;
    }
    int Count(WORD code) const
    {
        std::vector<WORD> codes = Notifications();
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }
    int Selection() const { return static_cast<int>(SendMessageA(m_combo, CB_GETCURSEL, 0, 0)); }
    bool Dropped() const { return SendMessageA(m_combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    HWND DroppedList() const { return kodrin::ui::FindByClass("ComboLBox"); }

    POINT ListItemPoint(int index) const
    {
        HWND list = DroppedList();
        RECT r = {};
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return ClientPoint(list, 20, (r.top + r.bottom) / 2);
    }

    HWND m_parent = nullptr;
    HWND m_combo = nullptr;
};

TEST_F(ComboBoxTest, APickWithTheMouseTellsTheParentButSetCurSelDoesNot)
{
    EXPECT_EQ(SendMessageA(m_combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(Selection(), 2);
    EXPECT_TRUE(Notifications().empty());

    EXPECT_EQ(DroppedList(), nullptr); // hidden until it drops
    kodrin::ui::Click(m_combo);
    kodrin::ui::ProcessPending();
    EXPECT_TRUE(Dropped());
    HWND list = DroppedList();
    ASSERT_TRUE(list);
    EXPECT_EQ(GetParent(list), m_parent); // a pop-up owned by the combo's window, not a child
    EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(GetFocus(), m_combo);
    EXPECT_EQ(Notifications(), (std::vector<WORD> {CBN_SETFOCUS, CBN_DROPDOWN}));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2); // the list opens on the selection

    Log().Clear();
    kodrin::ui::ClickAt(ListItemPoint(3));
    kodrin::ui::ProcessPending();
    EXPECT_FALSE(Dropped());
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Selection(), 3);
    EXPECT_EQ(Count(CBN_SELCHANGE), 1);
    EXPECT_EQ(Count(CBN_CLOSEUP), 1);
    char text[64] = "";
    GetWindowTextA(m_combo, text, sizeof text);
    EXPECT_STREQ(text, "outline.h");

    // Picking the item that was already chosen changes nothing to tell of.
    kodrin::ui::Click(m_combo);
    kodrin::ui::ProcessPending();
    Log().Clear();
    kodrin::ui::ClickAt(ListItemPoint(3));
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Count(CBN_SELCHANGE), 0);
    EXPECT_EQ(Count(CBN_CLOSEUP), 1);
}

TEST_F(ComboBoxTest, KeysInTheClosedComboSelectAndTellTheParent)
{
    SetFocus(m_combo);
    struct Case {
        const char* key;
        int from;
        int to;
    } cases[] = {
        {"down", 0, 1},
        {"right", 1, 2},
        {"up", 2, 1},
        {"left", 2, 1},
        {"end", 0, 4},
        {"home", 3, 0},
    };
    for (const Case& c : cases) {
        SendMessageA(m_combo, CB_SETCURSEL, static_cast<WPARAM>(c.from), 0);
        Log().Clear();
        kodrin::ui::PressKeys(c.key);
        kodrin::ui::ProcessPending();
        EXPECT_EQ(Selection(), c.to) << c.key;
        EXPECT_EQ(Notifications(), (std::vector<WORD> {CBN_SELCHANGE})) << c.key;
        EXPECT_FALSE(Dropped()) << c.key;
    }
    SendMessageA(m_combo, CB_SETCURSEL, 4, 0);
    Log().Clear();
    kodrin::ui::PressKeys("down"); // already at the end
    kodrin::ui::ProcessPending();
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(ComboBoxTest, TheDroppedListTakesKeysUntilEnterPicksOrEscCancels)
{
    SetFocus(m_combo);
    struct Case {
        const char* opener;
        const char* confirm;
        int selection;
        int selChanges;
    } cases[] = {
        {"alt+down", "enter", 2, 1},
        {"f4", "esc", 0, 0},
        {"alt+up", "f4", 2, 1},
    };
    for (const Case& c : cases) {
        SendMessageA(m_combo, CB_SETCURSEL, 0, 0);
        Log().Clear();
        kodrin::ui::PressKeys(c.opener);
        kodrin::ui::ProcessPending();
        ASSERT_TRUE(Dropped()) << c.opener;
        kodrin::ui::PressKeys("down");
        kodrin::ui::PressKeys("down");
        kodrin::ui::ProcessPending();
        EXPECT_EQ(SendMessageA(DroppedList(), LB_GETCURSEL, 0, 0), 2) << c.opener;
        EXPECT_EQ(Count(CBN_SELCHANGE), 0) << "moving in the dropped list is no pick yet";
        kodrin::ui::PressKeys(c.confirm);
        kodrin::ui::ProcessPending();
        EXPECT_FALSE(Dropped()) << c.confirm;
        EXPECT_EQ(Selection(), c.selection) << c.confirm;
        EXPECT_EQ(Count(CBN_SELCHANGE), c.selChanges) << c.confirm;
        EXPECT_EQ(Count(CBN_CLOSEUP), 1) << c.confirm;
    }
}

TEST_F(ComboBoxTest, AClickOutsideClosesTheListAndKeepsTheSelection)
{
    kodrin::ui::Click(m_combo);
    kodrin::ui::ProcessPending();
    ASSERT_TRUE(Dropped());
    kodrin::ui::MoveMouse(ListItemPoint(4)); // the highlight follows the mouse ...
    kodrin::ui::ProcessPending();
    EXPECT_EQ(SendMessageA(DroppedList(), LB_GETCURSEL, 0, 0), 4);
    Log().Clear();
    kodrin::ui::ClickAt(ClientPoint(m_parent, 350, 350)); // ... but a click elsewhere picks nothing
    kodrin::ui::ProcessPending();
    EXPECT_FALSE(Dropped());
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(Count(CBN_SELCHANGE), 0);
    EXPECT_EQ(Count(CBN_SELENDCANCEL), 1);

    // A second click on the combo closes what the first opened.
    kodrin::ui::Click(m_combo);
    kodrin::ui::ProcessPending();
    ASSERT_TRUE(Dropped());
    kodrin::ui::Click(m_combo);
    kodrin::ui::ProcessPending();
    EXPECT_FALSE(Dropped());
}

TEST_F(ComboBoxTest, TheFieldIsOneLineTallAndTheListHasTheRestOfTheHeight)
{
    RECT field = {};
    GetWindowRect(m_combo, &field);
    int itemHeight = static_cast<int>(SendMessageA(m_combo, CB_GETITEMHEIGHT, 0, 0));
    int fieldHeight = field.bottom - field.top;
    EXPECT_LT(fieldHeight, 2 * itemHeight + 8);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) + 6, fieldHeight);
    RECT dropped = {};
    SendMessageA(m_combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 150);

    // Five items fit in the room: the list is as tall as they are, just below the field.
    SendMessageA(m_combo, CB_SHOWDROPDOWN, TRUE, 0);
    kodrin::ui::ProcessPending();
    RECT list = {};
    GetWindowRect(DroppedList(), &list);
    EXPECT_EQ(list.top, field.bottom);
    EXPECT_EQ(list.left, field.left);
    EXPECT_EQ(list.right - list.left, field.right - field.left);
    EXPECT_EQ(list.bottom - list.top, 5 * itemHeight + 2);
    SendMessageA(m_combo, CB_SHOWDROPDOWN, FALSE, 0);

    // Many items: the list stops at the height given, in whole items, and scrolls.
    for (int i = 0; i < 40; ++i)
        SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("more.h"));
    SendMessageA(m_combo, CB_SHOWDROPDOWN, TRUE, 0);
    kodrin::ui::ProcessPending();
    GetWindowRect(DroppedList(), &list);
    int height = list.bottom - list.top;
    EXPECT_LE(height, 150 - fieldHeight);
    EXPECT_EQ((height - 2) % itemHeight, 0);
    EXPECT_TRUE(GetWindowLongA(DroppedList(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(GetWindowLongA(m_combo, GWL_STYLE) & WS_VSCROLL); // the field has no bar of its own
}

TEST_F(ComboBoxTest, MessagesAndTheirErrors)
{
    char buffer[64] = "";
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    } cases[] = {
        {"count", CB_GETCOUNT, 0, 0, 5},
        {"text length", CB_GETLBTEXTLEN, 1, 0, 8},
        {"text", CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buffer), 10},
        {"length past the end", CB_GETLBTEXTLEN, 5, 0, CB_ERR},
        {"text past the end", CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(buffer), CB_ERR},
        {"select past the end", CB_SETCURSEL, 5, 0, CB_ERR},
        {"data", CB_SETITEMDATA, 1, 77, TRUE},
        {"data back", CB_GETITEMDATA, 1, 0, 77},
        {"data past the end", CB_GETITEMDATA, 5, 0, CB_ERR},
        {"find", CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("OUT"), 3},
        {"find exact", CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("resource.h"),
            2},
        {"delete", CB_DELETESTRING, 4, 0, 4},
        {"delete past the end", CB_DELETESTRING, 4, 0, CB_ERR},
        {"insert", CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("first.h"), 1},
        {"not dropped", CB_GETDROPPEDSTATE, 0, 0, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(m_combo, c.msg, c.wParam, c.lParam), c.result) << c.what;
    EXPECT_STREQ(buffer, "resource.h");

    // The text of a drop-down list is its selection's.
    SendMessageA(m_combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(GetWindowTextLengthA(m_combo), 7);
    GetWindowTextA(m_combo, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "first.h");
    EXPECT_TRUE(SetWindowTextA(m_combo, "outline.h"));
    EXPECT_EQ(Selection(), 4);
    EXPECT_EQ(SendMessageA(m_combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(Selection(), CB_ERR);
    EXPECT_EQ(GetWindowTextLengthA(m_combo), 0);

    SendMessageA(m_combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(Notifications().empty());

    HWND combo = m_combo;
    DestroyWindow(combo);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(FindWindowA("ComboLBox", nullptr), nullptr); // its list went with it
}

} // namespace
