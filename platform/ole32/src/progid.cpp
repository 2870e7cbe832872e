// ProgIDs: HKEY_CLASSES_ROOT\<ProgID>\CLSID names the class, HKEY_CLASSES_ROOT\CLSID\{…}\ProgID the
// other way round.
#include "class_registry.h"
#include "guid_text.h"

#include "objbase.h"

#include <cstring>

using namespace kodrin::com;

HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid)
{
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    std::string progId = ToAnsi(lpszProgID);
    if (progId.empty())
        return CO_E_CLASSSTRING;
    std::optional<std::string> text = ReadClassesRootDefault(progId + "\\CLSID");
    if (!text)
        return CO_E_CLASSSTRING;
    std::u16string wide = ToWide(*text);
    if (!ParseGuid(wide.c_str(), *lpclsid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
{
    if (!lplpszProgID)
        return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::optional<std::string> progId = ReadClassesRootDefault("CLSID\\" + GuidToAnsi(clsid) + "\\ProgID");
    if (!progId || progId->empty())
        return REGDB_E_CLASSNOTREG;
    std::u16string wide = ToWide(*progId);
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (!out)
        return E_OUTOFMEMORY;
    std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
    *lplpszProgID = out;
    return S_OK;
}

HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
{
    if (!pclsid)
        return E_INVALIDARG;
    if (!lpsz) {
        *pclsid = GUID_NULL;
        return S_OK;
    }
    if (ParseGuid(lpsz, *pclsid))
        return S_OK;
    // Text that is not a braced GUID may be a ProgID, as on Windows.
    if (lpsz[0] != u'{' && SUCCEEDED(CLSIDFromProgID(lpsz, pclsid)))
        return S_OK;
    return CO_E_CLASSSTRING;
}
