// Fills, block transfers, lines and clipping, checked pixel by pixel.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

namespace {

using gditest::BufferCanvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(Clipping, BufferDcDrawsOnlyInsideItsClipAndFromItsOrigin)
{
    kodrin::PixelBuffer buffer;
    buffer.Resize(40, 40, kodrin::PixelFromColorref(kWhite));
    // A window at (10, 10) of which two bands are visible.
    HDC dc = kodrin::CreateBufferDC(&buffer, {10, 10}, {{10, 10, 30, 14}, {10, 20, 30, 24}});
    RECT all {-100, -100, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    auto black = [&](int x, int y) { return buffer.Row(y)[x] == 0; };
    EXPECT_TRUE(black(10, 10));
    EXPECT_TRUE(black(29, 23));
    EXPECT_FALSE(black(9, 10));
    EXPECT_FALSE(black(30, 12));
    EXPECT_FALSE(black(15, 16)) << "between the bands";
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack) << "logical (0, 0) is the origin";
    EXPECT_EQ(GetPixel(dc, 5, 6), CLR_INVALID) << "outside the visible part";

    kodrin::SetBufferDCGeometry(dc, {0, 0}, {{0, 30, 40, 40}});
    RECT corner {0, 30, 2, 32};
    FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EXPECT_EQ(kodrin::ColorrefFromPixel(buffer.Row(31)[1]), RGB(128, 128, 128));
    DeleteDC(dc);
}

TEST(Clipping, ClipRegionIsInDeviceCoordinates)
{
    BufferCanvas canvas(20, 20);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(IntersectClipRect(canvas.dc, 2, 2, 12, 12), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(canvas.dc, 4, 4, 6, 6), COMPLEXREGION);
    // Moving the viewport moves the drawing but not the clip.
    SetViewportOrgEx(canvas.dc, 5, 0, nullptr);
    RECT all {-20, -20, 40, 40};
    FillRect(canvas.dc, &all, black);
    EXPECT_EQ(canvas.Count(kBlack, canvas.All()), 10 * 10 - 2 * 2);
    EXPECT_EQ(canvas.At(5, 5), kWhite) << "excluded";
    EXPECT_EQ(canvas.At(1, 1), kWhite);
    RECT box {};
    EXPECT_EQ(GetClipBox(canvas.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 2 - 5) << "clip box in logical coordinates";
    EXPECT_EQ(box.right, 12 - 5);

    EXPECT_EQ(SelectClipRgn(canvas.dc, nullptr), SIMPLEREGION);
    HRGN strip = CreateRectRgn(0, 15, 20, 16);
    SelectClipRgn(canvas.dc, strip);
    DeleteObject(strip); // the DC keeps a copy
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EXPECT_EQ(canvas.Count(RGB(128, 128, 128), canvas.All()), 20);
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(canvas.dc, copy), 1);
    EXPECT_TRUE(PtInRegion(copy, 3, 15));
    DeleteObject(copy);
}

TEST(BitBlt, RasterOperations)
{
    // One pixel each: destination D, source S, brush pattern P.
    constexpr COLORREF D = RGB(0x0F, 0x33, 0xAA), S = RGB(0x55, 0xF0, 0x0F), P = RGB(0xC3, 0x3C, 0x99);
    auto mix = [](auto f) { return RGB(f(0x0F, 0x55, 0xC3), f(0x33, 0xF0, 0x3C), f(0xAA, 0x0F, 0x99)); };
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expected;
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, S},
        {"SRCAND", SRCAND, mix([](int d, int s, int) { return d & s; })},
        {"SRCPAINT", SRCPAINT, mix([](int d, int s, int) { return d | s; })},
        {"SRCINVERT", SRCINVERT, mix([](int d, int s, int) { return d ^ s; })},
        {"SRCERASE", SRCERASE, mix([](int d, int s, int) { return s & ~d & 0xFF; })},
        {"NOTSRCCOPY", NOTSRCCOPY, mix([](int, int s, int) { return ~s & 0xFF; })},
        {"MERGECOPY", MERGECOPY, mix([](int, int s, int p) { return s & p; })},
        {"MERGEPAINT", MERGEPAINT, mix([](int d, int s, int) { return (~s & 0xFF) | d; })},
        {"DSTINVERT", DSTINVERT, mix([](int d, int, int) { return ~d & 0xFF; })},
        {"PATCOPY", PATCOPY, P},
        {"PATINVERT", PATINVERT, mix([](int d, int, int p) { return d ^ p; })},
        {"BLACKNESS", BLACKNESS, kBlack},
        {"WHITENESS", WHITENESS, kWhite},
    };
    BufferCanvas source(1, 1, S);
    for (const Case& c : cases) {
        BufferCanvas target(3, 1, D);
        HBRUSH brush = CreateSolidBrush(P);
        SelectObject(target.dc, brush);
        EXPECT_TRUE(BitBlt(target.dc, 1, 0, 1, 1, source.dc, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(target.At(1, 0), c.expected) << c.name;
        EXPECT_EQ(target.At(0, 0), D) << c.name << " touched a pixel beside it";
        SelectObject(target.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush);
    }
}

TEST(BitBlt, MonochromeAndColourConvert)
{
    // A monochrome source: 0 bits take the destination's text colour, 1 bits its background colour.
    const BYTE bits[] = {0xA0, 0x00}; // 1010 in a WORD-aligned row
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, bits);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ initial = SelectObject(memory, mask);
    BufferCanvas target(4, 1);
    SetTextColor(target.dc, RGB(0, 0, 128));
    SetBkColor(target.dc, RGB(255, 255, 0));
    BitBlt(target.dc, 0, 0, 4, 1, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(target.At(0, 0), RGB(255, 255, 0));
    EXPECT_EQ(target.At(1, 0), RGB(0, 0, 128));
    EXPECT_EQ(target.At(2, 0), RGB(255, 255, 0));
    EXPECT_EQ(target.At(3, 0), RGB(0, 0, 128));

    // A colour source into a monochrome bitmap: its background colour becomes white, all else black.
    BufferCanvas colour(3, 1, RGB(10, 20, 30));
    SetPixel(colour.dc, 1, 0, RGB(255, 255, 255));
    SetBkColor(colour.dc, RGB(10, 20, 30));
    BitBlt(memory, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(memory, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(memory, 1, 0), kBlack);
    EXPECT_EQ(GetPixel(memory, 2, 0), kWhite);
    EXPECT_EQ(GetPixel(memory, 3, 0), kBlack) << "untouched";
    SelectObject(memory, initial);
    DeleteDC(memory);
    DeleteObject(mask);
}

TEST(BitBlt, OverlappingCopyWithinOneDc)
{
    BufferCanvas canvas(6, 1);
    for (int x = 0; x < 6; ++x)
        SetPixel(canvas.dc, x, 0, RGB(x * 10, 0, 0));
    BitBlt(canvas.dc, 1, 0, 5, 1, canvas.dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(canvas.At(x, 0), RGB((x - 1) * 10, 0, 0)) << x;
    BitBlt(canvas.dc, 0, 0, 5, 1, canvas.dc, 1, 0, SRCCOPY);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(canvas.At(x, 0), RGB(x * 10, 0, 0)) << x;
}

TEST(StretchBlt, ScalesAndMirrors)
{
    BufferCanvas source(2, 1);
    SetPixel(source.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(source.dc, 1, 0, RGB(0, 0, 255));
    BufferCanvas target(4, 2);
    StretchBlt(target.dc, 0, 0, 4, 2, source.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(target.At(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(target.At(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(target.At(2, 1), RGB(0, 0, 255));
    StretchBlt(target.dc, 4, 0, -4, 1, source.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(target.At(0, 0), RGB(0, 0, 255)) << "mirrored";
    EXPECT_EQ(target.At(3, 0), RGB(255, 0, 0));
}

TEST(MemoryDc, DrawsIntoTheSelectedBitmap)
{
    BufferCanvas screen(8, 8);
    HDC memory = CreateCompatibleDC(screen.dc);
    HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, 4, 4);
    HGDIOBJ initial = SelectObject(memory, bitmap);
    RECT r {0, 0, 4, 4};
    FillRect(memory, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT inner {1, 1, 3, 3};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(memory, &inner, green);
    BitBlt(screen.dc, 4, 4, 4, 4, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(screen.At(5, 5), RGB(0, 255, 0));
    EXPECT_EQ(screen.At(4, 4), kWhite);
    EXPECT_EQ(screen.Count(RGB(0, 255, 0), screen.All()), 4);
    EXPECT_EQ(GetPixel(memory, 4, 0), CLR_INVALID) << "the bitmap's bounds clip";
    SelectObject(memory, initial);
    DeleteDC(memory);
    DeleteObject(bitmap);
    DeleteObject(green);
}

TEST(Brushes, PatternAndHatch)
{
    const BYTE checker[] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, checker);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern); // the brush keeps its own copy
    BufferCanvas canvas(8, 8);
    SetTextColor(canvas.dc, RGB(255, 0, 0));
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    RECT r {0, 0, 8, 8};
    FillRect(canvas.dc, &r, brush);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255)) << "1 bits take the background colour";
    EXPECT_EQ(canvas.At(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Count(RGB(255, 0, 0), r), 32);
    DeleteObject(brush);

    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 128, 0));
    BufferCanvas lines(8, 8);
    SetBkMode(lines.dc, TRANSPARENT);
    FillRect(lines.dc, &r, hatch);
    EXPECT_EQ(lines.Count(RGB(0, 128, 0), r), 8) << "one line every eight rows";
    EXPECT_EQ(lines.Count(kWhite, r), 56) << "transparent gaps";
    DeleteObject(hatch);
}

TEST(Lines, LeaveOutTheirLastPointAndFollowRop2)
{
    BufferCanvas canvas(10, 3);
    MoveToEx(canvas.dc, 1, 1, nullptr);
    LineTo(canvas.dc, 8, 1);
    EXPECT_EQ(canvas.Count(kBlack, canvas.All()), 7);
    EXPECT_EQ(canvas.At(8, 1), kWhite);
    POINT pos {};
    GetCurrentPositionEx(canvas.dc, &pos);
    EXPECT_EQ(pos.x, 8);

    SetROP2(canvas.dc, R2_NOT);
    MoveToEx(canvas.dc, 0, 1, nullptr);
    LineTo(canvas.dc, 10, 1);
    EXPECT_EQ(canvas.Count(kBlack, canvas.All()), 3) << "R2_NOT inverts what is there";
    MoveToEx(canvas.dc, 0, 1, nullptr);
    LineTo(canvas.dc, 10, 1);
    EXPECT_EQ(canvas.Count(kBlack, canvas.All()), 7) << "and a second pass puts it back";

    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(canvas.dc, red);
    SetROP2(canvas.dc, R2_XORPEN);
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 2, 0);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 255, 255)) << "red XOR white";
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
}

TEST(Shapes, RectangleOutlineAndFill)
{
    BufferCanvas canvas(8, 8, RGB(0, 0, 255));
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    SelectObject(canvas.dc, yellow);
    Rectangle(canvas.dc, 1, 1, 7, 6);
    EXPECT_EQ(canvas.At(1, 1), kBlack);
    EXPECT_EQ(canvas.At(6, 5), kBlack) << "the outline's right and bottom are inside the rectangle";
    EXPECT_EQ(canvas.At(7, 6), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Count(RGB(255, 255, 0), canvas.All()), 4 * 3);

    SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
    SelectObject(canvas.dc, GetStockObject(WHITE_PEN));
    Rectangle(canvas.dc, 0, 0, 8, 8);
    EXPECT_EQ(canvas.Count(RGB(255, 255, 0), canvas.All()), 12) << "a hollow brush leaves the inside";
    EXPECT_EQ(canvas.Count(kWhite, canvas.All()), 28);

    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    Rectangle(canvas.dc, 0, 0, 4, 4);
    EXPECT_EQ(canvas.At(2, 2), kBlack);
    EXPECT_EQ(canvas.At(3, 3), RGB(255, 255, 0)) << "without a pen the fill is a pixel smaller";
    DeleteObject(yellow);
}

TEST(Shapes, EllipseAndPolygon)
{
    BufferCanvas canvas(12, 12);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(canvas.dc, red);
    Ellipse(canvas.dc, 1, 1, 11, 11);
    EXPECT_EQ(canvas.At(6, 6), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(1, 6), kBlack) << "outlined with the pen";
    EXPECT_EQ(canvas.At(1, 1), kWhite) << "the corners stay";
    EXPECT_EQ(canvas.At(10, 10), kWhite);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(canvas.At(x, y), canvas.At(11 - x, y))
                << "symmetric about the centre at " << x << "," << y;

    BufferCanvas triangle(12, 12);
    SelectObject(triangle.dc, red);
    SelectObject(triangle.dc, GetStockObject(NULL_PEN));
    const POINT points[] = {{0, 0}, {12, 0}, {0, 12}};
    Polygon(triangle.dc, points, 3);
    EXPECT_EQ(triangle.At(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(triangle.At(10, 10), kWhite);
    EXPECT_EQ(triangle.Count(RGB(255, 0, 0), triangle.All()), 11 * 12 / 2)
        << "the pixels whose centres are inside";
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(triangle.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(Lines, DottedPenFillsItsGapsOnlyWhenOpaque)
{
    for (int mode : {TRANSPARENT, OPAQUE}) {
        BufferCanvas canvas(10, 1);
        HPEN dots = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        SelectObject(canvas.dc, dots);
        SetBkMode(canvas.dc, mode);
        SetBkColor(canvas.dc, RGB(0, 255, 0));
        MoveToEx(canvas.dc, 0, 0, nullptr);
        LineTo(canvas.dc, 10, 0);
        EXPECT_EQ(canvas.Count(kBlack, canvas.All()), 5) << mode;
        EXPECT_EQ(canvas.Count(RGB(0, 255, 0), canvas.All()), mode == OPAQUE ? 5 : 0) << mode;
        SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
        DeleteObject(dots);
    }
}

TEST(Pixels, SetAndGet)
{
    BufferCanvas canvas(3, 3);
    EXPECT_EQ(SetPixel(canvas.dc, 1, 2, RGB(12, 34, 56)), RGB(12, 34, 56));
    EXPECT_EQ(GetPixel(canvas.dc, 1, 2), RGB(12, 34, 56));
    EXPECT_EQ(SetPixel(canvas.dc, 3, 0, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc, -1, 0), CLR_INVALID);
}

} // namespace
