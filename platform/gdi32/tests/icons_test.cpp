// Icons: the image of a group LoadIcon picks, drawing through the mask or alpha, system icons.
#include "gdi_test_support.h"
#include "pictures/pictures.h"
#include "winbase.h"

#include <gtest/gtest.h>

namespace {

using gditest::BufferCanvas;

constexpr COLORREF kTeal = RGB(0, 128, 128);

TEST(LoadIcon, PicksThe32x32ImageOfMostColoursAndDrawsItThroughItsMask)
{
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(201));
    ASSERT_NE(icon, nullptr);
    ICONINFO info {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm {};
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    BufferCanvas canvas(40, 40, kTeal);
    ASSERT_TRUE(DrawIcon(canvas.dc, 4, 4, icon));
    for (int x = 0; x < 32; ++x) {
        COLORREF expected = kTeal;
        switch (pictures::IconColumn(x)) {
        case pictures::Column::Inverting:
            expected = RGB(255, 127, 127);
            break;
        case pictures::Column::Red:
            expected = RGB(255, 0, 0);
            break;
        default:
            break;
        }
        EXPECT_EQ(canvas.At(4 + x, 20), expected) << "column " << x;
    }
    EXPECT_EQ(canvas.At(36, 20), kTeal) << "nothing beside the icon";
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(201)), icon) << "shared";
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(DrawIcon(canvas.dc, 0, 0, icon)) << "a shared icon outlives DestroyIcon";
}

TEST(LoadIcon, AlphaChannelDecidesOverTheMask)
{
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(202));
    ASSERT_NE(icon, nullptr);
    BufferCanvas canvas(32, 32, kTeal);
    DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.At(3, 3), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(28, 3), kTeal);
}

TEST(LoadIcon, MissingIconsGiveNull)
{
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(777)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(12)), nullptr);
}

TEST(SystemIcons, AreRealPictures)
{
    struct Case {
        LPCSTR id;
        const char* name;
        bool (*has)(COLORREF);
    };
    const Case cases[] = {
        {IDI_APPLICATION, "application", [](COLORREF c) { return c == RGB(0, 0, 128); }},
        {IDI_ERROR, "error", [](COLORREF c) { return c == RGB(255, 0, 0); }},
        {IDI_WARNING, "warning", [](COLORREF c) { return c == RGB(255, 255, 0); }},
        {IDI_INFORMATION, "information", [](COLORREF c) { return c == RGB(0, 0, 255); }},
        {IDI_QUESTION, "question", [](COLORREF c) { return c == RGB(0, 0, 255); }},
    };
    for (const Case& c : cases) {
        HICON icon = LoadIconA(nullptr, c.id);
        ASSERT_NE(icon, nullptr) << c.name;
        BufferCanvas canvas(32, 32, kTeal);
        DrawIcon(canvas.dc, 0, 0, icon);
        EXPECT_EQ(canvas.At(0, 0), kTeal) << c.name << ": its corner is transparent";
        EXPECT_GT(canvas.Count(c.has, canvas.All()), 20) << c.name << ": its own colour";
        EXPECT_GT(canvas.Count([](COLORREF p) { return p != kTeal; }, canvas.All()), 300) << c.name;
    }
    EXPECT_NE(LoadIconA(nullptr, IDI_ERROR), LoadIconA(nullptr, IDI_WARNING));
}

TEST(Icons, CreateIconIndirectFromAMaskAndAColourBitmap)
{
    const BYTE maskBits[] = {0xF0, 0, 0xF0, 0}; // left half transparent
    HBITMAP mask = CreateBitmap(8, 2, 1, 1, maskBits);
    BufferCanvas screen(8, 2, RGB(0, 255, 0));
    HBITMAP color = CreateCompatibleBitmap(screen.dc, 8, 2);
    HDC memory = CreateCompatibleDC(screen.dc);
    HGDIOBJ initial = SelectObject(memory, color);
    BitBlt(memory, 0, 0, 8, 2, screen.dc, 0, 0, SRCCOPY);
    SelectObject(memory, initial);
    DeleteDC(memory);
    ICONINFO info {TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(color);
    ASSERT_NE(icon, nullptr);
    BufferCanvas canvas(8, 2, RGB(10, 20, 30));
    DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.At(1, 1), RGB(10, 20, 30) ^ RGB(0, 255, 0)) << "mask set: destination XOR image";
    EXPECT_EQ(canvas.At(6, 1), RGB(0, 255, 0));
    BufferCanvas masked(8, 2, RGB(10, 20, 30));
    DrawIconEx(masked.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_MASK);
    EXPECT_EQ(masked.At(1, 0), RGB(10, 20, 30));
    EXPECT_EQ(masked.At(6, 0), RGB(0, 0, 0));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(canvas.dc, 0, 0, icon)) << "gone";
}

} // namespace
