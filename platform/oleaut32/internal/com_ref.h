// An owned interface pointer for the platform's own code: releases what it holds.
#pragma once

#include "unknwn.h"

#include <utility>

namespace kodrin {

template <class T> class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller already holds.
    static ComRef Adopt(T* p)
    {
        ComRef r;
        r.m_p = p;
        return r;
    }
    ComRef(const ComRef& other)
        : m_p(other.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComRef(ComRef&& other) noexcept
        : m_p(std::exchange(other.m_p, nullptr))
    {
    }
    ComRef& operator=(ComRef other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~ComRef()
    {
        if (m_p)
            m_p->Release();
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out parameters: drops what is held and hands out the slot.
    T** put()
    {
        *this = ComRef();
        return &m_p;
    }
    T* detach() { return std::exchange(m_p, nullptr); }

private:
    T* m_p = nullptr;
};

} // namespace kodrin
