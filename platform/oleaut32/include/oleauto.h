// oleaut32: BSTR, VARIANT, date conversion and type libraries.
#pragma once

#include "oaidl.h"

// VariantChangeType(Ex) flags.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

// VarBstrFromDate flags.
#define VAR_TIMEVALUEONLY 0x00000001
#define VAR_DATEVALUEONLY 0x00000002
#define LOCALE_NOUSEROVERRIDE 0x80000000

typedef enum tagREGKIND { REGKIND_DEFAULT, REGKIND_REGISTER, REGKIND_NONE } REGKIND;

#ifdef __cplusplus
extern "C" {
#endif

// ---- BSTR: UTF-16 text with its length in bytes in the four bytes before it and a NUL after it.
// A null BSTR is the empty string. --------------------------------------------------------------------
BSTR WINAPI SysAllocString(const OLECHAR* psz);
BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui);
BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len);
INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
void WINAPI SysFreeString(BSTR bstrString);
UINT WINAPI SysStringLen(BSTR pbstr);
UINT WINAPI SysStringByteLen(BSTR bstr);

// ---- VARIANT ------------------------------------------------------------------------------------------
void WINAPI VariantInit(VARIANTARG* pvarg);
HRESULT WINAPI VariantClear(VARIANTARG* pvarg);
HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
HRESULT WINAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);
HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
HRESULT WINAPI VariantChangeTypeEx(
    VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt);

// ---- Dates ---------------------------------------------------------------------------------------------
// LOCALE_USER_DEFAULT (and LANG_USER_DEFAULT) follow the user's locale from LC_ALL, LC_TIME and LANG;
// in the C locale, or one that is not installed, the text is that of English (United States).
HRESULT WINAPI VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
INT WINAPI SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime);
INT WINAPI VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime);

// ---- Type libraries ------------------------------------------------------------------------------------
// A file is a compiled type library (.tlb) or a module whose "TYPELIB" resource 1 holds one.
HRESULT WINAPI LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
HRESULT WINAPI LoadTypeLibEx(LPCOLESTR szFile, REGKIND regkind, ITypeLib** pptlib);
HRESULT WINAPI LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib);
HRESULT WINAPI QueryPathOfRegTypeLib(REFGUID guid, USHORT wMaj, USHORT wMin, LCID lcid, BSTR* lpbstrPathName);
HRESULT WINAPI RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
HRESULT WINAPI UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);

// ---- Name hashes --------------------------------------------------------------------------------------
// The hash a type library keeps beside each name; its high word names the system and the language.
ULONG WINAPI LHashValOfNameSys(SYSKIND syskind, LCID lcid, const OLECHAR* szName);
ULONG WINAPI LHashValOfNameSysA(SYSKIND syskind, LCID lcid, LPCSTR szName);
#define LHashValOfName(lcid, szName) LHashValOfNameSys(SYS_WIN32, lcid, szName)
#define WHashValOfLHashVal(lhashval) ((USHORT)(0x0000FFFF & (lhashval)))
#define IsHashValCompatible(lhashval1, lhashval2)                                                            \
    ((BOOL)((0x00FF0000 & (lhashval1)) == (0x00FF0000 & (lhashval2))))

// ---- IDispatch from type information ------------------------------------------------------------------
// The type information's GetIDsOfNames and Invoke, on the object _this.
HRESULT WINAPI DispGetIDsOfNames(ITypeInfo* ptinfo, LPOLESTR* rgszNames, UINT cNames, DISPID* rgdispid);
HRESULT WINAPI DispInvoke(void* _this, ITypeInfo* ptinfo, DISPID dispidMember, WORD wFlags,
    DISPPARAMS* pparams, VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr);
// An IDispatch for pvThis, an object with the vtable ptinfo describes. Its IUnknown is its own; its
// IDispatch passes QueryInterface, AddRef and Release to punkOuter.
HRESULT WINAPI CreateStdDispatch(
    IUnknown* punkOuter, void* pvThis, ITypeInfo* ptinfo, IUnknown** ppunkStdDisp);

#ifdef __cplusplus
}
#endif
