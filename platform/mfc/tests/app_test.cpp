// The application's services: message boxes captioned with the application's title, and the wait
// cursor that comes back as it was.
#include "mfcwin_fixture.h"

using namespace mfctest;

namespace {

using MfcAppTest = MfcUiTest;

CString ActiveCaption()
{
    char caption[128] = {};
    GetWindowTextA(GetActiveWindow(), caption, sizeof caption);
    return caption;
}

TEST_F(MfcAppTest, AModulesMessageBoxesBearItsTitle)
{
    HMODULE module = LoadLibraryA(MFCTEST_APP_PATH);
    ASSERT_TRUE(module);
    auto messageBox = reinterpret_cast<int (*)(LPCTSTR)>(
        reinterpret_cast<void*>(GetProcAddress(module, "MfcTestMessageBox")));
    CString caption;
    kodrin::ui::ScopedIdleHook answer([&] {
        caption = ActiveCaption();
        kodrin::ui::PressKeys("esc");
    });
    EXPECT_EQ(messageBox("Are you sure?"), IDCANCEL);
    EXPECT_EQ(caption, "mfctest_app");
    FreeLibrary(module);
}

TEST_F(MfcAppTest, AProgramWithoutApplicationCaptionsWithItsFileName)
{
    CString caption;
    kodrin::ui::ScopedIdleHook answer([&] {
        caption = ActiveCaption();
        kodrin::ui::PressKeys("enter");
    });
    EXPECT_EQ(AfxMessageBox("Done."), IDOK);
    EXPECT_EQ(caption, "mfc_window_tests");
}

TEST_F(MfcAppTest, AMessageBoxByStringIdShowsTheCurrentModulesString)
{
    bool shown = false;
    kodrin::ui::ScopedIdleHook answer([&] {
        shown = kodrin::ui::FindByText("from the program", GetActiveWindow()) != nullptr;
        kodrin::ui::PressKeys("enter");
    });
    EXPECT_EQ(AfxMessageBox(IDS_WHERE, MB_OK), IDOK);
    EXPECT_TRUE(shown);
}

TEST_F(MfcAppTest, TheWaitCursorShowsForItsScopeAndTheCursorComesBack)
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    {
        CWaitCursor wait;
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
        EXPECT_EQ(kodrin::ui::Headless()->Cursor(), kodrin::CursorShape::Wait);
        {
            CWaitCursor nested;
            SetCursor(arrow);
            nested.Restore();
            EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
        }
        // The outer one still counts.
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(kodrin::ui::Headless()->Cursor(), kodrin::CursorShape::Arrow);
}

} // namespace
