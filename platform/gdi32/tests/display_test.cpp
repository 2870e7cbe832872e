// The displays: headless input and screen, the process's display, PNG snapshots, and X11 when a
// server is there.
#include "gdi_test_support.h"
#include "kodrin_test.h"
#include "kodrin_x11_probe.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using kodrin::DisplayEvent;
using Type = DisplayEvent::Type;

// Tests the display backends through their common interface: input goes in by Inject or from a
// real X server, comes out of NextEvent, and drawing is checked in the Screen buffer. The second
// argument of NextEvent is how long to wait, where 0 returns at once and -1 waits until something
// comes. The process's display is chosen once, so the environment cases run this program again in
// a child that exits before main. The X11 tests watch the window over a separate probe connection
// and are skipped if the probe cannot connect. PNG snapshots are read back with libpng.
TEST(HeadlessDisplay, EventsComeBackInOrder)
{
    auto display = kodrin::CreateHeadlessDisplay(320, 200);
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display->Name(), "headless");
    DisplayEvent event;
    EXPECT_FALSE(display->NextEvent(event, 0)) << "nothing queued";

    DisplayEvent down;
    down.type = Type::ButtonDown;
    down.x = 10;
    down.y = 20;
    down.button = 1;
    DisplayEvent key;
    key.type = Type::KeyDown;
    key.vk = 'A';
    // Only this event is given a time; the button event leaves it to Inject.
    key.time = 1234;
    display->Inject(down);
    display->Inject(key);
    EXPECT_EQ(display->PendingEvents(), 2u);
    ASSERT_TRUE(display->NextEvent(event, 0));
    EXPECT_EQ(event.type, Type::ButtonDown);
    EXPECT_EQ(event.x, 10);
    EXPECT_NE(event.time, 0u) << "stamped when injected";
    ASSERT_TRUE(display->NextEvent(event, 0));
    EXPECT_EQ(event.vk, static_cast<UINT>('A'));
    EXPECT_EQ(event.time, 1234u) << "a given time is kept";
    EXPECT_EQ(display->PendingEvents(), 0u);
}

// The event may be queued before or after the reader starts to wait, and it must arrive either
// way. The wait has no limit, so a missed wake-up shows as a hang, not as a failed check.
TEST(HeadlessDisplay, AWaitingReaderWakesForAnotherThreadsInput)
{
    auto display = kodrin::CreateHeadlessDisplay(64, 64);
    std::thread writer([&] {
        DisplayEvent close;
        close.type = Type::Close;
        display->Inject(close);
    });
    DisplayEvent event;
    EXPECT_TRUE(display->NextEvent(event, -1));
    EXPECT_EQ(event.type, Type::Close);
    // The thread holds display by reference, so it must end before display is destroyed.
    // Destroying a std::thread that was not joined would also end the program.
    writer.join();
}

TEST(HeadlessDisplay, ResizeKeepsThePixelsThatFit)
{
    auto display = kodrin::CreateHeadlessDisplay(4, 4);
    kodrin::PixelBuffer& screen = display->Screen();
    EXPECT_EQ(screen.Row(0)[0], kodrin::PixelFromColorref(GetSysColor(COLOR_DESKTOP)))
        << "starts as the desktop";
    screen.Row(1)[1] = 0x123456;
    DisplayEvent resize;
    resize.type = Type::Resize;
    resize.x = 6;
    resize.y = 3;
    display->Inject(resize);
    DisplayEvent event;
    ASSERT_TRUE(display->NextEvent(event, 0));
    EXPECT_EQ(display->Screen().width, 6);
    EXPECT_EQ(display->Screen().height, 3);
    EXPECT_EQ(display->Screen().Row(1)[1], 0x123456u);
}

TEST(HeadlessDisplay, RemembersCursorAndTitle)
{
    auto display = kodrin::CreateHeadlessDisplay(8, 8);
    EXPECT_EQ(display->Cursor(), kodrin::CursorShape::Arrow);
    display->SetCursor(kodrin::CursorShape::Wait);
    EXPECT_EQ(display->Cursor(), kodrin::CursorShape::Wait);
    display->SetTitle("Outline");
    EXPECT_EQ(display->Title(), "Outline");
}

TEST(ProcessDisplay, InstalledDisplayIsTheScreen)
{
    auto display = kodrin::CreateHeadlessDisplay(640, 480);
    // SetDisplay takes the ownership, so this pointer is kept for the comparison only.
    kodrin::HeadlessDisplay* raw = display.get();
    kodrin::SetDisplay(std::move(display));
    EXPECT_EQ(kodrin::GetDisplay(), raw);
    gditest::BufferCanvas canvas(1, 1);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, VERTRES), 480);
    // From here the process has no display. The X11 tests are not affected, as they create their
    // own instead of calling GetDisplay.
    kodrin::SetDisplay(nullptr);
    std::string why;
    EXPECT_EQ(kodrin::GetDisplay(&why), nullptr);
    EXPECT_FALSE(why.empty());
}

// The process's display is settled once per process, so each case runs this program again with
// GDI32_DISPLAY_CASE set; it reports through its exit status before any test runs.
int ReportOnTheDisplay(const std::string& which)
{
    std::string why;
    kodrin::Display* d = kodrin::GetDisplay(&why);
    if (which == "headless")
        return d && std::string(d->Name()) == "headless" && d->Screen().width == 800
                && d->Screen().height == 600 && kodrin::GetDisplay() == d
            ? 0
            : 1;
    if (which == "none")
        return !d && why.find("DISPLAY") != std::string::npos ? 0 : 1;
    if (which == "bogus")
        return !d && why.find("wayland") != std::string::npos ? 0 : 1;
    return 3;
}

// Initialised before main, so a child started by InChild reports and ends before any test can
// touch the display. _exit leaves out static destructors and exit handlers, since other globals
// may not be built yet. In an ordinary run the variable is not set and start-up goes on.
const int g_displayCase = [] {
    if (const char* which = getenv("GDI32_DISPLAY_CASE"))
        _exit(ReportOnTheDisplay(which));
    return 0;
}();

// Returns the child's exit status: 0 if the case holds, 1 if not, 3 for an unknown case, 4 if the
// program could not be started, and 100 if the child did not exit normally, for instance on a
// signal. A null value in environment removes that variable; what is not listed is inherited.
int InChild(const char* which, const std::vector<std::pair<const char*, const char*>>& environment)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("GDI32_DISPLAY_CASE", which, 1);
        for (auto [name, value] : environment) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        // /proc/self/exe is the running program whatever the working directory. A fork alone would
        // inherit a display already chosen, while exec starts with fresh globals.
        execl("/proc/self/exe", "gdi32_display_test", static_cast<char*>(nullptr));
        // Reached only when execl fails. Without it the child would return into the test and run
        // the rest of the suite a second time.
        _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// The variables are changed after the fork, so this process and the later tests keep their own
// environment.
TEST(ProcessDisplay, ComesFromTheEnvironment)
{
    EXPECT_EQ(InChild("headless", {{"KODRIN_DISPLAY", "headless"}, {"KODRIN_SCREEN_SIZE", "800x600"}}), 0);
    EXPECT_EQ(InChild("none", {{"KODRIN_DISPLAY", nullptr}, {"DISPLAY", nullptr}}), 0)
        << "no display, and the reason names $DISPLAY";
    EXPECT_EQ(InChild("bogus", {{"KODRIN_DISPLAY", "wayland"}}), 0);
}

// Reads a PNG with libpng into 0x00RRGGBB pixels.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return false;
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return true;
}

TEST(SavePng, WritesThePixelsExactly)
{
    kodrin::test::TempDir dir;
    gditest::BufferCanvas canvas(37, 11, RGB(192, 192, 192));
    RECT r {3, 2, 30, 9};
    DrawEdge(canvas.dc, &r, EDGE_SUNKEN, BF_RECT);
    SetPixel(canvas.dc, 36, 10, RGB(1, 254, 128));
    std::string error;
    ASSERT_TRUE(kodrin::SavePng(canvas.buffer, dir.file("shot.png"), &error)) << error;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadPng(dir.file("shot.png"), width, height, pixels));
    EXPECT_EQ(width, 37);
    EXPECT_EQ(height, 11);
    EXPECT_EQ(pixels, canvas.buffer.pixels);
}

TEST(SavePng, SaysWhyItFails)
{
    gditest::BufferCanvas canvas(2, 2);
    std::string error;
    EXPECT_FALSE(kodrin::SavePng(canvas.buffer, "/nonexistent-folder/shot.png", &error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos);
    // This failure must come from the buffer having no pixels, not from the folder.
    kodrin::PixelBuffer empty;
    EXPECT_FALSE(kodrin::SavePng(empty, "/tmp/never.png", &error));
}

// An X11 display with the window its server shows, read back through a second connection.
class X11Display : public testing::Test {
protected:
    // The probe connects first: without a server the test is skipped, but once the probe is in, a
    // display that cannot be created is a failure. Either way gtest does not run the test body, so
    // the tests can use m_display and m_window unchecked.
    void SetUp() override
    {
        std::string error;
        m_probe = kodrin::test::X11Probe::Connect(&error);
        if (!m_probe)
            GTEST_SKIP() << error;
        m_display = kodrin::CreateX11Display(200, 120, &error);
        ASSERT_NE(m_display, nullptr) << error;
        // The process id keeps the probe from finding the window of another run on the same
        // server.
        m_title = "Kodrin gdi32 test " + std::to_string(getpid());
        m_display->SetTitle(m_title);
        m_window = m_probe->WaitForWindow(m_title, 5000);
        ASSERT_NE(m_window, 0u) << "no mapped window titled " << m_title;
    }

    // The events that come within a few seconds, until `count` of them that are not Expose.
    std::vector<DisplayEvent> Events(size_t count)
    {
        std::vector<DisplayEvent> events;
        DisplayEvent event;
        // Each round waits up to 100 ms, so silence ends the search after about 5 seconds. The
        // inner loop takes events that are already there without using up a round. Expose is
        // dropped because the server sends it whenever part of the window is uncovered.
        for (int i = 0; i < 50 && events.size() < count; ++i)
            while (events.size() < count && m_display->NextEvent(event, 100))
                if (event.type != Type::Expose)
                    events.push_back(event);
        return events;
    }

    // Whether the window shows the screen buffer, pixel for pixel up to what the visual can hold.
    ::testing::AssertionResult ShowsTheScreen()
    {
        const kodrin::PixelBuffer& screen = m_display->Screen();
        kodrin::test::ShownPixels shown;
        // The server draws each client's requests in its own order, and other tests' windows may
        // lie on top of ours: raise it, and let the display repaint what that exposes.
        for (int attempt = 0; attempt < 50; ++attempt) {
            m_probe->Raise(m_window);
            DisplayEvent event;
            while (m_display->NextEvent(event, 20)) { }
            shown = m_probe->Pixels(m_window);
            if (Differences(shown, screen) == 0)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
            << shown.width << "x" << shown.height << " shown for " << screen.width << "x" << screen.height
            << ", " << Differences(shown, screen) << " pixels differ";
    }

    // Counts the pixels in which some channel is off by more than the tolerance. With a tolerance
    // of 8, 0xF8 shown for 0xFE is 6 off and passes. A different size counts as every pixel
    // differing, and returning early keeps the loop from indexing shown.pixels by the other
    // buffer's length.
    static int Differences(const kodrin::test::ShownPixels& shown, const kodrin::PixelBuffer& screen)
    {
        if (shown.width != screen.width || shown.height != screen.height)
            return screen.width * screen.height;
        int differ = 0;
        for (size_t i = 0; i < screen.pixels.size(); ++i)
            for (int shift : {0, 8, 16}) {
                int a = static_cast<int>(shown.pixels[i] >> shift & 0xFF);
                int b = static_cast<int>(screen.pixels[i] >> shift & 0xFF);
                if (std::abs(a - b) > shown.tolerance) {
                    ++differ;
                    // One channel is enough, so a pixel is counted once at most.
                    break;
                }
            }
        return differ;
    }

    // Members are destroyed in reverse order, so the display goes before the probe that watches
    // it.
    std::unique_ptr<kodrin::test::X11Probe> m_probe;
    std::unique_ptr<kodrin::Display> m_display;
    std::string m_title;
    // The X window id, 0 until WaitForWindow has found the window.
    unsigned long m_window = 0;
};

TEST_F(X11Display, ShowsTheScreenInAWindow)
{
    EXPECT_STREQ(m_display->Name(), "x11");
    EXPECT_EQ(m_display->Screen().width, 200);
    EXPECT_EQ(m_display->Screen().height, 120);
    HDC dc = kodrin::CreateBufferDC(&m_display->Screen(), {0, 0}, {{0, 0, 200, 120}});
    RECT r {10, 10, 190, 110};
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    SetPixel(dc, 100, 60, RGB(254, 254, 254));
    SetPixel(dc, 101, 60, RGB(1, 128, 255));
    DeleteDC(dc);
    m_display->Present({0, 0, 200, 120});
    m_display->SetCursor(kodrin::CursorShape::Wait);
    // The window's first Expose comes once the server has mapped it; it repaints from the screen.
    DisplayEvent event;
    bool exposed = false;
    for (int i = 0; i < 50 && !exposed; ++i)
        exposed = m_display->NextEvent(event, 100) && event.type == Type::Expose;
    EXPECT_TRUE(exposed);
    EXPECT_TRUE(ShowsTheScreen());
}

TEST_F(X11Display, TheServersInputBecomesEvents)
{
    m_probe->MoveMouse(m_window, 50, 60);
    m_probe->Click(m_window, 30, 40, 1);
    // X numbers the right button 3 and reports wheel steps as buttons 4 and 5. The display must
    // turn these into button 2 and wheel deltas of 120 and -120, with no button events for the
    // wheel.
    m_probe->Click(m_window, 31, 41, 3);
    m_probe->Click(m_window, 32, 42, 4);
    m_probe->Click(m_window, 33, 43, 5);
    m_probe->PressKey(m_window, "a", false);
    m_probe->PressKey(m_window, "a", true);
    m_probe->PressKey(m_window, "F2", false);
    // A field left out of a row is 0 and must be 0 in the event too, except x and y, which are
    // compared for mouse events only.
    struct Expected {
        Type type;
        int x = 0, y = 0, button = 0, wheel = 0;
        UINT vk = 0;
        char32_t ch = 0;
        UINT modifiers = 0;
    };
    // X reports the modifiers as they were just before an event, so a press does not show its own
    // button while the release does. Shift appears only as a modifier of the second "a", and F2
    // gives no Char.
    const Expected expected[] = {
        {Type::MouseMove, 50, 60},
        {Type::ButtonDown, 30, 40, 1},
        {Type::ButtonUp, 30, 40, 1, 0, 0, 0, kodrin::MOD_LBUTTON_DOWN},
        {Type::ButtonDown, 31, 41, 2},
        {Type::ButtonUp, 31, 41, 2, 0, 0, 0, kodrin::MOD_RBUTTON_DOWN},
        {Type::Wheel, 32, 42, 0, 120},
        {Type::Wheel, 33, 43, 0, -120},
        {Type::KeyDown, 0, 0, 0, 0, 'A'},
        {Type::Char, 0, 0, 0, 0, 0, 'a'},
        {Type::KeyUp, 0, 0, 0, 0, 'A'},
        {Type::KeyDown, 0, 0, 0, 0, 'A', 0, kodrin::MOD_SHIFT_DOWN},
        {Type::Char, 0, 0, 0, 0, 0, 'A', kodrin::MOD_SHIFT_DOWN},
        {Type::KeyUp, 0, 0, 0, 0, 'A', 0, kodrin::MOD_SHIFT_DOWN},
        {Type::KeyDown, 0, 0, 0, 0, 0x71},
        {Type::KeyUp, 0, 0, 0, 0, 0x71},
    };
    std::vector<DisplayEvent> events = Events(std::size(expected));
    // Stops here on a mismatch, which keeps the index into expected within its bounds.
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        const DisplayEvent& got = events[i];
        EXPECT_EQ(got.type, e.type);
        if (e.type == Type::MouseMove || e.type == Type::ButtonDown || e.type == Type::ButtonUp
            || e.type == Type::Wheel) {
            EXPECT_EQ(got.x, e.x);
            EXPECT_EQ(got.y, e.y);
        }
        EXPECT_EQ(got.button, e.button);
        EXPECT_EQ(got.wheelDelta, e.wheel);
        EXPECT_EQ(got.vk, e.vk);
        EXPECT_EQ(got.ch, e.ch);
        EXPECT_EQ(got.modifiers, e.modifiers);
    }
}

TEST_F(X11Display, AResizeTakesTheScreenAlongAndCloseIsReported)
{
    HDC dc = kodrin::CreateBufferDC(&m_display->Screen(), {0, 0}, {{0, 0, 200, 120}});
    RECT r {0, 0, 60, 40};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteDC(dc);
    m_display->Present({0, 0, 200, 120});

    m_probe->Resize(m_window, 150, 260);
    std::vector<DisplayEvent> events = Events(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::Resize);
    EXPECT_EQ(events[0].x, 150);
    EXPECT_EQ(events[0].y, 260);
    const kodrin::PixelBuffer& screen = m_display->Screen();
    ASSERT_EQ(screen.width, 150);
    ASSERT_EQ(screen.height, 260);
    EXPECT_EQ(screen.Row(39)[59], 0u) << "what fits is kept";
    EXPECT_EQ(screen.Row(200)[20], kodrin::PixelFromColorref(GetSysColor(COLOR_DESKTOP)))
        << "the rest is desktop";
    m_display->Present({0, 0, 150, 260});
    EXPECT_TRUE(ShowsTheScreen());

    m_probe->Close(m_window);
    events = Events(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::Close);
}

} // namespace
