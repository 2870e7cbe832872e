// An MFC program: its application object starts in the program's own state, AfxWinMain runs
// InitInstance and the message loop, and the loop ends when the main window goes.
#include "mfcwin_fixture.h"

namespace {

class CMainWindow : public CWnd {
protected:
    void PostNcDestroy() override { delete this; }
};

class CProgramApp : public CWinApp {
public:
    int m_idleCalls = 0;
    int m_exitCalls = 0;

    BOOL InitInstance() override
    {
        auto* main = new CMainWindow;
        if (!main->CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                200, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = main;
        return TRUE;
    }
    int ExitInstance() override
    {
        ++m_exitCalls;
        return CWinApp::ExitInstance() + 40;
    }
    BOOL OnIdle(LONG lCount) override
    {
        ++m_idleCalls;
        return CWinApp::OnIdle(lCount);
    }
};

CProgramApp theApp;

using MfcProgramTest = mfctest::MfcUiTest;

TEST_F(MfcProgramTest, TheApplicationLivesInTheProgramsState)
{
    EXPECT_EQ(AfxGetApp(), &theApp);
    EXPECT_EQ(theApp.m_pModuleState, AfxGetAppModuleState());
}

TEST_F(MfcProgramTest, RunPumpsMessagesUntilTheMainWindowIsClosed)
{
    HWND closed = nullptr;
    kodrin::ui::ScopedIdleHook close([&] {
        ASSERT_TRUE(theApp.m_pMainWnd);
        closed = theApp.m_pMainWnd->m_hWnd;
        theApp.m_pMainWnd->PostMessage(WM_CLOSE);
    });
    char commandLine[] = "";
    EXPECT_EQ(AfxWinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL), 40);
    EXPECT_EQ(theApp.m_exitCalls, 1);
    EXPECT_GE(theApp.m_idleCalls, 1);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_FALSE(IsWindow(closed));
    EXPECT_EQ(theApp.m_hInstance, GetModuleHandleA(nullptr));
    EXPECT_STREQ(theApp.m_pszAppName, "mfc_program_tests");
    EXPECT_STREQ(AfxGetAppName(), "mfc_program_tests");
}

} // namespace
