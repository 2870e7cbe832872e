// The classic 3-D look: DrawEdge's colours, the inverting focus frame, FillRect and FrameRect.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using gditest::BufferCanvas;

constexpr COLORREF kWhite = RGB(255, 255, 255), kLight = RGB(192, 192, 192), kShadow = RGB(128, 128, 128),
                   kBlack = RGB(0, 0, 0), kMarker = RGB(1, 2, 3);

void Noise(BufferCanvas& canvas)
{
    std::mt19937 random(7);
    for (uint32_t& p : canvas.buffer.pixels)
        p = random() & 0xFFFFFF;
}

TEST(DrawFocusRect, DrawingItTwiceRestoresEveryPixel)
{
    for (RECT r : {RECT {2, 3, 40, 20}, RECT {0, 0, 1, 1}, RECT {5, 5, 6, 30}, RECT {1, 1, 50, 2},
             RECT {-3, -3, 10, 10}}) {
        BufferCanvas canvas(48, 32);
        Noise(canvas);
        std::vector<uint32_t> before = canvas.buffer.pixels;
        ASSERT_TRUE(DrawFocusRect(canvas.dc, &r));
        EXPECT_NE(canvas.buffer.pixels, before) << "the frame shows";
        DrawFocusRect(canvas.dc, &r);
        EXPECT_EQ(canvas.buffer.pixels, before)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(DrawFocusRect, IsADottedFrameOfInvertedPixels)
{
    BufferCanvas canvas(20, 10);
    RECT r {2, 2, 12, 8};
    DrawFocusRect(canvas.dc, &r);
    int inverted = canvas.Count(kBlack, canvas.All());
    EXPECT_EQ(inverted, canvas.Count(kBlack, {2, 2, 12, 8})) << "nothing outside the rectangle";
    EXPECT_EQ(canvas.Count(kBlack, {3, 3, 11, 7}), 0) << "nothing inside the frame";
    // Along each side every other pixel is inverted.
    for (int x = 2; x < 11; ++x)
        EXPECT_NE(canvas.At(x, 2), canvas.At(x + 1, 2)) << x;
    for (int y = 2; y < 7; ++y)
        EXPECT_NE(canvas.At(2, y), canvas.At(2, y + 1)) << y;
    EXPECT_EQ(inverted, (10 + 10 + 4 + 4) / 2);
}

// The colours of the outer and inner layers at the top-left and bottom-right sides of a 10x10 edge.
struct EdgeCase {
    const char* name;
    UINT edge;
    UINT flags;
    COLORREF outerTopLeft, innerTopLeft, innerBottomRight, outerBottomRight;
};

TEST(DrawEdge, ClassicColours)
{
    const EdgeCase cases[] = {
        {"raised", EDGE_RAISED, BF_RECT, kLight, kWhite, kShadow, kBlack},
        {"raised soft (a push button)", EDGE_RAISED, BF_RECT | BF_SOFT, kWhite, kLight, kShadow, kBlack},
        {"sunken", EDGE_SUNKEN, BF_RECT, kShadow, kBlack, kLight, kWhite},
        {"etched (a group box)", EDGE_ETCHED, BF_RECT, kShadow, kWhite, kShadow, kWhite},
        {"bump", EDGE_BUMP, BF_RECT, kLight, kBlack, kLight, kBlack},
        {"flat", EDGE_SUNKEN, BF_RECT | BF_FLAT, kShadow, kLight, kLight, kShadow},
        {"mono", EDGE_SUNKEN, BF_RECT | BF_MONO, kBlack, kWhite, kWhite, kBlack},
    };
    for (const EdgeCase& c : cases) {
        BufferCanvas canvas(12, 12, kMarker);
        RECT r {1, 1, 11, 11};
        ASSERT_TRUE(DrawEdge(canvas.dc, &r, c.edge, c.flags)) << c.name;
        EXPECT_EQ(canvas.At(1, 5), c.outerTopLeft) << c.name << ": outer left";
        EXPECT_EQ(canvas.At(5, 1), c.outerTopLeft) << c.name << ": outer top";
        EXPECT_EQ(canvas.At(2, 5), c.innerTopLeft) << c.name << ": inner left";
        EXPECT_EQ(canvas.At(5, 2), c.innerTopLeft) << c.name << ": inner top";
        EXPECT_EQ(canvas.At(9, 5), c.innerBottomRight) << c.name << ": inner right";
        EXPECT_EQ(canvas.At(5, 9), c.innerBottomRight) << c.name << ": inner bottom";
        EXPECT_EQ(canvas.At(10, 5), c.outerBottomRight) << c.name << ": outer right";
        EXPECT_EQ(canvas.At(5, 10), c.outerBottomRight) << c.name << ": outer bottom";
        // Where a light side meets a dark one, the corner is dark.
        EXPECT_EQ(canvas.At(10, 1), c.outerBottomRight) << c.name << ": top-right corner";
        EXPECT_EQ(canvas.At(1, 10), c.outerBottomRight) << c.name << ": bottom-left corner";
        EXPECT_EQ(canvas.At(5, 5), kMarker) << c.name << ": the middle is left alone";
        EXPECT_EQ(canvas.At(0, 0), kMarker) << c.name << ": outside";
        EXPECT_EQ(canvas.At(11, 11), kMarker) << c.name << ": outside";
    }
}

TEST(DrawEdge, SidesMiddleAndAdjust)
{
    BufferCanvas canvas(12, 12, kMarker);
    RECT r {1, 1, 11, 11};
    DrawEdge(canvas.dc, &r, EDGE_RAISED, BF_BOTTOM | BF_RIGHT | BF_MIDDLE | BF_ADJUST);
    EXPECT_EQ(canvas.At(1, 5), RGB(192, 192, 192)) << "the middle reaches the undrawn left side";
    EXPECT_EQ(canvas.At(5, 10), kBlack);
    EXPECT_EQ(canvas.At(5, 9), kShadow);
    EXPECT_EQ(canvas.At(5, 5), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 9) << "BF_ADJUST takes off both layers";
    EXPECT_EQ(r.bottom, 9);
}

TEST(Rectangles, FillFrameAndInvert)
{
    BufferCanvas canvas(10, 10);
    RECT r {2, 2, 8, 8};
    // A class brush may be a system colour index plus one.
    EXPECT_EQ(
        FillRect(canvas.dc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_HIGHLIGHT + 1))), 1);
    EXPECT_EQ(canvas.Count(RGB(0, 0, 128), canvas.All()), 36);
    FrameRect(canvas.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.Count(kBlack, canvas.All()), 20);
    EXPECT_EQ(canvas.Count(RGB(0, 0, 128), canvas.All()), 16);
    RECT left {0, 0, 5, 10};
    InvertRect(canvas.dc, &left);
    EXPECT_EQ(canvas.At(0, 0), kBlack);
    EXPECT_EQ(canvas.At(2, 2), kWhite);
    EXPECT_EQ(canvas.At(4, 4), RGB(255, 255, 127));
    EXPECT_EQ(canvas.At(5, 4), RGB(0, 0, 128));
}

} // namespace
