// Hue, luminance and saturation on the scale the colour dialog shows: each from 0 to 240, where a
// hue of 240 is red again, and grey has the hue 160.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

namespace comdlg32 {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// The hue that greys report, whose hue is undefined.
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

struct Hls {
    int hue;
    int lum;
    int sat;
    bool operator==(const Hls&) const = default;
};

Hls HlsFromRgb(COLORREF color);
COLORREF RgbFromHls(Hls hls);

} // namespace comdlg32
