// CColorDialog: DoModal gives IDOK with the chosen colour or IDCANCEL with the old one, the dialog's
// window is the object's while it runs, and custom colours outlast the dialog.
#include <afxdlgs.h>

#include "mfcwin_fixture.h"

#include <colordlg.h>

using namespace mfctest;

namespace {

// Drives the common colour dialog from idle steps, which act while DoModal is still waiting, and
// checks the results once it returns. The subclass notes how often initialisation ran and whether
// a window was attached by then. The helpers find the dialog through the active window, so they
// work only from a step that runs while the dialog is up. The last test relies on the custom
// colour array, which dialogs share and which therefore has to be filled with a known colour
// first.
class CWatchedColorDialog : public CColorDialog {
public:
    using CColorDialog::CColorDialog;
    int m_inits = 0;
    HWND m_windowAtInit = nullptr;

protected:
    BOOL OnInitDialog() override
    {
        ++m_inits;
        m_windowAtInit = m_hWnd;
        return CColorDialog::OnInitDialog();
    }
};

HWND Dialog()
{
    return GetActiveWindow();
}

// Selects the whole field before typing, so "90" replaces "10" instead of joining it. Focus is set
// first because typed keys go to the focused window.
void Type(int id, const char* text)
{
    HWND field = GetDlgItem(Dialog(), id);
    SetFocus(field);
    SendMessageA(field, EM_SETSEL, 0, -1);
    kodrin::ui::TypeText(text);
}

using MfcColorDialogTest = MfcUiTest;

TEST_F(MfcColorDialogTest, OkGivesTheColourChosenAndCancelTheOldOne)
{
    struct Case {
        const char* how;
        int button;
        INT_PTR result;
        COLORREF color;
    } cases[] = {{"OK", IDOK, IDOK, RGB(90, 20, 30)}, {"Cancel", IDCANCEL, IDCANCEL, RGB(10, 20, 30)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // CC_RGBINIT makes the dialog start from (10, 20, 30). The step changes red alone, so OK
        // gives (90, 20, 30). CC_FULLOPEN shows the half of the dialog that has the red field.
        CWatchedColorDialog dialog(RGB(10, 20, 30), CC_RGBINIT | CC_FULLOPEN);
        bool attached = false;
        IdleSteps steps({
            [&] {
                // Compared inside the step, because m_hWnd is null again once DoModal has
                // returned.
                attached = dialog.m_hWnd == Dialog();
                Type(COLOR_RED, "90");
            },
            [&] { kodrin::ui::Click(GetDlgItem(Dialog(), c.button)); },
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetColor(), c.color);
        EXPECT_TRUE(attached);
        EXPECT_EQ(dialog.m_inits, 1);
        EXPECT_TRUE(dialog.m_windowAtInit);
        EXPECT_EQ(dialog.m_hWnd, nullptr) << "the object lets the window go with the dialog";
    }
}

TEST_F(MfcColorDialogTest, WithoutRgbInitTheDialogStartsFromBlack)
{
    CColorDialog dialog(RGB(10, 20, 30), CC_FULLOPEN);
    IdleSteps steps({[] { kodrin::ui::PressKeys("enter"); }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetColor(), RGB(0, 0, 0));
}

TEST_F(MfcColorDialogTest, CustomColoursOutlastTheDialog)
{
    COLORREF* saved = CColorDialog::GetSavedCustomColors();
    // White everywhere first, so (1, 2, 3) in slot 0 can only come from the Add button.
    for (int i = 0; i < 16; ++i)
        saved[i] = RGB(255, 255, 255);
    {
        CColorDialog dialog(RGB(1, 2, 3), CC_RGBINIT | CC_FULLOPEN);
        IdleSteps steps({
            [] { kodrin::ui::Click(GetDlgItem(Dialog(), COLOR_ADD)); },
            [] { kodrin::ui::Click(GetDlgItem(Dialog(), IDOK)); },
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(saved[0], RGB(1, 2, 3));
    CColorDialog again;
    EXPECT_EQ(again.m_cc.lpCustColors, saved);
    COLORREF shown = 0;
    IdleSteps steps({[&] {
        HWND boxes = GetDlgItem(Dialog(), COLOR_CUSTOM1);
        RECT r;
        GetClientRect(boxes, &r);
        // The sixteen boxes form two rows of eight. A sixteenth of the width and a quarter of the
        // height is thus the middle of the first box, which shows saved[0].
        shown = PixelAt(boxes, r.right / 16, r.bottom / 4);
        kodrin::ui::PressKeys("esc");
    }});
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, RGB(1, 2, 3));
}

} // namespace
