// CBitmapButton: AutoLoad finds the four bitmaps by the button's text, the button takes the
// bitmap's size, and each state shows its own image.
#include <afxext.h>

#include "mfcwin_fixture.h"

using namespace mfctest;

namespace {

const COLORREF kUp = RGB(200, 0, 0);
const COLORREF kDown = RGB(0, 160, 0);
const COLORREF kFocus = RGB(0, 0, 200);
const COLORREF kDisabled = RGB(128, 128, 0);

using MfcBitmapButtonTest = MfcUiTest;

// A pixel inside the bitmap, whatever the button's size.
COLORREF Shown(CWnd& button)
{
    kodrin::ui::ProcessPending();
    return PixelAt(button.m_hWnd, 6, 6);
}

struct StateCase {
    const char* name;
    std::function<void(CBitmapButton&)> enter;
    std::function<void(CBitmapButton&)> leave;
    COLORREF withAllFour;
};

TEST_F(MfcBitmapButtonTest, EachStateShowsItsImageAndMissingImagesFallBackToUp)
{
    const StateCase cases[] = {
        {"up", [](CBitmapButton&) {}, [](CBitmapButton&) {}, kUp},
        {"focused", [](CBitmapButton& b) { b.SetFocus(); },
            [](CBitmapButton& b) { b.GetParent()->SetFocus(); }, kFocus},
        {"pressed", [](CBitmapButton& b) { kodrin::ui::MouseDown(CenterOf(b.m_hWnd)); },
            [](CBitmapButton& b) {
                kodrin::ui::MouseUp({0, 0});
                kodrin::ui::ProcessPending();
            },
            kDown},
        {"disabled", [](CBitmapButton& b) { b.EnableWindow(FALSE); },
            [](CBitmapButton& b) { b.EnableWindow(TRUE); }, kDisabled},
    };
    for (bool allFour : {true, false}) {
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(IDD_BASIC));
        CBitmapButton button;
        if (allFour) {
            ASSERT_TRUE(button.AutoLoad(IDC_PICK, &dialog));
        } else {
            ASSERT_TRUE(button.SubclassDlgItem(IDC_PICK, &dialog));
            ASSERT_TRUE(button.LoadBitmaps("PICKU"));
        }
        dialog.ShowWindow(SW_SHOW);
        for (const StateCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (allFour ? " with four images" : " with one image"));
            c.enter(button);
            EXPECT_EQ(Shown(button), allFour ? c.withAllFour : kUp);
            c.leave(button);
            kodrin::ui::AdvanceInputTime(1000);
        }
        dialog.DestroyWindow();
    }
}

TEST_F(MfcBitmapButtonTest, AutoLoadSizesTheButtonToItsBitmap)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_BASIC));
    CBitmapButton button;
    ASSERT_TRUE(button.AutoLoad(IDC_PICK, &dialog));
    BITMAP info {};
    ASSERT_TRUE(button.m_bitmap.GetObject(sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 24);
    EXPECT_EQ(info.bmHeight, 16);
    CRect rect;
    button.GetWindowRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(24, 16));
    EXPECT_TRUE(button.m_bitmapSel.GetSafeHandle());
    EXPECT_TRUE(button.m_bitmapFocus.GetSafeHandle());
    EXPECT_TRUE(button.m_bitmapDisabled.GetSafeHandle());
}

TEST_F(MfcBitmapButtonTest, AButtonWithoutBitmapsFailsToLoadButStaysAttached)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_BASIC));
    CBitmapButton button;
    // "Push" has no PUSHU bitmap.
    EXPECT_FALSE(button.AutoLoad(IDC_PUSH, &dialog));
    EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(dialog.m_hWnd, IDC_PUSH)), &button);
    EXPECT_FALSE(button.LoadBitmaps("PICKU", "NOSUCHD"));
    EXPECT_TRUE(button.m_bitmap.GetSafeHandle());
    EXPECT_FALSE(button.m_bitmapSel.GetSafeHandle());
}

} // namespace
