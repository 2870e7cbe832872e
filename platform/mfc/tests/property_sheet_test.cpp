// CPropertySheet and CPropertyPage: DoModal's result, OnOK for every page whose window was made and
// for no other, the title with PSH_PROPTITLE, Apply following SetModified, data exchange as pages are
// left, the keyboard through the framework's loop, and a colour dialog opened from a page.
#include <afxdlgs.h>

#include "dialogs_ids.h"
#include "mfcwin_fixture.h"

#include <string>
#include <vector>

using namespace mfctest;

namespace {

// Ids of the sheet's own Apply button and tab strip, which are looked up on the sheet's window and
// not on a page.
constexpr int kApply = 0x3021;
constexpr int kTabs = 0x3020;

// One log for all pages, so the order of calls across pages can be compared. It outlives each
// sheet and has to be cleared between runs.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Notes each call before passing it to the base class, so the counts show what the sheet asked of
// a page whatever the base then does.
class CCountingPage : public CPropertyPage {
public:
    CCountingPage(UINT id, const char* name)
        : CPropertyPage(id)
        , m_name(name)
    {
    }

    std::string m_name;
    BOOL m_check = FALSE;
    int m_oks = 0;
    int m_cancels = 0;
    int m_inits = 0;
    // When set, a click on the page's other button marks the page as changed.
    bool m_markOnClick = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CPropertyPage::DoDataExchange(pDX);
        // The class serves several dialog templates, so the exchange is skipped where the template
        // has no such box.
        if (GetDlgItem(IDC_SHEET_CHECK))
            DDX_Check(pDX, IDC_SHEET_CHECK, m_check);
    }
    BOOL OnInitDialog() override
    {
        ++m_inits;
        Calls().push_back(m_name + ".init");
        // The base call loads the members into the controls through DoDataExchange.
        return CPropertyPage::OnInitDialog();
    }
    void OnOK() override
    {
        ++m_oks;
        Calls().push_back(m_name + ".ok");
        CPropertyPage::OnOK();
    }
    void OnCancel() override
    {
        ++m_cancels;
        Calls().push_back(m_name + ".cancel");
        CPropertyPage::OnCancel();
    }
    afx_msg void OnOther()
    {
        if (m_markOnClick)
            SetModified();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingPage, CPropertyPage)
ON_BN_CLICKED(IDC_SHEET_OTHER, OnOther)
END_MESSAGE_MAP()

// A page that opens the colour dialog for its colour, as the options' colour page does.
class CColorPage : public CCountingPage {
public:
    // Shares its template with the plain second page. What sets it apart is the message map, which
    // handles the colour button.
    CColorPage()
        : CCountingPage(IDD_SHEET_SECOND, "colour")
    {
    }
    COLORREF m_color = RGB(1, 2, 3);
    INT_PTR m_result = 0;
    bool m_sheetDisabled = false;

protected:
    afx_msg void OnColor()
    {
        // CC_RGBINIT starts the dialog from m_color, so parts the user leaves alone keep their
        // values.
        CColorDialog dialog(m_color, CC_RGBINIT | CC_FULLOPEN);
        m_result = dialog.DoModal();
        // After a cancel the page keeps its old colour.
        if (m_result == IDOK)
            m_color = dialog.GetColor();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColorPage, CCountingPage)
ON_BN_CLICKED(IDC_SHEET_COLOR, OnColor)
END_MESSAGE_MAP()

class CThreePageSheet : public CPropertySheet {
public:
    // The pages are members and are constructed after the base class, so they can be added no
    // earlier than in the body.
    explicit CThreePageSheet(UINT start = 0)
        : CPropertySheet(IDS_SHEET_CAPTION, nullptr, start)
        , m_first(IDD_SHEET_FIRST, "first")
        , m_second(IDD_SHEET_SECOND, "second")
        , m_third(IDD_SHEET_THIRD, "third")
    {
        AddPage(&m_first);
        AddPage(&m_second);
        AddPage(&m_third);
    }
    CCountingPage m_first;
    CCountingPage m_second;
    CCountingPage m_third;
};

// The sheet is found as the active window, which holds as long as no other dialog is open above
// it.
HWND Sheet()
{
    return GetActiveWindow();
}

void ClickTab(int index)
{
    HWND tab = GetDlgItem(Sheet(), kTabs);
    RECT r;
    // The rectangle comes back in the tab strip's client coordinates, while ClickAt is given a
    // screen point, hence the conversion of its centre.
    SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tab, &p);
    kodrin::ui::ClickAt(p);
}

void Click(int id)
{
    kodrin::ui::Click(GetDlgItem(Sheet(), id));
}

std::string Title()
{
    char text[128] = "";
    GetWindowTextA(Sheet(), text, sizeof text);
    return text;
}

class MfcPropertySheetTest : public MfcUiTest {
protected:
    void SetUp() override
    {
        MfcUiTest::SetUp();
        // The log is static, so entries of an earlier test would still be in it.
        Calls().clear();
    }
};

TEST_F(MfcPropertySheetTest, OkRunsOnOkOfEveryPageThatWasShownAndOnlyThose)
{
    CThreePageSheet sheet;
    sheet.SetTitle("Kodrin", PSH_PROPTITLE);
    std::string title;
    // The steps have to be in place before DoModal, which doesn't return until one of them ends
    // the sheet.
    IdleSteps steps({
        [&] {
            title = Title();
            // Jumps from the first tab straight to the third, so the second page never gets a
            // window.
            ClickTab(2);
        },
        [&] { Click(IDOK); },
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(title, "Properties for Kodrin");
    EXPECT_EQ(sheet.m_first.m_oks, 1);
    EXPECT_EQ(sheet.m_second.m_oks, 0);
    EXPECT_EQ(sheet.m_third.m_oks, 1);
    EXPECT_EQ(sheet.m_second.m_inits, 0) << "a page never shown is never made";
    // Pages are made when first shown, and OnOK then runs in page order.
    EXPECT_EQ(Calls(), (std::vector<std::string> {"first.init", "third.init", "first.ok", "third.ok"}));
    EXPECT_EQ(sheet.m_hWnd, nullptr) << "DoModal destroys the sheet";
}

TEST_F(MfcPropertySheetTest, EveryWayOfCancellingRunsNoOnOk)
{
    // Three ways to end the sheet, each of which has to reach the pages as a cancel.
    struct Case {
        const char* how;
        std::function<void()> end;
    } cases[] = {
        {"Cancel", [] { Click(IDCANCEL); }},
        {"Esc", [] { kodrin::ui::PressKeys("esc"); }},
        {"close box", [] { kodrin::ui::ClickAt(CloseBoxPoint(Sheet())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Calls().clear();
        CThreePageSheet sheet;
        // The second tab is visited first, so two pages have windows and get OnCancel. The third
        // was never made and hears nothing.
        IdleSteps steps({[] { ClickTab(1); }, c.end});
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
        EXPECT_EQ(sheet.m_first.m_oks + sheet.m_second.m_oks + sheet.m_third.m_oks, 0);
        EXPECT_EQ(sheet.m_first.m_cancels, 1);
        EXPECT_EQ(sheet.m_second.m_cancels, 1);
        EXPECT_EQ(sheet.m_third.m_cancels, 0);
    }
}

TEST_F(MfcPropertySheetTest, EnterIsOkWhereverTheFocusIs)
{
    CThreePageSheet sheet;
    // The check box belongs to the page and not to the sheet, so it is looked up through the
    // sheet's first child window, which is the page on show.
    IdleSteps steps({
        [] { kodrin::ui::Click(GetDlgItem(GetWindow(Sheet(), GW_CHILD), IDC_SHEET_CHECK)); },
        [] { kodrin::ui::PressKeys("enter"); },
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(sheet.m_first.m_oks, 1);
    EXPECT_TRUE(sheet.m_first.m_check) << "leaving the page read the box into its member";
}

TEST_F(MfcPropertySheetTest, TheCaptionComesFromItsStringAndTheTitleCanReplaceIt)
{
    // A null title leaves the caption string in force. With PSH_PROPTITLE the text follows
    // "Properties for", and with style 0 it is shown as it stands.
    struct Case {
        const char* set;
        UINT style;
        const char* shown;
    } cases[] = {{nullptr, 0, "Property Sheet"}, {"Kodrin", PSH_PROPTITLE, "Properties for Kodrin"},
        {"Plain", 0, "Plain"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        CThreePageSheet sheet;
        // This call comes before the window exists and has to be remembered until it does. The one
        // inside the step changes a caption already on screen.
        if (c.set)
            sheet.SetTitle(c.set, c.style);
        std::string before, after;
        IdleSteps steps({[&] {
            before = Title();
            sheet.SetTitle("Live", PSH_PROPTITLE);
            after = Title();
            kodrin::ui::PressKeys("esc");
        }});
        sheet.DoModal();
        EXPECT_EQ(before, c.shown);
        EXPECT_EQ(after, "Properties for Live");
    }
}

TEST_F(MfcPropertySheetTest, ApplyFollowsSetModified)
{
    CThreePageSheet sheet;
    sheet.m_first.m_markOnClick = true;
    std::vector<bool> enabled;
    // The comparison turns the BOOL into a true bool for the vector.
    auto note = [&] { enabled.push_back(IsWindowEnabled(GetDlgItem(Sheet(), kApply)) != FALSE); };
    IdleSteps steps({
        [&] {
            note();
            kodrin::ui::Click(sheet.m_first.GetDlgItem(IDC_SHEET_OTHER)->m_hWnd);
        },
        [&] {
            note();
            // Driven from code this time, off and on again, without a click in the page.
            sheet.m_first.SetModified(FALSE);
            note();
            sheet.m_first.SetModified(TRUE);
            note();
            Click(kApply);
        },
        [&] {
            note();
            Click(IDCANCEL);
        },
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // In order: disabled at the start, enabled by the click, off and on through SetModified, and
    // disabled again once Apply has been carried out.
    EXPECT_EQ(enabled, (std::vector<bool> {false, true, false, true, false}));
    // The count comes from Apply alone, as the cancel that ends the sheet runs no OnOK.
    EXPECT_EQ(sheet.m_first.m_oks, 1) << "Apply ran OnOK";
}

TEST_F(MfcPropertySheetTest, TheStartPageAndTheActivePage)
{
    // Index 1 is the second page. Without a window yet, the sheet already answers for its active
    // page and lets it be changed.
    CThreePageSheet sheet(1);
    EXPECT_EQ(sheet.GetActivePage(), &sheet.m_second);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(sheet.SetActivePage(&sheet.m_third));
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    // With three pages, index 5 is refused, and GetPage answers index 3 with null.
    EXPECT_FALSE(sheet.SetActivePage(5));
    EXPECT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(0), &sheet.m_first);
    EXPECT_EQ(sheet.GetPage(3), nullptr);

    CPropertyPage* shown = nullptr;
    CPropertyPage* afterSwitch = nullptr;
    IdleSteps steps({
        [&] {
            // The third page opens, not the second given to the constructor, because the choice
            // made before DoModal replaced it.
            shown = sheet.GetActivePage();
            sheet.SetActivePage(0);
            afterSwitch = sheet.GetActivePage();
            kodrin::ui::PressKeys("esc");
        },
    });
    sheet.DoModal();
    EXPECT_EQ(shown, &sheet.m_third);
    EXPECT_EQ(afterSwitch, &sheet.m_first);
    // Being the start page for a while doesn't make a page's window.
    EXPECT_EQ(sheet.m_second.m_inits, 0);
}

TEST_F(MfcPropertySheetTest, CtrlTabAndTabWorkThroughTheFrameworksLoop)
{
    CThreePageSheet sheet;
    std::vector<int> pages;
    std::vector<int> focus;
    // Two recorders: one notes the active page, the other the control that has the focus.
    auto page = [&] { pages.push_back(sheet.GetActiveIndex()); };
    auto id = [&] { focus.push_back(GetDlgCtrlID(GetFocus())); };
    IdleSteps steps({
        [&] {
            id();
            kodrin::ui::PressKeys("tab");
        },
        [&] {
            id();
            kodrin::ui::PressKeys("tab");
        },
        [&] {
            id();
            kodrin::ui::PressKeys("tab");
        },
        [&] {
            id();
            kodrin::ui::PressKeys("tab");
        },
        [&] {
            id();
            // The focus is on Cancel by now, outside the tab strip, so the page can change only if
            // the key is handled for the whole sheet.
            kodrin::ui::PressKeys("ctrl+tab");
        },
        [&] {
            page();
            kodrin::ui::PressKeys("ctrl+tab");
        },
        [&] {
            page();
            kodrin::ui::PressKeys("ctrl+shift+tab");
        },
        [&] {
            page();
            kodrin::ui::PressKeys("esc");
        },
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // The first entry is the focus on opening. Tab then passes through the page's controls and on
    // to the sheet's own buttons. Apply is disabled and is left out.
    EXPECT_EQ(focus, (std::vector<int> {kTabs, IDC_SHEET_CHECK, IDC_SHEET_OTHER, IDOK, IDCANCEL}));
    // From page 0, two steps forward give 1 and 2, and the step back gives 1.
    EXPECT_EQ(pages, (std::vector<int> {1, 2, 1}));
    EXPECT_EQ(sheet.m_third.m_inits, 1);
}

TEST_F(MfcPropertySheetTest, APageCanLeaveOnlyWithValidData)
{
    // A page whose data fails to exchange keeps the sheet on it.
    class CRefusingPage : public CCountingPage {
    public:
        CRefusingPage()
            : CCountingPage(IDD_SHEET_FIRST, "refusing")
        {
        }
        bool m_refuse = true;
        // Returning FALSE says that the page can't be left. The sheet asks this both when another
        // tab is clicked and when OK is pressed.
        BOOL OnKillActive() override { return m_refuse ? FALSE : CCountingPage::OnKillActive(); }
    };
    CPropertySheet sheet("Sheet");
    CRefusingPage first;
    CCountingPage second(IDD_SHEET_SECOND, "second");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    // Starting at -1 keeps a step that never ran from passing for page 0.
    int afterClick = -1, afterOk = -1;
    IdleSteps steps({
        [&] { ClickTab(1); },
        [&] {
            afterClick = sheet.GetActiveIndex();
            Click(IDOK);
        },
        [&] {
            afterOk = sheet.GetActiveIndex();
            // From here the page lets go, so the same click on OK that failed before now closes
            // the sheet.
            first.m_refuse = false;
            Click(IDOK);
        },
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(afterClick, 0);
    EXPECT_EQ(afterOk, 0);
    EXPECT_EQ(first.m_oks, 1);
    // The refused tab click didn't even make the page it was aimed at.
    EXPECT_EQ(second.m_inits, 0);
}

TEST_F(MfcPropertySheetTest, AColourDialogFromAPageIsOwnedByTheSheet)
{
    CPropertySheet sheet("Colours");
    CCountingPage first(IDD_SHEET_FIRST, "first");
    CColorPage second;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    HWND sheetWindow = nullptr;
    IdleSteps steps({
        [&] { ClickTab(1); },
        [&] {
            // Saved while the sheet is still active, because Sheet() would name the colour dialog
            // in the next step.
            sheetWindow = Sheet();
            // OnColor doesn't return until the dialog closes, so the following steps run inside
            // the dialog's own loop, within that of the sheet.
            kodrin::ui::Click(second.GetDlgItem(IDC_SHEET_COLOR)->m_hWnd);
        },
        [&] {
            // A modal dialog disables its owner, so a disabled sheet shows that the dialog was
            // opened over it and not beside it.
            second.m_sheetDisabled = !IsWindowEnabled(sheetWindow);
            HWND dialog = GetActiveWindow();
            EXPECT_NE(dialog, sheetWindow);
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), sheetWindow);
            SetDlgItemTextA(dialog, 706, "200");
        },
        [&] { kodrin::ui::PressKeys("enter"); },
        [&] { Click(IDOK); },
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(second.m_result, IDOK);
    // The edited field became the red part. Green and blue are still the 2 and 3 the dialog was
    // started with.
    EXPECT_EQ(second.m_color, RGB(200, 2, 3));
    EXPECT_TRUE(second.m_sheetDisabled);
    EXPECT_EQ(first.m_oks, 1);
    EXPECT_EQ(second.m_oks, 1);
}

} // namespace
