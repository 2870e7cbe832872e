// Bitmaps: device bitmaps (32-bit colour or monochrome), DIB sections, and reading DIBs.
#pragma once

#include "objects.h"
#include "picture_formats.h"
#include "surface.h"

#include <memory>
#include <string>

namespace kodrin::gdi {

class Bitmap : public Object {
public:
    static constexpr Kind kKind = Kind::Bitmap;
    Bitmap()
        : Object(kKind)
    {
    }

    int width = 0;
    int height = 0;
    bool mono = false;
    std::vector<uint32_t> pixels; // top-down rows, device bitmaps only
    // A DIB section keeps its pixels in the caller-visible DIB layout instead.
    std::unique_ptr<uint32_t[]> dibBits;
    BITMAPINFOHEADER dibHeader {};
    HDC selectedInto = nullptr;

    bool IsDibSection() const { return dibBits != nullptr; }
    Surface GetSurface();
};

// The largest bitmap we make, so that a size read from a file cannot ask for unbounded memory.
constexpr long long kMaxBitmapPixels = 64LL * 1024 * 1024;

// A new device bitmap, all black; null when the size is too large.
HBITMAP NewBitmap(int width, int height, bool mono);
HBITMAP DefaultMonoBitmap(); // the stock 1x1 bitmap of every new memory DC

} // namespace kodrin::gdi
