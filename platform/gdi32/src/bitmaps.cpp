// Device bitmaps, DIB sections, and conversion from and to DIBs.
#include "bitmaps.h"

#include "dc.h"

#include <cstring>
#include <mutex>

namespace kodrin::gdi {

Surface Bitmap::GetSurface()
{
    if (dibBits) {
        if (dibHeader.biHeight < 0)
            return {dibBits.get(), width, width, height, false};
        return {dibBits.get() + static_cast<std::ptrdiff_t>(height - 1) * width,
            -static_cast<std::ptrdiff_t>(width), width, height, false};
    }
    if (pixels.empty())
        return {};
    return {pixels.data(), width, width, height, mono};
}

HBITMAP NewBitmap(int width, int height, bool mono)
{
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxBitmapPixels)
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->mono = mono;
    bitmap->pixels.assign(static_cast<size_t>(width) * height, 0);
    return static_cast<HBITMAP>(Register(std::move(bitmap)));
}

HBITMAP DefaultMonoBitmap()
{
    static std::once_flag once;
    static HBITMAP bitmap;
    std::call_once(once, [] {
        bitmap = NewBitmap(1, 1, true);
        Lookup(bitmap)->stock = true;
    });
    return bitmap;
}

bool DibLayout::IsBlackAndWhite() const
{
    return bitCount == 1 && palette.size() == 2
        && ((palette[0] == 0 && palette[1] == kWhite) || (palette[0] == kWhite && palette[1] == 0));
}

namespace {

template <class T> T Read(const uint8_t* p)
{
    T v;
    memcpy(&v, p, sizeof(T));
    return v;
}

bool Fail(std::string* why, const char* text)
{
    if (why)
        *why = text;
    return false;
}

unsigned Channel(uint32_t value, uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = __builtin_ctz(mask);
    uint32_t max = mask >> shift;
    return static_cast<unsigned>(((value & mask) >> shift) * 255 / max);
}

} // namespace

bool ParseDib(const void* info, size_t size, DibLayout& layout, std::string* why, int heightScale)
{
    auto* p = static_cast<const uint8_t*>(info);
    if (!p || size < 4)
        return Fail(why, "the bitmap header is truncated");
    DWORD headerSize = Read<DWORD>(p);
    size_t paletteEntry = 4;
    DWORD colorsUsed = 0;
    layout = DibLayout {};
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        if (size < headerSize)
            return Fail(why, "the bitmap header is truncated");
        layout.width = Read<WORD>(p + 4);
        layout.height = Read<WORD>(p + 6);
        layout.bitCount = Read<WORD>(p + 10);
        paletteEntry = 3;
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= 1024) {
        if (size < headerSize)
            return Fail(why, "the bitmap header is truncated");
        BITMAPINFOHEADER h = Read<BITMAPINFOHEADER>(p);
        if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
            return Fail(why, "the bitmap has no size");
        layout.width = h.biWidth;
        layout.topDown = h.biHeight < 0;
        layout.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        layout.bitCount = h.biBitCount;
        layout.compression = h.biCompression;
        colorsUsed = h.biClrUsed;
    } else {
        return Fail(why, "the bitmap header has an unknown size");
    }
    layout.height /= heightScale;
    if (layout.width <= 0 || layout.height <= 0 || layout.width > 32768 || layout.height > 32768
        || static_cast<long long>(layout.width) * layout.height > kMaxBitmapPixels)
        return Fail(why, "the bitmap's size is out of range");

    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (layout.compression != BI_RGB)
            return Fail(why, "compressed bitmaps are not supported");
        break;
    case 16:
    case 32:
        if (layout.compression != BI_RGB && layout.compression != BI_BITFIELDS)
            return Fail(why, "compressed bitmaps are not supported");
        break;
    default:
        return Fail(why, "the bitmap's bit count is not supported");
    }

    size_t offset = headerSize;
    if (layout.compression == BI_BITFIELDS) {
        // Version 4 and 5 headers hold the masks; the first version has them after it.
        size_t at = headerSize == sizeof(BITMAPINFOHEADER) ? headerSize : sizeof(BITMAPINFOHEADER);
        if (size < at + 12)
            return Fail(why, "the bitmap's colour masks are truncated");
        for (int i = 0; i < 3; ++i)
            layout.masks[i] = Read<uint32_t>(p + at + 4 * i);
        if (headerSize == sizeof(BITMAPINFOHEADER))
            offset += 12;
    } else if (layout.bitCount == 16) {
        layout.masks[0] = 0x7C00;
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    } else if (layout.bitCount == 32) {
        layout.masks[0] = 0xFF0000;
        layout.masks[1] = 0x00FF00;
        layout.masks[2] = 0x0000FF;
    }

    size_t entries = colorsUsed;
    if (layout.bitCount <= 8) {
        size_t max = size_t {1} << layout.bitCount;
        if (entries == 0 || entries > max)
            entries = max;
    } else if (entries > 256) {
        return Fail(why, "the bitmap's palette is too large");
    }
    if (size < offset + entries * paletteEntry)
        return Fail(why, "the bitmap's palette is truncated");
    if (layout.bitCount <= 8) {
        layout.palette.resize(entries);
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t* q = p + offset + i * paletteEntry;
            layout.palette[i] = (uint32_t {q[2]} << 16) | (uint32_t {q[1]} << 8) | q[0];
        }
    }
    offset += entries * paletteEntry;
    layout.headerSize = offset;
    layout.stride = ((static_cast<size_t>(layout.width) * layout.bitCount + 31) / 32) * 4;
    return true;
}

void DecodeDibRow(const DibLayout& layout, const uint8_t* bits, int y, uint32_t* out, bool keepAlpha)
{
    int stored = layout.topDown ? y : layout.height - 1 - y;
    const uint8_t* row = bits + static_cast<size_t>(stored) * layout.stride;
    auto indexed = [&](unsigned index) { return index < layout.palette.size() ? layout.palette[index] : 0u; };
    for (int x = 0; x < layout.width; ++x) {
        switch (layout.bitCount) {
        case 1:
            out[x] = indexed((row[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            out[x] = indexed((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
            break;
        case 8:
            out[x] = indexed(row[x]);
            break;
        case 16: {
            uint32_t v = Read<uint16_t>(row + 2 * x);
            out[x] = (Channel(v, layout.masks[0]) << 16) | (Channel(v, layout.masks[1]) << 8)
                | Channel(v, layout.masks[2]);
            break;
        }
        case 24:
            out[x] = (uint32_t {row[3 * x + 2]} << 16) | (uint32_t {row[3 * x + 1]} << 8) | row[3 * x];
            break;
        case 32: {
            uint32_t v = Read<uint32_t>(row + 4 * x);
            uint32_t rgb = (Channel(v, layout.masks[0]) << 16) | (Channel(v, layout.masks[1]) << 8)
                | Channel(v, layout.masks[2]);
            out[x] = keepAlpha && layout.compression == BI_RGB ? (v & 0xFF000000u) | rgb : rgb;
            break;
        }
        default:
            out[x] = 0;
        }
    }
}

} // namespace kodrin::gdi

using namespace kodrin::gdi;

namespace {

// Writes the DIB's rows [start, start + lines) in its storage order into the bitmap.
int StoreDibRows(Bitmap& bitmap, const DibLayout& layout, const uint8_t* bits, UINT start, UINT lines)
{
    Surface s = bitmap.GetSurface();
    if (!s.valid() || !bits)
        return 0;
    std::vector<uint32_t> row(static_cast<size_t>(layout.width));
    int done = 0;
    for (UINT i = 0; i < lines; ++i) {
        long long stored = static_cast<long long>(start) + i;
        if (stored >= layout.height)
            break;
        int y = layout.topDown ? static_cast<int>(stored) : layout.height - 1 - static_cast<int>(stored);
        // The caller's bits begin at row `start`.
        DibLayout one = layout;
        one.topDown = true;
        DecodeDibRow(one, bits + static_cast<size_t>(i) * layout.stride, 0, row.data());
        ++done;
        if (y >= s.height)
            continue;
        uint32_t* dst = s.Row(y);
        int n = std::min(s.width, layout.width);
        for (int x = 0; x < n; ++x)
            dst[x] = s.mono ? ToMono(row[x]) : row[x];
    }
    return done;
}

bool LayoutOfInfo(const BITMAPINFO* info, DibLayout& layout)
{
    // The caller vouches for the header and palette, as on Windows; the header says how long they are.
    return info && ParseDib(info, 64 * 1024, layout, nullptr);
}

} // namespace

WINEXPORT HBITMAP WINAPI CreateBitmap(
    int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    if (nWidth < 0 || nHeight < 0 || nPlanes != 1)
        return nullptr;
    if (nWidth == 0 || nHeight == 0)
        return DefaultMonoBitmap();
    bool mono = nBitCount == 1;
    if (lpBits && nBitCount != 1 && nBitCount != 24 && nBitCount != 32)
        return nullptr;
    HBITMAP handle = NewBitmap(nWidth, nHeight, mono);
    Bitmap* bitmap = As<Bitmap>(handle);
    if (!bitmap || !lpBits)
        return handle;
    auto* bytes = static_cast<const uint8_t*>(lpBits);
    size_t stride = ((static_cast<size_t>(nWidth) * nBitCount + 15) / 16) * 2;
    for (int y = 0; y < nHeight; ++y) {
        const uint8_t* row = bytes + y * stride;
        uint32_t* dst = bitmap->pixels.data() + static_cast<size_t>(y) * nWidth;
        for (int x = 0; x < nWidth; ++x) {
            if (nBitCount == 1)
                dst[x] = (row[x >> 3] >> (7 - (x & 7)) & 1) ? kWhite : 0;
            else if (nBitCount == 24)
                dst[x] = (uint32_t {row[3 * x + 2]} << 16) | (uint32_t {row[3 * x + 1]} << 8) | row[3 * x];
            else
                dst[x] = (uint32_t {row[4 * x + 2]} << 16) | (uint32_t {row[4 * x + 1]} << 8) | row[4 * x];
        }
    }
    return handle;
}

WINEXPORT HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || cx < 0 || cy < 0)
        return nullptr;
    if (cx == 0 || cy == 0)
        return DefaultMonoBitmap();
    // As on Windows, a memory DC that still holds its first bitmap is monochrome.
    return NewBitmap(cx, cy, dc->IsMono());
}

WINEXPORT HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit,
    const void* pjBits, const BITMAPINFO* pbmi, UINT iUsage)
{
    if (!pbmih || iUsage != DIB_RGB_COLORS)
        return nullptr;
    DeviceContext* dc = DcOf(hdc);
    if (hdc && !dc)
        return nullptr;
    bool mono = !dc || dc->IsMono();
    int width = pbmih->biWidth;
    int height = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    HBITMAP handle = NewBitmap(width, height, mono);
    if (!handle || !(flInit & CBM_INIT))
        return handle;
    DibLayout layout;
    if (!LayoutOfInfo(pbmi, layout)) {
        DeleteObject(handle);
        return nullptr;
    }
    StoreDibRows(*As<Bitmap>(handle), layout, static_cast<const uint8_t*>(pjBits), 0,
        static_cast<UINT>(layout.height));
    return handle;
}

WINEXPORT int WINAPI SetDIBits(
    HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT ColorUse)
{
    Bitmap* bitmap = As<Bitmap>(hbm);
    DibLayout layout;
    if (!bitmap || bitmap->stock || ColorUse != DIB_RGB_COLORS || !LayoutOfInfo(lpbmi, layout))
        return 0;
    return StoreDibRows(*bitmap, layout, static_cast<const uint8_t*>(lpBits), start, cLines);
}

WINEXPORT int WINAPI GetDIBits(
    HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    Bitmap* bitmap = As<Bitmap>(hbm);
    if (!bitmap || !lpbmi || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    if (!lpvBits && h.biBitCount == 0) {
        h.biWidth = bitmap->width;
        h.biHeight = bitmap->height;
        h.biPlanes = 1;
        h.biBitCount = bitmap->mono ? 1 : 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(
            ((static_cast<size_t>(bitmap->width) * h.biBitCount + 31) / 32) * 4 * bitmap->height);
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return bitmap->height;
    }
    int bpp = h.biBitCount;
    if ((bpp != 1 && bpp != 24 && bpp != 32) || h.biCompression != BI_RGB)
        return 0;
    h.biWidth = bitmap->width;
    bool topDown = h.biHeight < 0;
    h.biHeight = topDown ? -bitmap->height : bitmap->height;
    h.biPlanes = 1;
    size_t stride = ((static_cast<size_t>(bitmap->width) * bpp + 31) / 32) * 4;
    h.biSizeImage = static_cast<DWORD>(stride * bitmap->height);
    if (bpp == 1) {
        lpbmi->bmiColors[0] = {0, 0, 0, 0};
        (&lpbmi->bmiColors[0])[1] = {255, 255, 255, 0};
    }
    if (!lpvBits)
        return bitmap->height;
    Surface s = bitmap->GetSurface();
    auto* out = static_cast<uint8_t*>(lpvBits);
    int done = 0;
    for (UINT i = 0; i < cLines; ++i) {
        long long stored = static_cast<long long>(start) + i;
        if (stored >= bitmap->height)
            break;
        int y = topDown ? static_cast<int>(stored) : bitmap->height - 1 - static_cast<int>(stored);
        const uint32_t* src = s.Row(y);
        uint8_t* row = out + static_cast<size_t>(i) * stride;
        memset(row, 0, stride);
        for (int x = 0; x < bitmap->width; ++x) {
            uint32_t p = src[x] & kWhite;
            if (bpp == 1) {
                if (ToMono(p))
                    row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            } else {
                uint8_t* q = row + static_cast<size_t>(x) * (bpp / 8);
                q[0] = static_cast<uint8_t>(p);
                q[1] = static_cast<uint8_t>(p >> 8);
                q[2] = static_cast<uint8_t>(p >> 16);
            }
        }
        ++done;
    }
    return done;
}

WINEXPORT HBITMAP WINAPI CreateDIBSection(
    HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD offset)
{
    if (ppvBits)
        *ppvBits = nullptr;
    if (!pbmi || usage != DIB_RGB_COLORS || hSection)
        return nullptr;
    DibLayout layout;
    if (!LayoutOfInfo(pbmi, layout) || layout.bitCount != 32)
        return nullptr;
    if (layout.compression == BI_BITFIELDS
        && (layout.masks[0] != 0xFF0000 || layout.masks[1] != 0xFF00 || layout.masks[2] != 0xFF))
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = layout.width;
    bitmap->height = layout.height;
    bitmap->dibBits = std::make_unique<uint32_t[]>(static_cast<size_t>(layout.width) * layout.height);
    bitmap->dibHeader = pbmi->bmiHeader;
    bitmap->dibHeader.biSizeImage = static_cast<DWORD>(layout.ImageBytes());
    void* bits = bitmap->dibBits.get();
    HBITMAP handle = static_cast<HBITMAP>(Register(std::move(bitmap)));
    if (ppvBits)
        *ppvBits = bits;
    return handle;
}
