// ATL 3.0's base: critical sections and threading models, CComPtr, CComBSTR, CComVariant, CRegKey,
// the object map and the module record CComModule.
//
// Header-only. A module that uses it declares its one module record after this header and before
// atlcom.h, as ATL programs do:
//     #include <atlbase.h>
//     extern CComModule _Module;
//     #include <atlcom.h>
// and links ole32, oleaut32, advapi32 and kernel32.
#pragma once

#include "winbase.h"
#include "winreg.h"
#include "ole2.h"
#include "olectl.h"

#include <atomic>
#include <new>

// The argument is dropped unevaluated, so an expression with a side effect must not be placed
// inside.
#define ATLASSERT(expr) ((void)0)
#define ATLTRACE(...) ((void)0)
#define ATL_NO_VTABLE
#define ATLAPI STDAPI
#define ATLAPI_(x) STDAPI_(x)
#define _ATL_IIDOF(x) __uuidof(x)

// ---- Critical sections and threading models ------------------------------------------------------

class CComCriticalSection {
public:
    void Lock() { EnterCriticalSection(&m_sec); }
    void Unlock() { LeaveCriticalSection(&m_sec); }
    // Has to run before the first Lock, and Term after the last Unlock; neither happens by itself
    // here, unlike in CComAutoCriticalSection.
    void Init() { InitializeCriticalSection(&m_sec); }
    void Term() { DeleteCriticalSection(&m_sec); }
    CRITICAL_SECTION m_sec;
};

// A lock that is ready for use from construction to destruction. Copying is deleted because a
// critical section cannot be duplicated byte by byte.
class CComAutoCriticalSection {
public:
    CComAutoCriticalSection() { InitializeCriticalSection(&m_sec); }
    ~CComAutoCriticalSection() { DeleteCriticalSection(&m_sec); }
    CComAutoCriticalSection(const CComAutoCriticalSection&) = delete;
    CComAutoCriticalSection& operator=(const CComAutoCriticalSection&) = delete;
    void Lock() { EnterCriticalSection(&m_sec); }
    void Unlock() { LeaveCriticalSection(&m_sec); }
    CRITICAL_SECTION m_sec;
};

class CComFakeCriticalSection {
public:
    void Lock() { }
    void Unlock() { }
    void Init() { }
    void Term() { }
};

// Interlocked counting with locks that do nothing: for objects whose reference count is shared
// between threads but whose other state needs no lock.
class CComMultiThreadModelNoCS {
public:
    static ULONG WINAPI Increment(LPLONG p) { return InterlockedIncrement(p); }
    static ULONG WINAPI Decrement(LPLONG p) { return InterlockedDecrement(p); }
    typedef CComFakeCriticalSection AutoCriticalSection;
    typedef CComFakeCriticalSection CriticalSection;
    typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

// Interlocked counting and real locks. AutoCriticalSection sets itself up, while CriticalSection
// waits for Init.
class CComMultiThreadModel {
public:
    static ULONG WINAPI Increment(LPLONG p) { return InterlockedIncrement(p); }
    static ULONG WINAPI Decrement(LPLONG p) { return InterlockedDecrement(p); }
    typedef CComAutoCriticalSection AutoCriticalSection;
    typedef CComCriticalSection CriticalSection;
    typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

// Plain increments and empty locks, correct as long as one thread at a time touches the count.
class CComSingleThreadModel {
public:
    static ULONG WINAPI Increment(LPLONG p) { return ++(*p); }
    static ULONG WINAPI Decrement(LPLONG p) { return --(*p); }
    typedef CComFakeCriticalSection AutoCriticalSection;
    typedef CComFakeCriticalSection CriticalSection;
    typedef CComSingleThreadModel ThreadModelNoCS;
};

// Objects are free-threaded unless the module says otherwise, as in ATL.
#if defined(_ATL_SINGLE_THREADED)
typedef CComSingleThreadModel CComObjectThreadModel;
typedef CComSingleThreadModel CComGlobalsThreadModel;
#elif defined(_ATL_APARTMENT_THREADED)
// Objects stay on one thread and count plainly, but globals are still reached from several threads
// and keep the interlocked model.
typedef CComSingleThreadModel CComObjectThreadModel;
typedef CComMultiThreadModel CComGlobalsThreadModel;
#else
typedef CComMultiThreadModel CComObjectThreadModel;
typedef CComMultiThreadModel CComGlobalsThreadModel;
#endif

// ---- Connection helpers --------------------------------------------------------------------------

// The connection point for iid of the object pUnkCP, through its container; a reference for the caller.
inline HRESULT AtlFindConnectionPoint(IUnknown* pUnkCP, const IID& iid, IConnectionPoint** point)
{
    if (!pUnkCP)
        return E_INVALIDARG;
    IConnectionPointContainer* container = nullptr;
    HRESULT hr = pUnkCP->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(hr))
        return hr;
    hr = container->FindConnectionPoint(iid, point);
    // The container was needed just for the lookup; the connection point carries its own
    // reference.
    container->Release();
    return hr;
}

// Subscribes pUnk to the connection point for iid of the object pUnkCP; the cookie goes to *pdw.
inline HRESULT WINAPI AtlAdvise(IUnknown* pUnkCP, IUnknown* pUnk, const IID& iid, LPDWORD pdw)
{
    IConnectionPoint* point = nullptr;
    HRESULT hr = AtlFindConnectionPoint(pUnkCP, iid, &point);
    if (FAILED(hr))
        return hr;
    // The cookie is the sole handle on this subscription: the caller keeps it and passes it to
    // AtlUnadvise with the same iid.
    hr = point->Advise(pUnk, pdw);
    point->Release();
    return hr;
}

// Ends a subscription made by AtlAdvise, looking the connection point up afresh, so nothing but
// the cookie has to be kept between the two calls.
inline HRESULT WINAPI AtlUnadvise(IUnknown* pUnkCP, const IID& iid, DWORD dw)
{
    IConnectionPoint* point = nullptr;
    HRESULT hr = AtlFindConnectionPoint(pUnkCP, iid, &point);
    if (FAILED(hr))
        return hr;
    hr = point->Unadvise(dw);
    point->Release();
    return hr;
}

// ---- CComPtr and CComQIPtr -----------------------------------------------------------------------

template <class T> class CComPtr {
public:
    typedef T _PtrClass;

    CComPtr() noexcept = default;
    CComPtr(T* lp) noexcept
        : p(lp)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& lp) noexcept
        : CComPtr(lp.p)
    {
    }
    ~CComPtr() { Release(); }

    // The new object is referenced before the old one is released, so assigning the pointer
    // already held cannot destroy the object. p is changed before the old object's Release, which
    // may run code that looks at this pointer again.
    CComPtr& operator=(T* lp) noexcept
    {
        if (lp)
            lp->AddRef();
        T* old = p;
        p = lp;
        if (old)
            old->Release();
        return *this;
    }
    CComPtr& operator=(const CComPtr& lp) noexcept { return *this = lp.p; }

    // Lends the pointer without adding a reference, so it is good for as long as something else
    // keeps the object alive.
    operator T*() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    T* operator->() const noexcept { return p; }
    // An out slot for a call that writes a new reference: what was held is released first.
    T** operator&() noexcept
    {
        // Taking the address therefore empties the pointer, even if the caller meant just to look
        // at it.
        Release();
        return &p;
    }
    bool operator!() const noexcept { return p == nullptr; }
    bool operator==(T* pT) const noexcept { return p == pT; }
    bool operator!=(T* pT) const noexcept { return p != pT; }
    bool operator<(T* pT) const noexcept { return p < pT; }

    void Release() noexcept
    {
        T* old = p;
        if (old) {
            p = nullptr;
            old->Release();
        }
    }
    void Attach(T* p2) noexcept
    {
        Release();
        p = p2;
    }
    T* Detach() noexcept
    {
        T* pt = p;
        p = nullptr;
        return pt;
    }
    HRESULT CopyTo(T** ppT) const noexcept
    {
        if (!ppT)
            return E_POINTER;
        *ppT = p;
        if (p)
            p->AddRef();
        return S_OK;
    }
    // Same object: their IUnknowns are the same pointer.
    bool IsEqualObject(IUnknown* pOther) const noexcept
    {
        if (!p && !pOther)
            return true;
        if (!p || !pOther)
            return false;
        IUnknown* mine = nullptr;
        IUnknown* theirs = nullptr;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine));
        pOther->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs));
        bool same = mine && mine == theirs;
        if (mine)
            mine->Release();
        if (theirs)
            theirs->Release();
        return same;
    }
    template <class Q> HRESULT QueryInterface(Q** pp) const noexcept
    {
        if (!p)
            return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }
    HRESULT CoCreateInstance(
        REFCLSID rclsid, LPUNKNOWN pUnkOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept
    {
        Release();
        return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, __uuidof(T), reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(
        LPCOLESTR szProgID, LPUNKNOWN pUnkOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept
    {
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(szProgID, &clsid);
        if (FAILED(hr))
            return hr;
        return CoCreateInstance(clsid, pUnkOuter, dwClsContext);
    }
    HRESULT Advise(IUnknown* pUnk, const IID& iid, LPDWORD pdw) noexcept
    {
        return AtlAdvise(p, pUnk, iid, pdw);
    }

    // Null, or a pointer that carries one reference owned by this object.
    T* p = nullptr;
};

// A CComPtr that asks for its interface when given another one.
template <class T, const IID* piid = &__uuidof(T)> class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(T* lp) noexcept
        : CComPtr<T>(lp)
    {
    }
    CComQIPtr(const CComQIPtr& lp) noexcept
        : CComPtr<T>(lp.p)
    {
    }
    CComQIPtr(IUnknown* lp) noexcept { Query(lp); }
    CComQIPtr& operator=(T* lp) noexcept
    {
        CComPtr<T>::operator=(lp);
        return *this;
    }
    CComQIPtr& operator=(const CComQIPtr& lp) noexcept
    {
        CComPtr<T>::operator=(lp.p);
        return *this;
    }
    CComQIPtr& operator=(IUnknown* lp) noexcept
    {
        T* old = this->p;
        this->p = nullptr;
        Query(lp);
        if (old)
            old->Release();
        return *this;
    }

private:
    void Query(IUnknown* lp) noexcept
    {
        if (lp && FAILED(lp->QueryInterface(*piid, reinterpret_cast<void**>(&this->p))))
            this->p = nullptr;
    }
};

// ---- CComBSTR ------------------------------------------------------------------------------------

class CComBSTR {
public:
    CComBSTR() noexcept = default;
    explicit CComBSTR(int nSize)
        : m_str(SysAllocStringLen(nullptr, static_cast<UINT>(nSize)))
    {
    }
    CComBSTR(int nSize, LPCOLESTR sz)
        : m_str(SysAllocStringLen(sz, static_cast<UINT>(nSize)))
    {
    }
    CComBSTR(LPCOLESTR pSrc)
        : m_str(SysAllocString(pSrc))
    {
    }
    CComBSTR(LPCSTR pSrc)
        : m_str(FromAnsi(pSrc))
    {
    }
    CComBSTR(const CComBSTR& src)
        : m_str(src.Copy())
    {
    }
    CComBSTR(REFGUID src)
    {
        OLECHAR text[CHARS_IN_GUID];
        StringFromGUID2(src, text, CHARS_IN_GUID);
        m_str = SysAllocString(text);
    }
    ~CComBSTR() { SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& src)
    {
        // Equal pointers mean self-assignment or two null strings, and in the first case freeing
        // m_str would destroy the source.
        if (m_str != src.m_str) {
            SysFreeString(m_str);
            m_str = src.Copy();
        }
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR pSrc)
    {
        // The new string is made before the old one is freed, so pSrc may point into this very
        // string.
        BSTR fresh = SysAllocString(pSrc);
        SysFreeString(m_str);
        m_str = fresh;
        return *this;
    }
    CComBSTR& operator=(LPCSTR pSrc)
    {
        BSTR fresh = FromAnsi(pSrc);
        SysFreeString(m_str);
        m_str = fresh;
        return *this;
    }

    // Read from the string's length prefix, not by looking for a NUL: embedded NULs count, and a
    // null string gives 0.
    unsigned int Length() const noexcept { return SysStringLen(m_str); }
    operator BSTR() const noexcept { return m_str; }
    // Unlike the operator of CComPtr, this releases nothing, so call Empty first if a call is
    // going to store a new string here.
    BSTR* operator&() noexcept { return &m_str; }
    bool operator!() const noexcept { return m_str == nullptr; }
    // Compares lengths and then characters, so text after an embedded NUL matters. A null string
    // equals an empty one, as both have length 0.
    bool operator==(const CComBSTR& other) const noexcept
    {
        UINT n = Length();
        if (n != other.Length())
            return false;
        for (UINT i = 0; i < n; ++i) {
            if (m_str[i] != other.m_str[i])
                return false;
        }
        return true;
    }
    bool operator!=(const CComBSTR& other) const noexcept { return !(*this == other); }

    BSTR Copy() const
    {
        if (!m_str)
            return nullptr;
        return SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), SysStringByteLen(m_str));
    }
    HRESULT CopyTo(BSTR* pbstr) const
    {
        if (!pbstr)
            return E_POINTER;
        *pbstr = Copy();
        return (m_str && !*pbstr) ? E_OUTOFMEMORY : S_OK;
    }
    void Attach(BSTR src)
    {
        if (m_str != src) {
            SysFreeString(m_str);
            m_str = src;
        }
    }
    BSTR Detach() noexcept
    {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    void Empty()
    {
        SysFreeString(m_str);
        m_str = nullptr;
    }
    HRESULT Append(LPCOLESTR lpsz, int nLen)
    {
        if (!lpsz || nLen <= 0)
            return S_OK;
        UINT n = Length();
        BSTR joined = SysAllocStringLen(nullptr, n + static_cast<UINT>(nLen));
        if (!joined)
            return E_OUTOFMEMORY;
        for (UINT i = 0; i < n; ++i)
            joined[i] = m_str[i];
        for (int i = 0; i < nLen; ++i)
            joined[n + static_cast<UINT>(i)] = lpsz[i];
        SysFreeString(m_str);
        m_str = joined;
        return S_OK;
    }
    HRESULT Append(LPCOLESTR lpsz)
    {
        int n = 0;
        while (lpsz && lpsz[n])
            ++n;
        return Append(lpsz, n);
    }
    HRESULT Append(const CComBSTR& bstrSrc)
    {
        return Append(bstrSrc.m_str, static_cast<int>(bstrSrc.Length()));
    }
    HRESULT Append(LPCSTR lpsz)
    {
        CComBSTR wide(lpsz);
        return Append(wide);
    }
    CComBSTR& operator+=(const CComBSTR& bstrSrc)
    {
        Append(bstrSrc);
        return *this;
    }
    // String resource nID of hInst.
    bool LoadString(HINSTANCE hInst, UINT nID)
    {
        char text[512];
        int n = ::LoadStringA(hInst, nID, text, sizeof text);
        Empty();
        if (n <= 0)
            return false;
        m_str = FromAnsi(text);
        return m_str != nullptr;
    }

    // Null, or a string owned by this object and freed in the destructor.
    BSTR m_str = nullptr;

private:
    static BSTR FromAnsi(LPCSTR text)
    {
        if (!text)
            return nullptr;
        int bytes = lstrlenA(text);
        int units = bytes ? MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0) : 0;
        BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(units > 0 ? units : 0));
        if (out && units > 0)
            MultiByteToWideChar(CP_ACP, 0, text, bytes, out, units);
        return out;
    }
};

// ---- CComVariant ---------------------------------------------------------------------------------

class CComVariant : public tagVARIANT {
public:
    CComVariant() noexcept { VariantInit(this); }
    ~CComVariant() { Clear(); }
    CComVariant(const VARIANT& varSrc)
    {
        VariantInit(this);
        InternalCopy(&varSrc);
    }
    CComVariant(const CComVariant& varSrc)
        : CComVariant(static_cast<const VARIANT&>(varSrc))
    {
    }
    CComVariant(LPCOLESTR lpszSrc)
    {
        vt = VT_BSTR;
        bstrVal = SysAllocString(lpszSrc);
        CheckString(lpszSrc != nullptr);
    }
    CComVariant(LPCSTR lpszSrc)
    {
        CComBSTR wide(lpszSrc);
        vt = VT_BSTR;
        bstrVal = wide.Detach();
        CheckString(lpszSrc != nullptr);
    }
    CComVariant(const CComBSTR& bstrSrc)
    {
        vt = VT_BSTR;
        bstrVal = bstrSrc.Copy();
        CheckString(bstrSrc.m_str != nullptr);
    }
    CComVariant(bool bSrc)
    {
        vt = VT_BOOL;
        boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE;
    }
    CComVariant(int nSrc)
    {
        vt = VT_I4;
        lVal = nSrc;
    }
    CComVariant(BYTE nSrc)
    {
        vt = VT_UI1;
        bVal = nSrc;
    }
    CComVariant(short nSrc)
    {
        vt = VT_I2;
        iVal = nSrc;
    }
    // VT_I4 or VT_ERROR.
    CComVariant(long nSrc, VARTYPE vtSrc = VT_I4)
    {
        vt = vtSrc == VT_ERROR ? VT_ERROR : VT_I4;
        lVal = static_cast<LONG>(nSrc);
    }
    CComVariant(float fltSrc)
    {
        vt = VT_R4;
        fltVal = fltSrc;
    }
    CComVariant(double dblSrc)
    {
        vt = VT_R8;
        dblVal = dblSrc;
    }
    CComVariant(IDispatch* pSrc)
    {
        vt = VT_DISPATCH;
        pdispVal = pSrc;
        if (pSrc)
            pSrc->AddRef();
    }
    CComVariant(IUnknown* pSrc)
    {
        vt = VT_UNKNOWN;
        punkVal = pSrc;
        if (pSrc)
            pSrc->AddRef();
    }

    CComVariant& operator=(const CComVariant& varSrc)
    {
        InternalCopy(&varSrc);
        return *this;
    }
    CComVariant& operator=(const VARIANT& varSrc)
    {
        InternalCopy(&varSrc);
        return *this;
    }
    template <class T> CComVariant& operator=(const T& value)
    {
        CComVariant fresh(value);
        Clear();
        *static_cast<VARIANT*>(this) = fresh;
        fresh.vt = VT_EMPTY;
        return *this;
    }

    HRESULT Clear() { return VariantClear(this); }
    HRESULT Copy(const VARIANT* pSrc) { return VariantCopy(this, const_cast<VARIANT*>(pSrc)); }
    // Moves the content without copying: *pSrc ends up VT_EMPTY and this variant frees what it
    // held. If the clearing fails, both stay as they are.
    HRESULT Attach(VARIANT* pSrc)
    {
        HRESULT hr = Clear();
        if (SUCCEEDED(hr)) {
            *static_cast<VARIANT*>(this) = *pSrc;
            pSrc->vt = VT_EMPTY;
        }
        return hr;
    }
    HRESULT Detach(VARIANT* pDest)
    {
        // pDest is cleared first, so it must already be an initialised VARIANT.
        HRESULT hr = VariantClear(pDest);
        if (SUCCEEDED(hr)) {
            *pDest = *this;
            vt = VT_EMPTY;
        }
        return hr;
    }
    HRESULT ChangeType(VARTYPE vtNew, const VARIANT* pSrc = nullptr)
    {
        // Without pSrc the variant is converted in place.
        return VariantChangeType(this, pSrc ? pSrc : this, 0, vtNew);
    }

private:
    void InternalCopy(const VARIANT* pSrc)
    {
        HRESULT hr = Copy(pSrc);
        // Constructors and assignments cannot return an HRESULT, so a failed copy is left in the
        // variant as VT_ERROR with the code.
        if (FAILED(hr)) {
            vt = VT_ERROR;
            scode = hr;
        }
    }
    // A string that could not be allocated leaves the error in the variant, as ATL does.
    void CheckString(bool expected)
    {
        if (expected && !bstrVal) {
            vt = VT_ERROR;
            scode = E_OUTOFMEMORY;
        }
    }
};

// ---- CRegKey -------------------------------------------------------------------------------------

class CRegKey {
public:
    CRegKey() noexcept = default;
    ~CRegKey() { Close(); }
    // Two objects holding one handle would both close it.
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    operator HKEY() const noexcept { return m_hKey; }

    LONG Create(HKEY hKeyParent, LPCTSTR lpszKeyName, LPTSTR lpszClass = nullptr,
        DWORD dwOptions = REG_OPTION_NON_VOLATILE, REGSAM samDesired = KEY_ALL_ACCESS,
        LPSECURITY_ATTRIBUTES lpSecAttr = nullptr, LPDWORD lpdwDisposition = nullptr)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        LONG res = RegCreateKeyExA(
            hKeyParent, lpszKeyName, 0, lpszClass, dwOptions, samDesired, lpSecAttr, &key, &disposition);
        if (lpdwDisposition)
            *lpdwDisposition = disposition;
        if (res == ERROR_SUCCESS) {
            Close();
            m_hKey = key;
        }
        return res;
    }
    LONG Open(HKEY hKeyParent, LPCTSTR lpszKeyName, REGSAM samDesired = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        LONG res = RegOpenKeyExA(hKeyParent, lpszKeyName, 0, samDesired, &key);
        if (res == ERROR_SUCCESS) {
            Close();
            m_hKey = key;
        }
        return res;
    }
    LONG Close() noexcept
    {
        LONG res = ERROR_SUCCESS;
        if (m_hKey) {
            res = RegCloseKey(m_hKey);
            m_hKey = nullptr;
        }
        return res;
    }
    HKEY Detach() noexcept
    {
        HKEY key = m_hKey;
        m_hKey = nullptr;
        return key;
    }
    void Attach(HKEY hKey) noexcept
    {
        Close();
        m_hKey = hKey;
    }

    // A REG_SZ value, stored with its terminating NUL; a null name is the key's default value.
    LONG SetValue(LPCTSTR lpszValue, LPCTSTR lpszValueName = nullptr)
    {
        return RegSetValueExA(m_hKey, lpszValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
            static_cast<DWORD>(lstrlenA(lpszValue) + 1));
    }
    LONG SetValue(DWORD dwValue, LPCTSTR lpszValueName)
    {
        return RegSetValueExA(
            m_hKey, lpszValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(DWORD));
    }
    // Creates the subkey and sets one of its string values.
    LONG SetKeyValue(LPCTSTR lpszKeyName, LPCTSTR lpszValue, LPCTSTR lpszValueName = nullptr)
    {
        CRegKey key;
        LONG res = key.Create(m_hKey, lpszKeyName);
        if (res == ERROR_SUCCESS)
            res = key.SetValue(lpszValue, lpszValueName);
        return res;
    }
    // *pdwCount is the buffer's size in bytes on the way in and the value's on the way out.
    LONG QueryValue(LPTSTR szValue, LPCTSTR lpszValueName, DWORD* pdwCount)
    {
        DWORD type = 0;
        LONG res = RegQueryValueExA(
            m_hKey, lpszValueName, nullptr, &type, reinterpret_cast<LPBYTE>(szValue), pdwCount);
        if (res == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ)
            return ERROR_INVALID_DATA;
        return res;
    }
    LONG QueryValue(DWORD& dwValue, LPCTSTR lpszValueName)
    {
        DWORD type = 0;
        DWORD size = sizeof(DWORD);
        LONG res = RegQueryValueExA(
            m_hKey, lpszValueName, nullptr, &type, reinterpret_cast<LPBYTE>(&dwValue), &size);
        if (res == ERROR_SUCCESS && type != REG_DWORD)
            return ERROR_INVALID_DATA;
        return res;
    }
    LONG DeleteValue(LPCTSTR lpszValue) { return RegDeleteValueA(m_hKey, lpszValue); }
    LONG DeleteSubKey(LPCTSTR lpszSubKey) { return RegDeleteKeyA(m_hKey, lpszSubKey); }

    // Deletes the subkey with everything under it: its first child, again and again until there is
    // none, then the key itself. A failure inside stops the deletion of that key.
    LONG RecurseDeleteKey(LPCTSTR lpszKey)
    {
        CRegKey key;
        // Reading is needed to enumerate the children, writing to delete them.
        LONG res = key.Open(m_hKey, lpszKey, KEY_READ | KEY_WRITE);
        if (res != ERROR_SUCCESS)
            return res;
        char child[256];
        // The index stays 0 because each deletion moves the next child to the front. With children
        // A and B, A is deleted, B becomes number 0 and is deleted, and the next call finds none.
        // Counting upwards would skip B. Any failed enumeration ends the loop.
        while (RegEnumKeyA(key.m_hKey, 0, child, sizeof child) == ERROR_SUCCESS) {
            res = key.RecurseDeleteKey(child);
            if (res != ERROR_SUCCESS)
                return res;
        }
        // Closed first so that this object holds no handle on the key while it is being deleted.
        key.Close();
        return DeleteSubKey(lpszKey);
    }

    HKEY m_hKey = nullptr;
};

// ---- The object map -------------------------------------------------------------------------------

typedef HRESULT(WINAPI _ATL_CREATORFUNC)(void* pv, REFIID riid, LPVOID* ppv);
// Receives the dw that was given to AddTermFunc.
typedef void(WINAPI _ATL_TERMFUNC)(DWORD_PTR dw);

// One creatable class of the module.
struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    HRESULT(WINAPI* pfnUpdateRegistry)(BOOL bRegister); // the class's registration routine
    _ATL_CREATORFUNC* pfnGetClassObject; // creates the class factory
    _ATL_CREATORFUNC* pfnCreateInstance; // creates an instance
    IUnknown* pCF; // the cached class factory
};

struct _ATL_TERMFUNC_ELEM {
    _ATL_TERMFUNC* pFunc;
    DWORD_PTR dw;
    _ATL_TERMFUNC_ELEM* pNext;
};

#define BEGIN_OBJECT_MAP(x) static _ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class)                                                                           \
    {&clsid, &class ::UpdateRegistry, &class ::_ClassFactoryCreatorClass::CreateInstance,                    \
        &class ::_CreatorClass::CreateInstance, nullptr},
#define END_OBJECT_MAP()                                                                                     \
    {                                                                                                        \
        nullptr, nullptr, nullptr, nullptr, nullptr                                                          \
    }                                                                                                        \
    }                                                                                                        \
    ;

// Registry flags of DECLARE_REGISTRY: the class's threading model.
#define THREADFLAGS_APARTMENT 0x1
// Takes precedence over the apartment flag in RegisterClassHelper when both are set.
#define THREADFLAGS_BOTH 0x2
#define AUTPRXFLAG 0x4

// ---- The module record -----------------------------------------------------------------------------

class CComModule {
public:
    // Leaves the two locks uninitialised, so Init has to run before AddTermFunc, GetClassObject or
    // Term.
    CComModule() = default;
    CComModule(const CComModule&) = delete;
    CComModule& operator=(const CComModule&) = delete;

    // Fills the record: the class table, the module's handle, a zero lock count, the two locks and an
    // empty list of termination callbacks.
    HRESULT Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h, const GUID* plibid = nullptr)
    {
        m_pObjMap = p;
        m_hInst = m_hInstResource = m_hInstTypeLib = h;
        // m_libid is static: without plibid it keeps whatever value it had.
        if (plibid)
            m_libid = *plibid;
        m_nLockCnt = 0;
        InitializeCriticalSection(&m_csObjMap);
        InitializeCriticalSection(&m_csTypeInfoHolder);
        m_pTermFuncs = nullptr;
        return S_OK;
    }

    // Releases the cached class factories, deletes the locks, then runs the termination callbacks
    // from the head of the list.
    void Term()
    {
        for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry && entry->pclsid; ++entry) {
            IUnknown* factory = entry->pCF;
            // The entry is emptied before the factory is released, so the table does not point at
            // an object that may be going away.
            entry->pCF = nullptr;
            if (factory)
                factory->Release();
        }
        // The locks are gone before the callbacks run, so a callback must not call AddTermFunc or
        // GetClassObject.
        DeleteCriticalSection(&m_csObjMap);
        DeleteCriticalSection(&m_csTypeInfoHolder);
        _ATL_TERMFUNC_ELEM* node = m_pTermFuncs;
        // The list is detached from the record first and then walked through node. As AddTermFunc
        // inserts at the head, the callback added last runs first.
        m_pTermFuncs = nullptr;
        while (node) {
            node->pFunc(node->dw);
            _ATL_TERMFUNC_ELEM* next = node->pNext;
            delete node;
            node = next;
        }
    }

    // A callback for Term, put at the head of the list.
    HRESULT AddTermFunc(_ATL_TERMFUNC* pFunc, DWORD_PTR dw)
    {
        auto* node = new (std::nothrow) _ATL_TERMFUNC_ELEM {pFunc, dw, nullptr};
        if (!node)
            return E_OUTOFMEMORY;
        EnterCriticalSection(&m_csTypeInfoHolder);
        node->pNext = m_pTermFuncs;
        m_pTermFuncs = node;
        LeaveCriticalSection(&m_csTypeInfoHolder);
        return S_OK;
    }

    // Returns the new count. Calls to Lock and Unlock must balance for GetLockCount to come back
    // to zero.
    LONG Lock() { return InterlockedIncrement(&m_nLockCnt); }
    LONG Unlock() { return InterlockedDecrement(&m_nLockCnt); }
    LONG GetLockCount() { return __atomic_load_n(&m_nLockCnt, __ATOMIC_SEQ_CST); }

    HINSTANCE GetModuleInstance() { return m_hInst; }
    HINSTANCE GetResourceInstance() { return m_hInstResource; }
    HINSTANCE GetTypeLibInstance() { return m_hInstTypeLib; }

    // DllGetClassObject: the first entry for the class that can make a factory answers. Its factory
    // is made once, under the class-table lock, with a second look inside the lock.
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        HRESULT hr = S_OK;
        for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry && entry->pclsid; ++entry) {
            if (!entry->pfnGetClassObject || !IsEqualCLSID(rclsid, *entry->pclsid))
                continue;
            IUnknown* factory = __atomic_load_n(&entry->pCF, __ATOMIC_ACQUIRE);
            if (!factory) {
                EnterCriticalSection(&m_csObjMap);
                factory = entry->pCF;
                if (!factory) {
                    hr = entry->pfnGetClassObject(reinterpret_cast<void*>(entry->pfnCreateInstance),
                        IID_IUnknown, reinterpret_cast<void**>(&factory));
                    if (SUCCEEDED(hr))
                        __atomic_store_n(&entry->pCF, factory, __ATOMIC_RELEASE);
                    else
                        factory = nullptr;
                }
                LeaveCriticalSection(&m_csObjMap);
            }
            if (factory)
                hr = factory->QueryInterface(riid, ppv);
            break;
        }
        if (!*ppv && hr == S_OK)
            hr = CLASS_E_CLASSNOTAVAILABLE;
        return hr;
    }

    // Each class's registration routine, stopping at the first failure; then, when asked, the type
    // library.
    HRESULT RegisterServer(BOOL bRegTypeLib = FALSE, const CLSID* pCLSID = nullptr)
    {
        for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry && entry->pclsid; ++entry) {
            // With pCLSID given, just the entries for that class are registered.
            if (pCLSID && !IsEqualCLSID(*pCLSID, *entry->pclsid))
                continue;
            // Classes registered before a failure stay registered; nothing is rolled back here.
            HRESULT hr = entry->pfnUpdateRegistry(TRUE);
            if (FAILED(hr))
                return hr;
        }
        return bRegTypeLib ? RegisterTypeLib() : S_OK;
    }

    // Each class's registration routine with FALSE; the type library stays registered.
    HRESULT UnregisterServer(const CLSID* pCLSID = nullptr)
    {
        for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry && entry->pclsid; ++entry) {
            if (pCLSID && !IsEqualCLSID(*pCLSID, *entry->pclsid))
                continue;
            // The result is ignored, so one class that fails does not keep the others from being
            // removed.
            entry->pfnUpdateRegistry(FALSE);
        }
        return S_OK;
    }

    // Registers the type library that is the module's TYPELIB resource 1 or, failing that, the
    // ".tlb" file of the module's name beside it. The help directory is the folder of the path that
    // loaded.
    HRESULT RegisterTypeLib()
    {
        // The extra room is for an appended extension: at most MAX_PATH - 1 characters of path,
        // four of ".tlb" and the NUL make MAX_PATH + 4 bytes.
        char path[MAX_PATH + 8];
        DWORD length = GetModuleFileNameA(m_hInstTypeLib, path, MAX_PATH);
        // A length of MAX_PATH means that the path was cut off, and 0 that the call failed.
        if (length == 0 || length >= MAX_PATH)
            return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_INSUFFICIENT_BUFFER);
        CComBSTR widePath(path);
        ITypeLib* typeLib = nullptr;
        HRESULT hr = LoadTypeLib(widePath, &typeLib);
        if (FAILED(hr)) {
            ReplaceExtension(path, ".tlb");
            // The wide path follows the change, so what gets registered below is the file that
            // really loaded.
            widePath = path;
            hr = LoadTypeLib(widePath, &typeLib);
            if (FAILED(hr))
                return hr;
        }
        // The last separator stays in the folder: "C:\dir\x.dll" gives length 7, "C:\dir\". A path
        // without a separator gives an empty help directory.
        CComBSTR helpDir(widePath.Length() ? static_cast<int>(DirectoryLength(widePath)) : 0, widePath);
        // The :: is needed, since inside the class the plain name means this method.
        hr = ::RegisterTypeLib(typeLib, widePath, helpDir);
        typeLib->Release();
        return hr;
    }

    // The class registration of DECLARE_REGISTRY: both ProgIDs with their CLSID subkeys, and the class
    // key with its description, ProgIDs and in-process server.
    HRESULT UpdateRegistryClass(const CLSID& clsid, LPCTSTR lpszProgID, LPCTSTR lpszVerIndProgID,
        UINT nDescID, DWORD dwFlags, BOOL bRegister)
    {
        if (bRegister)
            return RegisterClassHelper(clsid, lpszProgID, lpszVerIndProgID, nDescID, dwFlags);
        return UnregisterClassHelper(clsid, lpszProgID, lpszVerIndProgID);
    }

    HRESULT RegisterClassHelper(
        const CLSID& clsid, LPCTSTR lpszProgID, LPCTSTR lpszVerIndProgID, UINT nDescID, DWORD dwFlags)
    {
        char description[256] = "";
        if (nDescID)
            ::LoadStringA(m_hInstResource, nDescID, description, sizeof description);
        char modulePath[MAX_PATH + 1] = "";
        GetModuleFileNameA(m_hInst, modulePath, MAX_PATH);
        char clsidText[CHARS_IN_GUID];
        ClsidText(clsid, clsidText);

        HRESULT hr = RegisterProgID(lpszProgID, clsidText, description);
        if (FAILED(hr))
            return hr;
        hr = RegisterProgID(lpszVerIndProgID, clsidText, description);
        if (FAILED(hr))
            return hr;

        CRegKey classes;
        LONG res = classes.Open(HKEY_CLASSES_ROOT, "CLSID", KEY_READ | KEY_WRITE);
        if (res != ERROR_SUCCESS)
            res = classes.Create(HKEY_CLASSES_ROOT, "CLSID");
        if (res != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(res);
        CRegKey classKey;
        res = classKey.Create(classes, clsidText);
        if (res != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(res);
        // From here on, failures are not reported: the class key is what matters.
        classKey.SetValue(description);
        if (lpszProgID && *lpszProgID)
            classKey.SetKeyValue("ProgID", lpszProgID);
        if (lpszVerIndProgID && *lpszVerIndProgID)
            classKey.SetKeyValue("VersionIndependentProgID", lpszVerIndProgID);
        CRegKey server;
        if (server.Create(classKey, "InprocServer32") == ERROR_SUCCESS) {
            server.SetValue(modulePath);
            if (dwFlags & (THREADFLAGS_APARTMENT | THREADFLAGS_BOTH))
                server.SetValue((dwFlags & THREADFLAGS_BOTH) ? "both" : "Apartment", "ThreadingModel");
        }
        return S_OK;
    }

    // Removes what RegisterClassHelper wrote, each key with everything under it. Results are
    // ignored and S_OK is returned, so keys that are already gone do no harm.
    HRESULT UnregisterClassHelper(const CLSID& clsid, LPCTSTR lpszProgID, LPCTSTR lpszVerIndProgID)
    {
        CRegKey root;
        // Borrows the predefined root so that RecurseDeleteKey can be used on it; the Detach below
        // keeps the destructor from closing it.
        root.Attach(HKEY_CLASSES_ROOT);
        // The test for an empty name matters: opening an empty subkey name yields the parent
        // itself, and the recursion would then delete the children of HKEY_CLASSES_ROOT.
        if (lpszProgID && *lpszProgID)
            root.RecurseDeleteKey(lpszProgID);
        if (lpszVerIndProgID && *lpszVerIndProgID)
            root.RecurseDeleteKey(lpszVerIndProgID);
        root.Detach();
        CRegKey classes;
        if (classes.Open(HKEY_CLASSES_ROOT, "CLSID", KEY_READ | KEY_WRITE) == ERROR_SUCCESS) {
            char clsidText[CHARS_IN_GUID];
            ClsidText(clsid, clsidText);
            classes.RecurseDeleteKey(clsidText);
        }
        return S_OK;
    }

    // Points at the caller's table, which must outlive the module's use of it. Factories are
    // cached in its entries, so the table is written to as well as read.
    _ATL_OBJMAP_ENTRY* m_pObjMap = nullptr;
    HINSTANCE m_hInst = nullptr;
    // Source of the class descriptions. Init sets it to the module's own handle, as it does
    // m_hInstTypeLib, which RegisterTypeLib uses to find the library.
    HINSTANCE m_hInstResource = nullptr;
    HINSTANCE m_hInstTypeLib = nullptr;
    LONG m_nLockCnt = 0;
    // The class-table lock, and the type-information lock that also guards m_pTermFuncs.
    CRITICAL_SECTION m_csObjMap;
    CRITICAL_SECTION m_csTypeInfoHolder;
    _ATL_TERMFUNC_ELEM* m_pTermFuncs = nullptr;
    // One value shared by all module records; inline lets this header define it in several source
    // files.
    static inline GUID m_libid = GUID_NULL;

private:
    // The class id as registry text: braces, upper-case hexadecimal.
    static void ClsidText(const CLSID& clsid, char out[CHARS_IN_GUID])
    {
        OLECHAR wide[CHARS_IN_GUID];
        StringFromGUID2(clsid, wide, CHARS_IN_GUID);
        // The text is plain ASCII, so dropping the upper byte loses nothing. The loop covers the
        // whole array and copies the terminating NUL too.
        for (int i = 0; i < CHARS_IN_GUID; ++i)
            out[i] = static_cast<char>(wide[i]);
    }

    // HKEY_CLASSES_ROOT\progID with the description, and its CLSID subkey. An empty name is skipped.
    static HRESULT RegisterProgID(LPCTSTR progID, LPCTSTR clsidText, LPCTSTR description)
    {
        if (!progID || !*progID)
            return S_OK;
        CRegKey key;
        LONG res = key.Create(HKEY_CLASSES_ROOT, progID);
        if (res != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(res);
        // The results of these two writes are ignored; creating the key is what decides success.
        key.SetValue(description);
        key.SetKeyValue("CLSID", clsidText);
        return S_OK;
    }

    // The path with its extension (from the last '.' of the file name) replaced, or appended.
    static void ReplaceExtension(char* path, const char* extension)
    {
        // A separator forgets the dot seen so far, so one in a folder name is not taken for an
        // extension: "C:\a.b\mod" becomes "C:\a.b\mod.tlb", and "C:\a\mod.dll" becomes
        // "C:\a\mod.tlb".
        char* dot = nullptr;
        for (char* p = path; *p; ++p) {
            if (*p == '.')
                dot = p;
            else if (*p == '\\' || *p == '/')
                dot = nullptr;
        }
        if (!dot)
            dot = path + lstrlenA(path);
        // Written in place, so the caller's buffer must have room for the extension and its NUL
        // after the path.
        lstrcpyA(dot, extension);
    }

    // The length of the path up to and including its last '\', '/' or ':'.
    static UINT DirectoryLength(const CComBSTR& path)
    {
        // Stays 0 when the path has no separator, which means no folder part.
        UINT length = 0;
        for (UINT i = 0; i < path.Length(); ++i) {
            OLECHAR c = path.m_str[i];
            if (c == u'\\' || c == u'/' || c == u':')
                length = i + 1;
        }
        return length;
    }
};
