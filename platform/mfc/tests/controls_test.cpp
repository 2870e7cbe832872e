// The control classes' members: each sends its control the message Windows defines, with the
// arguments in the right places, and strings come back whole into CStrings.
#include "mfcwin_fixture.h"

using namespace mfctest;

namespace {

using MfcControlsTest = MfcUiTest;

// Attaches MFC control objects to the controls of modeless dialogs and calls their members
// directly, with no message loop running. The dialog has to be created before SubclassDlgItem,
// which needs an existing child window to take over. What one member stores is read back through
// another, or through the dialog, so both ends of a message are checked.
TEST_F(MfcControlsTest, ListBoxMembersKeepItemsTextDataAndSelection)
{
    SKIP_WITHOUT_CLASS("ListBox");
    SKIP_WITHOUT_CLASS("ComboBox");
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_LIST));
    CListBox list;
    ASSERT_TRUE(list.SubclassDlgItem(IDC_LIST, &dialog));

    EXPECT_EQ(list.AddString("alpha"), 0);
    EXPECT_EQ(list.AddString("gamma"), 1);
    // Inserting at 1 pushes "gamma" from index 1 to 2, where the checks below look for it.
    EXPECT_EQ(list.InsertString(1, "beta & more"), 1);
    EXPECT_EQ(list.GetCount(), 3);
    CString text;
    list.GetText(1, text);
    EXPECT_EQ(text, "beta & more");
    EXPECT_EQ(list.GetTextLen(2), 5);
    char buffer[16] = {};
    EXPECT_EQ(list.GetText(2, buffer), 5);
    EXPECT_STREQ(buffer, "gamma");
    // Index 7 is past the end. The string still holds "beta & more" here, so an empty result shows
    // that the failed call cleared it.
    list.GetText(7, text);
    EXPECT_EQ(text, "");
    // A start of -1 searches from the first item, and the match ignores case.
    EXPECT_EQ(list.FindStringExact(-1, "GAMMA"), 2);

    EXPECT_NE(list.SetItemData(2, 0xFEFEFE), LB_ERR);
    EXPECT_EQ(list.GetItemData(2), 0xFEFEFEu);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    CRect first, second;
    ASSERT_NE(list.GetItemRect(0, &first), LB_ERR);
    ASSERT_NE(list.GetItemRect(1, &second), LB_ERR);
    // A rectangle's bottom edge is exclusive, so neighbouring items share the coordinate.
    EXPECT_EQ(second.top, first.bottom);

    // The return value is the number of items left, 3 - 1 = 2, and "beta & more" moves up to index
    // 0.
    EXPECT_EQ(list.DeleteString(0), 2);
    list.GetText(0, text);
    EXPECT_EQ(text, "beta & more");
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(MfcControlsTest, ComboBoxMembersKeepItemsTextDataAndSelection)
{
    SKIP_WITHOUT_CLASS("ComboBox");
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_LIST));
    CComboBox combo;
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_COMBO, &dialog));
    // Empties the list first, so the first AddString gives 0 whatever the template put in.
    combo.ResetContent();
    EXPECT_EQ(combo.AddString("*** Include Files ***"), 0);
    EXPECT_EQ(combo.AddString(" <stdio.h>"), 1);
    EXPECT_EQ(combo.GetCount(), 2);
    CString text;
    combo.GetLBText(1, text);
    EXPECT_EQ(text, " <stdio.h>");
    // The length leaves out the terminating null: 3 + 1 + 7 + 1 + 5 + 1 + 3 = 21.
    EXPECT_EQ(combo.GetLBTextLen(0), 21);
    EXPECT_NE(combo.SetItemData(1, 42), CB_ERR);
    EXPECT_EQ(combo.GetItemData(1), 42u);
    EXPECT_EQ(combo.SetCurSel(0), 0);
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
}

TEST_F(MfcControlsTest, ButtonAndStaticMembers)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CHECKS));
    CButton three;
    ASSERT_TRUE(three.SubclassDlgItem(IDC_THREE, &dialog));
    // The button's type shares the style word with other flags, hence the mask.
    EXPECT_EQ(three.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_AUTO3STATE));
    three.SetCheck(BST_INDETERMINATE);
    EXPECT_EQ(three.GetCheck(), BST_INDETERMINATE);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_THREE), static_cast<UINT>(BST_INDETERMINATE));
    three.SetState(TRUE);
    // GetState mixes the check state with the pushed bit, so the bit is tested alone; the box is
    // still indeterminate.
    EXPECT_TRUE(three.GetState() & BST_PUSHED);
    three.SetState(FALSE);
    EXPECT_FALSE(three.GetState() & BST_PUSHED);

    CStatic icon;
    ASSERT_TRUE(icon.Create("", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(0, 0, 32, 32), &dialog, 300));
    // A system icon is shared, so nothing here destroys it.
    HICON question = LoadIconA(nullptr, IDI_QUESTION);
    icon.SetIcon(question);
    EXPECT_EQ(icon.GetIcon(), question);
}

} // namespace
