// The pictures that the resource script names: each file is the kind of bitmap or icon its resource
// needs, the button states are drawn consistently, and the drawing script still gives these bytes.
#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using kodrin::test::ReadFileBytes;

const std::string kResDir = KODRIN_RES_DIR;

uint32_t U16(const std::string& b, size_t at)
{
    return static_cast<uint8_t>(b.at(at)) | static_cast<uint8_t>(b.at(at + 1)) << 8;
}

uint32_t U32(const std::string& b, size_t at)
{
    return U16(b, at) | U16(b, at + 2) << 16;
}

int32_t S32(const std::string& b, size_t at)
{
    return static_cast<int32_t>(U32(b, at));
}

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 16 | g << 8 | b;
}

constexpr uint32_t kFace = Rgb(192, 192, 192);
constexpr uint32_t kWhite = Rgb(255, 255, 255);
constexpr uint32_t kGrey = Rgb(128, 128, 128);
constexpr uint32_t kBlack = Rgb(0, 0, 0);
constexpr uint32_t kNavy = Rgb(0, 0, 128);

const std::vector<uint32_t> kStandardPalette
    = {Rgb(0, 0, 0), Rgb(128, 0, 0), Rgb(0, 128, 0), Rgb(128, 128, 0), Rgb(0, 0, 128), Rgb(128, 0, 128),
        Rgb(0, 128, 128), Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(255, 0, 0), Rgb(0, 255, 0),
        Rgb(255, 255, 0), Rgb(0, 0, 255), Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};

// A DIB's pixels as colours, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::vector<uint32_t> palette;
    std::vector<uint32_t> rgb;
    std::vector<int> index;

    uint32_t at(int x, int y) const { return rgb.at(size_t(y) * width + x); }
};

size_t RowBytes(int width, int bits)
{
    return (size_t(width) * bits + 31) / 32 * 4;
}

int IndexAt(const std::string& b, size_t bits, size_t rowStart, int x, int bitsPerPixel)
{
    size_t bit = size_t(x) * bitsPerPixel;
    uint8_t byte = static_cast<uint8_t>(b.at(bits + rowStart + bit / 8));
    int shift = 8 - bitsPerPixel - int(bit % 8);
    return byte >> shift & ((1 << bitsPerPixel) - 1);
}

// Reads the header, palette and pixels of the DIB at `at` in `b`, checking that every part of it
// lies where its header says. `rows` is the height of the colour image (an icon's header counts the
// mask too).
void ReadDib(const std::string& b, size_t at, int rows, Picture& p)
{
    ASSERT_GE(b.size(), at + 40);
    ASSERT_EQ(U32(b, at), 40u) << "BITMAPINFOHEADER";
    p.width = S32(b, at + 4);
    p.height = rows;
    EXPECT_EQ(U16(b, at + 12), 1u) << "planes";
    p.bits = int(U16(b, at + 14));
    EXPECT_EQ(U32(b, at + 16), 0u) << "BI_RGB";
    ASSERT_TRUE(p.bits == 4 || p.bits == 8) << p.bits;
    uint32_t used = U32(b, at + 32);
    size_t entries = used ? used : 1u << p.bits;
    EXPECT_EQ(entries, size_t(1) << p.bits) << "the palette holds every colour the bits can name";
    size_t colours = at + 40;
    size_t bits = colours + 4 * entries;
    ASSERT_GE(b.size(), bits + RowBytes(p.width, p.bits) * rows);
    for (size_t i = 0; i < entries; ++i)
        p.palette.push_back(Rgb(
            uint8_t(b[colours + 4 * i + 2]), uint8_t(b[colours + 4 * i + 1]), uint8_t(b[colours + 4 * i])));
    for (int y = 0; y < rows; ++y) {
        size_t rowStart = RowBytes(p.width, p.bits) * (rows - 1 - y); // bottom-up
        for (int x = 0; x < p.width; ++x) {
            int i = IndexAt(b, bits, rowStart, x, p.bits);
            p.index.push_back(i);
            p.rgb.push_back(p.palette[i]);
        }
    }
}

// A .bmp file: "BM", sizes that add up, one 40-byte header, a full palette, BI_RGB bottom-up rows.
Picture ReadBmp(const std::string& path)
{
    Picture p;
    std::string b = ReadFileBytes(path);
    EXPECT_GE(b.size(), 54u) << path;
    if (b.size() < 54)
        return p;
    EXPECT_EQ(b.substr(0, 2), "BM") << path;
    EXPECT_EQ(U32(b, 2), b.size()) << path;
    int height = S32(b, 22);
    EXPECT_GT(height, 0) << path << ": bottom-up";
    ReadDib(b, 14, height, p);
    EXPECT_EQ(U32(b, 10), 14 + 40 + 4 * p.palette.size()) << path << ": pixels follow the palette";
    EXPECT_EQ(b.size(), U32(b, 10) + RowBytes(p.width, p.bits) * height) << path;
    return p;
}

struct IconEntry {
    Picture picture;
    std::vector<bool> transparent;
};

// An .ico file: its directory and, for each image, the colour bits and the mask behind them.
std::vector<IconEntry> ReadIco(const std::string& path)
{
    std::string b = ReadFileBytes(path);
    std::vector<IconEntry> entries;
    EXPECT_GE(b.size(), 6u) << path;
    if (b.size() < 6)
        return entries;
    EXPECT_EQ(U16(b, 0), 0u) << path;
    EXPECT_EQ(U16(b, 2), 1u) << path << ": an icon, not a cursor";
    size_t count = U16(b, 4);
    for (size_t i = 0; i < count; ++i) {
        size_t e = 6 + 16 * i;
        int w = uint8_t(b.at(e)), h = uint8_t(b.at(e + 1));
        uint32_t size = U32(b, e + 8), offset = U32(b, e + 12);
        EXPECT_LE(size_t(offset) + size, b.size()) << path;
        IconEntry entry;
        ReadDib(b, offset, h, entry.picture);
        const Picture& p = entry.picture;
        EXPECT_EQ(p.width, w) << path;
        EXPECT_EQ(S32(b, offset + 8), 2 * h) << path << ": the header counts the mask's rows too";
        EXPECT_EQ(uint8_t(b[e + 2]), p.bits == 4 ? 16 : 0) << path << ": colour count";
        EXPECT_EQ(U16(b, e + 4), 1u) << path;
        EXPECT_EQ(int(U16(b, e + 6)), p.bits) << path;
        size_t xorBytes = RowBytes(w, p.bits) * h, andBytes = RowBytes(w, 1) * h;
        EXPECT_EQ(size, 40 + 4 * p.palette.size() + xorBytes + andBytes) << path;
        if (size_t(offset) + size > b.size())
            return entries;
        size_t mask = offset + 40 + 4 * p.palette.size() + xorBytes;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                entry.transparent.push_back(IndexAt(b, mask, RowBytes(w, 1) * (h - 1 - y), x, 1));
        entries.push_back(std::move(entry));
    }
    return entries;
}

struct Resource {
    std::string name;
    std::string type;
    std::string file;
};

// The BITMAP and ICON resources of the script, in its order.
std::vector<Resource> ScriptPictures()
{
    std::ifstream in(kResDir + "/Kodrin.rc");
    EXPECT_TRUE(in) << "cannot read the resource script";
    std::regex line(R"(^\s*(\w+)\s+(BITMAP|ICON)\s+"([^"]+)\")");
    std::vector<Resource> found;
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
        if (std::regex_search(text, m, line))
            found.push_back({m[1], m[2], m[3]});
    EXPECT_FALSE(found.empty()) << "the resource script names no pictures";
    return found;
}

const char* const kButtons[] = {"CPPH", "STDAFX", "BMKSAVE", "BMKLOAD", "COMMENT", "REVISION"};

struct Expected {
    int width;
    int height;
    int bits;
};

std::map<std::string, Expected> ExpectedBitmaps()
{
    std::map<std::string, Expected> expected = {
        {"IDR_TOOLBAR_MEDIUM", {32, 16, 4}},
        {"IDR_TOOLBAR_LARGE", {64, 32, 4}},
        {"IDB_MAKER_LOGO", {170, 145, 8}},
    };
    for (const char* button : kButtons)
        for (const char* state : {"U", "D", "F", "X"})
            expected[std::string(button) + state] = {30, 20, 8};
    return expected;
}

const std::set<std::string> kIcons = {"IDI_KODRIN", "IDI_MAIL", "IDI_WEB"};

std::string FileOf(const std::string& name)
{
    for (const Resource& r : ScriptPictures())
        if (r.name == name)
            return kResDir + "/" + r.file;
    ADD_FAILURE() << name << " is not in the resource script";
    return {};
}

TEST(Pictures, EveryBitmapOfTheScriptHasItsSizeAndDepth)
{
    std::map<std::string, Expected> expected = ExpectedBitmaps();
    std::set<std::string> seen;
    for (const Resource& r : ScriptPictures()) {
        if (r.type != "BITMAP")
            continue;
        SCOPED_TRACE(r.name + " " + r.file);
        auto want = expected.find(r.name);
        ASSERT_NE(want, expected.end()) << "a bitmap nobody expects";
        seen.insert(r.name);
        Picture p = ReadBmp(kResDir + "/" + r.file);
        EXPECT_EQ(p.width, want->second.width);
        EXPECT_EQ(p.height, want->second.height);
        EXPECT_EQ(p.bits, want->second.bits);
        if (p.bits == 4) {
            EXPECT_EQ(p.palette, kStandardPalette);
        }
    }
    for (const auto& [name, _] : expected)
        EXPECT_TRUE(seen.count(name)) << name << " is missing from the resource script";
}

TEST(Pictures, EveryIconHasALargeAndASmallImageTransparentOutsideItsShape)
{
    std::set<std::string> seen;
    for (const Resource& r : ScriptPictures()) {
        if (r.type != "ICON")
            continue;
        SCOPED_TRACE(r.name + " " + r.file);
        seen.insert(r.name);
        std::vector<IconEntry> images = ReadIco(kResDir + "/" + r.file);
        ASSERT_EQ(images.size(), 2u);
        for (size_t i = 0; i < images.size(); ++i) {
            const IconEntry& image = images[i];
            const Picture& p = image.picture;
            int size = i == 0 ? 32 : 16;
            ASSERT_EQ(p.width, size);
            ASSERT_EQ(p.height, size);
            EXPECT_TRUE(image.transparent[0]) << "the top left corner shows what lies behind";
            EXPECT_FALSE(image.transparent[size_t(size / 2) * size + size / 2]) << "the middle is drawn";
            for (size_t k = 0; k < image.transparent.size(); ++k) {
                if (!image.transparent[k])
                    continue;
                ASSERT_EQ(p.index[k], 0) << "a masked pixel must be black to stay invisible";
            }
        }
    }
    EXPECT_EQ(seen, kIcons);
}

TEST(Pictures, ToolbarStripsHoldTheGlyphAndABlankCell)
{
    for (const char* name : {"IDR_TOOLBAR_MEDIUM", "IDR_TOOLBAR_LARGE"}) {
        SCOPED_TRACE(name);
        Picture p = ReadBmp(FileOf(name));
        ASSERT_EQ(p.width, 2 * p.height);
        int cell = p.height;
        std::set<uint32_t> first;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                first.insert(p.at(x, y));
                ASSERT_EQ(p.at(cell + x, y), kFace) << "second cell at " << x << "," << y;
            }
        EXPECT_EQ(p.at(0, 0), kFace) << "the glyph stands on the ground";
        EXPECT_TRUE(first.count(kNavy)) << "title bar";
        EXPECT_TRUE(first.count(kWhite)) << "page";
        EXPECT_GE(first.size(), 6u) << "ground, frame, title, page and coloured lines";
    }
}

// Where the raised and sunken edges and the focus frame lie, the picture does not.
bool InPictureArea(int x, int y)
{
    return x >= 2 && x <= 26 && y >= 2 && y <= 16;
}

bool OnFocusFrame(int x, int y)
{
    bool inside = x >= 3 && x <= 26 && y >= 3 && y <= 16;
    return inside && (x == 3 || x == 26 || y == 3 || y == 16);
}

TEST(Pictures, ButtonStatesShowOnePictureNormalPressedFocusedAndDisabled)
{
    std::vector<std::vector<uint32_t>> pictures;
    for (const char* button : kButtons) {
        SCOPED_TRACE(button);
        Picture up = ReadBmp(FileOf(std::string(button) + "U"));
        Picture down = ReadBmp(FileOf(std::string(button) + "D"));
        Picture focused = ReadBmp(FileOf(std::string(button) + "F"));
        Picture disabled = ReadBmp(FileOf(std::string(button) + "X"));
        ASSERT_EQ(up.rgb.size(), 30u * 20u);
        for (const Picture* p : {&down, &focused, &disabled})
            ASSERT_EQ(p->rgb.size(), up.rgb.size());

        // Raised: light at the top left, black at the bottom right; pressed is the other way.
        EXPECT_EQ(up.at(0, 0), kWhite);
        EXPECT_EQ(up.at(29, 19), kBlack);
        EXPECT_EQ(up.at(28, 10), kGrey);
        EXPECT_EQ(down.at(0, 0), kBlack);
        EXPECT_EQ(down.at(1, 10), kGrey);
        EXPECT_EQ(down.at(29, 19), kWhite);
        EXPECT_EQ(disabled.at(0, 0), kWhite);
        EXPECT_EQ(disabled.at(29, 19), kBlack);

        int drawn = 0;
        std::vector<uint32_t> picture;
        for (int y = 2; y <= 16; ++y)
            for (int x = 2; x <= 26; ++x) {
                ASSERT_EQ(down.at(x + 1, y + 1), up.at(x, y))
                    << "pressed moves the picture by 1, 1 at " << x << "," << y;
                drawn += up.at(x, y) != kFace;
                picture.push_back(up.at(x, y));
            }
        EXPECT_GT(drawn, 40) << "a picture, not a bare face";
        pictures.push_back(picture);

        bool dotted = false;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                if (OnFocusFrame(x, y)) {
                    dotted |= focused.at(x, y) == kBlack && up.at(x, y) != kBlack;
                    continue;
                }
                ASSERT_EQ(focused.at(x, y), up.at(x, y))
                    << "focus changes only its frame, at " << x << "," << y;
            }
        EXPECT_TRUE(dotted) << "the focus frame is drawn";

        int embossed = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                uint32_t c = disabled.at(x, y);
                ASSERT_TRUE(c == kFace || c == kWhite || c == kGrey || c == kBlack)
                    << "disabled is drawn in the 3-D colours only, at " << x << "," << y;
                if (InPictureArea(x, y) && c == kGrey) {
                    ++embossed;
                    EXPECT_NE(up.at(x, y), kFace) << "grey follows the picture's shape, at " << x << "," << y;
                }
            }
        EXPECT_GT(embossed, 20);
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << kButtons[i] << " and " << kButtons[j] << " look alike";
}

TEST(Pictures, TheDrawingScriptGivesTheSameBytes)
{
    const std::string python = PYTHON3_PATH;
    if (python.empty())
        GTEST_SKIP() << "no python3 on this machine";
    kodrin::test::TempDir out;
    std::string command
        = "'" + python + "' '" + kResDir + "/pictures/draw_pictures.py' --out '" + out.path() + "/pictures'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const Resource& r : ScriptPictures()) {
        SCOPED_TRACE(r.file);
        std::string drawn = ReadFileBytes(out.path() + "/" + r.file);
        EXPECT_TRUE(drawn == ReadFileBytes(kResDir + "/" + r.file)) << "committed file is out of date";
    }
}

} // namespace
