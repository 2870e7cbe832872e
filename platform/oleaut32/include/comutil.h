// The compiler's COM support: _bstr_t and _variant_t. Failures raise _com_error (comdef.h) through
// _com_issue_error; a string that cannot be allocated raises E_OUTOFMEMORY.
//
// Header-only but for the error raisers and vtMissing, which oleaut32 holds: a program that uses these
// links oleaut32.
#pragma once

#include "objbase.h"
#include "oleauto.h"

#include <new>

class _variant_t;

// Raise _com_error(hr); the second form also names the interface whose call failed.
void WINAPI _com_issue_error(HRESULT hr);
void WINAPI _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid);

namespace _com_util {

inline void CheckError(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
}

// For a call on an interface: a failure carries the interface id with it.
inline void CheckError(HRESULT hr, REFIID riid)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, nullptr, riid);
}

// ANSI code page text to a new BSTR; null in, null out. Raises E_OUTOFMEMORY when memory is short.
// ANSI code page text to a new BSTR of exactly its characters (in UTF-8 fewer units than bytes).
inline BSTR ConvertStringToBSTR(const char* text)
{
    if (!text)
        return nullptr;
    int bytes = lstrlenA(text);
    int units = bytes ? MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0) : 0;
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(units > 0 ? units : 0));
    if (!out)
        _com_issue_error(E_OUTOFMEMORY);
    if (units > 0)
        MultiByteToWideChar(CP_ACP, 0, text, bytes, out, units);
    return out;
}

// A BSTR to new[]-allocated ANSI code page text; null in, null out.
inline char* ConvertBSTRToString(BSTR text)
{
    if (!text)
        return nullptr;
    int units = static_cast<int>(SysStringLen(text));
    int bytes = units ? WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr) : 0;
    char* out = new (std::nothrow) char[static_cast<size_t>(bytes) + 1];
    if (!out)
        _com_issue_error(E_OUTOFMEMORY);
    if (bytes)
        WideCharToMultiByte(CP_ACP, 0, text, units, out, bytes, nullptr, nullptr);
    out[bytes] = 0;
    return out;
}

} // namespace _com_util

// A BSTR shared by copies, with a reference count; its ANSI form is made on first request.
class _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t& s) noexcept
        : m_Data(s.m_Data)
    {
        if (m_Data)
            m_Data->AddRef();
    }
    _bstr_t(_bstr_t&& s) noexcept
        : m_Data(s.m_Data)
    {
        s.m_Data = nullptr;
    }
    _bstr_t(const char* s)
        : m_Data(s ? new Data_t(_com_util::ConvertStringToBSTR(s)) : nullptr)
    {
    }
    _bstr_t(const OLECHAR* s)
        : m_Data(s ? new Data_t(Allocate(s)) : nullptr)
    {
    }
    // fCopy false takes the BSTR over; true copies it.
    _bstr_t(BSTR bstr, bool fCopy)
        : m_Data(bstr ? new Data_t(fCopy ? Copy(bstr) : bstr) : nullptr)
    {
    }
    _bstr_t(const _variant_t& var);
    ~_bstr_t() { _Free(); }

    _bstr_t& operator=(const _bstr_t& s) noexcept
    {
        if (m_Data != s.m_Data) {
            _Free();
            m_Data = s.m_Data;
            if (m_Data)
                m_Data->AddRef();
        }
        return *this;
    }
    _bstr_t& operator=(_bstr_t&& s) noexcept
    {
        if (this != &s) {
            _Free();
            m_Data = s.m_Data;
            s.m_Data = nullptr;
        }
        return *this;
    }
    _bstr_t& operator=(const char* s) { return *this = _bstr_t(s); }
    _bstr_t& operator=(const OLECHAR* s) { return *this = _bstr_t(s); }
    _bstr_t& operator=(const _variant_t& var);

    _bstr_t& operator+=(const _bstr_t& s)
    {
        *this = *this + s;
        return *this;
    }
    _bstr_t operator+(const _bstr_t& s) const
    {
        UINT left = length();
        UINT right = s.length();
        if (!left && !right && !m_Data && !s.m_Data)
            return _bstr_t();
        BSTR joined = SysAllocStringLen(nullptr, left + right);
        if (!joined)
            _com_issue_error(E_OUTOFMEMORY);
        for (UINT i = 0; i < left; ++i)
            joined[i] = m_Data->m_wstr[i];
        for (UINT i = 0; i < right; ++i)
            joined[left + i] = s.m_Data->m_wstr[i];
        return _bstr_t(joined, false);
    }
    friend _bstr_t operator+(const char* a, const _bstr_t& b) { return _bstr_t(a) + b; }
    friend _bstr_t operator+(const OLECHAR* a, const _bstr_t& b) { return _bstr_t(a) + b; }

    operator const OLECHAR*() const noexcept { return m_Data ? m_Data->m_wstr : nullptr; }
    operator OLECHAR*() const noexcept { return m_Data ? m_Data->m_wstr : nullptr; }
    operator const char*() const { return m_Data ? m_Data->GetString() : nullptr; }
    operator char*() const { return m_Data ? m_Data->GetString() : nullptr; }

    bool operator!() const noexcept { return !m_Data || !m_Data->m_wstr; }
    bool operator==(const _bstr_t& s) const noexcept { return Compare(s) == 0; }
    bool operator!=(const _bstr_t& s) const noexcept { return Compare(s) != 0; }
    bool operator<(const _bstr_t& s) const noexcept { return Compare(s) < 0; }
    bool operator>(const _bstr_t& s) const noexcept { return Compare(s) > 0; }
    bool operator==(const char* s) const { return *this == _bstr_t(s); }
    bool operator!=(const char* s) const { return *this != _bstr_t(s); }
    bool operator==(const OLECHAR* s) const { return *this == _bstr_t(s); }
    bool operator!=(const OLECHAR* s) const { return *this != _bstr_t(s); }

    // Characters, not counting the terminating NUL.
    unsigned int length() const noexcept { return m_Data ? SysStringLen(m_Data->m_wstr) : 0; }

    // A BSTR of the caller's own (fCopy) or the shared one itself.
    BSTR copy(bool fCopy = true) const
    {
        if (!m_Data)
            return nullptr;
        return fCopy ? Copy(m_Data->m_wstr) : m_Data->m_wstr;
    }
    void Assign(BSTR s) { *this = _bstr_t(s, true); }
    void Attach(BSTR s) { *this = _bstr_t(s, false); }
    // Hands the BSTR over; the caller frees it. Copies first when others share it.
    BSTR Detach()
    {
        if (!m_Data)
            return nullptr;
        BSTR out;
        if (m_Data->RefCount() == 1) {
            out = m_Data->m_wstr;
            m_Data->m_wstr = nullptr;
        } else {
            out = Copy(m_Data->m_wstr);
        }
        _Free();
        return out;
    }
    // The BSTR, for a call that reads it; a fresh empty slot when there is none.
    BSTR& GetBSTR()
    {
        if (!m_Data)
            m_Data = new Data_t(nullptr);
        return m_Data->m_wstr;
    }
    // An out slot for a call that writes a new BSTR: whatever was held is let go first.
    BSTR* GetAddress()
    {
        _Free();
        m_Data = new Data_t(nullptr);
        return &m_Data->m_wstr;
    }

private:
    class Data_t {
    public:
        explicit Data_t(BSTR s) noexcept
            : m_wstr(s)
        {
        }
        Data_t(const Data_t&) = delete;
        Data_t& operator=(const Data_t&) = delete;

        void AddRef() noexcept { InterlockedIncrement(&m_RefCount); }
        LONG RefCount() const noexcept { return m_RefCount; }
        void Release() noexcept
        {
            if (InterlockedDecrement(&m_RefCount) != 0)
                return;
            SysFreeString(m_wstr);
            delete[] m_str;
            delete this;
        }
        char* GetString() const
        {
            if (!m_str && m_wstr)
                m_str = _com_util::ConvertBSTRToString(m_wstr);
            return m_str;
        }

        BSTR m_wstr;

    private:
        ~Data_t() = default;
        mutable char* m_str = nullptr;
        LONG m_RefCount = 1;
    };

    static BSTR Allocate(const OLECHAR* s)
    {
        BSTR out = SysAllocString(s);
        if (!out)
            _com_issue_error(E_OUTOFMEMORY);
        return out;
    }
    static BSTR Copy(BSTR s)
    {
        if (!s)
            return nullptr;
        BSTR out = SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s));
        if (!out)
            _com_issue_error(E_OUTOFMEMORY);
        return out;
    }
    // Ordinal comparison; null and empty are equal.
    int Compare(const _bstr_t& s) const noexcept
    {
        UINT a = length();
        UINT b = s.length();
        for (UINT i = 0; i < a && i < b; ++i) {
            OLECHAR x = m_Data->m_wstr[i];
            OLECHAR y = s.m_Data->m_wstr[i];
            if (x != y)
                return x < y ? -1 : 1;
        }
        return a == b ? 0 : (a < b ? -1 : 1);
    }
    void _Free() noexcept
    {
        if (m_Data)
            m_Data->Release();
        m_Data = nullptr;
    }

    Data_t* m_Data = nullptr;
};

// A VARIANT that owns its value: cleared when it goes, copied deeply.
class _variant_t : public tagVARIANT {
public:
    _variant_t() noexcept { VariantInit(this); }
    _variant_t(const VARIANT& v)
    {
        VariantInit(this);
        _com_util::CheckError(VariantCopy(this, &v));
    }
    _variant_t(const VARIANT* v)
    {
        VariantInit(this);
        if (!v)
            _com_issue_error(E_POINTER);
        _com_util::CheckError(VariantCopy(this, v));
    }
    _variant_t(const _variant_t& v)
        : _variant_t(static_cast<const VARIANT&>(v))
    {
    }
    // fCopy false takes the value over and leaves v empty.
    _variant_t(VARIANT& v, bool fCopy)
    {
        VariantInit(this);
        if (fCopy) {
            _com_util::CheckError(VariantCopy(this, &v));
        } else {
            *static_cast<VARIANT*>(this) = v;
            v.vt = VT_EMPTY;
        }
    }
    // VT_I2 or VT_BOOL.
    _variant_t(short s, VARTYPE vtSrc = VT_I2)
    {
        if (vtSrc != VT_I2 && vtSrc != VT_BOOL)
            _com_issue_error(E_INVALIDARG);
        vt = vtSrc;
        if (vtSrc == VT_BOOL)
            boolVal = s ? VARIANT_TRUE : VARIANT_FALSE;
        else
            iVal = s;
    }
    // VT_I4 or VT_ERROR (an scode such as DISP_E_PARAMNOTFOUND), or VT_BOOL.
    _variant_t(LONG l, VARTYPE vtSrc = VT_I4) { SetLong(l, vtSrc); }
    // Windows' long is 32 bits: a long is a VT_I4 here too.
    _variant_t(long l, VARTYPE vtSrc = VT_I4) { SetLong(static_cast<LONG>(l), vtSrc); }
    _variant_t(ULONG ul)
    {
        vt = VT_UI4;
        ulVal = ul;
    }
    _variant_t(float f)
    {
        vt = VT_R4;
        fltVal = f;
    }
    // VT_R8 or VT_DATE.
    _variant_t(double d, VARTYPE vtSrc = VT_R8)
    {
        if (vtSrc != VT_R8 && vtSrc != VT_DATE)
            _com_issue_error(E_INVALIDARG);
        vt = vtSrc;
        dblVal = d;
    }
    _variant_t(bool b)
    {
        vt = VT_BOOL;
        boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    _variant_t(BYTE b)
    {
        vt = VT_UI1;
        bVal = b;
    }
    _variant_t(const _bstr_t& s)
    {
        vt = VT_BSTR;
        bstrVal = s.copy();
    }
    _variant_t(const OLECHAR* s)
    {
        vt = VT_BSTR;
        bstrVal = s ? SysAllocString(s) : nullptr;
        if (s && !bstrVal) {
            vt = VT_EMPTY;
            _com_issue_error(E_OUTOFMEMORY);
        }
    }
    _variant_t(const char* s)
    {
        VariantInit(this);
        BSTR converted = _com_util::ConvertStringToBSTR(s);
        vt = VT_BSTR;
        bstrVal = converted;
    }
    _variant_t(IDispatch* p, bool fAddRef = true)
    {
        vt = VT_DISPATCH;
        pdispVal = p;
        if (p && fAddRef)
            p->AddRef();
    }
    _variant_t(IUnknown* p, bool fAddRef = true)
    {
        vt = VT_UNKNOWN;
        punkVal = p;
        if (p && fAddRef)
            p->AddRef();
    }
    ~_variant_t() { VariantClear(this); }

    _variant_t& operator=(const VARIANT& v)
    {
        _com_util::CheckError(VariantCopy(this, &v));
        return *this;
    }
    _variant_t& operator=(const _variant_t& v) { return *this = static_cast<const VARIANT&>(v); }
    template <class T> _variant_t& operator=(const T& value)
    {
        _variant_t fresh(value);
        Clear();
        *static_cast<VARIANT*>(this) = fresh.Detach();
        return *this;
    }

    // Conversions go through VariantChangeType; a failure raises _com_error.
    operator short() const { return Converted(VT_I2).iVal; }
    operator LONG() const { return Converted(VT_I4).lVal; }
    operator ULONG() const { return Converted(VT_UI4).ulVal; }
    operator BYTE() const { return Converted(VT_UI1).bVal; }
    operator float() const { return Converted(VT_R4).fltVal; }
    operator double() const { return Converted(VT_R8).dblVal; }
    operator bool() const { return Converted(VT_BOOL).boolVal != VARIANT_FALSE; }
    // Text comes out as _bstr_t(variant).
    // The interface with a reference of the caller's own.
    operator IDispatch*() const { return TakeInterface<IDispatch>(VT_DISPATCH); }
    operator IUnknown*() const { return TakeInterface<IUnknown>(VT_UNKNOWN); }

    void Clear() { _com_util::CheckError(VariantClear(this)); }
    void Attach(VARIANT& v)
    {
        Clear();
        *static_cast<VARIANT*>(this) = v;
        v.vt = VT_EMPTY;
    }
    VARIANT Detach() noexcept
    {
        VARIANT out = *this;
        vt = VT_EMPTY;
        return out;
    }
    VARIANT& GetVARIANT() noexcept { return *this; }
    VARIANT* GetAddress()
    {
        Clear();
        return this;
    }
    // Changes this variant's type in place, or to src's value converted when src is given.
    void ChangeType(VARTYPE vartype, const _variant_t* src = nullptr)
    {
        const VARIANT* from = src ? src : this;
        if (from->vt == vartype && from == this)
            return;
        _com_util::CheckError(VariantChangeType(this, from, 0, vartype));
    }
    void SetString(const char* s) { *this = _variant_t(s); }

private:
    void SetLong(LONG l, VARTYPE vtSrc)
    {
        if (vtSrc != VT_I4 && vtSrc != VT_ERROR && vtSrc != VT_BOOL)
            _com_issue_error(E_INVALIDARG);
        vt = vtSrc;
        if (vtSrc == VT_ERROR)
            scode = l;
        else if (vtSrc == VT_BOOL)
            boolVal = l ? VARIANT_TRUE : VARIANT_FALSE;
        else
            lVal = l;
    }
    _variant_t Converted(VARTYPE target) const
    {
        _variant_t out;
        _com_util::CheckError(VariantChangeType(&out, this, 0, target));
        return out;
    }
    template <class I> I* TakeInterface(VARTYPE target) const
    {
        _variant_t out = Converted(target);
        I* p = static_cast<I*>(out.punkVal);
        out.vt = VT_EMPTY;
        return p;
    }
};

inline _bstr_t::_bstr_t(const _variant_t& var)
{
    if (var.vt == VT_BSTR) {
        *this = _bstr_t(var.bstrVal, true);
        return;
    }
    VARIANT text;
    VariantInit(&text);
    _com_util::CheckError(VariantChangeType(&text, &var, 0, VT_BSTR));
    *this = _bstr_t(text.bstrVal, false);
}

inline _bstr_t& _bstr_t::operator=(const _variant_t& var)
{
    return *this = _bstr_t(var);
}

// The missing-argument variant (VT_ERROR holding DISP_E_PARAMNOTFOUND), passed by value for an optional
// argument that the caller leaves out.
extern const _variant_t vtMissing;
