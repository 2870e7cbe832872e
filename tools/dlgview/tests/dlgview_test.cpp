// dlgview: a module's dialog template drawn into a PNG of the dialog's own size, as the dialog
// manager creates it, and a clear error with status 1 for every way it can fail.
#include <windows.h>

#include <kodrin_display.h>
#include <kodrin_test.h>
#include <kodrin_ui.h>
#include <kodrin_x11_probe.h>

#include <gtest/gtest.h>
#include <png.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct RunResult {
    int status = -1;
    std::string errors;
};

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

RunResult RunDlgview(const std::vector<std::string>& args, const kodrin::test::TempDir& dir)
{
    std::string command = Quoted(DLGVIEW_PATH);
    for (const std::string& arg : args)
        command += " " + Quoted(arg);
    std::string errors = dir.file("stderr.txt");
    command += " 2>" + Quoted(errors);
    RunResult result;
    int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.errors = kodrin::test::ReadFileBytes(errors);
    return result;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<png_uint_32> pixels; // 0xAABBGGRR as libpng's RGBA bytes read on this host

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

bool ReadPng(const std::string& path, Picture& picture)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    bool ok = png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// The size the dialog manager gives the template here, in this process. A parent window serves
// child templates; a pop-up's size does not depend on its owner.
SIZE DialogSize(LPCSTR name)
{
    kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(1024, 768));
    HMODULE module = LoadLibraryA(DLGVIEWTEST_MODULE_PATH);
    EXPECT_TRUE(module);
    HWND parent = CreateWindowExA(
        0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    HWND dialog = CreateDialogParamA(module, name, parent, PlainProc, 0);
    EXPECT_TRUE(dialog);
    RECT r {};
    GetWindowRect(dialog, &r);
    DestroyWindow(dialog);
    DestroyWindow(parent);
    FreeLibrary(module);
    return {r.right - r.left, r.bottom - r.top};
}

int CountPixels(const Picture& picture, RECT area, COLORREF color)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x)
            count += picture.At(x, y) == color;
    }
    return count;
}

TEST(DlgviewTest, WritesAPngOfTheDialogAsTheDialogManagerLaysItOut)
{
    kodrin::test::TempDir dir;
    std::string out = dir.file("sample.png");
    // The module is read, not run: its code would make the mark.
    const std::string mark = dir.file("the-module-ran");
    setenv("KODRIN_DLGVIEW_TEST_MARK", mark.c_str(), 1);
    RunResult run = RunDlgview({DLGVIEWTEST_MODULE_PATH, "100", out}, dir);
    unsetenv("KODRIN_DLGVIEW_TEST_MARK");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(access(mark.c_str(), F_OK), 0) << "the module's code ran";
    // Nothing to complain about (a sanitizer may still say its piece).
    EXPECT_EQ(run.errors.find("dlgview:"), std::string::npos) << run.errors;

    Picture picture;
    ASSERT_TRUE(ReadPng(out, picture));
    SIZE size = DialogSize(MAKEINTRESOURCEA(100));
    EXPECT_EQ(picture.width, size.cx);
    EXPECT_EQ(picture.height, size.cy);

    // The caption bar of an active window, the face colour inside, and text on it.
    int caption = CountPixels(picture, {0, 0, picture.width, 20}, GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_GT(caption, picture.width * 5);
    RECT body = {8, 30, picture.width - 8, picture.height - 8};
    int face = CountPixels(picture, body, GetSysColor(COLOR_BTNFACE));
    int text = CountPixels(picture, body, GetSysColor(COLOR_BTNTEXT));
    EXPECT_GT(face, (body.right - body.left) * (body.bottom - body.top) / 2);
    EXPECT_GT(text, 50);
}

struct TemplateCase {
    const char* argument;
    LPCSTR name;
};

TEST(DlgviewTest, TemplatesByNameAndChildTemplatesAreDrawnAtTheirOwnSize)
{
    const TemplateCase cases[] = {
        {"NAMED", "NAMED"}, {"0x66", MAKEINTRESOURCEA(102)}, // a child dialog, as a property page is
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.argument);
        kodrin::test::TempDir dir;
        std::string out = dir.file("template.png");
        RunResult run = RunDlgview({DLGVIEWTEST_MODULE_PATH, c.argument, out}, dir);
        ASSERT_EQ(run.status, 0) << run.errors;
        Picture picture;
        ASSERT_TRUE(ReadPng(out, picture));
        SIZE size = DialogSize(c.name);
        EXPECT_EQ(picture.width, size.cx);
        EXPECT_EQ(picture.height, size.cy);
        // Its controls are drawn too: text on the face colour.
        RECT body = {4, 20, picture.width - 4, picture.height - 4};
        EXPECT_GT(CountPixels(picture, body, GetSysColor(COLOR_BTNTEXT)), 20);
    }
}

struct ErrorCase {
    std::vector<std::string> args;
    const char* says;
};

TEST(DlgviewTest, EveryFailureIsAClearErrorWithStatusOne)
{
    kodrin::test::TempDir dir;
    std::string out = dir.file("never.png");
    const ErrorCase cases[] = {
        {{}, "usage"},
        {{DLGVIEWTEST_MODULE_PATH, "100"}, "usage"},
        {{"--frobnicate", DLGVIEWTEST_MODULE_PATH, "100", out}, "unknown option"},
        {{"--display", "wayland", DLGVIEWTEST_MODULE_PATH, "100", out}, "unknown display"},
        {{dir.file("missing.so"), "100", out}, "cannot load"},
        {{DLGVIEWTEST_MODULE_PATH, "999", out}, "has no dialog template 999"},
        {{DLGVIEWTEST_MODULE_PATH, "0", out}, "is not a dialog id"},
        {{DLGVIEWTEST_MODULE_PATH, "12x", out}, "is not a dialog id"},
        {{DLGVIEWTEST_MODULE_PATH, "101", out}, "cannot be created"},
        {{DLGVIEWTEST_MODULE_PATH, "100", dir.file("no/such/folder/out.png")}, "cannot write"},
    };
    for (const ErrorCase& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args)
            joined += arg + " ";
        SCOPED_TRACE(joined);
        RunResult run = RunDlgview(c.args, dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
    Picture picture;
    EXPECT_FALSE(ReadPng(out, picture));
}

// Where `picture` shows inside `shown`, each channel within the visual's tolerance.
bool FindPicture(const kodrin::test::ShownPixels& shown, const Picture& picture, POINT& at)
{
    auto same = [&](int sx, int sy, int px, int py) {
        uint32_t s = shown.pixels[static_cast<size_t>(sy) * shown.width + sx];
        COLORREF p = picture.At(px, py);
        return std::abs(static_cast<int>(s >> 16 & 0xFF) - GetRValue(p)) <= shown.tolerance
            && std::abs(static_cast<int>(s >> 8 & 0xFF) - GetGValue(p)) <= shown.tolerance
            && std::abs(static_cast<int>(s & 0xFF) - GetBValue(p)) <= shown.tolerance;
    };
    for (int y = 0; y + picture.height <= shown.height; ++y)
        for (int x = 0; x + picture.width <= shown.width; ++x) {
            bool all = true;
            for (int py = 0; py < picture.height && all; ++py)
                for (int px = 0; px < picture.width && all; ++px)
                    all = same(x + px, y + py, px, py);
            if (all) {
                at = {x, y};
                return true;
            }
        }
    return false;
}

// dlgview --show on the X server, its window read back by another client and then closed as a
// window manager closes it.
TEST(DlgviewTest, OnAnXServerTheDialogLooksTheSameAsHeadless)
{
    std::string error;
    auto probe = kodrin::test::X11Probe::Connect(&error);
    if (!probe)
        GTEST_SKIP() << error;
    kodrin::test::TempDir dir;
    RunResult headless = RunDlgview({DLGVIEWTEST_MODULE_PATH, "100", dir.file("headless.png")}, dir);
    ASSERT_EQ(headless.status, 0) << headless.errors;

    const std::string title = "dlgview test " + std::to_string(getpid());
    const std::string shot = dir.file("x11.png");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("KODRIN_DISPLAY_TITLE", title.c_str(), 1);
        execl(DLGVIEW_PATH, DLGVIEW_PATH, "--display", "x11", "--show", DLGVIEWTEST_MODULE_PATH, "100",
            shot.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    unsigned long window = probe->WaitForWindow(title, 10000);
    EXPECT_NE(window, 0u) << "no window titled " << title;
    Picture a, b;
    ASSERT_TRUE(ReadPng(dir.file("headless.png"), a));
    bool shown = false;
    POINT at {};
    // The PNG is written once the dialog is drawn; the server then shows what it was sent. Other
    // tests' windows may lie on top: raised, dlgview repaints it.
    for (int attempt = 0; window && attempt < 100 && !shown; ++attempt) {
        probe->Raise(window);
        if (ReadPng(shot, b))
            shown = FindPicture(probe->Pixels(window), a, at);
        if (!shown)
            usleep(50 * 1000);
    }
    EXPECT_TRUE(shown) << "the X window does not show the headless picture of the dialog";
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.pixels, b.pixels);

    if (window)
        probe->Close(window);
    int status = -1;
    for (int attempt = 0; attempt < 100 && waitpid(child, &status, WNOHANG) == 0; ++attempt)
        usleep(50 * 1000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "closing the window did not end dlgview";
        return;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace
