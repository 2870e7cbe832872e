// Objects and DC state: what a caller gets back from selecting, deleting, saving and restoring.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

namespace {

using gditest::BufferCanvas;

TEST(StockObjects, HaveTheirKindsAndColours)
{
    struct Case {
        int index;
        DWORD type;
        COLORREF color;
    };
    const Case cases[] = {
        {WHITE_BRUSH, OBJ_BRUSH, RGB(255, 255, 255)},
        {LTGRAY_BRUSH, OBJ_BRUSH, RGB(192, 192, 192)},
        {GRAY_BRUSH, OBJ_BRUSH, RGB(128, 128, 128)},
        {DKGRAY_BRUSH, OBJ_BRUSH, RGB(64, 64, 64)},
        {BLACK_BRUSH, OBJ_BRUSH, RGB(0, 0, 0)},
        {WHITE_PEN, OBJ_PEN, RGB(255, 255, 255)},
        {BLACK_PEN, OBJ_PEN, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        HGDIOBJ object = GetStockObject(c.index);
        ASSERT_EQ(GetObjectType(object), c.type) << c.index;
        if (c.type == OBJ_BRUSH) {
            LOGBRUSH lb {};
            ASSERT_EQ(GetObjectA(object, sizeof lb, &lb), static_cast<int>(sizeof lb));
            EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
            EXPECT_EQ(lb.lbColor, c.color) << c.index;
        } else {
            LOGPEN lp {};
            ASSERT_EQ(GetObjectA(object, sizeof lp, &lp), static_cast<int>(sizeof lp));
            EXPECT_EQ(lp.lopnColor, c.color) << c.index;
        }
    }
    LOGBRUSH hollow {};
    GetObjectA(GetStockObject(NULL_BRUSH), sizeof hollow, &hollow);
    EXPECT_EQ(hollow.lbStyle, static_cast<UINT>(BS_NULL));
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    for (int font : {SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT, ANSI_FIXED_FONT, OEM_FIXED_FONT})
        EXPECT_EQ(GetObjectType(GetStockObject(font)), static_cast<DWORD>(OBJ_FONT)) << font;
}

TEST(StockObjects, SurviveDeleteObject)
{
    HGDIOBJ brush = GetStockObject(GRAY_BRUSH);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    EXPECT_TRUE(DeleteObject(face));
    LOGBRUSH lb {};
    ASSERT_NE(GetObjectA(face, sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
}

TEST(Objects, SelectObjectReturnsThePreviousOne)
{
    BufferCanvas canvas(4, 4);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HFONT font = gditest::DialogFont();
    // A new DC holds the black pen, the white brush and the system font.
    EXPECT_EQ(SelectObject(canvas.dc, red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(canvas.dc, blue), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(canvas.dc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), red);
    EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(NULL_PEN)), red);
    EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(NULL_BRUSH)), blue);
    EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT)), font);
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(red), static_cast<HGDIOBJ>(blue), static_cast<HGDIOBJ>(font)})
        EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(SelectObject(canvas.dc, red), nullptr) << "a deleted handle selects nothing";
}

TEST(Objects, DeletingASelectedObjectWaitsUntilItIsDeselected)
{
    BufferCanvas canvas(4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    SelectObject(canvas.dc, brush);
    EXPECT_TRUE(DeleteObject(brush));
    ASSERT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH)) << "still selected, still alive";
    EXPECT_TRUE(PatBlt(canvas.dc, 0, 0, 4, 4, PATCOPY));
    EXPECT_EQ(canvas.At(2, 2), RGB(0, 128, 0));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetObjectType(brush), 0u) << "gone once deselected";

    // The same holds when the DC goes first.
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, pen);
    DeleteObject(pen);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    DeleteDC(dc);
    EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST(Objects, GetObjectOfAFontIsItsLogfont)
{
    LOGFONTA lf {};
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = TRUE;
    lf.lfItalic = TRUE;
    lf.lfCharSet = ANSI_CHARSET;
    strcpy(lf.lfFaceName, "MS Sans Serif");
    HFONT font = CreateFontIndirectA(&lf);
    LOGFONTA back {};
    ASSERT_EQ(GetObjectA(font, sizeof back, &back), static_cast<int>(sizeof(LOGFONTA)));
    EXPECT_EQ(memcmp(&lf, &back, sizeof lf), 0);
    EXPECT_EQ(GetObjectA(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTA)))
        << "size asked with no buffer";
    DeleteObject(font);

    HFONT made = CreateFontA(-11, 0, 0, 0, FW_BOLD, TRUE, TRUE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
    LOGFONTA fromArgs {};
    ASSERT_EQ(GetObjectA(made, sizeof fromArgs, &fromArgs), static_cast<int>(sizeof(LOGFONTA)));
    EXPECT_EQ(memcmp(&lf, &fromArgs, offsetof(LOGFONTA, lfPitchAndFamily)), 0)
        << "the same font as the LOGFONT above";
    EXPECT_EQ(fromArgs.lfPitchAndFamily, DEFAULT_PITCH | FF_SWISS);
    EXPECT_STREQ(fromArgs.lfFaceName, "MS Sans Serif");
    DeleteObject(made);
}

TEST(Objects, GetObjectOfBitmapsGivesSizeAndDepth)
{
    struct Case {
        HBITMAP bitmap;
        LONG width, height, widthBytes;
        WORD bits;
    };
    BufferCanvas canvas(2, 2);
    HDC memory = CreateCompatibleDC(canvas.dc);
    const Case cases[] = {
        {CreateCompatibleBitmap(canvas.dc, 10, 7), 10, 7, 40, 32},
        {CreateBitmap(17, 3, 1, 1, nullptr), 17, 3, 4, 1},
        // A memory DC still holding its first bitmap is monochrome, so is what is made from it.
        {CreateCompatibleBitmap(memory, 9, 2), 9, 2, 2, 1},
    };
    for (const Case& c : cases) {
        BITMAP bm {};
        ASSERT_EQ(GetObjectA(c.bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, c.width);
        EXPECT_EQ(bm.bmHeight, c.height);
        EXPECT_EQ(bm.bmWidthBytes, c.widthBytes);
        EXPECT_EQ(bm.bmBitsPixel, c.bits);
        EXPECT_EQ(bm.bmPlanes, 1);
        DeleteObject(c.bitmap);
    }
    DeleteDC(memory);
}

TEST(Objects, ABitmapGoesIntoOneMemoryDcAtATime)
{
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ initial = SelectObject(first, bitmap);
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(GetObjectType(initial), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    SelectObject(first, initial);
    EXPECT_NE(SelectObject(second, bitmap), nullptr) << "free again once the first DC lets go";
    DeleteDC(first);
    DeleteDC(second);
    DeleteObject(bitmap);
}

TEST(DcState, SaveAndRestoreBringBackColoursModesAndObjects)
{
    BufferCanvas canvas(4, 4);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetTextColor(canvas.dc, RGB(1, 2, 3));
    SetBkMode(canvas.dc, TRANSPARENT);
    SelectObject(canvas.dc, red);
    int level = SaveDC(canvas.dc);
    EXPECT_EQ(level, 1);
    SetTextColor(canvas.dc, RGB(9, 9, 9));
    SetBkMode(canvas.dc, OPAQUE);
    SetROP2(canvas.dc, R2_XORPEN);
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(SaveDC(canvas.dc), 2);
    SetTextColor(canvas.dc, RGB(7, 7, 7));

    EXPECT_TRUE(RestoreDC(canvas.dc, 1)) << "restoring an older level drops the newer ones";
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(1, 2, 3));
    EXPECT_EQ(GetBkMode(canvas.dc), TRANSPARENT);
    EXPECT_EQ(GetROP2(canvas.dc), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), red);
    EXPECT_FALSE(RestoreDC(canvas.dc, -1)) << "nothing saved any more";

    // A deleted brush that a saved state still holds lives until that state goes.
    SaveDC(canvas.dc);
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    EXPECT_EQ(GetObjectType(red), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_TRUE(RestoreDC(canvas.dc, -1));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), red);
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetObjectType(red), 0u);
}

TEST(DcState, DefaultsAndSetters)
{
    BufferCanvas canvas(4, 4);
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(canvas.dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
    EXPECT_EQ(GetROP2(canvas.dc), R2_COPYPEN);
    EXPECT_EQ(GetMapMode(canvas.dc), MM_TEXT);
    EXPECT_EQ(SetBkColor(canvas.dc, RGB(0, 0, 128)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(canvas.dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(canvas.dc, 7), 0) << "not a mode";
    EXPECT_EQ(GetBkMode(canvas.dc), TRANSPARENT);
    EXPECT_EQ(SetROP2(canvas.dc, R2_NOT), R2_COPYPEN);
    EXPECT_EQ(SetTextAlign(canvas.dc, TA_BASELINE | TA_CENTER), static_cast<UINT>(TA_TOP | TA_LEFT));
}

TEST(DcState, DeviceCaps)
{
    BufferCanvas canvas(4, 4);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, BITSPIXEL), 32);
    EXPECT_GT(GetDeviceCaps(canvas.dc, HORZRES), 0);
    EXPECT_GT(GetDeviceCaps(canvas.dc, VERTRES), 0);
    HDC memory = CreateCompatibleDC(canvas.dc);
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 1) << "a new memory DC holds a monochrome bitmap";
    DeleteDC(memory);
}

TEST(DcState, BadHandlesFailQuietly)
{
    HDC bogus = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x7777));
    RECT r {0, 0, 2, 2};
    EXPECT_EQ(SetTextColor(bogus, 0), CLR_INVALID);
    EXPECT_EQ(FillRect(bogus, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_EQ(DrawTextA(bogus, "x", 1, &r, 0), 0);
    EXPECT_FALSE(BitBlt(bogus, 0, 0, 1, 1, bogus, 0, 0, SRCCOPY));
    EXPECT_FALSE(DeleteDC(bogus));
    EXPECT_FALSE(DeleteObject(bogus));
    EXPECT_EQ(GetObjectA(bogus, 0, nullptr), 0);
}

} // namespace
