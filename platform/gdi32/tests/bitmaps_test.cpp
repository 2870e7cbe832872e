// Bitmaps: DIBs from a module's resources, DIB conversion both ways, and DIB sections.
#include "gdi_test_support.h"
#include "pictures/pictures.h"
#include "winbase.h"

#include <gtest/gtest.h>

namespace {

using gditest::BufferCanvas;

// Puts pictures through the GDI bitmap calls and checks what comes out pixel by pixel. The
// LoadBitmap tests take pictures from the running program's own resources and compare them with
// the palettes and index functions of the pictures namespace. The Dibs tests build headers in
// memory with Info and hand them to the conversion and section calls. PixelsOf gives rows from the
// top down, so an expectation reads the same whatever the row order of the source. It selects the
// bitmap into a DC of its own, so the bitmap must not be selected anywhere else at that moment.
HINSTANCE Module()
{
    return GetModuleHandleA(nullptr);
}

// The pixels of a bitmap, read through a memory DC, as 0x00RRGGBB.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int width, int height)
{
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ initial = SelectObject(memory, bitmap);
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(kodrin::PixelFromColorref(GetPixel(memory, x, y)));
    // A bitmap cannot be deleted while a DC holds it, so the DC gets its first bitmap back and the
    // caller is free to delete the other.
    SelectObject(memory, initial);
    DeleteDC(memory);
    return out;
}

TEST(LoadBitmap, DibsOfEveryDepthAndOrientation)
{
    using namespace pictures;
    struct Case {
        const char* name;
        LPCSTR id;
        int width, height;
        WORD bits;
        uint32_t (*expected)(int x, int y);
    };
    const Case cases[] = {
        {"16 colours, bottom-up", MAKEINTRESOURCEA(101), kFourWidth, kFourHeight, 32,
            [](int x, int y) { return kVga[FourIndex(x, y)]; }},
        {"256 colours, top-down", MAKEINTRESOURCEA(102), kEightWidth, kEightHeight, 32,
            [](int x, int y) { return EightPalette(EightIndex(x, y)); }},
        {"a short palette", MAKEINTRESOURCEA(103), 3, 2, 32,
            [](int x, int y) { return kShortPalette[ShortIndex(x, y)]; }},
        {"black and white", MAKEINTRESOURCEA(104), kMonoWidth, kMonoHeight, 1,
            [](int x, int y) { return MonoWhite(x, y) ? 0xFFFFFFu : 0u; }},
        {"24 bits", MAKEINTRESOURCEA(105), 3, 2, 32, DirectColor},
        {"32 bits", MAKEINTRESOURCEA(106), 2, 2, 32, DirectColor},
        {"by name", "logo", kFourWidth, kFourHeight, 32, [](int x, int y) { return kVga[FourIndex(x, y)]; }},
    };
    for (const Case& c : cases) {
        HBITMAP bitmap = LoadBitmapA(Module(), c.id);
        ASSERT_NE(bitmap, nullptr) << c.name;
        BITMAP bm {};
        GetObjectA(bitmap, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, c.width) << c.name;
        EXPECT_EQ(bm.bmHeight, c.height) << c.name;
        EXPECT_EQ(bm.bmBitsPixel, c.bits) << c.name;
        std::vector<uint32_t> pixels = PixelsOf(bitmap, c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(pixels[y * c.width + x], c.expected(x, y)) << c.name << " at " << x << "," << y;
        DeleteObject(bitmap);
    }
}

TEST(LoadBitmap, MissingResourcesGiveNull)
{
    EXPECT_EQ(LoadBitmapA(Module(), MAKEINTRESOURCEA(999)), nullptr);
    EXPECT_EQ(LoadBitmapA(Module(), MAKEINTRESOURCEA(201)), nullptr) << "an icon is not a bitmap";
    // With a null module, Win32 looks among the system's predefined bitmaps instead of a program's
    // resources.
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(32754)), nullptr) << "system bitmaps are not served";
}

BITMAPINFO* Info(
    std::vector<uint8_t>& storage, int width, int height, int bits, const std::vector<RGBQUAD>& palette)
{
    storage.assign(sizeof(BITMAPINFOHEADER) + palette.size() * sizeof(RGBQUAD) + 4, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bits);
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biClrUsed = static_cast<DWORD>(palette.size());
    if (!palette.empty())
        memcpy(info->bmiColors, palette.data(), palette.size() * sizeof(RGBQUAD));
    return info;
}

TEST(Dibs, SetAndGetDIBitsRoundTrip)
{
    BufferCanvas screen(1, 1);
    std::vector<uint8_t> storage;
    // 4 bits per pixel, 3x2, bottom-up: row 0 of the data is the bottom row. Black, red, green, blue.
    BITMAPINFO* info = Info(storage, 3, 2, 4, {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}});
    // The high nibble is the left pixel, and each row is padded to 4 bytes. 0x12 0x30 gives
    // indices 1, 2, 3, and 0x33 0x10 gives 3, 3, 1. RGBQUAD starts with blue, so index 1, {0, 0,
    // 255, 0}, is red.
    const uint8_t bits[] = {0x12, 0x30, 0, 0, 0x33, 0x10, 0, 0};
    HBITMAP bitmap = CreateDIBitmap(screen.dc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    std::vector<uint32_t> pixels = PixelsOf(bitmap, 3, 2);
    EXPECT_EQ(pixels[0], 0x0000FFu) << "the top row is the data's second: blue, blue, red";
    EXPECT_EQ(pixels[1], 0x0000FFu);
    EXPECT_EQ(pixels[2], 0xFF0000u);
    EXPECT_EQ(pixels[3], 0xFF0000u) << "the bottom row: red, green, blue";
    EXPECT_EQ(pixels[4], 0x00FF00u);
    EXPECT_EQ(pixels[5], 0x0000FFu);

    std::vector<uint8_t> query;
    // A bit count of zero and no pixel buffer ask GetDIBits to describe the bitmap in the header.
    // It reports 32 bits although the source data had 4.
    BITMAPINFO* asked = Info(query, 0, 0, 0, {});
    EXPECT_EQ(GetDIBits(screen.dc, bitmap, 0, 0, nullptr, asked, DIB_RGB_COLORS), 2);
    EXPECT_EQ(asked->bmiHeader.biWidth, 3);
    EXPECT_EQ(asked->bmiHeader.biHeight, 2);
    EXPECT_EQ(asked->bmiHeader.biBitCount, 32);

    std::vector<uint8_t> outInfo;
    BITMAPINFO* out = Info(outInfo, 3, -2, 24, {});
    // Three pixels of 3 bytes make 9, rounded up to a multiple of 4: 12 bytes a row.
    uint8_t rows[2][12] = {};
    EXPECT_EQ(GetDIBits(screen.dc, bitmap, 0, 2, rows, out, DIB_RGB_COLORS), 2);
    // Top-down: the top row first, each pixel as blue, green, red.
    const uint8_t top[12] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0};
    const uint8_t bottom[12] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(rows[0], top, 12), 0);
    EXPECT_EQ(memcmp(rows[1], bottom, 12), 0);

    const uint8_t patch[] = {0x00, 0x00, 0, 0};
    EXPECT_EQ(SetDIBits(screen.dc, bitmap, 1, 1, patch, info, DIB_RGB_COLORS), 1) << "only row 1 (the top)";
    pixels = PixelsOf(bitmap, 3, 2);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[3], 0xFF0000u) << "the bottom row is kept";
    DeleteObject(bitmap);
}

TEST(Dibs, DibSectionPixelsAreTheBitmap)
{
    std::vector<uint8_t> storage;
    BITMAPINFO* info = Info(storage, 4, 2, 32, {});
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ initial = SelectObject(memory, section);
    SetPixel(memory, 1, 0, RGB(10, 20, 30));
    auto* words = static_cast<uint32_t*>(bits);
    EXPECT_EQ(words[4 + 1], 0x000A141Eu) << "bottom-up: the top row is the second in memory";
    words[0] = 0x00FF8000;
    EXPECT_EQ(GetPixel(memory, 0, 1), RGB(255, 128, 0));
    DIBSECTION ds {};
    EXPECT_EQ(GetObjectA(section, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biBitCount, 32);
    SelectObject(memory, initial);
    DeleteDC(memory);
    DeleteObject(section);
}

TEST(Dibs, BadHeadersAreRefused)
{
    std::vector<uint8_t> storage;
    BITMAPINFO* info = Info(storage, 4, 2, 7, {});
    EXPECT_EQ(CreateDIBSection(nullptr, info, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    // 2^20 by 2^20 pixels of 4 bytes come to 2^42 bytes, more than a 32-bit size can hold. The
    // call refills storage, so info is no longer the 7-bit header.
    BITMAPINFO* huge = Info(storage, 1 << 20, 1 << 20, 32, {});
    EXPECT_EQ(CreateDIBSection(nullptr, huge, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    BITMAPINFO* rle = Info(storage, 4, 2, 8, {});
    // Eight bits is a valid depth, so it is the compression that must cause the refusal.
    rle->bmiHeader.biCompression = BI_RLE8;
    BufferCanvas screen(1, 1);
    const uint8_t bits[16] = {};
    EXPECT_EQ(CreateDIBitmap(screen.dc, &rle->bmiHeader, CBM_INIT, bits, rle, DIB_RGB_COLORS), nullptr);
}

} // namespace
