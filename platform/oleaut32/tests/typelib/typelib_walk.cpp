#include "typelib_walk.h"

#include "com_ref.h"
#include "oleauto.h"

namespace kodrin::test {

namespace {

// Follows a type to what it names: through pointers, safe arrays and C arrays (whose bounds are
// read), to a user-defined type, which is looked up.
void WalkType(ITypeInfo* info, const TYPEDESC* t)
{
    for (int depth = 0; depth < 64; ++depth) {
        if (t->vt == VT_PTR || t->vt == VT_SAFEARRAY) {
            t = t->lptdesc;
        } else if (t->vt == VT_CARRAY) {
            volatile ULONG elements = 0;
            for (USHORT d = 0; d < t->lpadesc->cDims; ++d)
                elements = elements + t->lpadesc->rgbounds[d].cElements;
            t = &t->lpadesc->tdescElem;
        } else {
            break;
        }
    }
    ComRef<ITypeInfo> ref;
    if (t->vt == VT_USERDEFINED)
        info->GetRefTypeInfo(t->hreftype, ref.put());
}

void WalkFunctions(ITypeInfo* info, UINT count)
{
    for (UINT f = 0; f < count; ++f) {
        FUNCDESC* fd = nullptr;
        if (FAILED(info->GetFuncDesc(f, &fd)))
            continue;
        BSTR names[32] = {};
        UINT named = 0;
        info->GetNames(fd->memid, names, 32, &named);
        if (named) {
            MEMBERID id = 0;
            info->GetIDsOfNames(names, 1, &id);
        }
        for (UINT n = 0; n < named; ++n)
            SysFreeString(names[n]);
        for (SHORT p = 0; p < fd->cParams; ++p)
            WalkType(info, &fd->lprgelemdescParam[p].tdesc);
        WalkType(info, &fd->elemdescFunc.tdesc);
        info->ReleaseFuncDesc(fd);
    }
}

void WalkVariables(ITypeInfo* info, UINT count)
{
    for (UINT v = 0; v < count; ++v) {
        VARDESC* vd = nullptr;
        if (FAILED(info->GetVarDesc(v, &vd)))
            continue;
        WalkType(info, &vd->elemdescVar.tdesc);
        if (vd->varkind == VAR_CONST) {
            VARIANT text;
            VariantInit(&text);
            VariantChangeType(&text, vd->lpvarValue, 0, VT_BSTR);
            VariantClear(&text);
        }
        info->ReleaseVarDesc(vd);
    }
}

void WalkType(ITypeInfo* info)
{
    TYPEATTR* a = nullptr;
    if (FAILED(info->GetTypeAttr(&a)))
        return;
    TYPEATTR attr = *a;
    info->ReleaseTypeAttr(a);
    if (attr.typekind == TKIND_ALIAS)
        WalkType(info, &attr.tdescAlias);
    WalkFunctions(info, attr.cFuncs);
    WalkVariables(info, attr.cVars);
    for (UINT k = 0; k < attr.cImplTypes; ++k) {
        HREFTYPE href = 0;
        ComRef<ITypeInfo> ref;
        if (SUCCEEDED(info->GetRefTypeOfImplType(k, &href)))
            info->GetRefTypeInfo(href, ref.put());
    }
    // A dual interface's vtable view, with its functions.
    HREFTYPE vtable = 0;
    ComRef<ITypeInfo> view;
    if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable))
        && SUCCEEDED(info->GetRefTypeInfo(vtable, view.put()))) {
        TYPEATTR* va = nullptr;
        if (SUCCEEDED(view->GetTypeAttr(&va))) {
            UINT count = va->cFuncs;
            view->ReleaseTypeAttr(va);
            WalkFunctions(view.get(), count);
        }
    }
}

} // namespace

void WalkTypeLib(ITypeLib* lib)
{
    TLIBATTR* la = nullptr;
    if (SUCCEEDED(lib->GetLibAttr(&la)))
        lib->ReleaseTLibAttr(la);
    BSTR name = nullptr, doc = nullptr, file = nullptr;
    if (SUCCEEDED(lib->GetDocumentation(-1, &name, &doc, nullptr, &file))) {
        SysFreeString(name);
        SysFreeString(doc);
        SysFreeString(file);
    }
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        ComRef<ITypeInfo> info;
        if (SUCCEEDED(lib->GetTypeInfo(i, info.put())))
            WalkType(info.get());
    }
}

} // namespace kodrin::test
