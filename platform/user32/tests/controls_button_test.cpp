// Buttons: a click is a press and a release inside; check boxes toggle themselves and radio buttons
// take turns; what each kind tells a dialog; group boxes let the mouse through.
#include "ui_fixture.h"

using namespace usertest;

namespace {

constexpr int kButtonId = 400;

// The parent is a recorder window, so a test reads what the button reported from the log. Input is
// queued, so each test calls ProcessPending before it looks at the result.
class ButtonTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_parent = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
        ASSERT_TRUE(m_parent);
    }

    // Puts a 120 by 30 button at (20, 20) in the parent; the pixel tests rely on that size.
    // Pending messages are drained and the log cleared last, so that nothing from creation is
    // counted as a click.
    HWND MakeButton(DWORD style, const char* text = "&Opt...")
    {
        HWND b = CreateWindowExA(0, "Button", text, WS_CHILD | WS_VISIBLE | style, 20, 20, 120, 30, m_parent,
            reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
        EXPECT_TRUE(b);
        kodrin::ui::ProcessPending();
        Log().Clear();
        return b;
    }

    // Counts from the last time the log was cleared, which in these tests is in MakeButton, so the
    // expected numbers add up through a test. The whole wParam is compared, so another
    // notification from the same button does not count.
    int Clicks() const
    {
        int n = 0;
        for (const Logged& e : Log().All(m_parent, WM_COMMAND))
            n += e.wParam == MAKEWPARAM(kButtonId, BN_CLICKED);
        return n;
    }

    HWND m_parent = nullptr;
};

TEST_F(ButtonTest, AClickIsAPressAndAReleaseInside)
{
    HWND b = MakeButton(BS_PUSHBUTTON);
    kodrin::ui::Click(b);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(GetFocus(), b);

    // Pressed, it shows pressed; let go outside, it is no click.
    POINT inside = CenterOf(b);
    kodrin::ui::MouseDown(inside);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    // The button reaches 60 pixels to each side of its centre, so 200 to the right is well
    // outside. The button is still held, and must drop its pressed look before the release comes.
    kodrin::ui::MoveMouse({inside.x + 200, inside.y});
    kodrin::ui::ProcessPending();
    EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0u);
    kodrin::ui::MouseUp({inside.x + 200, inside.y});
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Clicks(), 1);

    // The space bar clicks on its release.
    kodrin::ui::KeyDown(VK_SPACE);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Clicks(), 1);
    kodrin::ui::KeyUp(VK_SPACE);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Clicks(), 2);

    // A disabled button is not clicked.
    EnableWindow(b, FALSE);
    // Both routes are tried, the mouse and BM_CLICK, and the count must stay at the 2 reached
    // above.
    kodrin::ui::Click(b);
    SendMessageA(b, BM_CLICK, 0, 0);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Clicks(), 2);
}

TEST_F(ButtonTest, AnAutomaticCheckBoxTogglesItself)
{
    HWND b = MakeButton(BS_AUTOCHECKBOX | WS_TABSTOP, "#define");
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // The steps run in order on one button: each starts from the check the last one left, and
    // clicks is the running total. A step that repeats the previous total, such as 3 after
    // "space", must send no BN_CLICKED.
    struct Step {
        const char* how;
        std::function<void()> act;
        LRESULT check;
        int clicks;
    } steps[] = {
        {"click", [&] { kodrin::ui::Click(b); }, BST_CHECKED, 1},
        {"click again", [&] { kodrin::ui::Click(b); }, BST_UNCHECKED, 2},
        {"space", [&] { kodrin::ui::PressKeys("space"); }, BST_CHECKED, 3},
        {"set-check is silent", [&] { SendMessageA(b, BM_SETCHECK, BST_UNCHECKED, 0); }, BST_UNCHECKED, 3},
        {"BM_CLICK", [&] { SendMessageA(b, BM_CLICK, 0, 0); }, BST_CHECKED, 4},
        {"indeterminate on two states is checked",
            [&] { SendMessageA(b, BM_SETCHECK, BST_INDETERMINATE, 0); }, BST_CHECKED, 4},
    };
    for (const Step& s : steps) {
        kodrin::ui::AdvanceInputTime(1000); // no double clicks
        s.act();
        kodrin::ui::ProcessPending();
        EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), s.check) << s.how;
        EXPECT_EQ(Clicks(), s.clicks) << s.how;
    }
    // The check mark shows inside the box.
    RECT box = {2, 10, 11, 19};
    int ink = kodrin::ui::CountClientPixels(b, GetSysColor(COLOR_WINDOWTEXT), &box);
    EXPECT_GE(ink, 15);
    // The same area must now hold no such pixel, which shows that the ink counted above was the
    // mark and not the frame of the box.
    SendMessageA(b, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_EQ(kodrin::ui::CountClientPixels(b, GetSysColor(COLOR_WINDOWTEXT), &box), 0);
}

TEST_F(ButtonTest, EachKindTellsTheDialogWhatItIs)
{
    struct Case {
        DWORD style;
        LRESULT code;
    } cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},
        {BS_OWNERDRAW, DLGC_BUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
    };
    // The buttons share one place and one id, so each is destroyed before the next is made.
    for (const Case& c : cases) {
        HWND b = MakeButton(c.style);
        EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), c.code) << c.style;
        DestroyWindow(b);
    }
    // The dialog manager moves the default frame with BM_SETSTYLE, which keeps the other style bits.
    HWND b = MakeButton(BS_PUSHBUTTON | BS_MULTILINE);
    // BM_SETSTYLE must replace the type bits alone: the push button type becomes BS_DEFPUSHBUTTON
    // while BS_MULTILINE stays set. The TRUE asks for a redraw, which the pixel checks need.
    SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(GetWindowLongA(b, GWL_STYLE) & (BS_TYPEMASK | BS_MULTILINE),
        static_cast<LONG>(BS_DEFPUSHBUTTON | BS_MULTILINE));
    EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // The default frame is a black line round the button.
    EXPECT_EQ(kodrin::ui::ClientPixel(b, 60, 0), GetSysColor(COLOR_WINDOWFRAME));
    SendMessageA(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_NE(kodrin::ui::ClientPixel(b, 60, 0), GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(ButtonTest, AGroupBoxLetsClicksThroughToWhatLiesBehind)
{
    HWND group = MakeButton(BS_GROUPBOX, "More information");
    // The click is aimed at the group box, but hit testing passes over it, so the press must be
    // logged for the parent and the focus must not move to the box.
    kodrin::ui::Click(group);
    kodrin::ui::ProcessPending();
    EXPECT_NE(GetFocus(), group);
    EXPECT_EQ(Log().Count(group, WM_LBUTTONDOWN), 0);
    EXPECT_GE(Log().Count(m_parent, WM_LBUTTONDOWN), 1);
    // Its frame is etched round the inside, its title in the gap.
    struct Pixel {
        int x, y;
        int color;
    } pixels[] = {{0, 20, COLOR_3DSHADOW}, {1, 20, COLOR_3DHILIGHT}, {60, 29, COLOR_3DHILIGHT},
        {118, 20, COLOR_3DSHADOW}};
    for (const Pixel& p : pixels)
        EXPECT_EQ(kodrin::ui::ClientPixel(group, p.x, p.y), GetSysColor(p.color)) << p.x << "," << p.y;
}

TEST_F(ButtonTest, RadioButtonsOfAGroupTakeTurns)
{
    // WS_GROUP on the first button starts the group, and the second, created after it without that
    // style, belongs to it. The automatic style needs this to find which button to uncheck.
    HWND first = CreateWindowExA(0, "Button", "one", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON,
        10, 100, 100, 20, m_parent, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    HWND second = CreateWindowExA(0, "Button", "two", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 130,
        100, 20, m_parent, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    kodrin::ui::Click(first);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(SendMessageA(first, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Moves the input clock on, so that the two clicks are too far apart to count as a double
    // click.
    kodrin::ui::AdvanceInputTime(1000);
    kodrin::ui::Click(second);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(SendMessageA(second, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

} // namespace
