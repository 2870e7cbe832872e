// The displays: headless input and screen, the process's display, PNG snapshots, and X11 when a
// server is there.
#include "gdi_test_support.h"
#include "kodrin_test.h"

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
    writer.join();
}

TEST(HeadlessDisplay, ResizeKeepsThePixelsThatFit)
{
    auto display = kodrin::CreateHeadlessDisplay(4, 4);
    kodrin::PixelBuffer& screen = display->Screen();
    EXPECT_EQ(screen.Row(0)[0], kodrin::PixelFromColorref(GetSysColor(COLOR_DESKTOP))) << "starts as the desktop";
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
    kodrin::HeadlessDisplay* raw = display.get();
    kodrin::SetDisplay(std::move(display));
    EXPECT_EQ(kodrin::GetDisplay(), raw);
    gditest::BufferCanvas canvas(1, 1);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, VERTRES), 480);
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
        return d && std::string(d->Name()) == "headless" && d->Screen().width == 800 && d->Screen().height == 600 &&
                       kodrin::GetDisplay() == d
                   ? 0
                   : 1;
    if (which == "none")
        return !d && why.find("DISPLAY") != std::string::npos ? 0 : 1;
    if (which == "bogus")
        return !d && why.find("wayland") != std::string::npos ? 0 : 1;
    return 3;
}

const int g_displayCase = [] {
    if (const char* which = getenv("GDI32_DISPLAY_CASE"))
        _exit(ReportOnTheDisplay(which));
    return 0;
}();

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
        execl("/proc/self/exe", "gdi32_display_test", static_cast<char*>(nullptr));
        _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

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
    png_image image{};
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
    RECT r{3, 2, 30, 9};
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
    kodrin::PixelBuffer empty;
    EXPECT_FALSE(kodrin::SavePng(empty, "/tmp/never.png", &error));
}

TEST(X11Display, ShowsTheScreenInAWindow)
{
    const char* server = getenv("DISPLAY");
    if (!server || !*server)
        GTEST_SKIP() << "no X server ($DISPLAY is not set)";
    std::string error;
    auto display = kodrin::CreateX11Display(200, 120, &error);
    if (!display)
        GTEST_SKIP() << error;
    EXPECT_STREQ(display->Name(), "x11");
    EXPECT_EQ(display->Screen().width, 200);
    EXPECT_EQ(display->Screen().height, 120);
    gditest::BufferCanvas unused(1, 1);
    HDC dc = kodrin::CreateBufferDC(&display->Screen(), {0, 0}, {{0, 0, 200, 120}});
    RECT r{10, 10, 190, 110};
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    DeleteDC(dc);
    display->Present({0, 0, 200, 120});
    display->SetCursor(kodrin::CursorShape::Wait);
    display->SetTitle("Kodrin gdi32 test");
    // The window's first Expose comes once the server has mapped it.
    DisplayEvent event;
    bool exposed = false;
    for (int i = 0; i < 50 && !exposed; ++i)
        exposed = display->NextEvent(event, 100) && event.type == Type::Expose;
    EXPECT_TRUE(exposed);
}

} // namespace
