#include "region.h"

#include <algorithm>

namespace user32 {

bool RectEmpty(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

RECT RectIntersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (RectEmpty(r))
        return RECT{0, 0, 0, 0};
    return r;
}

RECT RectOffset(RECT r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

RECT Region::Bounds() const
{
    if (m_rects.empty())
        return RECT{0, 0, 0, 0};
    RECT b = m_rects.front();
    for (const RECT& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::Contains(POINT pt) const
{
    for (const RECT& r : m_rects) {
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return true;
    }
    return false;
}

// Pieces of `r` outside `hole`, at most four.
static void AppendDifference(const RECT& r, const RECT& hole, std::vector<RECT>& out)
{
    RECT i = RectIntersect(r, hole);
    if (RectEmpty(i)) {
        out.push_back(r);
        return;
    }
    if (r.top < i.top)
        out.push_back({r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom)
        out.push_back({r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left)
        out.push_back({r.left, i.top, i.left, i.bottom});
    if (i.right < r.right)
        out.push_back({i.right, i.top, r.right, i.bottom});
}

void Region::Add(const RECT& r)
{
    if (RectEmpty(r))
        return;
    // Keep the rectangles disjoint: add only the parts not yet covered.
    std::vector<RECT> pieces{r};
    for (const RECT& have : m_rects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            AppendDifference(p, have, next);
        pieces.swap(next);
        if (pieces.empty())
            return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

void Region::AddLoosely(const RECT& r)
{
    Add(r);
    // Many small pieces make every later operation slower; an area to repaint this fragmented is
    // not worth the precision, so it grows to its bounds.
    if (m_rects.size() > 32) {
        RECT b = Bounds();
        m_rects.assign(1, b);
    }
}

void Region::Add(const Region& other)
{
    for (const RECT& r : other.m_rects)
        Add(r);
}

void Region::Subtract(const RECT& r)
{
    if (RectEmpty(r))
        return;
    std::vector<RECT> next;
    for (const RECT& have : m_rects)
        AppendDifference(have, r, next);
    m_rects.swap(next);
}

void Region::Intersect(const RECT& r)
{
    std::vector<RECT> next;
    for (const RECT& have : m_rects) {
        RECT i = RectIntersect(have, r);
        if (!RectEmpty(i))
            next.push_back(i);
    }
    m_rects.swap(next);
}

void Region::Offset(int dx, int dy)
{
    for (RECT& r : m_rects)
        r = RectOffset(r, dx, dy);
}

} // namespace user32
