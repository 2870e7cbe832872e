// The colour dialog's hue, luminance and saturation, on the 0 to 240 scale of its fields.
#include "color_math.h"

#include <gtest/gtest.h>

using namespace comdlg32;

namespace {

struct Known {
    COLORREF rgb;
    Hls hls; // hue, lum, sat
};

// Values the dialog shows for these colours; greys have the hue 160.
const Known kKnown[] = {
    {RGB(255, 0, 0), {0, 120, 240}},
    {RGB(255, 255, 0), {40, 120, 240}},
    {RGB(0, 255, 0), {80, 120, 240}},
    {RGB(0, 255, 255), {120, 120, 240}},
    {RGB(0, 0, 255), {160, 120, 240}},
    {RGB(255, 0, 255), {200, 120, 240}},
    {RGB(0, 128, 255), {140, 120, 240}},
    {RGB(128, 0, 0), {0, 60, 240}},
    {RGB(255, 128, 128), {0, 180, 240}},
    {RGB(0, 0, 0), {160, 0, 0}},
    {RGB(255, 255, 255), {160, 240, 0}},
    {RGB(128, 128, 128), {160, 120, 0}},
    {RGB(192, 192, 192), {160, 181, 0}},
};

TEST(ColorMath, KnownColoursHaveTheirHueLuminanceAndSaturation)
{
    for (const Known& k : kKnown) {
        SCOPED_TRACE(testing::Message() << std::hex << k.rgb);
        Hls hls = HlsFromRgb(k.rgb);
        EXPECT_EQ(hls.hue, k.hls.hue);
        EXPECT_EQ(hls.lum, k.hls.lum);
        EXPECT_EQ(hls.sat, k.hls.sat);
    }
}

TEST(ColorMath, KnownHueLuminanceAndSaturationGiveTheirColours)
{
    for (const Known& k : kKnown) {
        SCOPED_TRACE(testing::Message() << std::hex << k.rgb);
        EXPECT_EQ(RgbFromHls(k.hls), k.rgb);
    }
}

TEST(ColorMath, TheExtremesOfEachScaleStayInRange)
{
    struct Case {
        Hls hls;
        COLORREF rgb;
    } cases[] = {
        {{0, 240, 240}, RGB(255, 255, 255)}, // full luminance is white whatever the hue
        {{100, 0, 240}, RGB(0, 0, 0)}, // and none is black
        {{239, 120, 240}, RGB(255, 0, 6)}, // the last hue is nearly red again
        {{300, 500, -5}, RGB(255, 255, 255)}, // out of range values are clamped, not wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hls.hue << "," << c.hls.lum << "," << c.hls.sat);
        EXPECT_EQ(RgbFromHls(c.hls), c.rgb);
    }
}

} // namespace
