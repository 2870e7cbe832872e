// A sequence with a movable hole: inserting or erasing near the last change costs only the distance
// moved, so a pass of insertions down a large document stays linear. The items are plain values
// kept in one block that grows with realloc, which moves a large block's pages rather than copying
// them: a document of millions of lines grows without holding its store twice.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T> class CGapVector {
    static_assert(std::is_trivially_copyable_v<T>, "items are moved as bytes");

public:
    CGapVector() = default;
    ~CGapVector() { std::free(m_items); }
    CGapVector(const CGapVector& other) { *this = other; }
    CGapVector& operator=(const CGapVector& other)
    {
        if (this == &other)
            return *this;
        T* items = other.m_capacity ? static_cast<T*>(std::malloc(other.m_capacity * sizeof(T))) : nullptr;
        if (other.m_capacity && !items)
            throw std::bad_alloc();
        if (items)
            std::memcpy(items, other.m_items, other.m_capacity * sizeof(T));
        std::free(m_items);
        m_items = items;
        m_capacity = other.m_capacity;
        m_gapStart = other.m_gapStart;
        m_gapEnd = other.m_gapEnd;
        return *this;
    }
    CGapVector(CGapVector&& other) noexcept { swap(other); }
    CGapVector& operator=(CGapVector&& other) noexcept
    {
        swap(other);
        return *this;
    }

    size_t size() const { return m_capacity - (m_gapEnd - m_gapStart); }
    bool empty() const { return size() == 0; }

    T& operator[](size_t index) { return m_items[Physical(index)]; }
    const T& operator[](size_t index) const { return m_items[Physical(index)]; }

    void clear()
    {
        std::free(m_items);
        m_items = nullptr;
        m_capacity = m_gapStart = m_gapEnd = 0;
    }

    void push_back(T value) { insert(size(), value); }

    // Room for `count` items in all, so that pushing that many moves nothing.
    void reserve(size_t count)
    {
        if (count > m_capacity)
            Grow(count - size() - (m_gapEnd - m_gapStart));
    }

    void insert(size_t index, T value)
    {
        assert(index <= size());
        MoveGapTo(index);
        if (m_gapStart == m_gapEnd)
            Grow(1);
        m_items[m_gapStart++] = value;
    }

    // Inserts `count` default items at `index` and returns the index of the first.
    size_t insert_many(size_t index, size_t count)
    {
        assert(index <= size());
        MoveGapTo(index);
        if (m_gapEnd - m_gapStart < count)
            Grow(count);
        std::fill(m_items + m_gapStart, m_items + m_gapStart + count, T());
        m_gapStart += count;
        return index;
    }

    void erase(size_t index, size_t count = 1)
    {
        assert(index + count <= size());
        MoveGapTo(index);
        m_gapEnd += count;
    }

private:
    void swap(CGapVector& other) noexcept
    {
        std::swap(m_items, other.m_items);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_gapStart, other.m_gapStart);
        std::swap(m_gapEnd, other.m_gapEnd);
    }

    size_t Physical(size_t index) const
    {
        return index < m_gapStart ? index : index + (m_gapEnd - m_gapStart);
    }

    void MoveGapTo(size_t index)
    {
        if (index < m_gapStart) {
            size_t count = m_gapStart - index;
            std::memmove(m_items + m_gapEnd - count, m_items + index, count * sizeof(T));
            m_gapStart -= count;
            m_gapEnd -= count;
        } else if (index > m_gapStart) {
            size_t count = index - m_gapStart;
            std::memmove(m_items + m_gapStart, m_items + m_gapEnd, count * sizeof(T));
            m_gapStart += count;
            m_gapEnd += count;
        }
    }

    // An eighth more at least: growth stays rare, and a large store does not grow by half again.
    void Grow(size_t atLeast)
    {
        size_t grow = std::max(atLeast, std::max<size_t>(64, m_capacity / 8));
        size_t tail = m_capacity - m_gapEnd;
        auto* items = static_cast<T*>(std::realloc(m_items, (m_capacity + grow) * sizeof(T)));
        if (!items)
            throw std::bad_alloc();
        m_items = items;
        std::memmove(m_items + m_gapEnd + grow, m_items + m_gapEnd, tail * sizeof(T));
        m_gapEnd += grow;
        m_capacity += grow;
    }

    T* m_items = nullptr;
    size_t m_capacity = 0;
    size_t m_gapStart = 0;
    size_t m_gapEnd = 0;
};
