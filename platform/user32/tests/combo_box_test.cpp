// The drop-down list combo box: CBN_SELCHANGE when the user picks an item with the mouse or the
// keys, never for CB_SETCURSEL; the list drops below a field as tall as the font.
#include "dialog_support.h"
#include "dialogs.h"

using namespace usertest;
using namespace kodrin::ui;

namespace {

class ComboBoxInDialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks() = DialogHooks{};
        m_dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_COMBO), nullptr, TestDialogProc, 0);
        ASSERT_TRUE(m_dlg);
        m_combo = GetDlgItem(m_dlg, IDC_COMBO);
        for (const char* s : {"*** Include Files ***", "stdafx.h", "resource.h", "outline.h"})
            SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessageA(m_combo, CB_SETCURSEL, 0, 0);
        ShowWindow(m_dlg, SW_SHOW);
        ProcessPending();
        Log().Clear();
    }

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
        auto all = Notifications();
        return static_cast<int>(std::count(all.begin(), all.end(), code));
    }

    HWND List() const { return FindByClass("ComboLBox"); }

    POINT ItemOnScreen(int index)
    {
        HWND list = List();
        RECT r;
        SendMessageA(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        return ClientPoint(list, 20, (r.top + r.bottom) / 2);
    }

    int Selected() const { return static_cast<int>(SendMessageA(m_combo, CB_GETCURSEL, 0, 0)); }

    HWND m_dlg = nullptr;
    HWND m_combo = nullptr;
};

TEST_F(ComboBoxInDialogTest, SetCurSelNeverNotifies)
{
    EXPECT_EQ(SendMessageA(m_combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageA(m_combo, CB_SETCURSEL, 9, 0), CB_ERR);
    ProcessPending();
    EXPECT_TRUE(Notifications().empty());
    EXPECT_EQ(Selected(), 2);
    char text[32];
    GetWindowTextA(m_combo, text, sizeof text);
    EXPECT_STREQ(text, "resource.h");
}

TEST_F(ComboBoxInDialogTest, PickingAnItemWithTheMouseNotifiesOnce)
{
    Click(m_combo);
    ProcessPending();
    ASSERT_TRUE(List());
    EXPECT_TRUE(SendMessageA(m_combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Count(CBN_DROPDOWN), 1);
    EXPECT_EQ(Count(CBN_SELCHANGE), 0) << "dropping is no choice";
    RECT field, list;
    GetWindowRect(m_combo, &field);
    GetWindowRect(List(), &list);
    EXPECT_EQ(list.top, field.bottom) << "the list drops below the field";

    Log().Clear();
    AdvanceInputTime(1000);
    ClickAt(ItemOnScreen(2));
    ProcessPending();
    EXPECT_EQ(Notifications(), (std::vector<WORD>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(Selected(), 2);
    EXPECT_FALSE(SendMessageA(m_combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(List()));
}

TEST_F(ComboBoxInDialogTest, PressingOnTheFieldAndLettingGoOverAnItemPicksIt)
{
    POINT start = CenterOf(m_combo);
    MoveMouse(start);
    MouseDown(start);
    ProcessPending();
    ASSERT_TRUE(IsWindowVisible(List()));
    POINT item = ItemOnScreen(3);
    MoveMouse(item);
    MouseUp(item);
    ProcessPending();
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(Count(CBN_SELCHANGE), 1);
}

TEST_F(ComboBoxInDialogTest, AClickElsewhereClosesTheListWithoutAChoice)
{
    Click(m_combo);
    ProcessPending();
    ASSERT_TRUE(IsWindowVisible(List()));
    // Hovering moves the highlight but picks nothing.
    MoveMouse(ItemOnScreen(2));
    ProcessPending();
    Log().Clear();
    AdvanceInputTime(1000);
    Click(GetDlgItem(m_dlg, IDC_FIRST));
    ProcessPending();
    EXPECT_FALSE(IsWindowVisible(List()));
    EXPECT_EQ(Count(CBN_SELCHANGE), 0);
    EXPECT_EQ(Count(CBN_SELENDCANCEL), 1);
}

TEST_F(ComboBoxInDialogTest, KeysChangeTheSelectionAndNotify)
{
    SetFocus(m_combo);
    Log().Clear();
    PressKeys("down");
    ProcessPending();
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Count(CBN_SELCHANGE), 1) << "a closed list steps with the arrows";

    Log().Clear();
    PressKeys("alt+down");
    ProcessPending();
    EXPECT_TRUE(SendMessageA(m_combo, CB_GETDROPPEDSTATE, 0, 0));
    PressKeys("down");
    PressKeys("enter");
    ProcessPending();
    EXPECT_FALSE(SendMessageA(m_combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Selected(), 2);
    EXPECT_TRUE(IsWindow(m_dlg)) << "Enter closed the list, not the dialog";
    EXPECT_EQ(Log().Count(m_dlg, WM_COMMAND) - static_cast<int>(Notifications().size()), 0) << "no IDOK";

    Log().Clear();
    PressKeys("f4");
    PressKeys("esc");
    ProcessPending();
    EXPECT_FALSE(SendMessageA(m_combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Count(CBN_SELENDCANCEL), 1);
    EXPECT_TRUE(IsWindow(m_dlg)) << "Esc closed the list, not the dialog";
}

TEST_F(ComboBoxInDialogTest, TheFieldIsAsTallAsItsFontAndTheTemplateHeightIsTheList)
{
    RECT r;
    GetWindowRect(m_combo, &r);
    RECT want = {0, 0, 0, 90};
    MapDialogRect(m_dlg, &want);
    EXPECT_LT(r.bottom - r.top, 30);
    RECT dropped;
    SendMessageA(m_combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, want.bottom);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCOUNT, 0, 0), 4);
    char text[32];
    EXPECT_EQ(SendMessageA(m_combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 8);
    EXPECT_STREQ(text, "stdafx.h");
    SendMessageA(m_combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

} // namespace
