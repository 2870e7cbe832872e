// Message reflection: a parent gives a control's colour request, click notification and owner-draw
// requests to the control's own CWnd first, as an MFC dialog does.
#include "mfcwin_fixture.h"

using namespace mfctest;

namespace {

const COLORREF kLinkGreen = RGB(0, 128, 0);

class CColoredStatic : public CStatic {
public:
    CColoredStatic()
        : m_brush(kLinkGreen)
    {
    }
    int m_requests = 0;
    UINT m_ctlType = 0xFFFF;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        ++m_requests;
        m_ctlType = nCtlColor;
        pDC->SetBkColor(kLinkGreen);
        return static_cast<HBRUSH>(m_brush.GetSafeHandle());
    }
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_brush;
};

BEGIN_MESSAGE_MAP(CColoredStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CClickStatic : public CStatic {
public:
    int m_clicks = 0;

protected:
    afx_msg void OnClicked() { ++m_clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClickStatic, CStatic)
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class CBasicDialog : public CDialog {
public:
    CBasicDialog()
        : CDialog(IDD_BASIC)
    {
    }
    int m_parentClicks = 0;

protected:
    afx_msg void OnStaticClicked() { ++m_parentClicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBasicDialog, CDialog)
ON_STN_CLICKED(IDC_CLICKABLE, OnStaticClicked)
END_MESSAGE_MAP()

using MfcReflectionTest = MfcUiTest;

// A shown modeless dialog.
void Show(CDialog& dialog)
{
    dialog.ShowWindow(SW_SHOW);
    kodrin::ui::ProcessPending();
}

TEST_F(MfcReflectionTest, AControlColourRequestReachesTheSubclassedStatic)
{
    CBasicDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_BASIC));
    CColoredStatic colored;
    ASSERT_TRUE(colored.SubclassDlgItem(IDC_COLORED, &dialog));
    Show(dialog);

    EXPECT_GT(colored.m_requests, 0);
    EXPECT_EQ(colored.m_ctlType, static_cast<UINT>(CTLCOLOR_STATIC));
    // The brush it answered fills its background; the static beside it keeps the dialog's colour.
    CRect rect;
    colored.GetClientRect(&rect);
    EXPECT_EQ(PixelAt(colored.m_hWnd, rect.right - 1, rect.bottom - 1), kLinkGreen);
    HWND plain = ::GetDlgItem(dialog.m_hWnd, IDC_PLAIN);
    ::GetClientRect(plain, &rect);
    EXPECT_EQ(PixelAt(plain, rect.right - 1, rect.bottom - 1), GetSysColor(COLOR_BTNFACE));
}

TEST_F(MfcReflectionTest, AStaticMadeToNotifyAtRunTimeGetsItsReflectedClicks)
{
    CBasicDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_BASIC));
    CClickStatic clickable;
    ASSERT_TRUE(clickable.SubclassDlgItem(IDC_CLICKABLE, &dialog));
    Show(dialog);

    // Without SS_NOTIFY the static tells nobody.
    kodrin::ui::Click(clickable.m_hWnd);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(clickable.m_clicks, 0);

    ::SetWindowLongA(clickable.m_hWnd, GWL_STYLE, static_cast<LONG>(clickable.GetStyle() | SS_NOTIFY));
    kodrin::ui::AdvanceInputTime(1000);
    kodrin::ui::Click(clickable.m_hWnd);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(clickable.m_clicks, 1);
    // The control took it: the dialog's own entry for it stays quiet.
    EXPECT_EQ(dialog.m_parentClicks, 0);
}

class CRecordingButton : public CButton {
public:
    std::vector<DRAWITEMSTRUCT> m_draws;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override { m_draws.push_back(*lpDrawItemStruct); }
};

TEST_F(MfcReflectionTest, AnOwnerDrawnButtonDrawsItselfWithItsState)
{
    CBasicDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_BASIC));
    CRecordingButton button;
    ASSERT_TRUE(button.SubclassDlgItem(IDC_PICK, &dialog));
    Show(dialog);
    ASSERT_FALSE(button.m_draws.empty());
    const DRAWITEMSTRUCT& first = button.m_draws.back();
    EXPECT_EQ(first.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(first.CtlID, static_cast<UINT>(IDC_PICK));
    EXPECT_EQ(first.hwndItem, button.m_hWnd);
    EXPECT_TRUE(first.itemAction & ODA_DRAWENTIRE);
    EXPECT_FALSE(first.itemState & (ODS_SELECTED | ODS_FOCUS | ODS_DISABLED));

    button.m_draws.clear();
    button.SetFocus();
    kodrin::ui::ProcessPending();
    ASSERT_FALSE(button.m_draws.empty());
    EXPECT_TRUE(button.m_draws.back().itemState & ODS_FOCUS);

    button.m_draws.clear();
    kodrin::ui::MouseDown(CenterOf(button.m_hWnd));
    kodrin::ui::ProcessPending();
    ASSERT_FALSE(button.m_draws.empty());
    EXPECT_TRUE(button.m_draws.back().itemState & ODS_SELECTED);
    kodrin::ui::MouseUp(CenterOf(button.m_hWnd));
    kodrin::ui::ProcessPending();

    button.m_draws.clear();
    button.EnableWindow(FALSE);
    kodrin::ui::ProcessPending();
    ASSERT_FALSE(button.m_draws.empty());
    EXPECT_TRUE(button.m_draws.back().itemState & ODS_DISABLED);
}

class CRecordingListBox : public CListBox {
public:
    std::vector<DRAWITEMSTRUCT> m_draws;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override { m_draws.push_back(*lpDrawItemStruct); }
};

TEST_F(MfcReflectionTest, AListBoxSubclassDrawsItsItemsWithActionAndState)
{
    SKIP_WITHOUT_CLASS("ListBox");
    CDialog dialog(IDD_LIST);
    ASSERT_TRUE(dialog.Create(IDD_LIST));
    CRecordingListBox list;
    ASSERT_TRUE(list.SubclassDlgItem(IDC_LIST, &dialog));
    list.AddString("zero");
    list.AddString("one");
    list.SetItemData(1, 0x1234);
    Show(dialog);

    // Every item is drawn whole, unselected.
    ASSERT_GE(list.m_draws.size(), 2u);
    bool sawOne = false;
    for (const DRAWITEMSTRUCT& draw : list.m_draws) {
        EXPECT_EQ(draw.CtlType, static_cast<UINT>(ODT_LISTBOX));
        EXPECT_EQ(draw.hwndItem, list.m_hWnd);
        if (draw.itemID == 1 && (draw.itemAction & ODA_DRAWENTIRE)) {
            sawOne = true;
            EXPECT_EQ(draw.itemData, 0x1234u);
            EXPECT_FALSE(draw.itemState & ODS_SELECTED);
        }
    }
    EXPECT_TRUE(sawOne);

    // Selecting item 1 redraws it selected, as a selection change.
    list.m_draws.clear();
    list.SetCurSel(1);
    kodrin::ui::ProcessPending();
    bool selected = false;
    for (const DRAWITEMSTRUCT& draw : list.m_draws) {
        if (draw.itemID == 1 && (draw.itemAction & ODA_SELECT) && (draw.itemState & ODS_SELECTED))
            selected = true;
    }
    EXPECT_TRUE(selected);
}

} // namespace
