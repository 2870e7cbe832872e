// Windows: the messages of creation and destruction in Windows' order, subclassing, window data,
// style changes that take effect at once, and handles that are gone.
#include "ui_fixture.h"

using namespace usertest;

namespace {

using WindowTest = UiTest;

TEST_F(WindowTest, CreatingAVisibleTopLevelWindowSendsItsMessagesInWindowsOrder)
{
    HWND w = CreateRecorder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 310, 210});
    ASSERT_TRUE(w);
    std::vector<UINT> got = Log().Of(w,
        {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
            WM_WINDOWPOSCHANGING, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED});
    EXPECT_TRUE(InOrder(got,
        {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
            WM_WINDOWPOSCHANGING, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}));
    EXPECT_EQ(Log().Count(w, WM_CREATE), 1);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);

    // WM_SIZE carries the client size that GetClientRect reports.
    RECT client;
    GetClientRect(w, &client);
    auto sizes = Log().All(w, WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), client.right);
    EXPECT_EQ(HIWORD(sizes.back().lParam), client.bottom);
    EXPECT_EQ(client.right, 300 - 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(client.bottom, 200 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(WindowTest, AChildTellsItsParentAndIsNeverActivated)
{
    HWND parent = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    Log().Clear();
    HWND child = CreateRecorder(WS_CHILD | WS_VISIBLE, {5, 6, 55, 36}, parent, 0, 0, 42);
    ASSERT_TRUE(child);
    EXPECT_TRUE(InOrder(
        Log().Of(child,
            {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED}),
        {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED}));
    EXPECT_EQ(Log().Count(child, WM_ACTIVATE), 0);
    auto notes = Log().All(parent, WM_PARENTNOTIFY);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, MAKEWPARAM(WM_CREATE, 42));
    EXPECT_EQ(reinterpret_cast<HWND>(notes[0].lParam), child);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetDlgItem(parent, 42), child);
    EXPECT_TRUE(IsChild(parent, child));

    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    POINT p = {0, 0};
    MapWindowPoints(child, parent, &p, 1);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
}

TEST_F(WindowTest, DestroyingSendsDestroyParentFirstAndNcDestroyChildFirst)
{
    HWND parent = CreateRecorder(WS_POPUP, {0, 0, 100, 100});
    HWND child = CreateRecorder(WS_CHILD, {0, 0, 10, 10}, parent);
    Log().Clear();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Logged& e : Log().Entries()) {
        if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY)
            order.emplace_back(e.hwnd, e.msg);
    }
    std::vector<std::pair<HWND, UINT>> want
        = {{parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, want);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, HandlesThatAreGoneOrBogusAreRefusedQuietly)
{
    HWND w = CreateRecorder(WS_POPUP, {0, 0, 10, 10});
    DestroyWindow(w);
    for (HWND h : {w, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5a5a5a0)), reinterpret_cast<HWND>(1)}) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(h));
        Log().Clear();
        SetLastError(0);
        EXPECT_EQ(SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(GetWindowLongA(h, GWL_STYLE), 0);
        EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 5, 5, SWP_NOZORDER));
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        char text[8] = "unset";
        EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 0);
        EXPECT_STREQ(text, "");
        EXPECT_TRUE(Log().Entries().empty());
    }
}

TEST_F(WindowTest, AWindowRefusingItsCreationIsDestroyedAgain)
{
    struct Case {
        UINT refuse;
        LRESULT with;
    } cases[] = {{WM_NCCREATE, FALSE}, {WM_CREATE, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse);
        Log().Clear();
        SetHandler([&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
            if (msg != c.refuse)
                return false;
            *r = c.with;
            return true;
        });
        EXPECT_EQ(CreateRecorder(WS_POPUP, {0, 0, 10, 10}), nullptr);
        ASSERT_FALSE(Log().Entries().empty());
        HWND h = Log().Entries().front().hwnd;
        EXPECT_EQ(Log().Count(h, WM_NCDESTROY), 1);
        EXPECT_EQ(Log().Count(h, WM_DESTROY), c.refuse == WM_CREATE ? 1 : 0);
        EXPECT_FALSE(IsWindow(h));
    }
}

WNDPROC g_previous = nullptr;
std::vector<UINT> g_seen;

LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(msg);
    if (msg == WM_USER + 1)
        return 77; // the subclass answers this one itself
    return CallWindowProcA(g_previous, hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, SubclassingThroughTheWindowProcedureSeesMessagesFirst)
{
    HWND w = CreateRecorder(WS_POPUP, {0, 0, 10, 10});
    g_seen.clear();
    g_previous
        = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    ASSERT_TRUE(g_previous);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(Subclass));
    Log().Clear();
    EXPECT_EQ(SendMessageA(w, WM_USER + 1, 0, 0), 77);
    EXPECT_EQ(Log().Count(w, WM_USER + 1), 0) << "the original procedure was not reached";
    SetWindowTextA(w, "through");
    EXPECT_EQ(Log().Count(w, WM_SETTEXT), 1) << "passed on with CallWindowProc";
    char text[16];
    GetWindowTextA(w, text, sizeof text);
    EXPECT_STREQ(text, "through");
    EXPECT_EQ(g_seen.front(), static_cast<UINT>(WM_USER + 1));

    SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    g_seen.clear();
    SendMessageA(w, WM_USER + 1, 0, 0);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(WindowTest, WindowTextOfAnyLengthRoundTrips)
{
    HWND w = CreateRecorder(WS_POPUP, {0, 0, 10, 10});
    std::string big(100000, 'k');
    big[5000] = '!';
    ASSERT_TRUE(SetWindowTextA(w, big.c_str()));
    EXPECT_EQ(GetWindowTextLengthA(w), 100000);
    std::string back(100001, '\0');
    EXPECT_EQ(GetWindowTextA(w, back.data(), 100001), 100000);
    back.resize(100000);
    EXPECT_EQ(back, big);
    char small[4];
    EXPECT_EQ(GetWindowTextA(w, small, sizeof small), 3) << "cut to the buffer, NUL-terminated";
    EXPECT_STREQ(small, "kkk");
}

TEST_F(WindowTest, StyleChangesAreAnnouncedAndTakeEffectAtOnce)
{
    HWND parent = CreateRecorder(WS_POPUP | WS_VISIBLE, {100, 100, 300, 200});
    HWND label = CreateWindowExA(0, "Static", "link", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 60, 20, parent,
        reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_TRUE(label);
    kodrin::ui::ProcessPending();

    // Without SS_NOTIFY a static lets clicks through to its parent.
    Log().Clear();
    kodrin::ui::Click(label);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Log().Count(parent, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Log().Count(parent, WM_COMMAND), 0);

    LONG style = GetWindowLongA(label, GWL_STYLE);
    EXPECT_EQ(SetWindowLongA(label, GWL_STYLE, style | SS_NOTIFY), style);
    EXPECT_EQ(GetWindowLongA(label, GWL_STYLE), style | SS_NOTIFY);

    Log().Clear();
    kodrin::ui::AdvanceInputTime(1000);
    kodrin::ui::Click(label);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Log().Count(parent, WM_LBUTTONDOWN), 0);
    auto commands = Log().All(parent, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(7, STN_CLICKED));
    EXPECT_EQ(reinterpret_cast<HWND>(commands[0].lParam), label);
}

TEST_F(WindowTest, SetWindowLongOfTheStyleSendsStyleChangingAndChanged)
{
    HWND w = CreateRecorder(WS_POPUP, {0, 0, 10, 10});
    Log().Clear();
    SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
    auto changing = Log().All(w, WM_STYLECHANGING);
    auto changed = Log().All(w, WM_STYLECHANGED);
    ASSERT_EQ(changing.size(), 1u);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].wParam, static_cast<WPARAM>(GWL_STYLE));
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_BORDER);
}

TEST_F(WindowTest, SetWindowPosSendsSizeAndMoveWithTheClientArea)
{
    HWND w = CreateRecorder(WS_POPUP | WS_BORDER | WS_VISIBLE, {0, 0, 100, 100});
    Log().Clear();
    ASSERT_TRUE(SetWindowPos(w, nullptr, 20, 30, 150, 120, SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(
        InOrder(Log().Of(w, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
            {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    auto size = Log().All(w, WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].lParam, MAKELPARAM(148, 118)) << "the client inside a one-pixel border";
    auto move = Log().All(w, WM_MOVE);
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(move[0].lParam, MAKELPARAM(21, 31)) << "where the client area now starts";

    Log().Clear();
    MoveWindow(w, 20, 30, 150, 120, TRUE);
    EXPECT_EQ(Log().Count(w, WM_SIZE), 0) << "nothing changed";
    EXPECT_EQ(Log().Count(w, WM_MOVE), 0);

    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 150);
    POINT p = {0, 0};
    ClientToScreen(w, &p);
    EXPECT_EQ(p.x, 21);
    ScreenToClient(w, &p);
    EXPECT_EQ(p.x, 0);
}

TEST_F(WindowTest, TheScreenMetricsAreTheSizeOfTheDisplay)
{
    for (SIZE size : {SIZE {800, 600}, SIZE {640, 480}, SIZE {1280, 1024}}) {
        kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(size.cx, size.cy));
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), size.cx);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), size.cy);
        RECT desktop {};
        GetWindowRect(GetDesktopWindow(), &desktop);
        EXPECT_EQ(desktop.right - desktop.left, size.cx);
        EXPECT_EQ(desktop.bottom - desktop.top, size.cy);
    }
}

TEST_F(WindowTest, ClassNamesAreFoundWithoutRegardToCase)
{
    for (const char* name : {"button", "STATIC", "ScrollBar", "#32770"}) {
        SCOPED_TRACE(name);
        WNDCLASSA wc;
        EXPECT_TRUE(GetClassInfoA(nullptr, name, &wc));
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TwiceOver";
    EXPECT_NE(RegisterClassA(&wc), 0);
    wc.lpszClassName = "twiceover";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

} // namespace
