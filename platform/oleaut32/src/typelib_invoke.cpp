// ITypeInfo::Invoke's call: DISPPARAMS turned into the function's parameters, the function called
// through the object's vtable with libffi, and its [retval] or result turned back into a VARIANT.
#include "com_ref.h"
#include "typeinfo.h"

#include <ffi.h>

#include <cstring>
#include <deque>
#include <vector>

namespace kodrin::typelib {

namespace {

// A VARIANT passed by value: 24 bytes of 8-byte alignment on 64-bit hosts, 16 on 32-bit ones.
ffi_type* VariantFfiType()
{
    static ffi_type* elements[] = {
#if UINTPTR_MAX > 0xFFFFFFFFu
        &ffi_type_uint64,
        &ffi_type_uint64,
        &ffi_type_uint64,
        nullptr
#else
        &ffi_type_uint32,
        &ffi_type_uint32,
        &ffi_type_uint32,
        &ffi_type_uint32,
        nullptr
#endif
    };
    static ffi_type type = {0, 0, FFI_TYPE_STRUCT, elements};
    static_assert(sizeof(VARIANT) == 3 * 8 || sizeof(VARIANT) == 16);
    return &type;
}

// The ffi type of a value of a plain VARTYPE, or null when it has none.
ffi_type* FfiTypeOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
        return &ffi_type_sint8;
    case VT_UI1:
        return &ffi_type_uint8;
    case VT_I2:
    case VT_BOOL:
        return &ffi_type_sint16;
    case VT_UI2:
        return &ffi_type_uint16;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
    case VT_HRESULT:
        return &ffi_type_sint32;
    case VT_UI4:
    case VT_UINT:
        return &ffi_type_uint32;
    case VT_I8:
    case VT_CY:
        return &ffi_type_sint64;
    case VT_UI8:
        return &ffi_type_uint64;
    case VT_R4:
        return &ffi_type_float;
    case VT_R8:
    case VT_DATE:
        return &ffi_type_double;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_PTR:
    case VT_LPSTR:
    case VT_LPWSTR:
    case VT_INT_PTR:
    case VT_UINT_PTR:
        return &ffi_type_pointer;
    case VT_VARIANT:
        return VariantFfiType();
    case VT_VOID:
        return &ffi_type_void;
    default:
        return nullptr;
    }
}

// Types whose values VariantChangeType produces, held in the VARIANT's union.
bool IsConvertible(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_BOOL:
    case VT_BSTR:
    case VT_ERROR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return true;
    default:
        return false;
    }
}

void SetMissing(VARIANT& v)
{
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
}

// The interface a user-defined parameter type names, and whether it dispatches.
HRESULT InterfaceOf(ITypeInfo* owner, HREFTYPE href, IID& iid, bool& dispatchable)
{
    ComRef<ITypeInfo> info;
    HRESULT hr = owner->GetRefTypeInfo(href, info.put());
    if (FAILED(hr))
        return hr;
    TYPEATTR* attr = nullptr;
    if (FAILED(hr = info->GetTypeAttr(&attr)))
        return hr;
    bool isInterface = attr->typekind == TKIND_INTERFACE || attr->typekind == TKIND_DISPATCH;
    iid = attr->guid;
    dispatchable = attr->typekind == TKIND_DISPATCH || (attr->wTypeFlags & TYPEFLAG_FDISPATCHABLE);
    info->ReleaseTypeAttr(attr);
    return isInterface ? S_OK : DISP_E_TYPEMISMATCH;
}

// One argument on its way to the call: its value storage, what to free afterwards.
struct Argument {
    VARIANT holder; // converted value, or the VARIANT passed by value
    void* pointer = nullptr; // for pointer parameters
    ComRef<IUnknown> queried;
    ffi_type* type = nullptr;
    void* value = nullptr; // what ffi reads
    bool clearHolder = false;

    Argument() { memset(&holder, 0, sizeof holder); }
    Argument(const Argument&) = delete;
    Argument& operator=(const Argument&) = delete;
    ~Argument()
    {
        if (clearHolder)
            VariantClear(&holder);
    }
};

class Call {
public:
    Call(ITypeInfo* owner, const FUNCDESC& desc, DISPPARAMS* params, UINT* argErr)
        : m_owner(owner)
        , m_desc(desc)
        , m_params(*params)
        , m_argErr(argErr)
    {
    }

    HRESULT Run(void* instance, VARIANT* result)
    {
        if (m_desc.oVft < 0 || m_desc.oVft % sizeof(void*) != 0)
            return DISP_E_MEMBERNOTFOUND;
        size_t count = m_desc.cParams > 0 ? static_cast<size_t>(m_desc.cParams) : 0;
        m_retval = count && (m_desc.lprgelemdescParam[count - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)
            ? 1
            : 0;
        HRESULT hr = MapArguments(count);
        if (FAILED(hr))
            return hr;
        for (size_t i = 0; i <= count; ++i)
            m_args.emplace_back();
        m_types.push_back(&ffi_type_pointer);
        m_values.push_back(&instance);
        for (size_t i = 0; i < count; ++i) {
            if (FAILED(hr = Prepare(i, m_args[i + 1])))
                return hr;
            m_types.push_back(m_args[i + 1].type);
            m_values.push_back(m_args[i + 1].value);
        }
        VARTYPE resultVt = m_desc.elemdescFunc.tdesc.vt;
        ffi_type* resultType = FfiTypeOf(resultVt);
        if (!resultType || resultVt == VT_VARIANT || resultVt == VT_PTR)
            return DISP_E_BADVARTYPE;
        ffi_cif cif;
        if (ffi_prep_cif(
                &cif, FFI_DEFAULT_ABI, static_cast<unsigned>(m_types.size()), resultType, m_types.data())
            != FFI_OK)
            return DISP_E_BADCALLEE;
        void** vtable = *static_cast<void***>(instance);
        void* function = vtable[m_desc.oVft / sizeof(void*)];
        // ffi widens small integer results to a full register.
        union {
            ffi_arg integer;
            float f;
            double d;
            int64_t i64;
        } returned {};
        ffi_call(&cif, reinterpret_cast<void (*)()>(function), &returned, m_values.data());
        return Finish(resultVt, &returned, result);
    }

private:
    // Which VARIANT of rgvarg (or none) feeds each parameter.
    HRESULT MapArguments(size_t count)
    {
        m_source.assign(count, -1);
        size_t visible = count - m_retval;
        UINT positional = m_params.cArgs - m_params.cNamedArgs;
        if (positional > visible)
            return DISP_E_BADPARAMCOUNT;
        for (UINT j = 0; j < positional; ++j)
            m_source[j] = static_cast<int>(m_params.cArgs - 1 - j);
        bool isPut = m_desc.invkind == INVOKE_PROPERTYPUT || m_desc.invkind == INVOKE_PROPERTYPUTREF;
        for (UINT k = 0; k < m_params.cNamedArgs; ++k) {
            DISPID id = m_params.rgdispidNamedArgs[k];
            size_t target = 0;
            if (id == DISPID_PROPERTYPUT && isPut && visible > 0)
                target = visible - 1;
            else if (id >= 0 && static_cast<size_t>(id) < visible)
                target = static_cast<size_t>(id);
            else
                return ArgError(k, DISP_E_PARAMNOTFOUND);
            if (m_source[target] >= 0)
                return ArgError(k, DISP_E_PARAMNOTFOUND);
            m_source[target] = static_cast<int>(k);
        }
        for (size_t i = 0; i < visible; ++i) {
            USHORT flags = m_desc.lprgelemdescParam[i].paramdesc.wParamFlags;
            if (m_source[i] < 0 && !(flags & (PARAMFLAG_FOPT | PARAMFLAG_FLCID)))
                return m_params.cNamedArgs ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
        }
        return S_OK;
    }

    HRESULT ArgError(UINT index, HRESULT hr)
    {
        if (m_argErr)
            *m_argErr = index;
        return hr;
    }

    HRESULT Prepare(size_t i, Argument& arg)
    {
        const ELEMDESC& param = m_desc.lprgelemdescParam[i];
        const TYPEDESC& type = param.tdesc;
        bool isRetval = m_retval && i + 1 == static_cast<size_t>(m_desc.cParams);
        if (isRetval)
            return PrepareRetval(type, arg);
        int source = m_source[i];
        VARIANT* given = source >= 0 ? &m_params.rgvarg[source] : nullptr;
        UINT argIndex = source >= 0 ? static_cast<UINT>(source) : 0;
        if (param.paramdesc.wParamFlags & PARAMFLAG_FLCID && !given) {
            arg.holder.vt = VT_I4;
            arg.holder.lVal = static_cast<LONG>(LOCALE_USER_DEFAULT);
            arg.type = FfiTypeOf(type.vt);
            arg.value = &arg.holder.lVal;
            return arg.type ? S_OK : DISP_E_BADVARTYPE;
        }
        if (type.vt == VT_VARIANT) {
            // Passed by value and borrowed by the callee: a shallow copy.
            if (!given)
                SetMissing(arg.holder);
            else
                arg.holder
                    = (given->vt == (VT_BYREF | VT_VARIANT) && given->pvarVal) ? *given->pvarVal : *given;
            arg.type = VariantFfiType();
            arg.value = &arg.holder;
            return S_OK;
        }
        if (type.vt == VT_PTR)
            return PreparePointer(*type.lptdesc, given, argIndex, arg);
        if (!IsConvertible(type.vt))
            return DISP_E_BADVARTYPE;
        if (!given)
            return DISP_E_PARAMNOTOPTIONAL;
        arg.clearHolder = true;
        HRESULT hr = VariantChangeType(&arg.holder, given, 0, type.vt);
        if (FAILED(hr))
            return ArgError(argIndex, DISP_E_TYPEMISMATCH);
        arg.type = FfiTypeOf(type.vt);
        arg.value = &arg.holder.llVal;
        return S_OK;
    }

    HRESULT PreparePointer(const TYPEDESC& target, VARIANT* given, UINT argIndex, Argument& arg)
    {
        arg.type = &ffi_type_pointer;
        arg.value = &arg.pointer;
        if (target.vt == VT_USERDEFINED)
            return PrepareInterface(target.hreftype, given, argIndex, arg);
        if (!given) {
            if (target.vt != VT_VARIANT)
                return DISP_E_PARAMNOTOPTIONAL;
            SetMissing(arg.holder);
            arg.pointer = &arg.holder;
            return S_OK;
        }
        if (target.vt == VT_VARIANT) {
            arg.pointer = given->vt == (VT_BYREF | VT_VARIANT) ? given->pvarVal : given;
            return S_OK;
        }
        VARTYPE wanted = target.vt;
        if (target.vt == VT_PTR && target.lptdesc->vt == VT_USERDEFINED) {
            // [out] IFoo**: the caller's IUnknown* or IDispatch* slot.
            if (given->vt == (VT_BYREF | VT_DISPATCH) || given->vt == (VT_BYREF | VT_UNKNOWN)) {
                arg.pointer = given->byref;
                return S_OK;
            }
            return ArgError(argIndex, DISP_E_TYPEMISMATCH);
        }
        if (given->vt == (VT_BYREF | wanted)) {
            arg.pointer = given->byref;
            return S_OK;
        }
        if (given->vt == wanted && IsConvertible(wanted)) {
            arg.pointer = &given->llVal;
            return S_OK;
        }
        return ArgError(argIndex, DISP_E_TYPEMISMATCH);
    }

    HRESULT PrepareInterface(HREFTYPE href, VARIANT* given, UINT argIndex, Argument& arg)
    {
        if (!given)
            return DISP_E_PARAMNOTOPTIONAL;
        VARIANT* v = given;
        IUnknown* object = nullptr;
        if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN)
            object = v->punkVal;
        else if ((v->vt == (VT_BYREF | VT_DISPATCH) || v->vt == (VT_BYREF | VT_UNKNOWN)) && v->ppunkVal)
            object = *v->ppunkVal;
        else if (v->vt == VT_EMPTY || v->vt == VT_NULL)
            object = nullptr;
        else
            return ArgError(argIndex, DISP_E_TYPEMISMATCH);
        if (!object)
            return S_OK;
        IID iid;
        bool dispatchable = false;
        if (FAILED(InterfaceOf(m_owner, href, iid, dispatchable)))
            return ArgError(argIndex, DISP_E_TYPEMISMATCH);
        if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(arg.queried.put()))))
            return ArgError(argIndex, DISP_E_TYPEMISMATCH);
        arg.pointer = arg.queried.get();
        return S_OK;
    }

    HRESULT PrepareRetval(const TYPEDESC& type, Argument& arg)
    {
        if (type.vt != VT_PTR)
            return DISP_E_BADVARTYPE;
        const TYPEDESC& target = *type.lptdesc;
        m_retvalType = target;
        arg.type = &ffi_type_pointer;
        arg.value = &arg.pointer;
        // The callee writes the value into the holder's union, or the whole holder for a VARIANT.
        arg.pointer = target.vt == VT_VARIANT ? static_cast<void*>(&arg.holder)
                                              : static_cast<void*>(&arg.holder.llVal);
        if (target.vt == VT_PTR && target.lptdesc->vt == VT_USERDEFINED) {
            IID iid;
            bool dispatchable = false;
            if (FAILED(InterfaceOf(m_owner, target.lptdesc->hreftype, iid, dispatchable)))
                return DISP_E_BADVARTYPE;
            m_retvalVt = dispatchable ? VT_DISPATCH : VT_UNKNOWN;
            return S_OK;
        }
        if (target.vt != VT_VARIANT && !IsConvertible(target.vt))
            return DISP_E_BADVARTYPE;
        m_retvalVt = target.vt;
        return S_OK;
    }

    HRESULT Finish(VARTYPE resultVt, const void* returned, VARIANT* result)
    {
        HRESULT hr = S_OK;
        if (resultVt == VT_HRESULT)
            memcpy(&hr, returned, sizeof hr);
        if (m_retval) {
            Argument& holder = m_args.back();
            if (m_retvalType.vt != VT_VARIANT)
                holder.holder.vt = m_retvalVt;
            if (FAILED(hr) || !result) {
                if (SUCCEEDED(hr))
                    VariantClear(&holder.holder);
                return hr;
            }
            *result = holder.holder; // ownership passes to the caller
            return hr;
        }
        if (result && resultVt != VT_HRESULT && resultVt != VT_VOID && IsConvertible(resultVt)) {
            VariantInit(result);
            result->vt = resultVt;
            size_t size = FfiTypeOf(resultVt)->size;
            // Small integers come back widened to ffi_arg; their low bytes hold the value.
            memcpy(&result->llVal, returned, size);
        }
        return hr;
    }

    ITypeInfo* m_owner;
    const FUNCDESC& m_desc;
    DISPPARAMS& m_params;
    UINT* m_argErr;
    size_t m_retval = 0;
    TYPEDESC m_retvalType {};
    VARTYPE m_retvalVt = VT_EMPTY;
    std::vector<int> m_source;
    std::deque<Argument> m_args; // [0] stands for the object itself
    std::vector<ffi_type*> m_types;
    std::vector<void*> m_values;
};

} // namespace

HRESULT InvokeThroughVtable(ITypeInfo* owner, void* instance, const FUNCDESC& desc, DISPPARAMS* params,
    VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
{
    (void)excepInfo;
    Call call(owner, desc, params, argErr);
    return call.Run(instance, result);
}

} // namespace kodrin::typelib
