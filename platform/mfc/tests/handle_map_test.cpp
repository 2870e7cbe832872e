// The window handle map: one CWnd per window, temporaries for the rest, and an object that lets go
// of its window when the window goes, however it goes.
#include "mfcwin_fixture.h"

#include "mfctest_probe.h"

using namespace mfctest;

namespace {

class CCountingWnd : public CWnd {
public:
    int m_postNcDestroy = 0;
    void PostNcDestroy() override { ++m_postNcDestroy; }
};

HWND MakeWindow(const char* text = "plain")
{
    return CreateWindowExA(
        0, "Static", text, WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
}

using MfcHandleMapTest = MfcUiTest;

TEST_F(MfcHandleMapTest, FromHandleGivesTheAttachedObjectOrOneTemporary)
{
    HWND hwnd = MakeWindow();
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    CWnd* temporary = CWnd::FromHandle(hwnd);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->m_hWnd, hwnd);
    EXPECT_EQ(CWnd::FromHandle(hwnd), temporary);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    CWnd own;
    ASSERT_TRUE(own.Attach(hwnd));
    EXPECT_EQ(CWnd::FromHandle(hwnd), &own);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &own);
    // A window has one object: a second cannot take it.
    CWnd other;
    EXPECT_FALSE(other.Attach(hwnd));
    EXPECT_EQ(own.Detach(), hwnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    CWnd::DeleteTempMap();
    DestroyWindow(hwnd);
}

TEST_F(MfcHandleMapTest, ASubclassedWindowDestroyedFromOutsideLetsGoOfItsObject)
{
    HWND hwnd = MakeWindow();
    CCountingWnd window;
    ASSERT_TRUE(window.SubclassWindow(hwnd));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)), AfxGetAfxWndProc());
    DestroyWindow(hwnd);
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(window.m_postNcDestroy, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(MfcHandleMapTest, UnsubclassingGivesTheWindowItsProcedureBack)
{
    HWND hwnd = MakeWindow("kept");
    LONG_PTR own = GetWindowLongPtrA(hwnd, GWLP_WNDPROC);
    CWnd window;
    ASSERT_TRUE(window.SubclassWindow(hwnd));
    EXPECT_NE(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), own);
    // Messages no entry takes still reach the static's own procedure.
    char text[16] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(window.UnsubclassWindow(), hwnd);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), own);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    EXPECT_TRUE(IsWindow(hwnd));
    DestroyWindow(hwnd);
}

TEST_F(MfcHandleMapTest, TheObjectsEndDestroysItsWindowAndTheObjectsDestroyWindowDetaches)
{
    HWND subclassed = MakeWindow();
    {
        CWnd window;
        ASSERT_TRUE(window.SubclassWindow(subclassed));
    }
    EXPECT_FALSE(IsWindow(subclassed));

    // An attached window that the framework did not subclass is detached by DestroyWindow.
    HWND attached = MakeWindow();
    CCountingWnd window;
    ASSERT_TRUE(window.Attach(attached));
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_FALSE(IsWindow(attached));
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(attached), nullptr);
}

TEST_F(MfcHandleMapTest, AModuleWithALiveWindowCannotBeUnloaded)
{
    HMODULE module = LoadLibraryA(MFCTEST_APP_PATH);
    ASSERT_TRUE(module);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "MfcTestCanUnloadNow")));
    auto open
        = reinterpret_cast<BOOL (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "MfcTestOpenWindow")));
    auto close
        = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "MfcTestCloseWindow")));
    EXPECT_EQ(canUnload(), S_OK);
    ASSERT_TRUE(open());
    EXPECT_EQ(canUnload(), S_FALSE);
    // The program's own windows do not hold the module.
    CWnd programWindow;
    ASSERT_TRUE(programWindow.Attach(MakeWindow()));
    close();
    EXPECT_EQ(canUnload(), S_OK);
    EXPECT_EQ(AfxDllCanUnloadNow(), S_FALSE);
    programWindow.DestroyWindow();
    EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
    FreeLibrary(module);
}

} // namespace
