// Bitmaps: device bitmaps (32-bit colour or monochrome), DIB sections, and reading DIBs.
#pragma once

#include "objects.h"
#include "surface.h"

#include <memory>
#include <string>

namespace kodrin::gdi {

class Bitmap : public Object {
public:
    static constexpr Kind kKind = Kind::Bitmap;
    Bitmap() : Object(kKind) {}

    int width = 0;
    int height = 0;
    bool mono = false;
    std::vector<uint32_t> pixels; // top-down rows, device bitmaps only
    // A DIB section keeps its pixels in the caller-visible DIB layout instead.
    std::unique_ptr<uint32_t[]> dibBits;
    BITMAPINFOHEADER dibHeader{};
    HDC selectedInto = nullptr;

    bool IsDibSection() const { return dibBits != nullptr; }
    Surface GetSurface();
};

// The largest bitmap we make, so that a size read from a file cannot ask for unbounded memory.
constexpr long long kMaxBitmapPixels = 64LL * 1024 * 1024;

// A new device bitmap, all black; null when the size is too large.
HBITMAP NewBitmap(int width, int height, bool mono);
HBITMAP DefaultMonoBitmap(); // the stock 1x1 bitmap of every new memory DC

// How a DIB is laid out. `size` bounds the readable bytes of the header and palette when known.
struct DibLayout {
    int width = 0;
    int height = 0; // positive
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    size_t headerSize = 0; // header, masks and palette
    size_t stride = 0;     // bytes per row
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

} // namespace kodrin::gdi
