#include "region.h"

#include <algorithm>

namespace user32 {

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
    return kodrin::rect::Bounds(m_rects);
}

bool Region::Contains(POINT pt) const
{
    for (const RECT& r : m_rects) {
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return true;
    }
    return false;
}

void Region::Add(const RECT& r)
{
    if (IsEmpty(r))
        return;
    // Keep the rectangles disjoint: add only the parts not yet covered.
    std::vector<RECT> pieces {r};
    for (const RECT& have : m_rects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            kodrin::rect::AppendDifference(p, have, next);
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
    if (IsEmpty(r))
        return;
    std::vector<RECT> next;
    for (const RECT& have : m_rects)
        kodrin::rect::AppendDifference(have, r, next);
    m_rects.swap(next);
}

void Region::Intersect(const RECT& r)
{
    std::vector<RECT> next;
    for (const RECT& have : m_rects) {
        RECT i = Intersection(have, r);
        if (!IsEmpty(i))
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
