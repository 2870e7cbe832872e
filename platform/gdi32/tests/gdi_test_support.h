// A pixel buffer with a DC on it, and small helpers for looking at what was drawn.
#pragma once

#include "kodrin_display.h"
#include "wingdi.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace gditest {

class BufferCanvas {
public:
    BufferCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
    {
        buffer.Resize(width, height, kodrin::PixelFromColorref(fill));
        dc = kodrin::CreateBufferDC(&buffer, {0, 0}, {{0, 0, width, height}});
    }
    ~BufferCanvas() { DeleteDC(dc); }
    BufferCanvas(const BufferCanvas&) = delete;
    BufferCanvas& operator=(const BufferCanvas&) = delete;

    COLORREF At(int x, int y) const { return kodrin::ColorrefFromPixel(buffer.Row(y)[x]); }
    int Count(const std::function<bool(COLORREF)>& match, RECT area) const
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += match(At(x, y));
        return n;
    }
    int Count(COLORREF color, RECT area) const
    {
        return Count([&](COLORREF c) { return c == color; }, area);
    }
    RECT All() const { return {0, 0, buffer.width, buffer.height}; }
    // The smallest rectangle holding every pixel that is not `background`; empty when none.
    RECT InkBox(COLORREF background) const
    {
        RECT box {buffer.width, buffer.height, 0, 0};
        for (int y = 0; y < buffer.height; ++y)
            for (int x = 0; x < buffer.width; ++x)
                if (At(x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        if (box.right <= box.left)
            return {0, 0, 0, 0};
        return box;
    }

    kodrin::PixelBuffer buffer;
    HDC dc = nullptr;
};

inline HFONT MakeFont(
    LONG height, const char* face = "MS Sans Serif", LONG weight = FW_NORMAL, bool underline = false)
{
    LOGFONTA lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfUnderline = underline;
    strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// The dialog font: "MS Sans Serif" at 8 points.
inline HFONT DialogFont()
{
    return MakeFont(-11);
}

} // namespace gditest
