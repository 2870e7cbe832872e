// Icons: a colour image (with alpha, or drawn through its mask) of one size.
#pragma once

#include "objects.h"

#include <string>

namespace kodrin::gdi {

class Icon : public Object {
public:
    static constexpr Kind kKind = Kind::Icon;
    Icon() : Object(kKind) {}

    int width = 0;
    int height = 0;
    std::vector<uint32_t> color; // 0x00RRGGBB, or 0xAARRGGBB when hasAlpha
    std::vector<uint8_t> mask;   // 1 where the destination shows through
    bool hasAlpha = false;
    bool shared = false; // loaded from resources or stock: DestroyIcon leaves it
    bool isIcon = true;
    POINT hotspot{};
};

HICON RegisterIcon(std::unique_ptr<Icon> icon);
// One image of an RT_ICON resource: a DIB whose height counts the image and its mask, or a PNG.
std::unique_ptr<Icon> IconFromImage(const uint8_t* data, size_t size, std::string* why);
// The system icons (IDI_*), drawn by us.
std::unique_ptr<Icon> DrawStockIcon(int id);

// PNG pixels as 0xAARRGGBB, top-down; false when the data is not a PNG we can read.
bool DecodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint32_t>& pixels,
               std::string* why);

} // namespace kodrin::gdi
