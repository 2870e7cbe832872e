// Dialog data exchange: UpdateData(FALSE) in OnInitDialog fills the controls, OK reads them back;
// check states and numbers, and a number the user mistyped fails the exchange.
#include "mfcwin_fixture.h"

using namespace mfctest;

namespace {

class CChecksDialog : public CDialog {
public:
    CChecksDialog()
        : CDialog(IDD_CHECKS)
    {
    }
    BOOL m_check = TRUE;
    int m_three = 2;
    UINT m_shownCheck = 99;
    UINT m_shownThree = 99;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Check(pDX, IDC_CHECK, m_check);
        DDX_Check(pDX, IDC_THREE, m_three);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_shownCheck = IsDlgButtonChecked(IDC_CHECK);
        m_shownThree = IsDlgButtonChecked(IDC_THREE);
        return TRUE;
    }
};

using MfcDataExchangeTest = MfcUiTest;

TEST_F(MfcDataExchangeTest, CheckStatesGoToTheBoxesAndComeBackOnOk)
{
    CChecksDialog dialog;
    IdleSteps steps({[&] {
        kodrin::ui::Click(::GetDlgItem(dialog.m_hWnd, IDC_CHECK)); // checked to unchecked
        dialog.CheckDlgButton(IDC_THREE, BST_CHECKED);
        kodrin::ui::PressKeys("enter");
    }});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_shownCheck, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(dialog.m_shownThree, static_cast<UINT>(BST_INDETERMINATE));
    EXPECT_EQ(dialog.m_check, FALSE);
    EXPECT_EQ(dialog.m_three, 1);
}

TEST_F(MfcDataExchangeTest, CancelLeavesTheMembersAndAStateOutOfRangeShowsUnchecked)
{
    CChecksDialog dialog;
    dialog.m_three = 5;
    IdleSteps steps({[&] {
        kodrin::ui::Click(::GetDlgItem(dialog.m_hWnd, IDC_CHECK));
        kodrin::ui::PressKeys("esc");
    }});
    ASSERT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_shownThree, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(dialog.m_three, 0);
    EXPECT_EQ(dialog.m_check, TRUE);
}

// Numbers travel as the control's text: a modeless dialog shows how they are read and written.
class CNumbersDialog : public CDialog {
public:
    CNumbersDialog()
        : CDialog(IDD_NUMBERS)
    {
    }
    bool m_unsigned = false;
    int m_signed = 0;
    UINT m_positive = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (m_unsigned)
            DDX_Text(pDX, IDC_NUMBER, m_positive);
        else
            DDX_Text(pDX, IDC_NUMBER, m_signed);
    }
};

struct NumberCase {
    const char* text;
    bool isUnsigned;
    bool valid;
    long long value;
};

TEST_F(MfcDataExchangeTest, NumbersAreReadWithBlanksAroundAndRefusedWhenMistyped)
{
    const NumberCase cases[] = {
        {"42", false, true, 42},
        {"  -7 ", false, true, -7},
        {"2147483647", false, true, 2147483647},
        {"2147483648", false, false, 0},
        {"4x", false, false, 0},
        {"", false, false, 0},
        {"4294967295", true, true, 4294967295LL},
        {"4294967296", true, false, 0},
        {"-1", true, false, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        CNumbersDialog dialog;
        dialog.m_unsigned = c.isUnsigned;
        ASSERT_TRUE(dialog.Create(IDD_NUMBERS));
        dialog.SetDlgItemText(IDC_NUMBER, c.text);
        int boxes = 0;
        // A mistyped number is reported in a message box, which the user dismisses.
        kodrin::ui::ScopedIdleHook dismiss([&] {
            ++boxes;
            kodrin::ui::PressKeys("enter");
        });
        BOOL ok = dialog.UpdateData(TRUE);
        EXPECT_EQ(ok, c.valid);
        EXPECT_EQ(boxes, c.valid ? 0 : 1);
        if (c.valid) {
            EXPECT_EQ(c.isUnsigned ? static_cast<long long>(dialog.m_positive) : dialog.m_signed, c.value);
        }
        dialog.DestroyWindow();
    }
}

TEST_F(MfcDataExchangeTest, NumbersAreWrittenInDecimal)
{
    CNumbersDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_NUMBERS));
    dialog.m_signed = -12;
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    CString text;
    dialog.GetDlgItemText(IDC_NUMBER, text);
    EXPECT_EQ(text, "-12");
    dialog.m_unsigned = true;
    dialog.m_positive = 4000000000u;
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    dialog.GetDlgItemText(IDC_NUMBER, text);
    EXPECT_EQ(text, "4000000000");
}

class CTextDialog : public CDialog {
public:
    CTextDialog()
        : CDialog(IDD_TEXT)
    {
    }
    CString m_line;
    CString m_text;
    int m_lineChanges = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_LINE, m_line);
        DDX_Text(pDX, IDC_TEXT, m_text);
    }
    afx_msg void OnLineChange() { ++m_lineChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTextDialog, CDialog)
ON_EN_CHANGE(IDC_LINE, OnLineChange)
END_MESSAGE_MAP()

TEST_F(MfcDataExchangeTest, MultiLineTextRoundTripsWithItsLineEnds)
{
    SKIP_WITHOUT_CLASS("Edit");
    CTextDialog dialog;
    dialog.m_line = "one line";
    dialog.m_text = "first line\r\n\tsecond line\r\n";
    IdleSteps steps({[&] {
        CString shown;
        dialog.GetDlgItemText(IDC_TEXT, shown);
        EXPECT_EQ(shown, "first line\r\n\tsecond line\r\n");
        dialog.GetDlgItemText(IDC_LINE, shown);
        EXPECT_EQ(shown, "one line");
        // Filling the controls told the dialog nothing; the user's typing does.
        EXPECT_EQ(dialog.m_lineChanges, 0);
        dialog.GotoDlgCtrl(dialog.GetDlgItem(IDC_LINE));
        kodrin::ui::TypeText("!");
        dialog.SetDlgItemText(IDC_TEXT, "first line\r\nthird line");
        kodrin::ui::PressKeys("esc");
    }});
    // Esc ends without reading the controls back.
    ASSERT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_lineChanges, 1);
    EXPECT_EQ(dialog.m_text, "first line\r\n\tsecond line\r\n");

    // OK reads them back, line ends and all.
    CTextDialog again;
    again.m_text = "one\r\ntwo";
    IdleSteps more({[&] {
        again.SetDlgItemText(IDC_TEXT, "one\r\ntwo\r\nthree");
        again.PostMessage(WM_COMMAND, IDOK);
    }});
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.m_text, "one\r\ntwo\r\nthree");
}

} // namespace
