// Rectangle regions and their combinations, as user32 uses them for update and clip regions.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

namespace {

// Which of the points of a 12x12 grid the region holds, as a picture.
std::string Picture(HRGN region)
{
    std::string rows;
    for (int y = 0; y < 12; y += 2) {
        for (int x = 0; x < 12; x += 2)
            rows += PtInRegion(region, x, y) ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

TEST(Regions, CombineModes)
{
    struct Case {
        int mode;
        int type;
        const char* picture;
    };
    // a = (0,0)-(8,8), b = (4,4)-(12,12), sampled every second pixel.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, "......\n......\n..##..\n..##..\n......\n......\n"},
        {RGN_OR, COMPLEXREGION, "####..\n####..\n######\n######\n..####\n..####\n"},
        {RGN_XOR, COMPLEXREGION, "####..\n####..\n##..##\n##..##\n..####\n..####\n"},
        {RGN_DIFF, COMPLEXREGION, "####..\n####..\n##....\n##....\n......\n......\n"},
        {RGN_COPY, SIMPLEREGION, "####..\n####..\n####..\n####..\n......\n......\n"},
    };
    for (const Case& c : cases) {
        HRGN a = CreateRectRgn(0, 0, 8, 8);
        HRGN b = CreateRectRgn(4, 4, 12, 12);
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type) << "mode " << c.mode;
        EXPECT_EQ(Picture(out), c.picture) << "mode " << c.mode;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(out);
    }
}

TEST(Regions, BoxOffsetAndEmptiness)
{
    HRGN r = CreateRectRgn(10, 20, 4, 2); // corners in any order
    RECT box {};
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 4);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 20);
    EXPECT_EQ(OffsetRgn(r, 1, -2), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(r, 5, 0));
    EXPECT_FALSE(PtInRegion(r, 11, 5)) << "right edge is outside";
    RECT probe {0, 0, 6, 1};
    EXPECT_TRUE(RectInRegion(r, &probe));
    SetRectRgn(r, 3, 3, 3, 9);
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    DeleteObject(r);
}

TEST(Regions, EqualityIgnoresHowTheRegionWasBuilt)
{
    HRGN whole = CreateRectRgn(0, 0, 10, 10);
    HRGN left = CreateRectRgn(0, 0, 5, 10);
    HRGN right = CreateRectRgn(5, 0, 10, 10);
    HRGN joined = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(joined, left, right, RGN_OR), SIMPLEREGION) << "two halves make one rectangle";
    EXPECT_TRUE(EqualRgn(whole, joined));
    EXPECT_FALSE(EqualRgn(whole, left));
    for (HRGN h : {whole, left, right, joined})
        DeleteObject(h);
}

} // namespace
