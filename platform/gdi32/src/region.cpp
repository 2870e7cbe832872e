#include "region.h"

#include "wingdi.h"

#include <algorithm>

namespace kodrin::gdi {

RECT Normalized(int left, int top, int right, int bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

namespace {

std::vector<RECT> Minus(const std::vector<RECT>& rects, const std::vector<RECT>& cutters)
{
    std::vector<RECT> current = rects;
    std::vector<RECT> next;
    for (const RECT& cutter : cutters) {
        next.clear();
        for (const RECT& r : current)
            rect::AppendDifference(r, cutter, next);
        current.swap(next);
    }
    return current;
}

} // namespace

void Region::Set(const RECT& r)
{
    m_rects.clear();
    if (!IsEmpty(r))
        m_rects.push_back(r);
}

void Region::Intersect(const Region& other)
{
    std::vector<RECT> out;
    for (const RECT& a : m_rects)
        for (const RECT& b : other.m_rects) {
            RECT r = Intersection(a, b);
            if (!IsEmpty(r))
                out.push_back(r);
        }
    m_rects.swap(out);
    Coalesce();
}

void Region::Intersect(const RECT& r)
{
    Intersect(Region(r));
}

void Region::Unite(const Region& other)
{
    std::vector<RECT> added = Minus(other.m_rects, m_rects);
    m_rects.insert(m_rects.end(), added.begin(), added.end());
    Coalesce();
}

void Region::Subtract(const Region& other)
{
    m_rects = Minus(m_rects, other.m_rects);
    Coalesce();
}

void Region::Xor(const Region& other)
{
    std::vector<RECT> mine = Minus(m_rects, other.m_rects);
    std::vector<RECT> theirs = Minus(other.m_rects, m_rects);
    mine.insert(mine.end(), theirs.begin(), theirs.end());
    m_rects.swap(mine);
    Coalesce();
}

void Region::Offset(int dx, int dy)
{
    for (RECT& r : m_rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

RECT Region::Box() const
{
    return rect::Bounds(m_rects);
}

bool Region::Contains(int x, int y) const
{
    return std::any_of(m_rects.begin(), m_rects.end(),
        [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

bool Region::Overlaps(const RECT& r) const
{
    return std::any_of(
        m_rects.begin(), m_rects.end(), [&](const RECT& a) { return !IsEmpty(Intersection(a, r)); });
}

bool Region::SameAs(const Region& other) const
{
    return Minus(m_rects, other.m_rects).empty() && Minus(other.m_rects, m_rects).empty();
}

int Region::Type() const
{
    if (m_rects.empty())
        return NULLREGION;
    return m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Joins rectangles that share a whole edge, so that repeated operations keep the list short and a
// rectangular result has one rectangle.
void Region::Coalesce()
{
    bool merged = true;
    while (merged && m_rects.size() > 1) {
        merged = false;
        for (size_t i = 0; i < m_rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < m_rects.size() && !merged; ++j) {
                RECT& a = m_rects[i];
                const RECT& b = m_rects[j];
                if (a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top)) {
                    a.top = std::min(a.top, b.top);
                    a.bottom = std::max(a.bottom, b.bottom);
                    merged = true;
                } else if (a.top == b.top && a.bottom == b.bottom
                    && (a.right == b.left || b.right == a.left)) {
                    a.left = std::min(a.left, b.left);
                    a.right = std::max(a.right, b.right);
                    merged = true;
                }
                if (merged)
                    m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(j));
            }
    }
}

} // namespace kodrin::gdi
