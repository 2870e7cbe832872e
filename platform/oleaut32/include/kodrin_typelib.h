// What our loaded type libraries tell beyond ITypeLib: the libraries they import, which the
// compiled file records but ITypeLib has no call for. tools/midl's dump prints them.
#pragma once

#include "oaidl.h"

inline constexpr IID IID_IKodrinTypeLibImports
    = {0xf1df7772, 0xb4a5, 0x4e5f, {0x90, 0x72, 0x99, 0xac, 0x3e, 0x3c, 0xe8, 0x6c}};

struct IKodrinTypeLibImports : public IUnknown {
    STDMETHOD_(UINT, GetImportCount)() PURE;
    // The file name as the importing source wrote it, and the imported library's id, version and
    // locale (wLibFlags and syskind are zero).
    STDMETHOD(GetImport)(UINT index, BSTR* pBstrFileName, TLIBATTR* pAttr) PURE;
};
KODRIN_DEFINE_UUIDOF(IKodrinTypeLibImports, IID_IKodrinTypeLibImports);
