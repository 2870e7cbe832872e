// A sequence with a movable hole: inserting or erasing near the last change costs only the distance
// moved, so a pass of insertions down a large document stays linear.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class CGapVector {
public:
    size_t size() const { return m_items.size() - (m_gapEnd - m_gapStart); }
    bool empty() const { return size() == 0; }

    T& operator[](size_t index) { return m_items[Physical(index)]; }
    const T& operator[](size_t index) const { return m_items[Physical(index)]; }

    void clear()
    {
        m_items.clear();
        m_gapStart = m_gapEnd = 0;
    }

    void push_back(T value) { insert(size(), std::move(value)); }

    // Room for `count` items in all, so that pushing that many moves nothing.
    void reserve(size_t count)
    {
        size_t free = m_gapEnd - m_gapStart;
        if (count > size() + free)
            Grow(count - size() - free);
    }

    void insert(size_t index, T value)
    {
        assert(index <= size());
        MoveGapTo(index);
        if (m_gapStart == m_gapEnd)
            Grow(1);
        m_items[m_gapStart++] = std::move(value);
    }

    // Inserts `count` default items at `index` and returns the index of the first.
    size_t insert_many(size_t index, size_t count)
    {
        assert(index <= size());
        MoveGapTo(index);
        if (m_gapEnd - m_gapStart < count)
            Grow(count);
        for (size_t i = 0; i < count; ++i)
            m_items[m_gapStart + i] = T();
        m_gapStart += count;
        return index;
    }

    void erase(size_t index, size_t count = 1)
    {
        assert(index + count <= size());
        MoveGapTo(index);
        for (size_t i = 0; i < count; ++i)
            m_items[m_gapEnd + i] = T();
        m_gapEnd += count;
    }

private:
    size_t Physical(size_t index) const { return index < m_gapStart ? index : index + (m_gapEnd - m_gapStart); }

    void MoveGapTo(size_t index)
    {
        // An empty gap is anywhere already; moving items onto themselves would empty them.
        if (m_gapStart == m_gapEnd) {
            m_gapStart = m_gapEnd = index;
            return;
        }
        if (index < m_gapStart) {
            size_t count = m_gapStart - index;
            for (size_t i = 0; i < count; ++i)
                m_items[m_gapEnd - 1 - i] = std::move(m_items[m_gapStart - 1 - i]);
            m_gapStart -= count;
            m_gapEnd -= count;
        } else if (index > m_gapStart) {
            size_t count = index - m_gapStart;
            for (size_t i = 0; i < count; ++i)
                m_items[m_gapStart + i] = std::move(m_items[m_gapEnd + i]);
            m_gapStart += count;
            m_gapEnd += count;
        }
    }

    void Grow(size_t atLeast)
    {
        size_t tail = m_items.size() - m_gapEnd;
        size_t grow = std::max(atLeast, std::max<size_t>(64, m_items.size() / 2));
        // Exactly this much: a vector left to grow itself would double a large document's store.
        m_items.reserve(m_items.size() + grow);
        m_items.resize(m_items.size() + grow);
        for (size_t i = 0; i < tail; ++i)
            m_items[m_items.size() - 1 - i] = std::move(m_items[m_gapEnd + tail - 1 - i]);
        m_gapEnd += grow;
    }

    std::vector<T> m_items;
    size_t m_gapStart = 0;
    size_t m_gapEnd = 0;
};
