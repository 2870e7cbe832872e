#include "typeinfo.h"

#include "ansi_text.h"

#include <cstdlib>
#include <new>

namespace kodrin::typelib {

namespace {

constexpr UINT kDispatchSlots = 7; // IUnknown's three and IDispatch's four
constexpr MEMBERID kAnyInvokeKind
    = INVOKE_FUNC | INVOKE_PROPERTYGET | INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF;

template <typename T> T* AllocZeroed(size_t bytes)
{
    void* p = calloc(1, bytes);
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

HRESULT SetBstr(BSTR* out, const std::string& text)
{
    if (!out)
        return S_OK;
    // No text is a null BSTR, as Windows gives for a missing help string.
    *out = text.empty() ? nullptr : BstrFromAnsi(text);
    return text.empty() || *out ? S_OK : E_OUTOFMEMORY;
}

bool IsDualDispatchAttr(ITypeInfo* info)
{
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)))
        return false;
    bool dual = attr->typekind == TKIND_DISPATCH && (attr->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attr);
    return dual;
}

// The vtable view of an interface: itself, or the other half of a dual interface.
HRESULT ToVtableView(ComRef<ITypeInfo>& info)
{
    if (!IsDualDispatchAttr(info.get()))
        return S_OK;
    HREFTYPE href = 0;
    HRESULT hr = info->GetRefTypeOfImplType(static_cast<UINT>(-1), &href);
    if (FAILED(hr))
        return hr;
    ComRef<ITypeInfo> view;
    hr = info->GetRefTypeInfo(href, view.put());
    if (SUCCEEDED(hr))
        info = view;
    return hr;
}

// A [retval] becomes the result and HRESULT disappears, as a dispatch caller sees the function.
void ToDispatchForm(FUNCDESC& d)
{
    d.funckind = FUNC_DISPATCH;
    if (d.cParams > 0 && (d.lprgelemdescParam[d.cParams - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)
        && d.lprgelemdescParam[d.cParams - 1].tdesc.vt == VT_PTR) {
        d.elemdescFunc.tdesc = *d.lprgelemdescParam[d.cParams - 1].tdesc.lptdesc;
        d.elemdescFunc.paramdesc = {};
        --d.cParams;
    } else if (d.elemdescFunc.tdesc.vt == VT_HRESULT) {
        d.elemdescFunc.tdesc.vt = VT_VOID;
    }
}

constexpr int kMaxBaseDepth = 64;

// A constant as VarDesc gives it: text constants as BSTRs, whatever type the library stored.
HRESULT ConstToVariant(const ConstValue& c, VARIANT& out)
{
    VariantInit(&out);
    switch (c.vt) {
    case VT_I1:
        out.cVal = static_cast<CHAR>(c.number);
        break;
    case VT_UI1:
        out.bVal = static_cast<BYTE>(c.number);
        break;
    case VT_I2:
        out.iVal = static_cast<SHORT>(c.number);
        break;
    case VT_BOOL:
        out.boolVal = static_cast<VARIANT_BOOL>(c.number);
        break;
    case VT_UI2:
        out.uiVal = static_cast<USHORT>(c.number);
        break;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
    case VT_HRESULT:
        out.lVal = static_cast<LONG>(c.number);
        break;
    case VT_UI4:
    case VT_UINT:
        out.ulVal = static_cast<ULONG>(c.number);
        break;
    case VT_I8:
        out.llVal = c.number;
        break;
    case VT_UI8:
        out.ullVal = static_cast<ULONGLONG>(c.number);
        break;
    case VT_CY:
        out.cyVal.int64 = c.number;
        break;
    case VT_R4:
        out.fltVal = static_cast<FLOAT>(c.real);
        break;
    case VT_R8:
        out.dblVal = c.real;
        break;
    case VT_DATE:
        out.date = c.real;
        break;
    default:
        out.bstrVal = BstrFromAnsi(c.text);
        if (!out.bstrVal && !c.text.empty())
            return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        return S_OK;
    }
    out.vt = c.vt == VT_HRESULT ? static_cast<VARTYPE>(VT_ERROR) : c.vt;
    return S_OK;
}


} // namespace

FUNCDESC* NewFuncDesc(const FuncData& f, bool dispatchForm)
{
    size_t count = f.params.size();
    FUNCDESC* d = AllocZeroed<FUNCDESC>(sizeof(FUNCDESC) + count * sizeof(ELEMDESC));
    ELEMDESC* params = reinterpret_cast<ELEMDESC*>(d + 1);
    for (size_t i = 0; i < count; ++i) {
        params[i].tdesc = f.params[i].type;
        params[i].paramdesc.wParamFlags = f.params[i].flags;
    }
    d->memid = f.memid;
    d->lprgelemdescParam = count ? params : nullptr;
    d->funckind = f.funcKind;
    d->invkind = f.invKind;
    d->callconv = f.callConv;
    d->cParams = static_cast<SHORT>(count);
    d->cParamsOpt = f.optionalCount;
    d->oVft = static_cast<SHORT>(f.vtableSlot * static_cast<int>(sizeof(void*)));
    d->elemdescFunc.tdesc = f.result;
    d->wFuncFlags = f.flags;
    if (dispatchForm)
        ToDispatchForm(*d);
    return d;
}

FUNCDESC* CopyFuncDesc(const FUNCDESC& src, bool dispatchForm)
{
    size_t count = src.cParams > 0 ? static_cast<size_t>(src.cParams) : 0;
    FUNCDESC* d = AllocZeroed<FUNCDESC>(sizeof(FUNCDESC) + count * sizeof(ELEMDESC));
    *d = src;
    ELEMDESC* params = reinterpret_cast<ELEMDESC*>(d + 1);
    for (size_t i = 0; i < count; ++i)
        params[i] = src.lprgelemdescParam[i];
    d->lprgelemdescParam = count ? params : nullptr;
    d->lprgscode = nullptr;
    d->cScodes = 0;
    if (dispatchForm)
        ToDispatchForm(*d);
    return d;
}

void FreeFuncDesc(FUNCDESC* desc)
{
    free(desc);
}

TypeInfo::TypeInfo(TypeLib& lib, size_t index, bool vtableView)
    : m_lib(lib)
    , m_type(lib.Data().types[index])
    , m_index(index)
    , m_vtableView(vtableView)
{
}

STDMETHODIMP TypeInfo::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITypeInfo || riid == IID_ITypeInfo2) {
        *ppv = static_cast<ITypeInfo2*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) TypeInfo::AddRef()
{
    LONG refs = ++m_refs;
    if (refs == 1)
        m_lib.AddRef();
    return static_cast<ULONG>(refs);
}

STDMETHODIMP_(ULONG) TypeInfo::Release()
{
    LONG refs = --m_refs;
    // The library owns this object: the last release of the library deletes it.
    if (refs == 0)
        m_lib.Release();
    return static_cast<ULONG>(refs);
}

bool TypeInfo::IsDualDispatch() const
{
    return !m_vtableView && m_type.kind == TKIND_DISPATCH && (m_type.flags & TYPEFLAG_FDUAL);
}

bool TypeInfo::IsInterface() const
{
    return m_vtableView || m_type.kind == TKIND_INTERFACE;
}

TYPEKIND TypeInfo::ViewKind() const
{
    return m_vtableView ? TKIND_INTERFACE : m_type.kind;
}

bool TypeInfo::DispatchForm() const
{
    return ViewKind() == TKIND_DISPATCH;
}

UINT TypeInfo::InheritedCount() const
{
    if (!IsDualDispatch())
        return 0;
    int inherited = m_type.vtableSlots - static_cast<int>(m_type.funcs.size());
    return inherited > 0 ? static_cast<UINT>(inherited) : 0;
}

UINT TypeInfo::FuncCount() const
{
    return InheritedCount() + static_cast<UINT>(m_type.funcs.size());
}

HRESULT TypeInfo::VtableBase(ComRef<ITypeInfo>& base)
{
    if (m_type.impls.empty() || (m_type.kind != TKIND_INTERFACE && m_type.kind != TKIND_DISPATCH))
        return S_FALSE;
    if (m_type.kind == TKIND_DISPATCH && !(m_type.flags & TYPEFLAG_FDUAL))
        return S_FALSE;
    HRESULT hr = m_lib.RefTypeInfo(m_type.impls[0].href, base.put());
    if (FAILED(hr))
        return hr;
    return ToVtableView(base);
}

// The vtable views above this interface, the root first.
HRESULT TypeInfo::BaseChain(std::vector<ComRef<ITypeInfo>>& chain)
{
    ComRef<ITypeInfo> base;
    HRESULT hr = VtableBase(base);
    if (hr != S_OK)
        return FAILED(hr) ? hr : S_OK;
    while (base) {
        if (chain.size() >= kMaxBaseDepth)
            return TYPE_E_CIRCULARTYPE;
        chain.insert(chain.begin(), base);
        TYPEATTR* attr = nullptr;
        if (FAILED(hr = base->GetTypeAttr(&attr)))
            return hr;
        bool more = attr->cImplTypes > 0;
        base->ReleaseTypeAttr(attr);
        if (!more)
            break;
        HREFTYPE href = 0;
        ComRef<ITypeInfo> next;
        if (FAILED(hr = base->GetRefTypeOfImplType(0, &href))
            || FAILED(hr = base->GetRefTypeInfo(href, next.put())) || FAILED(hr = ToVtableView(next)))
            return hr;
        base = next;
    }
    return S_OK;
}

const FuncData* TypeInfo::FindOwn(MEMBERID memid, int invKindMask) const
{
    for (const FuncData& f : m_type.funcs)
        if (f.memid == memid && (f.invKind & invKindMask))
            return &f;
    return nullptr;
}

const TypeInfo::NameIndex& TypeInfo::Names() const
{
    std::call_once(m_namesBuilt, [this] {
        NameIndex names;
        for (const FuncData& f : m_type.funcs)
            names.funcs.emplace(FoldedName(f.name), &f);
        for (const VarData& v : m_type.vars)
            names.vars.emplace(FoldedName(v.name), &v);
        m_names = std::move(names);
    });
    return m_names;
}

const FuncData* TypeInfo::FindOwnByName(const OLECHAR* name) const
{
    const auto& funcs = Names().funcs;
    auto it = funcs.find(FoldedName(name));
    return it == funcs.end() ? nullptr : it->second;
}

const VarData* TypeInfo::FindVarByName(const OLECHAR* name) const
{
    const auto& vars = Names().vars;
    auto it = vars.find(FoldedName(name));
    return it == vars.end() ? nullptr : it->second;
}

STDMETHODIMP TypeInfo::GetTypeAttr(TYPEATTR** ppTypeAttr)
{
    if (!ppTypeAttr)
        return E_INVALIDARG;
    *ppTypeAttr = nullptr;
    try {
        TYPEATTR* a = AllocZeroed<TYPEATTR>(sizeof(TYPEATTR));
        TYPEKIND kind = ViewKind();
        bool pointerSized = kind == TKIND_INTERFACE || kind == TKIND_DISPATCH || kind == TKIND_COCLASS;
        a->guid = m_type.guid;
        a->lcid = m_lib.Data().lcid;
        a->memidConstructor = MEMBERID_NIL;
        a->memidDestructor = MEMBERID_NIL;
        a->cbSizeInstance = pointerSized ? sizeof(void*) : m_type.instanceSize;
        a->typekind = kind;
        a->cFuncs = static_cast<WORD>(FuncCount());
        a->cVars = static_cast<WORD>(m_type.vars.size());
        a->cImplTypes = static_cast<WORD>(IsDualDispatch() ? 1 : m_type.impls.size());
        if (kind == TKIND_DISPATCH)
            a->cbSizeVft = static_cast<WORD>(kDispatchSlots * sizeof(void*));
        else if (kind == TKIND_INTERFACE)
            a->cbSizeVft = static_cast<WORD>(m_type.vtableSlots * sizeof(void*));
        a->cbAlignment = pointerSized ? alignof(void*) : 4;
        a->wTypeFlags = m_type.flags;
        if (kind == TKIND_ALIAS)
            a->tdescAlias = m_type.aliasType;
        a->wMajorVerNum = m_type.majorVersion;
        a->wMinorVerNum = m_type.minorVersion;
        *ppTypeAttr = a;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP TypeInfo::GetTypeComp(ITypeComp** ppTComp)
{
    if (ppTComp)
        *ppTComp = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TypeInfo::GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc)
{
    if (!ppFuncDesc)
        return E_INVALIDARG;
    *ppFuncDesc = nullptr;
    if (index >= FuncCount())
        return TYPE_E_ELEMENTNOTFOUND;
    try {
        UINT inherited = InheritedCount();
        if (index >= inherited) {
            *ppFuncDesc = NewFuncDesc(m_type.funcs[index - inherited], DispatchForm());
            return S_OK;
        }
        std::vector<ComRef<ITypeInfo>> chain;
        HRESULT hr = BaseChain(chain);
        if (FAILED(hr))
            return hr;
        for (ComRef<ITypeInfo>& base : chain) {
            TYPEATTR* attr = nullptr;
            if (FAILED(hr = base->GetTypeAttr(&attr)))
                return hr;
            UINT count = attr->cFuncs;
            base->ReleaseTypeAttr(attr);
            if (index >= count) {
                index -= count;
                continue;
            }
            FUNCDESC* desc = nullptr;
            if (FAILED(hr = base->GetFuncDesc(index, &desc)))
                return hr;
            *ppFuncDesc = CopyFuncDesc(*desc, true);
            base->ReleaseFuncDesc(desc);
            return S_OK;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP TypeInfo::GetVarDesc(UINT index, VARDESC** ppVarDesc)
{
    if (!ppVarDesc)
        return E_INVALIDARG;
    *ppVarDesc = nullptr;
    if (index >= m_type.vars.size())
        return TYPE_E_ELEMENTNOTFOUND;
    try {
        const VarData& v = m_type.vars[index];
        // A constant's VARIANT lives in the same block, after the description.
        bool constant = v.kind == VAR_CONST;
        VARDESC* d = AllocZeroed<VARDESC>(sizeof(VARDESC) + (constant ? sizeof(VARIANT) : 0));
        d->memid = v.memid;
        d->elemdescVar.tdesc = v.type;
        d->wVarFlags = v.flags;
        d->varkind = v.kind;
        if (constant) {
            d->lpvarValue = reinterpret_cast<VARIANT*>(d + 1);
            HRESULT hr = ConstToVariant(v.value, *d->lpvarValue);
            if (FAILED(hr)) {
                free(d);
                return hr;
            }
        } else {
            d->oInst = v.instanceOffset;
        }
        *ppVarDesc = d;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP TypeInfo::GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames)
{
    if (!pcNames || (cMaxNames && !rgBstrNames))
        return E_INVALIDARG;
    *pcNames = 0;
    if (const FuncData* f = FindOwn(memid, kAnyInvokeKind)) {
        std::vector<const std::string*> names {&f->name};
        size_t params = f->params.size();
        if (DispatchForm() && params && (f->params.back().flags & PARAMFLAG_FRETVAL))
            --params;
        for (size_t i = 0; i < params; ++i)
            names.push_back(&f->params[i].name);
        UINT n = 0;
        for (; n < names.size() && n < cMaxNames; ++n)
            rgBstrNames[n] = BstrFromAnsi(*names[n]);
        *pcNames = n;
        return S_OK;
    }
    for (const VarData& v : m_type.vars) {
        if (v.memid != memid)
            continue;
        if (cMaxNames) {
            rgBstrNames[0] = BstrFromAnsi(v.name);
            *pcNames = 1;
        }
        return S_OK;
    }
    // A member the bases would hold is not found when they cannot be read either.
    ComRef<ITypeInfo> base;
    if (VtableBase(base) != S_OK)
        return TYPE_E_ELEMENTNOTFOUND;
    ResolveDepth depth;
    if (depth.TooDeep())
        return TYPE_E_CIRCULARTYPE;
    return base->GetNames(memid, rgBstrNames, cMaxNames, pcNames);
}

STDMETHODIMP TypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType)
{
    if (!pRefType)
        return E_INVALIDARG;
    if (IsDualDispatch()) {
        if (index == static_cast<UINT>(-1)) {
            *pRefType = LocalHref(m_index) | kVtableViewBit;
            return S_OK;
        }
        // A dual interface's dispatch view derives from IDispatch, whatever its vtable base.
        if (index == 0) {
            if (!m_lib.DispatchHref(*pRefType))
                *pRefType = m_type.impls[0].href; // a dual interface always has its base
            return S_OK;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    if (index >= m_type.impls.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *pRefType = m_type.impls[index].href;
    return S_OK;
}

STDMETHODIMP TypeInfo::GetImplTypeFlags(UINT index, INT* pImplTypeFlags)
{
    if (!pImplTypeFlags)
        return E_INVALIDARG;
    *pImplTypeFlags = 0;
    if (IsDualDispatch() && (index == 0 || index == static_cast<UINT>(-1)))
        return S_OK;
    if (index >= m_type.impls.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *pImplTypeFlags = m_type.impls[index].flags;
    return S_OK;
}

STDMETHODIMP TypeInfo::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId)
{
    if (!rgszNames || !pMemId || cNames == 0)
        return E_INVALIDARG;
    for (UINT i = 0; i < cNames; ++i)
        pMemId[i] = MEMBERID_NIL;
    if (!rgszNames[0])
        return E_INVALIDARG;
    const FuncData* f = nullptr;
    const VarData* v = nullptr;
    try {
        f = FindOwnByName(rgszNames[0]);
        if (!f)
            v = FindVarByName(rgszNames[0]);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (v) {
        pMemId[0] = v->memid;
        return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    if (!f) {
        ComRef<ITypeInfo> base;
        if (VtableBase(base) != S_OK)
            return DISP_E_UNKNOWNNAME;
        ResolveDepth depth;
        if (depth.TooDeep())
            return TYPE_E_CIRCULARTYPE;
        return base->GetIDsOfNames(rgszNames, cNames, pMemId);
    }
    pMemId[0] = f->memid;
    size_t params = f->params.size();
    if (DispatchForm() && params && (f->params.back().flags & PARAMFLAG_FRETVAL))
        --params;
    HRESULT result = S_OK;
    for (UINT i = 1; i < cNames; ++i) {
        bool found = false;
        for (size_t k = 0; k < params && rgszNames[i] && !found; ++k) {
            if (SameName(f->params[k].name, rgszNames[i])) {
                pMemId[i] = static_cast<MEMBERID>(k);
                found = true;
            }
        }
        if (!found)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

STDMETHODIMP TypeInfo::Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
    VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (!pvInstance)
        return E_INVALIDARG;
    DISPPARAMS none {nullptr, nullptr, 0, 0};
    if (!pDispParams)
        pDispParams = &none;
    if (pDispParams->cNamedArgs > pDispParams->cArgs || (pDispParams->cArgs && !pDispParams->rgvarg)
        || (pDispParams->cNamedArgs && !pDispParams->rgdispidNamedArgs))
        return E_INVALIDARG;
    if (m_type.kind == TKIND_DISPATCH && !(m_type.flags & TYPEFLAG_FDUAL)) {
        // A plain dispinterface has no vtable functions: the object dispatches for itself.
        return static_cast<IDispatch*>(pvInstance)
            ->Invoke(
                memid, IID_NULL, LOCALE_USER_DEFAULT, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    }
    if (IsDualDispatch()) {
        ComRef<ITypeInfo> view;
        HRESULT hr = m_lib.TypeInfoAt(m_index, true, view.put());
        if (FAILED(hr))
            return hr;
        return view->Invoke(pvInstance, memid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    }
    if (!IsInterface())
        return DISP_E_MEMBERNOTFOUND;
    if (const FuncData* f = FindOwn(memid, wFlags)) {
        FUNCDESC* desc = nullptr;
        try {
            desc = NewFuncDesc(*f, false);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        HRESULT hr
            = InvokeThroughVtable(this, pvInstance, *desc, pDispParams, pVarResult, pExcepInfo, puArgErr);
        FreeFuncDesc(desc);
        return hr;
    }
    ComRef<ITypeInfo> base;
    if (VtableBase(base) != S_OK)
        return DISP_E_MEMBERNOTFOUND;
    ResolveDepth depth;
    if (depth.TooDeep())
        return TYPE_E_CIRCULARTYPE;
    return base->Invoke(pvInstance, memid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

HRESULT TypeInfo::Documentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* context)
{
    const std::string* n = nullptr;
    const std::string* d = nullptr;
    DWORD c = 0;
    if (memid == MEMBERID_NIL) {
        n = &m_type.name;
        d = &m_type.helpString;
        c = m_type.helpContext;
    } else if (const FuncData* f = FindOwn(memid, kAnyInvokeKind)) {
        n = &f->name;
        d = &f->helpString;
        c = f->helpContext;
    } else {
        for (const VarData& v : m_type.vars) {
            if (v.memid == memid) {
                n = &v.name;
                d = &v.helpString;
                c = v.helpContext;
                break;
            }
        }
    }
    if (!n) {
        ComRef<ITypeInfo> base;
        if (VtableBase(base) != S_OK)
            return TYPE_E_ELEMENTNOTFOUND;
        ResolveDepth depth;
        if (depth.TooDeep())
            return TYPE_E_CIRCULARTYPE;
        return base->GetDocumentation(memid, name, doc, context, nullptr);
    }
    if (context)
        *context = c;
    if (FAILED(SetBstr(name, *n)) || FAILED(SetBstr(doc, *d)))
        return E_OUTOFMEMORY;
    return S_OK;
}

STDMETHODIMP TypeInfo::GetDocumentation(
    MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext, BSTR* pBstrHelpFile)
{
    if (pBstrName)
        *pBstrName = nullptr;
    if (pBstrDocString)
        *pBstrDocString = nullptr;
    if (pBstrHelpFile)
        *pBstrHelpFile = nullptr;
    HRESULT hr = Documentation(memid, pBstrName, pBstrDocString, pdwHelpContext);
    if (SUCCEEDED(hr) && FAILED(SetBstr(pBstrHelpFile, m_lib.Data().helpFile)))
        return E_OUTOFMEMORY;
    return hr;
}

STDMETHODIMP TypeInfo::GetDllEntry(MEMBERID, INVOKEKIND, BSTR* pBstrDllName, BSTR* pBstrName, WORD* pwOrdinal)
{
    if (pBstrDllName)
        *pBstrDllName = nullptr;
    if (pBstrName)
        *pBstrName = nullptr;
    if (pwOrdinal)
        *pwOrdinal = 0;
    return TYPE_E_BADMODULEKIND;
}

STDMETHODIMP TypeInfo::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo)
{
    if (!ppTInfo)
        return E_INVALIDARG;
    *ppTInfo = nullptr;
    return m_lib.RefTypeInfo(hRefType, ppTInfo);
}

STDMETHODIMP TypeInfo::AddressOfMember(MEMBERID, INVOKEKIND, PVOID* ppv)
{
    if (ppv)
        *ppv = nullptr;
    return TYPE_E_BADMODULEKIND;
}

STDMETHODIMP TypeInfo::CreateInstance(IUnknown*, REFIID, PVOID* ppvObj)
{
    if (ppvObj)
        *ppvObj = nullptr;
    return m_type.kind == TKIND_COCLASS ? E_NOTIMPL : TYPE_E_WRONGTYPEKIND;
}

STDMETHODIMP TypeInfo::GetMops(MEMBERID, BSTR* pBstrMops)
{
    if (!pBstrMops)
        return E_INVALIDARG;
    *pBstrMops = nullptr;
    return S_OK;
}

STDMETHODIMP TypeInfo::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex)
{
    if (pIndex)
        *pIndex = static_cast<UINT>(m_index);
    if (ppTLib) {
        *ppTLib = &m_lib;
        m_lib.AddRef();
    }
    return S_OK;
}

STDMETHODIMP_(void) TypeInfo::ReleaseTypeAttr(TYPEATTR* pTypeAttr)
{
    free(pTypeAttr);
}

STDMETHODIMP_(void) TypeInfo::ReleaseFuncDesc(FUNCDESC* pFuncDesc)
{
    FreeFuncDesc(pFuncDesc);
}

STDMETHODIMP_(void) TypeInfo::ReleaseVarDesc(VARDESC* pVarDesc)
{
    if (pVarDesc && pVarDesc->varkind == VAR_CONST && pVarDesc->lpvarValue)
        VariantClear(pVarDesc->lpvarValue);
    free(pVarDesc);
}

STDMETHODIMP TypeInfo::GetTypeKind(TYPEKIND* pTypeKind)
{
    if (!pTypeKind)
        return E_INVALIDARG;
    *pTypeKind = ViewKind();
    return S_OK;
}

STDMETHODIMP TypeInfo::GetTypeFlags(ULONG* pTypeFlags)
{
    if (!pTypeFlags)
        return E_INVALIDARG;
    *pTypeFlags = m_type.flags;
    return S_OK;
}

STDMETHODIMP TypeInfo::GetFuncIndexOfMemId(MEMBERID memid, INVOKEKIND invKind, UINT* pFuncIndex)
{
    if (!pFuncIndex)
        return E_INVALIDARG;
    UINT inherited = InheritedCount();
    for (size_t i = 0; i < m_type.funcs.size(); ++i) {
        if (m_type.funcs[i].memid == memid && m_type.funcs[i].invKind == invKind) {
            *pFuncIndex = inherited + static_cast<UINT>(i);
            return S_OK;
        }
    }
    if (!inherited)
        return TYPE_E_ELEMENTNOTFOUND;
    std::vector<ComRef<ITypeInfo>> chain;
    HRESULT hr = BaseChain(chain);
    if (FAILED(hr))
        return hr;
    UINT offset = 0;
    for (ComRef<ITypeInfo>& base : chain) {
        ComRef<ITypeInfo2> base2;
        UINT index = 0;
        if (SUCCEEDED(base->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(base2.put())))
            && SUCCEEDED(base2->GetFuncIndexOfMemId(memid, invKind, &index))) {
            *pFuncIndex = offset + index;
            return S_OK;
        }
        TYPEATTR* attr = nullptr;
        if (FAILED(hr = base->GetTypeAttr(&attr)))
            return hr;
        offset += attr->cFuncs;
        base->ReleaseTypeAttr(attr);
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP TypeInfo::GetVarIndexOfMemId(MEMBERID memid, UINT* pVarIndex)
{
    if (!pVarIndex)
        return E_INVALIDARG;
    for (size_t i = 0; i < m_type.vars.size(); ++i) {
        if (m_type.vars[i].memid == memid) {
            *pVarIndex = static_cast<UINT>(i);
            return S_OK;
        }
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

// Our libraries carry no custom data: every lookup finds nothing.
STDMETHODIMP TypeInfo::GetCustData(REFGUID, VARIANT* pVarVal)
{
    if (!pVarVal)
        return E_INVALIDARG;
    VariantInit(pVarVal);
    return S_OK;
}

STDMETHODIMP TypeInfo::GetFuncCustData(UINT index, REFGUID guid, VARIANT* pVarVal)
{
    if (index >= FuncCount())
        return TYPE_E_ELEMENTNOTFOUND;
    return GetCustData(guid, pVarVal);
}

STDMETHODIMP TypeInfo::GetParamCustData(UINT indexFunc, UINT, REFGUID guid, VARIANT* pVarVal)
{
    return GetFuncCustData(indexFunc, guid, pVarVal);
}

STDMETHODIMP TypeInfo::GetVarCustData(UINT index, REFGUID guid, VARIANT* pVarVal)
{
    if (index >= m_type.vars.size())
        return TYPE_E_ELEMENTNOTFOUND;
    return GetCustData(guid, pVarVal);
}

STDMETHODIMP TypeInfo::GetImplTypeCustData(UINT index, REFGUID guid, VARIANT* pVarVal)
{
    if (index >= m_type.impls.size())
        return TYPE_E_ELEMENTNOTFOUND;
    return GetCustData(guid, pVarVal);
}

STDMETHODIMP TypeInfo::GetDocumentation2(
    MEMBERID memid, LCID, BSTR* pbstrHelpString, DWORD* pdwHelpStringContext, BSTR* pbstrHelpStringDll)
{
    if (pbstrHelpString)
        *pbstrHelpString = nullptr;
    if (pbstrHelpStringDll)
        *pbstrHelpStringDll = nullptr;
    if (pdwHelpStringContext)
        *pdwHelpStringContext = 0;
    DWORD unusedContext = 0;
    return Documentation(memid, nullptr, pbstrHelpString, &unusedContext);
}

STDMETHODIMP TypeInfo::GetAllCustData(CUSTDATA* pCustData)
{
    if (!pCustData)
        return E_INVALIDARG;
    pCustData->cCustData = 0;
    pCustData->prgCustData = nullptr;
    return S_OK;
}

STDMETHODIMP TypeInfo::GetAllFuncCustData(UINT index, CUSTDATA* pCustData)
{
    if (index >= FuncCount())
        return TYPE_E_ELEMENTNOTFOUND;
    return GetAllCustData(pCustData);
}

STDMETHODIMP TypeInfo::GetAllParamCustData(UINT indexFunc, UINT, CUSTDATA* pCustData)
{
    return GetAllFuncCustData(indexFunc, pCustData);
}

STDMETHODIMP TypeInfo::GetAllVarCustData(UINT index, CUSTDATA* pCustData)
{
    if (index >= m_type.vars.size())
        return TYPE_E_ELEMENTNOTFOUND;
    return GetAllCustData(pCustData);
}

STDMETHODIMP TypeInfo::GetAllImplTypeCustData(UINT index, CUSTDATA* pCustData)
{
    if (index >= m_type.impls.size())
        return TYPE_E_ELEMENTNOTFOUND;
    return GetAllCustData(pCustData);
}

} // namespace kodrin::typelib
