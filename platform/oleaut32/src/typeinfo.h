// ITypeInfo2 over one type of a loaded library.
//
// A dual interface has two views. The library lists its dispatch view: TKIND_DISPATCH, every
// function of the interface and of its bases in slot order, [retval] turned into the result. Its
// vtable view (GetRefTypeOfImplType(-1)) is TKIND_INTERFACE with the interface's own functions and
// their vtable offsets; Invoke calls through it.
#pragma once

#include "typelib.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace kodrin::typelib {

class TypeInfo final : public ITypeInfo2 {
public:
    TypeInfo(TypeLib& lib, size_t index, bool vtableView);
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    // IUnknown. While the count is above zero the object holds one reference on its library, which
    // owns it.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // ITypeInfo
    STDMETHODIMP GetTypeAttr(TYPEATTR** ppTypeAttr) override;
    STDMETHODIMP GetTypeComp(ITypeComp** ppTComp) override;
    STDMETHODIMP GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override;
    STDMETHODIMP GetVarDesc(UINT index, VARDESC** ppVarDesc) override;
    STDMETHODIMP GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override;
    STDMETHODIMP GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override;
    STDMETHODIMP GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override;
    STDMETHODIMP GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override;
    STDMETHODIMP Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    STDMETHODIMP GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
        DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override;
    STDMETHODIMP GetDllEntry(
        MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName, WORD* pwOrdinal) override;
    STDMETHODIMP GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
    STDMETHODIMP AddressOfMember(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) override;
    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) override;
    STDMETHODIMP GetMops(MEMBERID memid, BSTR* pBstrMops) override;
    STDMETHODIMP GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR* pTypeAttr) override;
    STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC* pFuncDesc) override;
    STDMETHODIMP_(void) ReleaseVarDesc(VARDESC* pVarDesc) override;

    // ITypeInfo2
    STDMETHODIMP GetTypeKind(TYPEKIND* pTypeKind) override;
    STDMETHODIMP GetTypeFlags(ULONG* pTypeFlags) override;
    STDMETHODIMP GetFuncIndexOfMemId(MEMBERID memid, INVOKEKIND invKind, UINT* pFuncIndex) override;
    STDMETHODIMP GetVarIndexOfMemId(MEMBERID memid, UINT* pVarIndex) override;
    STDMETHODIMP GetCustData(REFGUID guid, VARIANT* pVarVal) override;
    STDMETHODIMP GetFuncCustData(UINT index, REFGUID guid, VARIANT* pVarVal) override;
    STDMETHODIMP GetParamCustData(UINT indexFunc, UINT indexParam, REFGUID guid, VARIANT* pVarVal) override;
    STDMETHODIMP GetVarCustData(UINT index, REFGUID guid, VARIANT* pVarVal) override;
    STDMETHODIMP GetImplTypeCustData(UINT index, REFGUID guid, VARIANT* pVarVal) override;
    STDMETHODIMP GetDocumentation2(MEMBERID memid, LCID lcid, BSTR* pbstrHelpString,
        DWORD* pdwHelpStringContext, BSTR* pbstrHelpStringDll) override;
    STDMETHODIMP GetAllCustData(CUSTDATA* pCustData) override;
    STDMETHODIMP GetAllFuncCustData(UINT index, CUSTDATA* pCustData) override;
    STDMETHODIMP GetAllParamCustData(UINT indexFunc, UINT indexParam, CUSTDATA* pCustData) override;
    STDMETHODIMP GetAllVarCustData(UINT index, CUSTDATA* pCustData) override;
    STDMETHODIMP GetAllImplTypeCustData(UINT index, CUSTDATA* pCustData) override;

private:
    bool IsDualDispatch() const;
    bool IsInterface() const; // calls go through the vtable
    TYPEKIND ViewKind() const;
    UINT InheritedCount() const;
    UINT FuncCount() const;
    HRESULT VtableBase(ComRef<ITypeInfo>& base);
    HRESULT BaseChain(std::vector<ComRef<ITypeInfo>>& chain);
    const FuncData* FindOwn(MEMBERID memid, int invKindMask) const;
    const FuncData* FindOwnByName(const OLECHAR* name) const;
    const VarData* FindVarByName(const OLECHAR* name) const;

    // Each function's and variable's folded name, to the first that has it. Built at the first
    // lookup by name, so that a client that names every member of a large interface pays once for
    // the walk, not once a name.
    struct NameIndex {
        std::unordered_map<std::u16string, const FuncData*> funcs;
        std::unordered_map<std::u16string, const VarData*> vars;
    };
    const NameIndex& Names() const;
    bool DispatchForm() const;
    HRESULT Documentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* context);

    TypeLib& m_lib;
    const TypeData& m_type;
    size_t m_index;
    bool m_vtableView;
    std::atomic<LONG> m_refs {0};
    mutable std::once_flag m_namesBuilt;
    mutable NameIndex m_names;
};

// FUNCDESCs handed out: one allocation each, freed by FreeFuncDesc.
FUNCDESC* NewFuncDesc(const FuncData& f, bool dispatchForm);
FUNCDESC* CopyFuncDesc(const FUNCDESC& src, bool dispatchForm);
void FreeFuncDesc(FUNCDESC* desc);

// Calls the function through the object's vtable, converting the arguments to its parameter types.
// owner resolves the parameters' user-defined types.
HRESULT InvokeThroughVtable(ITypeInfo* owner, void* instance, const FUNCDESC& desc, DISPPARAMS* params,
    VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

} // namespace kodrin::typelib
