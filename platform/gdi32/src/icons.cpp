// Icons: images from resources, CreateIconIndirect, GetIconInfo and drawing through the mask.
#include "icons.h"

#include "bitmaps.h"
#include "paint.h"

#include <algorithm>
#include <cstring>

namespace kodrin::gdi {

HICON RegisterIcon(std::unique_ptr<Icon> icon)
{
    return static_cast<HICON>(Register(std::move(icon)));
}

bool ReadIconImage(const uint8_t* data, size_t size, IconImage& image, std::string* why)
{
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && memcmp(data, kPngSignature, 8) == 0) {
        if (!DecodePng(data, size, image.width, image.height, image.color, why))
            return false;
        image.hasAlpha = true;
        image.mask.resize(image.color.size());
        for (size_t i = 0; i < image.color.size(); ++i)
            image.mask[i] = (image.color[i] >> 24) < 128;
        return true;
    }
    DibLayout layout;
    if (!ParseDib(data, size, layout, why, 2))
        return false;
    size_t xorBytes = layout.ImageBytes();
    size_t andStride = ((static_cast<size_t>(layout.width) + 31) / 32) * 4;
    size_t andBytes = andStride * static_cast<size_t>(layout.height);
    bool hasMask = size >= layout.headerSize + xorBytes + andBytes;
    if (size < layout.headerSize + xorBytes || (!hasMask && layout.bitCount != 32)) {
        if (why)
            *why = "the icon image is truncated";
        return false;
    }
    image.width = layout.width;
    image.height = layout.height;
    size_t count = static_cast<size_t>(layout.width) * layout.height;
    image.color.resize(count);
    image.mask.assign(count, 0);
    const uint8_t* bits = data + layout.headerSize;
    for (int y = 0; y < layout.height; ++y)
        DecodeDibRow(layout, bits, y, image.color.data() + static_cast<size_t>(y) * layout.width, true);
    if (layout.bitCount == 32)
        image.hasAlpha
            = std::any_of(image.color.begin(), image.color.end(), [](uint32_t p) { return p >> 24; });
    if (!image.hasAlpha)
        for (uint32_t& p : image.color)
            p &= kWhite;
    if (hasMask) {
        const uint8_t* mask = bits + xorBytes;
        for (int y = 0; y < layout.height; ++y) {
            int stored = layout.topDown ? y : layout.height - 1 - y;
            const uint8_t* row = mask + static_cast<size_t>(stored) * andStride;
            for (int x = 0; x < layout.width; ++x)
                image.mask[static_cast<size_t>(y) * layout.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
    } else {
        for (size_t i = 0; i < count; ++i)
            image.mask[i] = (image.color[i] >> 24) < 128;
    }
    return true;
}

std::unique_ptr<Icon> IconFromImage(const uint8_t* data, size_t size, std::string* why)
{
    auto icon = std::make_unique<Icon>();
    if (!ReadIconImage(data, size, *icon, why))
        return nullptr;
    return icon;
}

} // namespace kodrin::gdi

using namespace kodrin::gdi;

WINEXPORT HICON WINAPI CreateIconIndirect(PICONINFO piconinfo)
{
    if (!piconinfo)
        return nullptr;
    Bitmap* mask = As<Bitmap>(piconinfo->hbmMask);
    Bitmap* color = As<Bitmap>(piconinfo->hbmColor);
    if (!mask)
        return nullptr;
    Surface ms = mask->GetSurface();
    // Without a colour bitmap the mask is twice as high: the AND mask above the XOR image.
    int width = ms.width;
    int height = color ? ms.height : ms.height / 2;
    if (color) {
        Surface cs = color->GetSurface();
        width = std::min(width, cs.width);
        height = std::min(height, cs.height);
    }
    if (width <= 0 || height <= 0)
        return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->width = width;
    icon->height = height;
    icon->isIcon = piconinfo->fIcon != FALSE;
    icon->hotspot = icon->isIcon
        ? POINT {width / 2, height / 2}
        : POINT {static_cast<LONG>(piconinfo->xHotspot), static_cast<LONG>(piconinfo->yHotspot)};
    icon->color.resize(static_cast<size_t>(width) * height);
    icon->mask.resize(icon->color.size());
    Surface cs = color ? color->GetSurface() : Surface {};
    bool alpha = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t i = static_cast<size_t>(y) * width + x;
            icon->mask[i] = (ms.Row(y)[x] & kWhite) != 0;
            uint32_t p = color ? cs.Row(y)[x] : (ms.Row(y + height)[x] & kWhite);
            // Only a DIB section can carry alpha in its high byte.
            alpha = alpha || (color && color->IsDibSection() && (p >> 24));
            icon->color[i] = p;
        }
    icon->hasAlpha = alpha;
    if (!alpha)
        for (uint32_t& p : icon->color)
            p &= kWhite;
    return RegisterIcon(std::move(icon));
}

WINEXPORT BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    Icon* icon = As<Icon>(hIcon);
    if (!icon || !piconinfo)
        return FALSE;
    HBITMAP mask = NewBitmap(icon->width, icon->height, true);
    HBITMAP color = NewBitmap(icon->width, icon->height, false);
    Bitmap* m = As<Bitmap>(mask);
    Bitmap* c = As<Bitmap>(color);
    if (!m || !c) {
        DeleteObject(mask);
        DeleteObject(color);
        return FALSE;
    }
    for (size_t i = 0; i < icon->color.size(); ++i) {
        m->pixels[i] = icon->mask[i] ? kWhite : 0;
        c->pixels[i] = icon->color[i] & kWhite;
    }
    piconinfo->fIcon = icon->isIcon;
    piconinfo->xHotspot = static_cast<DWORD>(icon->hotspot.x);
    piconinfo->yHotspot = static_cast<DWORD>(icon->hotspot.y);
    piconinfo->hbmMask = mask;
    piconinfo->hbmColor = color;
    return TRUE;
}

WINEXPORT BOOL WINAPI DestroyIcon(HICON hIcon)
{
    Icon* icon = As<Icon>(hIcon);
    if (!icon)
        return FALSE;
    if (!icon->shared)
        Destroy(hIcon);
    return TRUE;
}

WINEXPORT BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
    UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags)
{
    DeviceContext* dc = DcOf(hdc);
    Icon* icon = As<Icon>(hIcon);
    if (!dc || !icon || !(diFlags & DI_NORMAL))
        return FALSE;
    int width = cxWidth ? cxWidth : (diFlags & DI_DEFAULTSIZE) ? 32 : icon->width;
    int height = cyWidth ? cyWidth : (diFlags & DI_DEFAULTSIZE) ? 32 : icon->height;
    if (width <= 0 || height <= 0)
        return FALSE;
    RECT logical {xLeft, yTop, xLeft + width, yTop + height};
    if (hbrFlickerFreeDraw)
        FillRect(hdc, &logical, hbrFlickerFreeDraw);
    Canvas canvas = dc->MakeCanvas();
    if (canvas.empty())
        return TRUE;
    RECT target = ToSurface(canvas, logical);
    bool mono = canvas.surface.mono;
    canvas.ForEach(target, [&](const RECT& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            int sy = static_cast<int>(static_cast<long long>(y - target.top) * icon->height / height);
            uint32_t* row = canvas.surface.Row(y);
            for (int x = part.left; x < part.right; ++x) {
                int sx = static_cast<int>(static_cast<long long>(x - target.left) * icon->width / width);
                size_t i = static_cast<size_t>(sy) * icon->width + sx;
                uint32_t d = row[x] & kWhite;
                uint32_t c = icon->color[i];
                uint32_t m = icon->mask[i] ? kWhite : 0;
                if ((diFlags & DI_NORMAL) == DI_NORMAL)
                    d = icon->hasAlpha ? Blend(d, c & kWhite, c >> 24) : ((d & m) ^ c);
                else if (diFlags & DI_MASK)
                    d &= m;
                else
                    d = c & kWhite;
                row[x] = mono ? ToMono(d) : d;
            }
        }
    });
    return TRUE;
}

WINEXPORT BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
