// The classic scheme that every control and frame is drawn in.
#include "wingdi.h"

#include <gtest/gtest.h>

namespace {

TEST(SysColors, ClassicScheme)
{
    struct Case {
        int index;
        COLORREF color;
    };
    const Case cases[] = {
        {COLOR_BTNFACE, RGB(192, 192, 192)},
        {COLOR_3DFACE, RGB(192, 192, 192)},
        {COLOR_WINDOW, RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
        {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_3DHILIGHT, RGB(255, 255, 255)},
        {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
        {COLOR_3DLIGHT, RGB(192, 192, 192)},
        {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},
        {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},
        {COLOR_INACTIVECAPTION, RGB(128, 128, 128)},
        {COLOR_DESKTOP, RGB(0, 128, 128)},
        {COLOR_GRAYTEXT, RGB(128, 128, 128)},
        {COLOR_BTNTEXT, RGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSysColor(c.index), c.color) << "index " << c.index;
}

TEST(SysColors, UnknownIndexIsBlack)
{
    for (int index : {-1, 25, 29, 1000})
        EXPECT_EQ(GetSysColor(index), 0u) << "index " << index;
}

} // namespace
