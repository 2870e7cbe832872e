// Decoding pictures: BMP files of each depth and orientation, icons with masks, alpha and PNG, and
// files that are damaged or too large.
#include "studio/app/ImageFile.h"
#include "studio/app/Studio.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>

namespace {

void Put16(std::string& b, uint16_t v)
{
    b += char(v & 0xFF), b += char(v >> 8);
}
void Put32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

// A BITMAPINFOHEADER, its colour table and the rows as given (each already padded to 4 bytes).
std::string Dib(int width, int height, int bits, const std::vector<uint32_t>& palette,
    const std::string& rows, uint32_t compression = 0)
{
    std::string b;
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(width));
    Put32(b, static_cast<uint32_t>(height));
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(bits));
    Put32(b, compression);
    Put32(b, static_cast<uint32_t>(rows.size()));
    Put32(b, 0), Put32(b, 0);
    Put32(b, static_cast<uint32_t>(palette.size()));
    Put32(b, 0);
    for (uint32_t entry : palette)
        Put32(b, entry); // blue, green, red, reserved
    return b + rows;
}

std::string Bmp(const std::string& dib, size_t tableBytes)
{
    std::string b = "BM";
    Put32(b, static_cast<uint32_t>(14 + dib.size()));
    Put32(b, 0);
    Put32(b, static_cast<uint32_t>(14 + 40 + tableBytes));
    return b + dib;
}

std::string Icon(const std::vector<std::pair<int, std::string>>& images)
{
    std::string b;
    Put16(b, 0), Put16(b, 1), Put16(b, static_cast<uint16_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const auto& [side, data] : images) {
        b += char(side == 256 ? 0 : side), b += char(side == 256 ? 0 : side), b += '\0', b += '\0';
        Put16(b, 1), Put16(b, 32);
        Put32(b, static_cast<uint32_t>(data.size()));
        Put32(b, offset);
        offset += static_cast<uint32_t>(data.size());
    }
    for (const auto& image : images)
        b += image.second;
    return b;
}

TEST(ImageFile, DecodesEachDepthBottomUpAndTopDown)
{
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    struct Case {
        const char* name;
        std::string file;
        // top row left to right, then bottom row
        uint32_t expected[2][2];
    };
    const std::vector<uint32_t> palette = {0x000000FF /* blue */, 0x00FF0000 /* red */};
    const Case cases[] = {
        // 1 bit: rows bottom-up, the bottom row first in the file.
        {"1-bit", Bmp(Dib(2, 2, 1, palette, std::string("\x40\0\0\0\x80\0\0\0", 8)), 8),
            {{red, blue}, {blue, red}}},
        {"4-bit", Bmp(Dib(2, 2, 4, palette, std::string("\x01\0\0\0\x10\0\0\0", 8)), 8),
            {{red, blue}, {blue, red}}},
        {"8-bit", Bmp(Dib(2, 2, 8, palette, std::string("\x00\x01\0\0\x01\x00\0\0", 8)), 8),
            {{red, blue}, {blue, red}}},
        // 24 bit: blue, green, red bytes; rows padded to 8 bytes.
        {"24-bit",
            Bmp(Dib(2, 2, 24, {},
                    std::string("\xFF\xFF\xFF\x00\x00\xFF\0\0\xFF\x00\x00\xFF\xFF\xFF\0\0", 16)),
                0),
            {{blue, white}, {white, red}}},
        // Top-down: a negative height, the top row first.
        {"top-down",
            Bmp(Dib(2, -2, 24, {},
                    std::string("\xFF\xFF\xFF\x00\x00\xFF\0\0\xFF\x00\x00\xFF\xFF\xFF\0\0", 16)),
                0),
            {{white, red}, {blue, white}}},
        // 16 bit, 5-5-5: 0x7C00 is full red, 0x001F full blue.
        {"16-bit", Bmp(Dib(2, 2, 16, {}, std::string("\x00\x7C\x1F\x00\x1F\x00\x00\x7C", 8)), 0),
            {{blue, red}, {red, blue}}},
    };
    for (const Case& c : cases) {
        CImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(c.file, image, error)) << c.name << ": " << error;
        ASSERT_EQ(image.width, 2) << c.name;
        ASSERT_EQ(image.height, 2) << c.name;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(image.At(x, y), c.expected[y][x]) << c.name << " at " << x << "," << y;
        }
    }
}

TEST(ImageFile, IconsUseTheirMaskOrTheirAlphaAndTheLargestImage)
{
    // 2 × 2, 32 bits without alpha: the mask (1 = transparent) decides. Stored height is doubled.
    std::string colours = std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8)
        + std::string("\xFF\x00\x00\x00\x00\x00\x00\x00", 8);
    std::string mask = std::string("\x40\0\0\0\x00\0\0\0", 8); // bottom row: right pixel transparent
    std::string masked = Dib(2, 4, 32, {}, colours + mask);
    // 4 × 4 with alpha 0x80 everywhere: chosen as the larger, its alpha kept.
    std::string alphaRows;
    for (int i = 0; i < 16; ++i)
        alphaRows += std::string("\x10\x20\x30\x80", 4);
    std::string withAlpha = Dib(4, 8, 32, {}, alphaRows + std::string(16, '\0'));

    CImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(Icon({{2, masked}}), image, error)) << error;
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.At(0, 1), 0xFFFF0000u);
    EXPECT_EQ(image.At(1, 1), 0u);
    EXPECT_EQ(image.At(0, 0), 0xFF0000FFu);

    ASSERT_TRUE(DecodeImage(Icon({{2, masked}, {4, withAlpha}}), image, error)) << error;
    ASSERT_EQ(image.width, 4);
    EXPECT_EQ(image.At(3, 3), 0x80302010u);
}

// A 2 × 2 PNG of these BGRA pixels.
std::string SmallPng(const uint32_t (&pixels)[4])
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 2;
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr))
        return {};
    std::string data(size, '\0');
    if (!png_image_write_to_memory(&png, data.data(), &size, 0, pixels, 0, nullptr))
        return {};
    data.resize(size);
    return data;
}

uint32_t Crc32(std::string_view bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The PNG with its header claiming another size, its checksum made to match.
std::string ClaimingSize(std::string png, uint32_t width, uint32_t height)
{
    auto putBigEndian = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(v >> (24 - 8 * i));
    };
    // The signature, then IHDR: length, type, width, height, five more bytes, checksum.
    putBigEndian(16, width);
    putBigEndian(20, height);
    putBigEndian(29, Crc32(std::string_view(png).substr(12, 17)));
    return png;
}

TEST(ImageFile, IconsMayHoldPngImages)
{
    uint32_t pixels[4] = {0xFF112233, 0x00000000, 0x80FFFFFF, 0xFF000000};
    const std::string data = SmallPng(pixels);
    ASSERT_FALSE(data.empty());

    CImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(Icon({{2, data}}), image, error)) << error;
    EXPECT_EQ(image.At(0, 0), 0xFF112233u);
    EXPECT_EQ(image.At(1, 0) >> 24, 0u);
    EXPECT_EQ(image.At(0, 1) >> 24, 0x80u);
}

TEST(ImageFile, RefusesDamagedAndOversizedFiles)
{
    const std::vector<uint32_t> palette = {0, 0xFFFFFF};
    std::string good = Bmp(Dib(2, 2, 1, palette, std::string(8, '\0')), 8);
    struct Case {
        const char* name;
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {"text", "int main() {}", "neither"},
        {"cut header", good.substr(0, 30), "cut off"},
        {"cut pixels", good.substr(0, good.size() - 3), "cut off"},
        {"huge", Bmp(Dib(100000, 100000, 24, {}, ""), 0), "out of range"},
        {"zero width", Bmp(Dib(0, 2, 24, {}, ""), 0), "out of range"},
        {"2-bit", Bmp(Dib(2, 2, 2, {}, std::string(8, '\0')), 0), "not supported"},
        {"compressed", Bmp(Dib(2, 2, 8, palette, std::string(8, '\0'), 1), 8), "compressed"},
        {"palette too long", Bmp(Dib(2, 2, 8, std::vector<uint32_t>(300, 0), std::string(8, '\0')), 1200),
            "colour table"},
        {"pixels outside",
            [&] {
                std::string b = good;
                b[10] = '\x7F';
                b[11] = '\x7F';
                return b;
            }(),
            "outside"},
        {"icon outside",
            [] {
                std::string b = Icon({{2, std::string(40, 'x')}});
                b[18] = '\x7F';
                return b;
            }(),
            "outside"},
        {"icon directory cut", Icon({{2, std::string(40, 'x')}}).substr(0, 12), "cut off"},
        // A few bytes claiming a million pixels: refused before the pixels are allocated.
        {"PNG larger than its data", Icon({{2, ClaimingSize(SmallPng({0, 0, 0, 0}), 1024, 1024)}}),
            "cannot hold its size"},
    };
    for (const Case& c : cases) {
        CImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.file, image, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << " said: " << error;
    }
}

// A PNG whose data is damaged after its header (as the picture decoder's fuzz target found) is
// refused, and leaves no size and no pixels behind.
TEST(ImageFile, APngDamagedInItsDataLeavesNothingDecoded)
{
    std::string png = SmallPng({0xFF112233, 0, 0, 0});
    size_t data = png.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    png[data + 4 + 3] = static_cast<char>(png[data + 4 + 3] ^ 0x40);
    CImage image;
    std::string error;
    EXPECT_FALSE(DecodeImage(Icon({{2, png}}), image, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.pixels.empty());
}

// A picture larger than the room the caller gives is refused before its pixels are allocated, and
// says its size; BMPs and the PNGs inside icons alike.
TEST(ImageFile, APictureLargerThanItsRoomIsRefusedBeforeItsPixels)
{
    const std::string bmp = Bmp(Dib(20, 10, 24, {}, std::string(10 * 60, '\0')), 0);
    uint32_t pixels[4] = {0xFF112233, 0, 0, 0};
    const std::string icon = Icon({{2, SmallPng(pixels)}});
    struct Case {
        const char* name;
        const std::string& file;
        int width, height;
    } cases[] = {{"BMP", bmp, 20, 10}, {"PNG in an icon", icon, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t size = uint64_t(c.width) * uint64_t(c.height);
        CImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.file, image, error, size - 1));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_NE(error.find(std::to_string(c.width) + " x " + std::to_string(c.height)), std::string::npos)
            << error;
        EXPECT_TRUE(DecodeImage(c.file, image, error, size)) << error;
        EXPECT_EQ(image.pixels.size(), size);
    }
}

// The pictures open at once share a bounded room: without it three icons of a megabyte, each a
// PNG of 16384 x 16384, held three gigabytes (and as much again in their views). One that does not
// fit is refused with the reason, and fits once another is closed.
TEST(ImageFile, ThePicturesOpenTogetherStayWithinTheirRoom)
{
    kodrin::test::TempDir dir;
    CStudio studio;
    std::string error;
    // A PNG whose data could hold its size, as a deflated picture of one colour does.
    std::string huge = ClaimingSize(SmallPng({0, 0, 0, 0}), 16384, 16384) + std::string(1 << 20, '\0');
    kodrin::test::WriteFileBytes(dir.file("huge.ico"), Icon({{256, huge}}));
    EXPECT_FALSE(studio.Open(dir.file("huge.ico"), CStudio::OpenAs::Auto, false, error));
    EXPECT_EQ(error,
        "Cannot show " + dir.file("huge.ico") + ": it is 16384 x 16384 pixels, more than the "
            + std::to_string(CStudio::PICTURE_PIXELS) + " the studio shows");

    studio.SetPictureRoom(450);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        kodrin::test::WriteFileBytes(dir.file(name), Bmp(Dib(20, 10, 24, {}, std::string(10 * 60, '\0')), 0));
    auto a = studio.Open(dir.file("a.bmp"), CStudio::OpenAs::Auto, false, error);
    auto b = studio.Open(dir.file("b.bmp"), CStudio::OpenAs::Auto, false, error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(studio.PicturePixels(), 400u);
    EXPECT_FALSE(studio.Open(dir.file("c.bmp"), CStudio::OpenAs::Auto, false, error));
    EXPECT_EQ(error,
        "Cannot show " + dir.file("c.bmp")
            + ": it is 20 x 10 pixels, and the pictures open now leave room for 50 more; close one first");
    EXPECT_EQ(studio.Documents().size(), 2u);
    studio.Close(*a, CStudio::CloseChoice::Discard);
    EXPECT_TRUE(studio.Open(dir.file("c.bmp"), CStudio::OpenAs::Auto, false, error)) << error;
}

} // namespace
