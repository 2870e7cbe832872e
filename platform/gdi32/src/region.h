// A region: a set of pixels kept as disjoint rectangles.
#pragma once

#include "rect_arithmetic.h"
#include "windef.h"

#include <vector>

namespace kodrin::gdi {

using rect::Intersection;
using rect::IsEmpty;
RECT Normalized(int left, int top, int right, int bottom);

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r) { Set(r); }

    void Set(const RECT& r);
    void Clear() { m_rects.clear(); }
    const std::vector<RECT>& rects() const { return m_rects; }
    bool empty() const { return m_rects.empty(); }

    void Intersect(const Region& other);
    void Intersect(const RECT& r);
    void Unite(const Region& other);
    void Subtract(const Region& other);
    void Exclude(const Region& other) { Subtract(other); }
    void Xor(const Region& other);
    void Offset(int dx, int dy);

    RECT Box() const;
    bool Contains(int x, int y) const;
    bool Overlaps(const RECT& r) const;
    bool SameAs(const Region& other) const;
    int Type() const; // NULLREGION, SIMPLEREGION or COMPLEXREGION

private:
    void Coalesce();
    std::vector<RECT> m_rects;
};

} // namespace kodrin::gdi
