// The picture formats gdi32 reads from resources and files: DIBs (bitmaps and icon images) and
// PNG. Published for the fuzz target that feeds them arbitrary bytes; every size and offset is
// checked against the bytes given.
#pragma once

#include "wingdi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kodrin::gdi {

// How a DIB is laid out. `size` bounds the readable bytes of the header and palette when known.
struct DibLayout {
    int width = 0;
    int height = 0; // positive
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    size_t headerSize = 0; // header, masks and palette
    size_t stride = 0; // bytes per row
    std::vector<uint32_t> palette; // 0x00RRGGBB
    uint32_t masks[3] = {0, 0, 0};
    size_t ImageBytes() const { return stride * static_cast<size_t>(height); }
    bool IsBlackAndWhite() const;
};

// Reads the header (BITMAPINFOHEADER and its later versions, or BITMAPCOREHEADER) and the palette.
// `heightScale` is 2 for icon images, whose height counts the XOR image and the mask.
bool ParseDib(const void* info, size_t size, DibLayout& layout, std::string* why, int heightScale = 1);
// Decodes row `y` (0 = top) of the image into 0x00RRGGBB pixels; 32-bit DIBs keep their alpha in the
// high byte when `keepAlpha`.
void DecodeDibRow(const DibLayout& layout, const uint8_t* bits, int y, uint32_t* out, bool keepAlpha = false);

// PNG pixels as 0xAARRGGBB, top-down; false when the data is not a PNG we can read.
bool DecodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint32_t>& pixels,
    std::string* why);

// The pixels of one icon or cursor image.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> color; // 0x00RRGGBB, or 0xAARRGGBB when hasAlpha
    std::vector<uint8_t> mask; // 1 where the destination shows through
    bool hasAlpha = false;
};

// One image of an RT_ICON resource: a DIB whose height counts the image and its mask, or a PNG.
bool ReadIconImage(const uint8_t* data, size_t size, IconImage& image, std::string* why);

} // namespace kodrin::gdi
