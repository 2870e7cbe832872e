// Bitmap and icon files, turned into the resources a module holds.
#pragma once

#include "file_system.h"
#include "token.h"

#include <cstdint>
#include <vector>

namespace rc {

// The DIB of a .bmp file: everything after its BITMAPFILEHEADER, once the header is checked.
std::vector<uint8_t> BitmapResourceData(const LoadedFile& file, const Token& at);

struct IconImage {
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    std::vector<uint8_t> data; // one RT_ICON resource
};

// The images of an .ico file, each checked to lie inside the file.
std::vector<IconImage> IconImages(const LoadedFile& file, const Token& at);

// The RT_GROUP_ICON directory for images stored under ids firstId, firstId + 1, ...
std::vector<uint8_t> IconGroupData(const std::vector<IconImage>& images, uint16_t firstId);

} // namespace rc
