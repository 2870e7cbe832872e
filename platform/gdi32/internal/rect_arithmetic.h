// Rectangle arithmetic on RECTs that include their left and top edges and exclude their right and
// bottom ones, shared by gdi32's regions and user32's update and visible regions.
#pragma once

#include "windef.h"

#include <algorithm>
#include <vector>

namespace kodrin::rect {

inline bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The common part, or the empty rectangle at the origin.
inline RECT Intersection(const RECT& a, const RECT& b)
{
    RECT r {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? RECT {0, 0, 0, 0} : r;
}

// Appends the parts of `a` outside `hole`: at most four disjoint rectangles, the full-width bands
// above and below the hole first, then the pieces beside it.
inline void AppendDifference(const RECT& a, const RECT& hole, std::vector<RECT>& out)
{
    RECT cut = Intersection(a, hole);
    if (IsEmpty(cut)) {
        out.push_back(a);
        return;
    }
    if (a.top < cut.top)
        out.push_back({a.left, a.top, a.right, cut.top});
    if (cut.bottom < a.bottom)
        out.push_back({a.left, cut.bottom, a.right, a.bottom});
    if (a.left < cut.left)
        out.push_back({a.left, cut.top, cut.left, cut.bottom});
    if (cut.right < a.right)
        out.push_back({cut.right, cut.top, a.right, cut.bottom});
}

// The smallest rectangle holding all of them; empty at the origin for none.
inline RECT Bounds(const std::vector<RECT>& rects)
{
    if (rects.empty())
        return {0, 0, 0, 0};
    RECT box = rects.front();
    for (const RECT& r : rects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

} // namespace kodrin::rect
