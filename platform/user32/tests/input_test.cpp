// Input as Windows reports it: clicks and double clicks, activation and focus, keys and characters,
// the wheel, capture, and no input for disabled windows.
#include "ui_fixture.h"

#include "kodrin_test_env.h"

using namespace usertest;
using namespace kodrin::ui;

namespace {

using InputTest = UiTest;

std::vector<UINT> Buttons(HWND w)
{
    return Log().Of(w, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
}

TEST_F(InputTest, ASecondClickIsADoubleClickOnlyWhenWindowsWouldSayIs)
{
    struct Case {
        const char* what;
        UINT classStyle;
        DWORD pause;
        int moveBy;
        bool doubled;
    } cases[] = {
        {"quick, same place, CS_DBLCLKS", CS_DBLCLKS, 100, 0, true},
        {"no CS_DBLCLKS", 0, 100, 0, false},
        {"too slow", CS_DBLCLKS, 600, 0, false},
        {"too far", CS_DBLCLKS, 100, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = CreateRecorder(WS_POPUP | WS_VISIBLE, {50, 50, 250, 150}, nullptr, 0, c.classStyle);
        ProcessPending();
        Log().Clear();
        POINT p = ClientPoint(w, 20, 20);
        AdvanceInputTime(1000);
        ClickAt(p);
        AdvanceInputTime(c.pause);
        ClickAt({p.x + c.moveBy, p.y});
        ProcessPending();
        std::vector<UINT> want = {WM_LBUTTONDOWN, WM_LBUTTONUP,
            c.doubled ? static_cast<UINT>(WM_LBUTTONDBLCLK) : static_cast<UINT>(WM_LBUTTONDOWN),
            WM_LBUTTONUP};
        EXPECT_EQ(Buttons(w), want);
        auto downs = Log().All(w, WM_LBUTTONDOWN);
        ASSERT_FALSE(downs.empty());
        EXPECT_EQ(downs[0].lParam, MAKELPARAM(20, 20)) << "client coordinates";
        EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
        DestroyWindow(w);
    }
}

TEST_F(InputTest, AThirdQuickClickStartsOverAsASingleClick)
{
    HWND w = CreateRecorder(WS_POPUP | WS_VISIBLE, {50, 50, 250, 150}, nullptr, 0, CS_DBLCLKS);
    ProcessPending();
    Log().Clear();
    for (int i = 0; i < 3; ++i)
        Click(w);
    ProcessPending();
    EXPECT_EQ(Buttons(w),
        (std::vector<UINT> {
            WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputTest, AClickActivatesItsWindowAndFocusMoves)
{
    HWND a = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND b = CreateRecorder(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
    ASSERT_EQ(GetActiveWindow(), b);
    ProcessPending();
    Log().Clear();
    Click(a);
    ProcessPending();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_TRUE(
        InOrder(Log().Of(a, {WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_LBUTTONDOWN}),
            {WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_LBUTTONDOWN}));
    auto activate = Log().All(a, WM_ACTIVATE);
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_CLICKACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(activate[0].lParam), b);
    auto left = Log().All(b, WM_ACTIVATE);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(LOWORD(left[0].wParam), WA_INACTIVE);
    auto killed = Log().All(b, WM_KILLFOCUS);
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(killed[0].wParam), a);
}

TEST_F(InputTest, SetFocusSendsKillFocusThenSetFocus)
{
    HWND top = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    HWND one = CreateRecorder(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, top);
    HWND two = CreateRecorder(WS_CHILD | WS_VISIBLE, {60, 0, 110, 50}, top);
    SetFocus(one);
    Log().Clear();
    EXPECT_EQ(SetFocus(two), one);
    ASSERT_EQ(Log().Entries().size(), 2u);
    EXPECT_EQ(Log().Entries()[0].hwnd, one);
    EXPECT_EQ(Log().Entries()[0].msg, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(Log().Entries()[1].hwnd, two);
    EXPECT_EQ(Log().Entries()[1].msg, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(Log().Entries()[1].wParam), one);

    // A disabled window can have no focus, and loses it when disabled.
    EnableWindow(two, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(Log().Count(two, WM_ENABLE), 1);
    EXPECT_EQ(SetFocus(two), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(InputTest, ADisabledWindowGetsNoInput)
{
    HWND top = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    HWND child = CreateRecorder(WS_CHILD | WS_VISIBLE | WS_DISABLED, {20, 20, 120, 120}, top);
    ProcessPending();
    Log().Clear();
    Click(child);
    ProcessPending();
    EXPECT_EQ(Log().Count(child, WM_LBUTTONDOWN), 0);
    auto downs = Log().All(top, WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u) << "the click falls through to the parent";
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(70, 70));

    EnableWindow(top, FALSE);
    Log().Clear();
    ClearBeeps();
    AdvanceInputTime(1000);
    Click(top);
    PressKeys("a");
    ProcessPending();
    EXPECT_EQ(Log().Count(top, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(Log().Count(top, WM_KEYDOWN), 0);
    EXPECT_EQ(Beeps().size(), 1u) << "a click on a disabled window is refused with a beep";
}

TEST_F(InputTest, KeysTypeCharactersAndAltMakesThemSystemKeys)
{
    struct Case {
        const char* chord;
        std::vector<UINT> messages;
        UINT ch;
    } cases[] = {
        {"a", {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, 'a'},
        {"shift+a", {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}, 'A'},
        {"alt+o", {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_KEYUP}, 'o'},
        {"alt", {WM_SYSKEYDOWN, WM_SYSKEYUP}, 0}, // Alt alone is released as a system key
        {"ctrl+s", {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}, 0x13},
        {"down", {WM_KEYDOWN, WM_KEYUP}, 0},
    };
    HWND w = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord);
        Log().Clear();
        ASSERT_TRUE(PressKeys(c.chord));
        ProcessPending();
        EXPECT_EQ(
            Log().Of(w, {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR}), c.messages);
        auto chars = Log().All(w, c.ch == 'o' ? WM_SYSCHAR : WM_CHAR);
        if (c.ch) {
            ASSERT_EQ(chars.size(), 1u);
            EXPECT_EQ(chars[0].wParam, c.ch);
        } else {
            EXPECT_TRUE(chars.empty());
        }
    }
    EXPECT_FALSE(PressKeys("ctrl+"));
    EXPECT_FALSE(PressKeys("hyper+x"));
}

// A typed character reaches an ANSI window as its bytes in the ANSI code page, one WM_CHAR each, as
// a double-byte character does on Windows; one the code page lacks comes as "?".
TEST_F(InputTest, CharactersComeAsTheBytesOfTheCodePage)
{
    HWND w = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    kodrin::test::EnvGuard env;
    struct Case {
        const char* codePage;
        char32_t typed;
        std::vector<WPARAM> bytes;
    } cases[] = {
        {"65001", U'\u00E9', {0xC3, 0xA9}},
        {"65001", U'\u20AC', {0xE2, 0x82, 0xAC}},
        {"65001", U'\U0001F600', {0xF0, 0x9F, 0x98, 0x80}},
        {"1252", U'\u00E9', {0xE9}},
        {"1252", U'\u20AC', {0x80}},
        {"1252", U'\u4E2D', {'?'}},
    };
    for (const Case& c : cases) {
        env.Set("KODRIN_CODEPAGE", c.codePage);
        Log().Clear();
        kodrin::DisplayEvent e;
        e.type = kodrin::DisplayEvent::Type::Char;
        e.ch = c.typed;
        auto* display = dynamic_cast<kodrin::HeadlessDisplay*>(kodrin::GetDisplay());
        ASSERT_NE(display, nullptr);
        display->Inject(e);
        ProcessPending();
        std::vector<WPARAM> got;
        for (const Logged& m : Log().All(w, WM_CHAR))
            got.push_back(m.wParam);
        EXPECT_EQ(got, c.bytes) << c.codePage << " U+" << std::hex << static_cast<unsigned>(c.typed);
    }
}

TEST_F(InputTest, KeyStateFollowsTheInput)
{
    HWND w = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    SHORT shiftDuringKey = 0;
    SetHandler([&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
        if (msg == WM_KEYDOWN && wParam == 'X')
            shiftDuringKey = GetKeyState(VK_SHIFT);
        return false;
    });
    PressKeys("shift+x");
    ProcessPending();
    EXPECT_LT(shiftDuringKey, 0) << "shift was down while X went down";
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "and up after";
    (void)w;
}

TEST_F(InputTest, TheWheelGoesToTheFocusWindow)
{
    HWND top = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    HWND child = CreateRecorder(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, top);
    SetFocus(child);
    Log().Clear();
    Wheel(top, -120);
    ProcessPending();
    auto wheel = Log().All(child, WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -120);
    EXPECT_EQ(Log().Count(top, WM_MOUSEWHEEL), 1) << "DefWindowProc passes it to the parent";
}

TEST_F(InputTest, TheCaptureGetsTheMouseEverywhere)
{
    HWND a = CreateRecorder(WS_POPUP | WS_VISIBLE, {100, 100, 200, 200});
    HWND b = CreateRecorder(WS_POPUP | WS_VISIBLE, {300, 100, 400, 200});
    SetCapture(a);
    ProcessPending();
    Log().Clear();
    MoveMouse({350, 150});
    ProcessPending();
    EXPECT_EQ(Log().Count(b, WM_MOUSEMOVE), 0);
    auto moves = Log().All(a, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 250);
    ReleaseCapture();
    EXPECT_EQ(Log().Count(a, WM_CAPTURECHANGED), 1);
    MoveMouse({351, 150});
    ProcessPending();
    EXPECT_EQ(Log().Count(b, WM_MOUSEMOVE), 1);
}

} // namespace
