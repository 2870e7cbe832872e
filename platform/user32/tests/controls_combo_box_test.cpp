// The drop-down list combo box in a dialog of the test module: the user's pick tells the dialog,
// CB_SETCURSEL does not; the list drops as a window of its own, as long as the template's height
// allows; keys select in the closed combo; Enter and Esc work the dropped list, not the dialog; a
// click elsewhere changes nothing.
#include "dialog_support.h"
#include "dialogs.h"

#include <algorithm>
#include <string>

using namespace usertest;
using namespace kodrin::ui;

namespace {

// Each test gets a fresh modeless dialog whose combo holds five strings with the first selected.
// Tests drive it with messages, mouse or keys, then compare the combo's state with the WM_COMMAND
// messages logged for the dialog.
class ComboBoxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Hooks() is shared state outside the fixture, so it is reset before the dialog is
        // created; otherwise a hook set by an earlier test could act on this dialog.
        Hooks() = DialogHooks {};
        m_dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_COMBO), nullptr, TestDialogProc, 0);
        ASSERT_TRUE(m_dlg);
        m_combo = GetDlgItem(m_dlg, IDC_COMBO);
        // The order matters, as tests name items by index: 0 is the heading, 1 stdafx.h, 2
        // resource.h, 3 outline.h and 4 settings.h.
        for (const char* s : {"*** Include Files ***", "stdafx.h", "resource.h", "outline.h", "settings.h"})
            SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessageA(m_combo, CB_SETCURSEL, 0, 0);
        ShowWindow(m_dlg, SW_SHOW);
        ProcessPending();
        // Cleared last, so that messages from creating, filling and showing the dialog are not
        // taken for the combo's notifications.
        Log().Clear();
    }

    // Presses keys as a modal dialog's loop would see them, through IsDialogMessage.
    void Keys(std::initializer_list<const char*> chords)
    {
        // The queue is emptied after each chord, before the next is pressed. A key can drop or
        // close the list, and that decides where the following key has to go.
        for (const char* chord : chords) {
            EXPECT_TRUE(PressKeys(chord)) << chord;
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // A message the dialog manager has handled must not be dispatched again, so
                // translation and dispatch are for the rest.
                if (!IsDialogMessageA(m_dlg, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
        }
        ProcessPending();
    }

    // Returns the codes in the order they arrived, so a test can check the sequence as well as the
    // number. Commands from other controls of the dialog are left out.
    std::vector<WORD> Notifications() const
    {
        std::vector<WORD> codes;
        for (const Logged& e : Log().All(m_dlg, WM_COMMAND)) {
            if (LOWORD(e.wParam) == IDC_COMBO)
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
    // Tests expect null here while the list is hidden, so a caller that needs the window must drop
    // the list first.
    HWND List() const { return FindByClass("ComboLBox"); }

    // Works while the list is dropped. LB_GETITEMRECT answers in the list's client coordinates, so
    // ClientPoint has to convert the point before the mouse can use it; halfway between top and
    // bottom keeps it clear of the neighbouring items.
    POINT ListItemPoint(int index) const
    {
        HWND list = List();
        RECT r = {};
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return ClientPoint(list, 20, (r.top + r.bottom) / 2);
    }

    HWND m_dlg = nullptr;
    HWND m_combo = nullptr;
};

TEST_F(ComboBoxTest, APickWithTheMouseTellsTheDialogButSetCurSelDoesNot)
{
    EXPECT_EQ(SendMessageA(m_combo, CB_SETCURSEL, 2, 0), 2);
    // Index 9 is past the five items: the call must fail and leave the earlier selection, 2, in
    // place.
    EXPECT_EQ(SendMessageA(m_combo, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(Selection(), 2);
    ProcessPending();
    EXPECT_TRUE(Notifications().empty());

    EXPECT_EQ(List(), nullptr); // hidden until it drops
    // The focus starts on another control, so that the click has to bring it to the combo and
    // CBN_SETFOCUS comes before CBN_DROPDOWN.
    SetFocus(GetDlgItem(m_dlg, IDC_FIRST));
    Log().Clear();
    Click(m_combo);
    ProcessPending();
    EXPECT_TRUE(Dropped());
    HWND list = List();
    ASSERT_TRUE(list);
    EXPECT_EQ(GetParent(list), m_dlg); // a pop-up the dialog owns, not a child
    EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(GetFocus(), m_combo);
    EXPECT_EQ(Notifications(), (std::vector<WORD> {CBN_SETFOCUS, CBN_DROPDOWN})) << "dropping is no choice";
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2); // the list opens on the selection

    Log().Clear();
    AdvanceInputTime(1000);
    ClickAt(ListItemPoint(3));
    ProcessPending();
    // The order is part of the check: the choice is accepted, the list closes, and then the change
    // is told. A dialog that handles CBN_SELCHANGE therefore finds the list already closed.
    EXPECT_EQ(Notifications(), (std::vector<WORD> {CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_FALSE(Dropped());
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Selection(), 3);
    char text[64] = "";
    GetWindowTextA(m_combo, text, sizeof text);
    EXPECT_STREQ(text, "outline.h");

    // Picking the item that was already chosen changes nothing to tell of.
    AdvanceInputTime(1000);
    Click(m_combo);
    ProcessPending();
    // Dropping the list again sends notifications of its own; they are cleared so that the counts
    // below cover the second pick alone.
    Log().Clear();
    AdvanceInputTime(1000);
    ClickAt(ListItemPoint(3));
    ProcessPending();
    EXPECT_EQ(Count(CBN_SELCHANGE), 0);
    EXPECT_EQ(Count(CBN_CLOSEUP), 1);
}

TEST_F(ComboBoxTest, PressingOnTheFieldAndLettingGoOverAnItemPicksIt)
{
    // One button press spans the whole gesture: the press on the field must drop the list, and the
    // release over item 3 must pick it. The list has to be visible before ListItemPoint can ask it
    // for the item's place.
    POINT start = CenterOf(m_combo);
    MoveMouse(start);
    MouseDown(start);
    ProcessPending();
    ASSERT_TRUE(IsWindowVisible(List()));
    POINT item = ListItemPoint(3);
    MoveMouse(item);
    MouseUp(item);
    ProcessPending();
    EXPECT_EQ(Selection(), 3);
    EXPECT_EQ(Count(CBN_SELCHANGE), 1);
    EXPECT_FALSE(Dropped());
}

TEST_F(ComboBoxTest, AClickElsewhereClosesTheListAndKeepsTheSelection)
{
    Click(m_combo);
    ProcessPending();
    ASSERT_TRUE(Dropped());
    MoveMouse(ListItemPoint(4)); // the highlight follows the mouse ...
    ProcessPending();
    // This asks the list, not the combo. Hovering moves the list's highlight to 4 while the combo
    // keeps its own selection, 0, which is what remains when the list is cancelled below.
    EXPECT_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), 4);
    Log().Clear();
    AdvanceInputTime(1000);
    Click(GetDlgItem(m_dlg, IDC_FIRST)); // ... but a click elsewhere picks nothing
    ProcessPending();
    EXPECT_FALSE(Dropped());
    EXPECT_EQ(List(), nullptr); // no dropped list shows any more
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(Count(CBN_SELCHANGE), 0);
    EXPECT_EQ(Count(CBN_SELENDCANCEL), 1);

    // A second click on the combo closes what the first opened.
    AdvanceInputTime(1000);
    Click(m_combo);
    ProcessPending();
    ASSERT_TRUE(Dropped());
    AdvanceInputTime(1000);
    Click(m_combo);
    ProcessPending();
    EXPECT_FALSE(Dropped());
}

TEST_F(ComboBoxTest, KeysInTheClosedComboSelectAndTellTheDialog)
{
    SetFocus(m_combo);
    // Each row sets its own starting item, so rows do not depend on each other. For "s" from item
    // 0, both stdafx.h and settings.h begin with the letter, and the first one after the start,
    // item 1, is taken.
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
        {"s", 0, 1},
    };
    for (const Case& c : cases) {
        SendMessageA(m_combo, CB_SETCURSEL, static_cast<WPARAM>(c.from), 0);
        // Cleared after the selection is set and before the key, so that the one CBN_SELCHANGE
        // expected can come from the key alone.
        Log().Clear();
        Keys({c.key});
        EXPECT_EQ(Selection(), c.to) << c.key;
        EXPECT_EQ(Notifications(), (std::vector<WORD> {CBN_SELCHANGE})) << c.key;
        EXPECT_FALSE(Dropped()) << c.key;
    }
    SendMessageA(m_combo, CB_SETCURSEL, 4, 0);
    Log().Clear();
    Keys({"down"}); // already at the end
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(ComboBoxTest, TheDroppedListTakesKeysUntilEnterPicksOrEscCancelsAndTheDialogStays)
{
    SetFocus(m_combo);
    // Two downs move the highlight from 0 to 2, then the confirming key decides: Enter or F4 makes
    // 2 the selection with one CBN_SELCHANGE, while Esc leaves 0 and sends none. F4 appears both
    // as an opener and as a key that closes and accepts.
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
        // An earlier row may have left item 2 selected, so each row goes back to 0 before it opens
        // the list.
        SendMessageA(m_combo, CB_SETCURSEL, 0, 0);
        Log().Clear();
        Keys({c.opener});
        ASSERT_TRUE(Dropped()) << c.opener;
        Keys({"down", "down"});
        EXPECT_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), 2) << c.opener;
        EXPECT_EQ(Count(CBN_SELCHANGE), 0) << "moving in the dropped list is no pick yet";
        Keys({c.confirm});
        EXPECT_FALSE(Dropped()) << c.confirm;
        EXPECT_EQ(Selection(), c.selection) << c.confirm;
        EXPECT_EQ(Count(CBN_SELCHANGE), c.selChanges) << c.confirm;
        EXPECT_EQ(Count(CBN_CLOSEUP), 1) << c.confirm;
        // Compares all the dialog's commands with those of the combo. Had Enter also pressed OK,
        // or Esc Cancel, the first number would be one greater.
        EXPECT_EQ(Log().Count(m_dlg, WM_COMMAND), static_cast<int>(Notifications().size()))
            << c.confirm << " worked the list, not the dialog's buttons";
    }
    // Closed, Enter is the dialog's again.
    Log().Clear();
    Keys({"enter"});
    // The combo may send commands too, so only those with the id IDOK are counted, and a single
    // one is expected.
    int oks = 0;
    for (const Logged& e : Log().All(m_dlg, WM_COMMAND))
        oks += LOWORD(e.wParam) == IDOK;
    EXPECT_EQ(oks, 1);
}

TEST_F(ComboBoxTest, TheFieldIsOneLineTallAndTheListHasTheRestOfTheTemplatesHeight)
{
    RECT field = {};
    GetWindowRect(m_combo, &field);
    int fieldHeight = field.bottom - field.top;
    int itemHeight = static_cast<int>(SendMessageA(m_combo, CB_GETITEMHEIGHT, 0, 0));
    EXPECT_LT(fieldHeight, 2 * itemHeight + 8);
    // With -1 the message gives the height of the selection field instead of a list item's. The
    // whole control is 6 pixels taller: a field of 18 would mean a control of 24.
    EXPECT_EQ(SendMessageA(m_combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) + 6, fieldHeight);
    // 90 is in dialog units, and MapDialogRect turns it into pixels in place for this dialog's
    // font. The result must equal the full height the combo reports, closed field and dropped list
    // together.
    RECT want = {0, 0, 0, 90};
    MapDialogRect(m_dlg, &want);
    RECT dropped = {};
    SendMessageA(m_combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, want.bottom);
    EXPECT_FALSE(GetWindowLongA(m_combo, GWL_STYLE) & WS_VSCROLL); // the field has no bar of its own

    // Five items fit in the room: the list is as tall as they are, just below the field.
    SendMessageA(m_combo, CB_SHOWDROPDOWN, TRUE, 0);
    ProcessPending();
    RECT list = {};
    GetWindowRect(List(), &list);
    EXPECT_EQ(list.top, field.bottom);
    EXPECT_EQ(list.left, field.left);
    EXPECT_EQ(list.right - list.left, field.right - field.left);
    // The 2 are the pixels beyond the items themselves: with items 13 high, five of them make a
    // list 67 high.
    EXPECT_EQ(list.bottom - list.top, 5 * itemHeight + 2);
    SendMessageA(m_combo, CB_SHOWDROPDOWN, FALSE, 0);

    // Many items: the list stops at the height given, in whole items, and scrolls.
    for (int i = 0; i < 40; ++i)
        SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("more.h"));
    // There are 45 items now, more than fit. The height less the 2 extra pixels must divide evenly
    // by the item height, so no item is cut off at the bottom, and it may not exceed what the
    // field leaves of the full height.
    SendMessageA(m_combo, CB_SHOWDROPDOWN, TRUE, 0);
    ProcessPending();
    GetWindowRect(List(), &list);
    int height = list.bottom - list.top;
    EXPECT_LE(height, want.bottom - fieldHeight);
    EXPECT_EQ((height - 2) % itemHeight, 0);
    EXPECT_TRUE(GetWindowLongA(List(), GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ComboBoxTest, MessagesAndTheirErrors)
{
    char buffer[64] = "";
    // The rows run in order on one combo and later ones rely on earlier ones. Deleting item 4
    // leaves four items, so deleting 4 again fails; the insert at 1 brings the count back to five.
    // The searches start after -1, that is at the first item, and "OUT" finds outline.h since case
    // does not matter.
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
    // The failed read of item 9 came after the good read of item 2 and must not have touched the
    // buffer.
    EXPECT_STREQ(buffer, "resource.h");

    // The text of a drop-down list is its selection's.
    SendMessageA(m_combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(GetWindowTextLengthA(m_combo), 7);
    GetWindowTextA(m_combo, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "first.h");
    // Setting the window text selects the item with that text. After the delete and the insert
    // above, outline.h has moved from index 3 to 4.
    EXPECT_TRUE(SetWindowTextA(m_combo, "outline.h"));
    EXPECT_EQ(Selection(), 4);
    // Clearing the selection with -1 succeeds and yet returns CB_ERR, so the result cannot tell it
    // from a failure; the selection and the empty text show that it worked.
    EXPECT_EQ(SendMessageA(m_combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(Selection(), CB_ERR);
    EXPECT_EQ(GetWindowTextLengthA(m_combo), 0);

    SendMessageA(m_combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(Notifications().empty());

    // The handle is used after the window is gone: SendMessage to a destroyed window must return
    // 0, not reach the old control.
    HWND combo = m_combo;
    DestroyWindow(combo);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    ProcessPending();
    EXPECT_EQ(FindWindowA("ComboLBox", nullptr), nullptr); // its list went with it
}

} // namespace
