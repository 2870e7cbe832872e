// The conversions round each step to the nearest integer, so that the fields show whole numbers
// that convert back to the colour they came from wherever the scales allow.
#include "color_math.h"

#include <algorithm>

namespace comdlg32 {

namespace {

int Divide(int n, int d)
{
    return (n + d / 2) / d;
}

// One channel of the colour for a hue, between the two magic values of its luminance and saturation.
int Channel(int low, int high, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    const int sixth = kHlsMax / 6;
    if (hue < sixth)
        return low + ((high - low) * hue + kHlsMax / 12) / sixth;
    if (hue < kHlsMax / 2)
        return high;
    if (hue < kHlsMax * 2 / 3)
        return low + ((high - low) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / sixth;
    return low;
}

} // namespace

Hls HlsFromRgb(COLORREF color)
{
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int high = std::max({r, g, b});
    int low = std::min({r, g, b});
    Hls hls;
    hls.lum = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (high == low) {
        hls.sat = 0;
        hls.hue = kUndefinedHue;
        return hls;
    }
    int range = high - low;
    int sum = high + low;
    if (hls.lum <= kHlsMax / 2)
        hls.sat = (range * kHlsMax + sum / 2) / sum;
    else
        hls.sat = (range * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
    int dr = ((high - r) * (kHlsMax / 6) + range / 2) / range;
    int dg = ((high - g) * (kHlsMax / 6) + range / 2) / range;
    int db = ((high - b) * (kHlsMax / 6) + range / 2) / range;
    if (r == high)
        hls.hue = db - dg;
    else if (g == high)
        hls.hue = kHlsMax / 3 + dr - db;
    else
        hls.hue = kHlsMax * 2 / 3 + dg - dr;
    if (hls.hue < 0)
        hls.hue += kHlsMax;
    if (hls.hue >= kHlsMax)
        hls.hue -= kHlsMax;
    return hls;
}

COLORREF RgbFromHls(Hls hls)
{
    int lum = std::clamp(hls.lum, 0, kHlsMax);
    int sat = std::clamp(hls.sat, 0, kHlsMax);
    int hue = std::clamp(hls.hue, 0, kHlsMax);
    if (sat == 0) {
        int grey = Divide(lum * kRgbMax, kHlsMax);
        return RGB(grey, grey, grey);
    }
    int high = lum <= kHlsMax / 2 ? Divide(lum * (kHlsMax + sat), kHlsMax)
                                  : lum + sat - Divide(lum * sat, kHlsMax);
    int low = 2 * lum - high;
    int r = Divide(Channel(low, high, hue + kHlsMax / 3) * kRgbMax, kHlsMax);
    int g = Divide(Channel(low, high, hue) * kRgbMax, kHlsMax);
    int b = Divide(Channel(low, high, hue - kHlsMax / 3) * kRgbMax, kHlsMax);
    return RGB(std::clamp(r, 0, kRgbMax), std::clamp(g, 0, kRgbMax), std::clamp(b, 0, kRgbMax));
}

} // namespace comdlg32
