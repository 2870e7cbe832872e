// Icons: a colour image (with alpha, or drawn through its mask) of one size.
#pragma once

#include "objects.h"
#include "picture_formats.h"

#include <string>

namespace kodrin::gdi {

class Icon : public Object, public IconImage {
public:
    static constexpr Kind kKind = Kind::Icon;
    Icon()
        : Object(kKind)
    {
    }

    bool shared = false; // loaded from resources or stock: DestroyIcon leaves it
    bool isIcon = true;
    POINT hotspot {};
};

HICON RegisterIcon(std::unique_ptr<Icon> icon);
// One image of an RT_ICON resource: a DIB whose height counts the image and its mask, or a PNG.
std::unique_ptr<Icon> IconFromImage(const uint8_t* data, size_t size, std::string* why);
// The system icons (IDI_*), drawn by us.
std::unique_ptr<Icon> DrawStockIcon(int id);

} // namespace kodrin::gdi
