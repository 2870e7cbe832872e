// The drawing libraries are mapped only once something needs them: shapes need none, text needs
// FreeType and fontconfig, a PNG needs libpng, and only an X display needs Xlib.
#include "gdi_test_support.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Expected {
    const char* library;
    bool mapped;
};

// Says on stderr which library is not as expected; the test reads it when the child fails.
bool MapsAsExpected(const char* when, const std::vector<Expected>& expected)
{
    std::string maps = kodrin::test::ReadFileBytes("/proc/self/maps");
    bool ok = true;
    for (const Expected& e : expected) {
        if ((maps.find(e.library) != std::string::npos) != e.mapped) {
            fprintf(stderr, "%s: %s is %smapped\n", when, e.library, e.mapped ? "not " : "");
            ok = false;
        }
    }
    return ok;
}

// Runs in a fresh process of this program, so nothing drawn by other tests is mapped yet.
int DrawStepByStep(const std::string& png)
{
    const char* freetype = "libfreetype.so";
    const char* fontconfig = "libfontconfig.so";
    const char* pngLibrary = "libpng16.so";
    const char* xlib = "libX11.so";
    bool ok = MapsAsExpected(
        "at start", {{freetype, false}, {fontconfig, false}, {pngLibrary, false}, {xlib, false}});

    gditest::BufferCanvas canvas(64, 32);
    RECT box {2, 2, 30, 20};
    FillRect(canvas.dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ok &= canvas.At(3, 3) == RGB(0, 0, 0);
    ok &= MapsAsExpected("after a rectangle", {{freetype, false}, {fontconfig, false}, {pngLibrary, false}});

    HFONT font = gditest::MakeFont(-11);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    TextOutA(canvas.dc, 34, 4, "Ag", 2);
    SelectObject(canvas.dc, old);
    DeleteObject(font);
    ok &= canvas.Count(RGB(0, 0, 0), {34, 0, 64, 32}) > 0;
    // FreeType itself may bring libpng in, for glyphs stored as PNG.
    ok &= MapsAsExpected("after text", {{freetype, true}, {fontconfig, true}, {xlib, false}});

    std::string error;
    ok &= kodrin::SavePng(canvas.buffer, png, &error);
    ok &= kodrin::test::ReadFileBytes(png).substr(1, 3) == "PNG";
    ok &= MapsAsExpected("after a PNG", {{pngLibrary, true}, {xlib, false}});
    return ok ? 0 : 1;
}

TEST(Libraries, EachIsMappedWhenFirstNeeded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    kodrin::test::TempDir dir;
    EXPECT_EXIT(exit(DrawStepByStep(dir.file("text.png"))), testing::ExitedWithCode(0), "");
}

} // namespace
