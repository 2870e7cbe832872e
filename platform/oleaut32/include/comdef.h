// The compiler's COM support: _com_error, and the smart pointers of the standard interfaces.
#pragma once

#include "comip.h"
#include "comutil.h"

#include <cstdio>

// A failed COM call: its HRESULT and, when known, the id of the interface that was called.
class _com_error {
public:
    explicit _com_error(HRESULT hr) noexcept
        : m_hresult(hr)
    {
    }
    _com_error(HRESULT hr, REFIID iid) noexcept
        : m_hresult(hr)
        , m_iid(iid)
    {
    }
    _com_error(const _com_error& that) noexcept
        : m_hresult(that.m_hresult)
        , m_iid(that.m_iid)
    {
    }
    _com_error& operator=(const _com_error& that) noexcept
    {
        if (this != &that) {
            FreeMessage();
            m_hresult = that.m_hresult;
            m_iid = that.m_iid;
        }
        return *this;
    }
    virtual ~_com_error() { FreeMessage(); }

    HRESULT Error() const noexcept { return m_hresult; }
    WORD WCode() const noexcept { return HRESULTToWCode(m_hresult); }
    // The interface whose call failed; GUID_NULL when not given.
    ::GUID GUID() const noexcept { return m_iid; }

    // The system's text for the code, or "Unknown error 0x…" when it has none. Lives as long as
    // this object.
    const TCHAR* ErrorMessage() const noexcept
    {
        if (m_message)
            return m_message;
        LPSTR text = nullptr;
        DWORD length = FormatMessageA(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, static_cast<DWORD>(m_hresult), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
        if (length && text) {
            // Messages may end in a line break that a caption or a box does not want.
            while (length && (text[length - 1] == '\n' || text[length - 1] == '\r'))
                text[--length] = 0;
            m_message = text;
            return m_message;
        }
        if (text)
            LocalFree(text);
        std::snprintf(
            m_fallback, sizeof m_fallback, "Unknown error 0x%08X", static_cast<unsigned>(m_hresult));
        return m_fallback;
    }

    static HRESULT WCodeToHRESULT(WORD wCode) noexcept
    {
        return wCode >= 0xFE00 ? 0x80040000 | (wCode - 0x200) : 0x80040200 | wCode;
    }
    static WORD HRESULTToWCode(HRESULT hr) noexcept
    {
        uint32_t code = static_cast<uint32_t>(hr);
        return (code >= 0x80040200u && code <= 0x8004FFFFu) ? static_cast<WORD>(code - 0x80040200u) : 0;
    }

private:
    void FreeMessage() noexcept
    {
        if (m_message)
            LocalFree(m_message);
        m_message = nullptr;
    }

    HRESULT m_hresult;
    IID m_iid = GUID_NULL;
    mutable LPSTR m_message = nullptr; // FormatMessageA's, freed with LocalFree
    mutable char m_fallback[32] = {};
};

_COM_SMARTPTR_TYPEDEF(IUnknown, __uuidof(IUnknown));
_COM_SMARTPTR_TYPEDEF(IClassFactory, __uuidof(IClassFactory));
_COM_SMARTPTR_TYPEDEF(IDispatch, __uuidof(IDispatch));
_COM_SMARTPTR_TYPEDEF(ITypeInfo, __uuidof(ITypeInfo));
_COM_SMARTPTR_TYPEDEF(ITypeLib, __uuidof(ITypeLib));
_COM_SMARTPTR_TYPEDEF(IConnectionPoint, __uuidof(IConnectionPoint));
_COM_SMARTPTR_TYPEDEF(IConnectionPointContainer, __uuidof(IConnectionPointContainer));
_COM_SMARTPTR_TYPEDEF(IEnumConnections, __uuidof(IEnumConnections));
_COM_SMARTPTR_TYPEDEF(IEnumConnectionPoints, __uuidof(IEnumConnectionPoints));
