#include "ImageFile.h"

#include <png.h>

#include <cstring>

namespace {

// A bound on what a file may make us allocate: 16384 × 16384 pixels.
constexpr int64_t kLargestSide = 16384;

uint16_t Word(std::string_view b, size_t at)
{
    return static_cast<uint16_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
uint32_t Dword(std::string_view b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
        | uint32_t(uint8_t(b[at + 3])) << 24;
}

// One channel through a bit-field mask, scaled to 0..255.
uint32_t Channel(uint32_t value, uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = __builtin_ctz(mask);
    uint32_t bits = mask >> shift;
    uint32_t v = (value & mask) >> shift;
    return bits == 0xFF ? v : (v * 255 + bits / 2) / bits;
}

struct DibLayout {
    int width = 0;
    int height = 0; // rows of the colour image (half the stored height for an icon)
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::vector<uint32_t> palette;
    size_t headerSize = 0;
};

bool ReadDibHeader(std::string_view dib, bool icon, DibLayout& layout, std::string& error)
{
    if (dib.size() < 12) {
        error = "the picture's header is cut off";
        return false;
    }
    uint32_t size = Dword(dib, 0);
    int64_t width = 0, height = 0;
    size_t paletteEntry = 4;
    uint32_t used = 0;
    if (size == 12) {
        width = Word(dib, 4);
        height = static_cast<int16_t>(Word(dib, 6));
        layout.bitCount = Word(dib, 10);
        paletteEntry = 3;
    } else if (size >= 40 && size <= 124) {
        if (size > dib.size() || dib.size() < 40) {
            error = "the picture's header is cut off";
            return false;
        }
        width = static_cast<int32_t>(Dword(dib, 4));
        height = static_cast<int32_t>(Dword(dib, 8));
        layout.bitCount = Word(dib, 14);
        layout.compression = Dword(dib, 16);
        used = Dword(dib, 32);
    } else {
        error = "the picture's header is not one of a BMP";
        return false;
    }
    layout.headerSize = size;
    if (icon)
        height /= 2;
    layout.topDown = height < 0;
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        error = "the picture's size is out of range";
        return false;
    }
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        error = "pictures of " + std::to_string(layout.bitCount) + " bits per pixel are not supported";
        return false;
    }

    size_t at = size;
    if (layout.compression == 3 /* BI_BITFIELDS */ && (layout.bitCount == 16 || layout.bitCount == 32)) {
        // The masks follow a plain info header, or are part of a newer one.
        size_t maskAt = size >= 52 ? 40 : size;
        if (maskAt + 12 > dib.size()) {
            error = "the picture's colour masks are cut off";
            return false;
        }
        for (int i = 0; i < 3; ++i)
            layout.masks[i] = Dword(dib, maskAt + 4 * static_cast<size_t>(i));
        if (size >= 56)
            layout.masks[3] = Dword(dib, 52);
        if (size == 40)
            at += 12;
    } else if (layout.compression != 0 /* BI_RGB */) {
        error = "compressed pictures are not supported";
        return false;
    } else if (layout.bitCount == 16) {
        layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
    } else if (layout.bitCount >= 24) {
        layout.masks[0] = 0xFF0000, layout.masks[1] = 0xFF00, layout.masks[2] = 0xFF;
    }

    if (layout.bitCount <= 8) {
        uint32_t entries = used ? used : (1u << layout.bitCount);
        if (entries > 256u || at + entries * paletteEntry > dib.size()) {
            error = "the picture's colour table is cut off";
            return false;
        }
        for (uint32_t i = 0; i < entries; ++i) {
            size_t p = at + i * paletteEntry;
            layout.palette.push_back(0xFF000000u | uint32_t(uint8_t(dib[p + 2])) << 16
                | uint32_t(uint8_t(dib[p + 1])) << 8 | uint8_t(dib[p]));
        }
        at += entries * paletteEntry;
    }
    layout.headerSize = at;
    return true;
}

size_t Stride(int width, int bitCount)
{
    return ((static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32) * 4;
}

// Refuses a picture of more pixels than the caller has room for, before they are allocated.
bool FitsTheLimit(int64_t width, int64_t height, uint64_t limit, CImage& image, std::string& error)
{
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= limit)
        return true;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.clear();
    error = "the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than "
        + std::to_string(limit) + " that there is room for";
    return false;
}

// The colour rows at `bits`, then, for an icon, the 1-bit mask rows after them.
bool DecodeDibPixels(std::string_view bits, const DibLayout& layout, bool icon, uint64_t limit, CImage& image,
    std::string& error)
{
    const size_t stride = Stride(layout.width, layout.bitCount);
    const size_t colourBytes = stride * static_cast<size_t>(layout.height);
    if (bits.size() < colourBytes) {
        error = "the picture's pixels are cut off";
        return false;
    }
    const size_t maskStride = Stride(layout.width, 1);
    const bool hasMask = icon && bits.size() >= colourBytes + maskStride * static_cast<size_t>(layout.height);
    if (!FitsTheLimit(layout.width, layout.height, limit, image, error))
        return false;

    image.width = layout.width;
    image.height = layout.height;
    image.pixels.assign(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height), 0);
    bool anyAlpha = false;
    for (int row = 0; row < layout.height; ++row) {
        int y = layout.topDown ? row : layout.height - 1 - row;
        const uint8_t* src
            = reinterpret_cast<const uint8_t*>(bits.data()) + stride * static_cast<size_t>(row);
        uint32_t* dst = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(layout.width);
        for (int x = 0; x < layout.width; ++x) {
            uint32_t pixel = 0xFF000000u;
            if (layout.bitCount <= 8) {
                int perByte = 8 / layout.bitCount;
                int shift = 8 - layout.bitCount * (x % perByte + 1);
                uint32_t index = (src[x / perByte] >> shift) & ((1u << layout.bitCount) - 1);
                pixel = index < layout.palette.size() ? layout.palette[index] : 0xFF000000u;
            } else {
                size_t bytes = static_cast<size_t>(layout.bitCount / 8);
                uint32_t value = 0;
                for (size_t k = 0; k < bytes; ++k)
                    value |= uint32_t(src[static_cast<size_t>(x) * bytes + k]) << (8 * k);
                pixel = Channel(value, layout.masks[0]) << 16 | Channel(value, layout.masks[1]) << 8
                    | Channel(value, layout.masks[2]);
                if (layout.masks[3] || (icon && layout.bitCount == 32)) {
                    uint32_t alphaMask = layout.masks[3] ? layout.masks[3] : 0xFF000000u;
                    uint32_t alpha = Channel(value, alphaMask);
                    anyAlpha |= alpha != 0;
                    pixel |= alpha << 24;
                } else {
                    pixel |= 0xFF000000u;
                }
            }
            dst[x] = pixel;
        }
    }
    // A 32-bit icon without any alpha is drawn through its mask, like the older ones.
    if (icon && layout.bitCount == 32 && !anyAlpha) {
        for (uint32_t& p : image.pixels)
            p |= 0xFF000000u;
    }
    if (hasMask && !(layout.bitCount == 32 && anyAlpha)) {
        const uint8_t* mask = reinterpret_cast<const uint8_t*>(bits.data()) + colourBytes;
        for (int row = 0; row < layout.height; ++row) {
            int y = layout.topDown ? row : layout.height - 1 - row;
            const uint8_t* m = mask + maskStride * static_cast<size_t>(row);
            for (int x = 0; x < layout.width; ++x) {
                if (m[x / 8] & (0x80 >> (x % 8)))
                    image.pixels[static_cast<size_t>(y) * static_cast<size_t>(layout.width)
                        + static_cast<size_t>(x)]
                        = 0;
            }
        }
    }
    return true;
}

bool DecodeBmp(std::string_view bytes, uint64_t limit, CImage& image, std::string& error)
{
    if (bytes.size() < 14 + 12) {
        error = "the file is too short for a BMP";
        return false;
    }
    uint32_t offset = Dword(bytes, 10);
    std::string_view dib = bytes.substr(14);
    DibLayout layout;
    if (!ReadDibHeader(dib, false, layout, error))
        return false;
    if (offset < 14 + layout.headerSize || offset > bytes.size()) {
        // Some writers leave the offset at 0; the pixels then follow the colour table.
        if (offset != 0) {
            error = "the picture's pixels lie outside the file";
            return false;
        }
        offset = static_cast<uint32_t>(14 + layout.headerSize);
    }
    return DecodeDibPixels(bytes.substr(offset), layout, false, limit, image, error);
}

bool DecodePng(std::string_view bytes, uint64_t limit, CImage& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = std::string("the icon's PNG image is damaged: ") + png.message;
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > kLargestSide || png.height > kLargestSide) {
        png_image_free(&png);
        error = "the icon's PNG image is too large";
        return false;
    }
    // Deflate makes at most 1032 bytes of one, and no PNG stores less than a bit a pixel: a size
    // that claims more pixels than the data could ever hold is refused before they are allocated.
    constexpr uint64_t kMostPixelsPerByte = 1032 * 8;
    if (uint64_t(png.width) * png.height > kMostPixelsPerByte * bytes.size()) {
        png_image_free(&png);
        error = "the icon's PNG image is cut off: its data cannot hold its size";
        return false;
    }
    if (!FitsTheLimit(png.width, png.height, limit, image, error)) {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_BGRA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(static_cast<size_t>(png.width) * png.height, 0);
    // BGRA bytes in memory are the 0xAARRGGBB words of a little-endian host.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        error = std::string("the icon's PNG image is damaged: ") + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool DecodeIcon(std::string_view bytes, uint64_t limit, CImage& image, std::string& error)
{
    uint16_t count = Word(bytes, 4);
    if (count == 0 || bytes.size() < 6 + 16 * static_cast<size_t>(count)) {
        error = "the icon file's directory is cut off";
        return false;
    }
    // The largest image, and of equal sizes the one with the most colours.
    int best = -1;
    int64_t bestArea = 0;
    int bestBits = 0;
    for (int i = 0; i < count; ++i) {
        size_t entry = 6 + 16 * static_cast<size_t>(i);
        int64_t w = uint8_t(bytes[entry]) ? uint8_t(bytes[entry]) : 256;
        int64_t h = uint8_t(bytes[entry + 1]) ? uint8_t(bytes[entry + 1]) : 256;
        int bits = Word(bytes, entry + 6);
        uint32_t size = Dword(bytes, entry + 8);
        uint32_t offset = Dword(bytes, entry + 12);
        if (offset > bytes.size() || size > bytes.size() - offset)
            continue;
        if (w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
            best = i;
            bestArea = w * h;
            bestBits = bits;
        }
    }
    if (best < 0) {
        error = "the icon file's images lie outside the file";
        return false;
    }
    size_t entry = 6 + 16 * static_cast<size_t>(best);
    std::string_view data = bytes.substr(Dword(bytes, entry + 12), Dword(bytes, entry + 8));
    if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return DecodePng(data, limit, image, error);
    DibLayout layout;
    if (!ReadDibHeader(data, true, layout, error))
        return false;
    return DecodeDibPixels(data.substr(layout.headerSize), layout, true, limit, image, error);
}

} // namespace

ImageFormat DetectImageFormat(std::string_view bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return ImageFormat::Bmp;
    if (bytes.size() >= 6 && Word(bytes, 0) == 0 && (Word(bytes, 2) == 1 || Word(bytes, 2) == 2)
        && Word(bytes, 4) > 0)
        return ImageFormat::Icon;
    return ImageFormat::None;
}

bool DecodeImage(std::string_view bytes, CImage& image, std::string& error, uint64_t pixelLimit)
{
    image = CImage();
    bool decoded = false;
    switch (DetectImageFormat(bytes)) {
    case ImageFormat::Bmp:
        decoded = DecodeBmp(bytes, pixelLimit, image, error);
        break;
    case ImageFormat::Icon:
        decoded = DecodeIcon(bytes, pixelLimit, image, error);
        break;
    case ImageFormat::None:
        error = "the file is neither a BMP nor an icon";
        break;
    }
    // A picture damaged part way through its pixels leaves nothing of them; one refused for want of
    // room leaves its size.
    const uint64_t size = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height);
    if (!decoded && !(image.pixels.empty() && size > pixelLimit))
        image = CImage();
    return decoded;
}
