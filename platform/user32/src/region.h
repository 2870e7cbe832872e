// A set of pixels kept as non-overlapping rectangles: update regions, visible regions, dirty screen
// areas. Small on purpose; windows hold a handful of rectangles at a time.
#pragma once

#include <rect_arithmetic.h>
#include <windef.h>

#include <vector>

namespace user32 {

using kodrin::rect::Intersection;
using kodrin::rect::IsEmpty;
RECT RectOffset(RECT r, int dx, int dy);

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r) { Add(r); }

    bool Empty() const { return m_rects.empty(); }
    const std::vector<RECT>& Rects() const { return m_rects; }
    RECT Bounds() const;
    bool Contains(POINT pt) const;

    void Clear() { m_rects.clear(); }
    void Add(const RECT& r);
    void Add(const Region& other);
    // For areas to repaint: may cover more than asked, never less.
    void AddLoosely(const RECT& r);
    void Subtract(const RECT& r);
    void Intersect(const RECT& r);
    void Offset(int dx, int dy);

private:
    std::vector<RECT> m_rects;
};

} // namespace user32
