// Writes the test pictures (BMP and ICO files) into the folder given.
#include "pictures.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

size_t Stride(int width, int bits)
{
    return ((size_t(width) * bits + 31) / 32) * 4;
}

// BITMAPINFOHEADER, palette and rows; `pixel(x, y)` gives an index or a colour, y from the top.
template <class F>
Bytes Dib(int width, int height, int bits, bool topDown, const std::vector<uint32_t>& palette, F pixel,
    int storedHeight = 0, uint32_t colorsUsed = 0)
{
    Bytes b;
    Put32(b, 40);
    Put32(b, uint32_t(width));
    int h = storedHeight ? storedHeight : height;
    Put32(b, uint32_t(topDown ? -h : h));
    Put16(b, 1);
    Put16(b, uint32_t(bits));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colorsUsed);
    Put32(b, 0);
    for (uint32_t c : palette)
        Put32(b, c);
    size_t stride = Stride(width, bits);
    for (int row = 0; row < height; ++row) {
        int y = topDown ? row : height - 1 - row;
        Bytes line(stride, 0);
        for (int x = 0; x < width; ++x) {
            uint32_t v = pixel(x, y);
            switch (bits) {
            case 1:
                line[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
                break;
            case 4:
                line[x / 2] |= uint8_t((v & 0xF) << (x % 2 ? 0 : 4));
                break;
            case 8:
                line[x] = uint8_t(v);
                break;
            case 24:
                line[3 * x] = uint8_t(v);
                line[3 * x + 1] = uint8_t(v >> 8);
                line[3 * x + 2] = uint8_t(v >> 16);
                break;
            case 32:
                for (int i = 0; i < 4; ++i)
                    line[4 * x + i] = uint8_t(v >> (8 * i));
                break;
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// An icon image: the colour DIB with a doubled height, then the AND mask.
template <class F, class M>
Bytes IconImage(int size, int bits, const std::vector<uint32_t>& palette, F pixel, M masked)
{
    Bytes b = Dib(size, size, bits, false, palette, pixel, 2 * size);
    Bytes mask = Dib(size, size, 1, false, {}, [&](int x, int y) { return masked(x, y) ? 1u : 0u; });
    b.insert(b.end(), mask.begin() + 40, mask.end());
    return b;
}

bool Write(const std::string& path, const Bytes& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}

bool WriteBmp(const std::string& path, const Bytes& dib, size_t paletteEntries)
{
    Bytes file;
    file.push_back('B');
    file.push_back('M');
    Put32(file, uint32_t(14 + dib.size()));
    Put32(file, 0);
    Put32(file, uint32_t(14 + 40 + 4 * paletteEntries));
    file.insert(file.end(), dib.begin(), dib.end());
    return Write(path, file);
}

struct IconEntry {
    int size;
    int bits;
    Bytes image;
};

bool WriteIco(const std::string& path, const std::vector<IconEntry>& entries)
{
    Bytes file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, uint32_t(entries.size()));
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const IconEntry& e : entries) {
        file.push_back(uint8_t(e.size));
        file.push_back(uint8_t(e.size));
        file.push_back(e.bits == 4 ? 16 : e.bits == 1 ? 2 : 0);
        file.push_back(0);
        Put16(file, 1);
        Put16(file, uint32_t(e.bits));
        Put32(file, uint32_t(e.image.size()));
        Put32(file, offset);
        offset += uint32_t(e.image.size());
    }
    for (const IconEntry& e : entries)
        file.insert(file.end(), e.image.begin(), e.image.end());
    return Write(path, file);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace pictures;
    if (argc != 2) {
        fprintf(stderr, "usage: make_pictures FOLDER\n");
        return 2;
    }
    std::string dir = argv[1];
    std::vector<uint32_t> vga(kVga, kVga + 16);
    std::vector<uint32_t> eight;
    for (int i = 0; i < 256; ++i)
        eight.push_back(EightPalette(i));
    std::vector<uint32_t> shortPalette(kShortPalette, kShortPalette + 4);
    bool ok = true;
    ok &= WriteBmp(dir + "/four_bottom_up.bmp",
        Dib(kFourWidth, kFourHeight, 4, false, vga, [](int x, int y) { return uint32_t(FourIndex(x, y)); }),
        16);
    ok &= WriteBmp(dir + "/eight_top_down.bmp",
        Dib(kEightWidth, kEightHeight, 8, true, eight,
            [](int x, int y) { return uint32_t(EightIndex(x, y)); }),
        256);
    ok &= WriteBmp(dir + "/short_palette.bmp",
        Dib(
            3, 2, 8, false, shortPalette, [](int x, int y) { return uint32_t(ShortIndex(x, y)); }, 0, 4),
        4);
    ok &= WriteBmp(dir + "/mono.bmp",
        Dib(kMonoWidth, kMonoHeight, 1, false, {0x000000, 0xFFFFFF},
            [](int x, int y) { return MonoWhite(x, y) ? 1u : 0u; }),
        2);
    ok &= WriteBmp(dir + "/rgb24.bmp", Dib(3, 2, 24, false, {}, DirectColor), 0);
    ok &= WriteBmp(dir + "/rgb32.bmp", Dib(2, 2, 32, false, {}, DirectColor), 0);

    auto colorOf = [](int x, int) -> uint32_t {
        switch (IconColumn(x)) {
        case Column::Transparent:
            return 0; // black through the mask: the destination stays
        case Column::Inverting:
            return 15; // white through the mask: the destination inverts
        default:
            return 9; // red
        }
    };
    auto maskOf = [](int x, int) { return IconColumn(x) != Column::Red; };
    ok &= WriteIco(dir + "/pictures.ico",
        {{16, 4,
             IconImage(
                 16, 4, vga, [](int, int) { return 10u; }, [](int, int) { return false; })},
            {32, 1,
                IconImage(
                    32, 1, {0x000000, 0xFFFFFF}, [](int, int) { return 0u; },
                    [](int, int) { return false; })},
            {32, 4, IconImage(32, 4, vga, colorOf, maskOf)}});
    ok &= WriteIco(dir + "/alpha.ico",
        {{32, 32,
            IconImage(
                32, 32, {}, [](int x, int) { return AlphaOpaque(x) ? 0xFF0000FFu : 0x00FF0000u; },
                [](int, int) { return false; })}});
    if (!ok) {
        fprintf(stderr, "make_pictures: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
