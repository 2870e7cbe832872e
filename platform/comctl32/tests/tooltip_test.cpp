// Tooltips: the tool's text shows after the pointer has rested on it and goes when it leaves, when
// a button is pressed or when its time is up; tools by window (subclassed) and by rectangle
// (relayed), text given at once or asked for; deleting a tool gives its window back.
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <commctrl.h>

#include "ui_fixture.h"

#include <kodrin_ui.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace usertest;
using namespace kodrin::ui;

namespace {

constexpr int kInitial = 200;
constexpr int kLongerThanTheWait = 2 * kInitial;

class ToolTips : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        InitCommonControls();
        m_frame = CreateRecorder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {20, 20, 620, 420});
        m_tool = CreateRecorder(WS_CHILD | WS_VISIBLE, {10, 10, 110, 40}, m_frame);
        m_tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", 0, 0, 0, 0, 0, m_frame, nullptr, nullptr, nullptr);
        ASSERT_NE(m_tip, nullptr);
        // Long enough that a busy machine does not show the tip before a test looks, and the
        // pauses below longer still, so that a tip that should not come back would have.
        SendMessageA(m_tip, TTM_SETDELAYTIME, TTDT_INITIAL, kInitial);
        SendMessageA(m_tip, TTM_SETDELAYTIME, TTDT_RESHOW, 10);
        SendMessageA(m_tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 5000);
        ProcessPending();
    }

    bool AddTool(HWND window, UINT flags, UINT_PTR id, RECT rect, LPSTR text)
    {
        TOOLINFOA info {sizeof info, flags, window, id, rect, nullptr, text, 0};
        return SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
    }
    bool Shows() const { return IsWindowVisible(m_tip) != FALSE; }
    std::string Text() const
    {
        char text[128];
        int length = GetWindowTextA(m_tip, text, sizeof text);
        return std::string(text, static_cast<size_t>(length));
    }
    // Runs the messages (and with them the timers) until `done`, or three seconds.
    static bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 300; ++i) {
            ProcessPending();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Runs the messages for a while in which nothing should happen.
    static void Pause(int ms)
    {
        for (int i = 0; i < ms / 10; ++i) {
            ProcessPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    HWND m_frame = nullptr;
    HWND m_tool = nullptr;
    HWND m_tip = nullptr;
};

TEST_F(ToolTips, TheTextShowsAfterTheWaitAndGoesWhenThePointerLeaves)
{
    char text[] = "Save the file";
    ASSERT_TRUE(AddTool(m_frame, TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(m_tool), {}, text));
    EXPECT_EQ(SendMessageA(m_tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    HWND active = GetActiveWindow();
    POINT on = CenterOf(m_tool);
    MoveMouse(on);
    ProcessPending();
    EXPECT_FALSE(Shows()) << "not before the wait";
    EXPECT_GT(Log().Count(m_tool, WM_MOUSEMOVE), 0) << "the tool still gets its messages";
    ASSERT_TRUE(WaitFor([&] { return Shows(); }));
    EXPECT_EQ(Text(), "Save the file");
    RECT shown;
    GetWindowRect(m_tip, &shown);
    EXPECT_GE(shown.top, on.y) << "below the pointer";
    EXPECT_EQ(GetActiveWindow(), active) << "a tip takes no activation";
    EXPECT_GT(CountClientPixels(m_tip, GetSysColor(COLOR_INFOBK)), 0);
    EXPECT_EQ(
        WindowFromPoint(POINT {(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2}), m_frame)
        << "the pointer passes through the tip";

    MoveMouse(ClientPoint(m_frame, 400, 300));
    ASSERT_TRUE(WaitFor([&] { return !Shows(); }));
}

TEST_F(ToolTips, APressEndsTheTipUntilThePointerComesBack)
{
    char text[] = "Open";
    ASSERT_TRUE(AddTool(m_frame, TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(m_tool), {}, text));
    MoveMouse(CenterOf(m_tool));
    ASSERT_TRUE(WaitFor([&] { return Shows(); }));
    MouseDown(CenterOf(m_tool));
    MouseUp(CenterOf(m_tool));
    ProcessPending();
    EXPECT_FALSE(Shows());
    Pause(kLongerThanTheWait);
    EXPECT_FALSE(Shows()) << "still on the tool: no tip again";
    MoveMouse(ClientPoint(m_frame, 400, 300));
    Pause(150);
    MoveMouse(CenterOf(m_tool));
    EXPECT_TRUE(WaitFor([&] { return Shows(); }));
}

TEST_F(ToolTips, RectanglesOfAWindowAskTheirTextAndShowTheirTimeOut)
{
    SetHandler([&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
        if (hwnd == m_tool && msg == WM_NOTIFY) {
            auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
            if (info->hdr.code == TTN_GETDISPINFOA)
                strcpy(info->szText, info->hdr.idFrom == 1 ? "Left half" : "Right half");
        }
        return false;
    });
    // Tools by rectangle, relayed by the window itself.
    ASSERT_TRUE(AddTool(m_tool, 0, 1, RECT {0, 0, 50, 30}, LPSTR_TEXTCALLBACKA));
    ASSERT_TRUE(AddTool(m_tool, 0, 2, RECT {50, 0, 100, 30}, LPSTR_TEXTCALLBACKA));
    // Long enough to see the second tip before it goes, short enough to wait for.
    SendMessageA(m_tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 1000);
    auto relayMove = [&](int x) {
        POINT screen = ClientPoint(m_tool, x, 15);
        MoveMouse(screen);
        ProcessPending();
        MSG msg {m_tool, WM_MOUSEMOVE, 0, MAKELPARAM(x, 15), GetTickCount(), screen};
        SendMessageA(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    };
    relayMove(20);
    ASSERT_TRUE(WaitFor([&] { return Shows(); }));
    EXPECT_EQ(Text(), "Left half");
    relayMove(80);
    ASSERT_TRUE(WaitFor([&] { return Shows() && Text() == "Right half"; }));
    // Left where it is, the tip goes after its time.
    EXPECT_TRUE(WaitFor([&] { return !Shows(); }));
    Pause(kLongerThanTheWait);
    EXPECT_FALSE(Shows());
}

TEST_F(ToolTips, DeletingAToolGivesItsWindowItsProcedureBack)
{
    auto before = GetWindowLongPtrA(m_tool, GWLP_WNDPROC);
    char text[] = "Close";
    ASSERT_TRUE(AddTool(m_frame, TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(m_tool), {}, text));
    EXPECT_NE(GetWindowLongPtrA(m_tool, GWLP_WNDPROC), before);
    char read[32] = "";
    TOOLINFOA info {sizeof info, 0, m_frame, reinterpret_cast<UINT_PTR>(m_tool), {}, nullptr, read, 0};
    SendMessageA(m_tip, TTM_GETTEXTA, sizeof read, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(read, "Close");
    SendMessageA(m_tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(SendMessageA(m_tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrA(m_tool, GWLP_WNDPROC), before);
    MoveMouse(CenterOf(m_tool));
    Pause(kLongerThanTheWait);
    EXPECT_FALSE(Shows());
    // A tool's window destroyed first takes the tooltip's hook with it.
    ASSERT_TRUE(AddTool(m_frame, TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(m_tool), {}, text));
    DestroyWindow(m_tool);
    MoveMouse(ClientPoint(m_frame, 60, 25));
    Pause(kLongerThanTheWait);
    EXPECT_FALSE(Shows());
}

} // namespace
