// _com_ptr_t: the compiler's smart interface pointer. Using a null pointer raises _com_error(E_POINTER).
#pragma once

#include "comutil.h"

#include <type_traits>
#include <memory>
#include <utility>

// Names an interface and its id for _com_ptr_t.
template <class _Interface, const IID* _IID> class _com_IIID {
public:
    typedef _Interface Interface;
    static const IID& GetIID() noexcept { return *_IID; }
};

template <class _IIID> class _com_ptr_t {
public:
    typedef _IIID ThisIIID;
    typedef typename _IIID::Interface Interface;

    static const IID& GetIID() noexcept { return ThisIIID::GetIID(); }

    _com_ptr_t() noexcept = default;
    // Also takes nullptr, NULL and 0.
    _com_ptr_t(Interface* p) noexcept
        : m_pInterface(p)
    {
        _AddRef();
    }
    _com_ptr_t(Interface* p, bool fAddRef) noexcept
        : m_pInterface(p)
    {
        if (fAddRef)
            _AddRef();
    }
    _com_ptr_t(const _com_ptr_t& p) noexcept
        : m_pInterface(p.m_pInterface)
    {
        _AddRef();
    }
    _com_ptr_t(_com_ptr_t&& p) noexcept
        : m_pInterface(p.m_pInterface)
    {
        p.m_pInterface = nullptr;
    }

    // From another interface: QueryInterface. An object without this interface gives a null
    // pointer; any other failure raises _com_error.
    template <class Other, class = std::enable_if_t<!std::is_same_v<Other, Interface>>> _com_ptr_t(Other* p)
    {
        _QueryFrom(p);
    }
    template <class OtherIID, class = std::enable_if_t<!std::is_same_v<OtherIID, ThisIIID>>>
    _com_ptr_t(const _com_ptr_t<OtherIID>& p)
    {
        _QueryFrom(p.GetInterfacePtr());
    }
    // The interface of a VT_UNKNOWN or VT_DISPATCH variant.
    _com_ptr_t(const _variant_t& v)
    {
        if (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) {
            _QueryFrom(v.punkVal);
            return;
        }
        IUnknown* unknown = static_cast<IUnknown*>(v);
        _QueryFrom(unknown);
        if (unknown)
            unknown->Release();
    }
    // A new object of the class, created as CreateInstance does.
    explicit _com_ptr_t(const CLSID& clsid, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL)
    {
        HRESULT hr = CreateInstance(clsid, pOuter, dwClsContext);
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
    }

    ~_com_ptr_t() { _Release(); }

    _com_ptr_t& operator=(const _com_ptr_t& p) noexcept { return *this = p.m_pInterface; }
    _com_ptr_t& operator=(_com_ptr_t&& p) noexcept
    {
        if (this != std::addressof(p)) {
            _Release();
            m_pInterface = p.m_pInterface;
            p.m_pInterface = nullptr;
        }
        return *this;
    }
    _com_ptr_t& operator=(Interface* p) noexcept
    {
        if (p != m_pInterface) {
            Interface* old = m_pInterface;
            m_pInterface = p;
            _AddRef();
            if (old)
                old->Release();
        }
        return *this;
    }
    template <class Other, class = std::enable_if_t<!std::is_same_v<Other, Interface>>>
    _com_ptr_t& operator=(Other* p)
    {
        _com_ptr_t fresh(p);
        return *this = std::move(fresh);
    }
    template <class OtherIID, class = std::enable_if_t<!std::is_same_v<OtherIID, ThisIIID>>>
    _com_ptr_t& operator=(const _com_ptr_t<OtherIID>& p)
    {
        return *this = p.GetInterfacePtr();
    }

    // Releases what is held, then creates a new object of the class and asks it for this interface.
    HRESULT CreateInstance(
        const CLSID& rclsid, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept
    {
        _Release();
        return CoCreateInstance(
            rclsid, pOuter, dwClsContext, GetIID(), reinterpret_cast<void**>(&m_pInterface));
    }
    // By "{…}" class id text or by ProgID.
    HRESULT CreateInstance(
        LPCOLESTR clsidString, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept
    {
        if (!clsidString)
            return E_INVALIDARG;
        CLSID clsid;
        HRESULT hr = CLSIDFromString(clsidString, &clsid);
        if (FAILED(hr)) {
            _Release();
            return hr;
        }
        return CreateInstance(clsid, pOuter, dwClsContext);
    }
    HRESULT CreateInstance(
        LPCSTR clsidStringA, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept
    {
        if (!clsidStringA)
            return E_INVALIDARG;
        BSTR wide = nullptr;
        try {
            wide = _com_util::ConvertStringToBSTR(clsidStringA);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        HRESULT hr = CreateInstance(static_cast<LPCOLESTR>(wide), pOuter, dwClsContext);
        SysFreeString(wide);
        return hr;
    }

    void Attach(Interface* p) noexcept
    {
        _Release();
        m_pInterface = p;
    }
    void Attach(Interface* p, bool fAddRef) noexcept
    {
        _Release();
        m_pInterface = p;
        if (fAddRef)
            _AddRef();
    }
    Interface* Detach() noexcept
    {
        Interface* p = m_pInterface;
        m_pInterface = nullptr;
        return p;
    }
    void AddRef()
    {
        if (!m_pInterface)
            _com_issue_error(E_POINTER);
        m_pInterface->AddRef();
    }
    void Release()
    {
        if (!m_pInterface)
            _com_issue_error(E_POINTER);
        m_pInterface->Release();
        m_pInterface = nullptr;
    }

    Interface* GetInterfacePtr() const noexcept { return m_pInterface; }
    Interface*& GetInterfacePtr() noexcept { return m_pInterface; }
    operator Interface*() const noexcept { return m_pInterface; }
    Interface& operator*() const
    {
        if (!m_pInterface)
            _com_issue_error(E_POINTER);
        return *m_pInterface;
    }
    Interface* operator->() const
    {
        if (!m_pInterface)
            _com_issue_error(E_POINTER);
        return m_pInterface;
    }
    // An out slot for a call that fills in a new reference: what was held is released first.
    Interface** operator&() noexcept
    {
        _Release();
        return &m_pInterface;
    }
    explicit operator bool() const noexcept { return m_pInterface != nullptr; }
    bool operator!() const noexcept { return m_pInterface == nullptr; }

    bool operator==(Interface* p) const noexcept { return m_pInterface == p; }
    bool operator!=(Interface* p) const noexcept { return m_pInterface != p; }
    bool operator==(const _com_ptr_t& p) const noexcept { return m_pInterface == p.m_pInterface; }
    bool operator!=(const _com_ptr_t& p) const noexcept { return m_pInterface != p.m_pInterface; }

    template <class Q> HRESULT QueryInterface(const IID& iid, Q*& p) const
    {
        if (!m_pInterface)
            return E_POINTER;
        return m_pInterface->QueryInterface(iid, reinterpret_cast<void**>(&p));
    }
    template <class Q> HRESULT QueryInterface(const IID& iid, Q** p) const
    {
        if (!m_pInterface)
            return E_POINTER;
        return m_pInterface->QueryInterface(iid, reinterpret_cast<void**>(p));
    }

private:
    void _AddRef() noexcept
    {
        if (m_pInterface)
            m_pInterface->AddRef();
    }
    void _Release() noexcept
    {
        if (m_pInterface) {
            Interface* p = m_pInterface;
            m_pInterface = nullptr;
            p->Release();
        }
    }
    template <class Other> void _QueryFrom(Other* p)
    {
        m_pInterface = nullptr;
        if (!p)
            return;
        HRESULT hr = p->QueryInterface(GetIID(), reinterpret_cast<void**>(&m_pInterface));
        if (FAILED(hr)) {
            m_pInterface = nullptr;
            if (hr != E_NOINTERFACE)
                _com_issue_error(hr);
        }
    }

    Interface* m_pInterface = nullptr;
};

// IFooPtr for interface IFoo: _COM_SMARTPTR_TYPEDEF(IFoo, __uuidof(IFoo)).
#define _COM_SMARTPTR_TYPEDEF(Interface, IID) typedef _com_ptr_t<_com_IIID<Interface, &IID>> Interface##Ptr
