// The frame, caption and close box in the classic look, and dragging them with the mouse.
#include "ui_fixture.h"

using namespace usertest;
using namespace kodrin::ui;

namespace {

using NonClientTest = UiTest;

TEST_F(NonClientTest, DraggingTheFrameResizesLiveWithWmSize)
{
    HWND w = CreateRecorder(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, {100, 100, 400, 300});
    ProcessPending();
    RECT before;
    GetClientRect(w, &before);
    RECT frame;
    GetWindowRect(w, &frame);
    POINT corner = {frame.right - 2, frame.bottom - 2};
    ASSERT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
    Log().Clear();
    Drag(corner, {corner.x + 40, corner.y + 30});
    ProcessPending();
    RECT after;
    GetClientRect(w, &after);
    EXPECT_EQ(after.right, before.right + 40);
    EXPECT_EQ(after.bottom, before.bottom + 30);
    auto sizes = Log().All(w, WM_SIZE);
    ASSERT_GE(sizes.size(), 2u) << "the window follows the mouse, not only the release";
    EXPECT_EQ(sizes.back().lParam, MAKELPARAM(after.right, after.bottom));
    EXPECT_TRUE(InOrder(Log().Of(w, {WM_ENTERSIZEMOVE, WM_SIZING, WM_SIZE, WM_EXITSIZEMOVE}),
        {WM_ENTERSIZEMOVE, WM_SIZING, WM_SIZE, WM_EXITSIZEMOVE}));
    RECT moved;
    GetWindowRect(w, &moved);
    EXPECT_EQ(moved.left, frame.left) << "the opposite corner stays";

    // Smaller than the minimum tracking size is refused.
    GetWindowRect(w, &frame);
    Drag({frame.right - 2, frame.bottom - 2}, {frame.left + 5, frame.top + 5});
    ProcessPending();
    GetWindowRect(w, &moved);
    EXPECT_EQ(moved.right - moved.left, GetSystemMetrics(SM_CXMINTRACK));
}

TEST_F(NonClientTest, DraggingTheCaptionMovesTheWindow)
{
    HWND w = CreateRecorder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
    ProcessPending();
    POINT grip = {200, 100 + GetSystemMetrics(SM_CYFRAME) + 5};
    ASSERT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTCAPTION);
    Log().Clear();
    Drag(grip, {grip.x + 25, grip.y + 15});
    ProcessPending();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 125);
    EXPECT_EQ(r.top, 115);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_GE(Log().Count(w, WM_MOVE), 1);
    EXPECT_EQ(Log().Count(w, WM_SIZE), 0);
}

TEST_F(NonClientTest, TheCloseBoxSendsScCloseThenWmClose)
{
    for (DWORD exStyle : {0u, static_cast<unsigned>(WS_EX_TOOLWINDOW)}) {
        SCOPED_TRACE(exStyle);
        HWND w = CreateRecorder(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {100, 100, 300, 200}, nullptr, exStyle);
        ProcessPending();
        RECT r;
        GetWindowRect(w, &r);
        // The close box sits at the right end of the caption, inside the frame.
        int inset = GetSystemMetrics(SM_CXDLGFRAME);
        POINT box = {r.right - inset - 6, r.top + inset + 7};
        ASSERT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(box.x, box.y)), HTCLOSE);
        Log().Clear();
        ClickAt(box);
        ProcessPending();
        auto sys = Log().All(w, WM_SYSCOMMAND);
        ASSERT_EQ(sys.size(), 1u);
        EXPECT_EQ(sys[0].wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
        EXPECT_EQ(Log().Count(w, WM_CLOSE), 1);
        EXPECT_FALSE(IsWindow(w)) << "DefWindowProc destroys on WM_CLOSE";

        // Pressing and leaving the box before letting go closes nothing.
        w = CreateRecorder(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {100, 100, 300, 200}, nullptr, exStyle);
        ProcessPending();
        Log().Clear();
        AdvanceInputTime(1000);
        Drag(box, {box.x - 60, box.y});
        ProcessPending();
        EXPECT_EQ(Log().Count(w, WM_SYSCOMMAND), 0);
        DestroyWindow(w);
    }
}

TEST_F(NonClientTest, CaptionsAreNavyWhenActiveAndGreyWhenNot)
{
    HWND a = CreateRecorder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 210, 110});
    HWND tool = CreateRecorder(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {300, 10, 500, 110}, nullptr, WS_EX_TOOLWINDOW);
    ProcessPending();
    int frame = GetSystemMetrics(SM_CXFRAME);
    // Past the title text's left end, before the close box.
    POINT inA = {150, 10 + frame + 3};
    EXPECT_EQ(ScreenPixel(inA.x, inA.y), RGB(128, 128, 128)) << "inactive";
    EXPECT_EQ(ScreenPixel(450, 10 + 3 + 2), RGB(0, 0, 128)) << "the tool window is the active one";
    SetActiveWindow(a);
    ProcessPending();
    EXPECT_EQ(ScreenPixel(inA.x, inA.y), RGB(0, 0, 128));
    EXPECT_EQ(ScreenPixel(450, 10 + 3 + 2), RGB(128, 128, 128));

    // A tool window's caption is shorter.
    POINT ca = {0, 0}, ct = {0, 0};
    ClientToScreen(a, &ca);
    ClientToScreen(tool, &ct);
    EXPECT_EQ(ca.y - 10, frame + GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(ct.y - 10, GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYSMCAPTION));
}

TEST_F(NonClientTest, AdjustWindowRectMatchesTheClientAreaWindowsAreGiven)
{
    struct Case {
        DWORD style, exStyle;
    } cases[] = {
        {WS_POPUP | WS_BORDER, 0},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME},
        {WS_POPUP | WS_CAPTION | WS_THICKFRAME, WS_EX_TOOLWINDOW},
        {WS_OVERLAPPEDWINDOW, 0},
        {WS_CHILD, WS_EX_CLIENTEDGE},
        {WS_CHILD | WS_BORDER, WS_EX_STATICEDGE},
    };
    HWND parent = CreateRecorder(WS_POPUP, {0, 0, 500, 500});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.exStyle);
        RECT want = {0, 0, 150, 100};
        AdjustWindowRectEx(&want, c.style, FALSE, c.exStyle);
        HWND w = CreateRecorder(c.style, {0, 0, want.right - want.left, want.bottom - want.top},
            (c.style & WS_CHILD) ? parent : nullptr, c.exStyle);
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, 150);
        EXPECT_EQ(client.bottom, 100);
        DestroyWindow(w);
    }
}

} // namespace
