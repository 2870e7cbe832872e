// Pictures the studio shows: BMP files and icon files, decoded into 32-bit pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // top-down rows of 0xAARRGGBB

    uint32_t At(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// What a file holds, from its first bytes.
enum class ImageFormat { None, Bmp, Icon };
ImageFormat DetectImageFormat(std::string_view bytes);

// The most pixels a picture may have: 16384 × 16384.
constexpr uint64_t kLargestPicture = uint64_t(16384) * 16384;

// Decodes a BMP file (1, 4, 8, 16, 24 or 32 bits, uncompressed or with bit fields) or an icon file
// (its largest image, a DIB with its mask or a PNG). False with a reason for anything else, for a
// damaged file, and for a picture too large to hold. A picture of more than `pixelLimit` pixels is
// refused before any is allocated: false with the image's width and height set and no pixels.
bool DecodeImage(
    std::string_view bytes, CImage& image, std::string& error, uint64_t pixelLimit = kLargestPicture);
