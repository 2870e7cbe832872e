// VARIANT lifetime: initialisation, clearing and copying.
#include "variant_types.h"

#include "oleauto.h"

#include <cstring>

namespace kodrin::oleaut {

// Arrays and a by-value VT_VARIANT are not in the list, so VariantClear and VariantCopy turn them
// down. A type added here also needs its case in CopyValue, and in VariantClear if it owns
// something.
bool IsPlainType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

bool IsValidType(VARTYPE vt)
{
    if (vt & VT_BYREF) {
        // VT_BYREF | VT_I4 leaves VT_I4 and is valid. VT_BYREF alone leaves VT_EMPTY, which has no
        // value to point at, and is not.
        VARTYPE base = vt & ~VT_BYREF;
        return base == VT_VARIANT || (base != VT_EMPTY && base != VT_NULL && IsPlainType(base));
    }
    return IsPlainType(vt);
}

} // namespace kodrin::oleaut

using kodrin::oleaut::IsValidType;

// For a variant with no contents yet: an old value is neither read nor released, and the value
// part is left as it was.
void WINAPI VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg)
        return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

HRESULT WINAPI VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    // An unknown type is left untouched, since there is no telling what it owns.
    if (!IsValidType(pvarg->vt))
        return DISP_E_BADVARTYPE;
    // A by-reference variant does not own what it points at.
    switch (pvarg->vt) {
    case VT_BSTR:
        SysFreeString(pvarg->bstrVal);
        break;
    // Both types hold an interface pointer in the same union slot, and IDispatch derives from
    // IUnknown, so one Release serves both.
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (pvarg->punkVal)
            pvarg->punkVal->Release();
        break;
    default:
        break;
    }
    VariantInit(pvarg);
    return S_OK;
}

namespace {

// Copies the value of type vt found at `value` (a VARIANT's value part, or what a by-reference
// variant points at) into dest, taking its own BSTR copy and interface reference.
HRESULT CopyValue(VARIANT* dest, VARTYPE vt, const void* value)
{
    // Built in a local, so dest is not touched if the string allocation fails.
    VARIANT out;
    VariantInit(&out);
    switch (vt) {
    case VT_BSTR: {
        BSTR source = *static_cast<const BSTR*>(value);
        out.bstrVal = nullptr;
        if (source) {
            // Copying by byte length preserves embedded NULs and an odd last byte. A null source
            // string stays null.
            out.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
            if (!out.bstrVal)
                return E_OUTOFMEMORY;
        }
        break;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
        out.punkVal = *static_cast<IUnknown* const*>(value);
        if (out.punkVal)
            out.punkVal->AddRef();
        break;
    case VT_DECIMAL:
        std::memcpy(&out.decVal, value, sizeof(DECIMAL));
        break;
    case VT_I1:
    case VT_UI1:
        out.bVal = *static_cast<const BYTE*>(value);
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        out.iVal = *static_cast<const SHORT*>(value);
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_R4:
        // Copies the bits unchanged, so a VT_R4 value goes through the integer member without
        // conversion.
        std::memcpy(&out.lVal, value, 4);
        break;
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_I8:
    case VT_UI8:
        std::memcpy(&out.llVal, value, 8);
        break;
    default:
        break;
    }
    // Must come after the switch: a DECIMAL covers the start of the variant, so copying one
    // overwrites vt with its reserved word.
    out.vt = vt;
    *dest = out;
    return S_OK;
}

// A DECIMAL begins at the start of the VARIANT, over vt itself, while other values share the union
// after the header.
const void* ValuePart(const VARIANT* v)
{
    if (v->vt == VT_DECIMAL)
        return &v->decVal;
    return &v->llVal;
}

} // namespace

HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    // Without this check, clearing the destination would destroy the source.
    if (pvargDest == pvargSrc)
        return S_OK;
    // Checked before the destination is cleared, so a bad source costs the caller nothing.
    if (!IsValidType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr))
        return hr;
    // The pointer alone is copied: both variants then refer to the same target and neither owns
    // it.
    if (pvargSrc->vt & VT_BYREF) {
        *pvargDest = *pvargSrc;
        return S_OK;
    }
    // The destination is already cleared, so if memory runs out here it stays VT_EMPTY.
    return CopyValue(pvargDest, pvargSrc->vt, ValuePart(pvargSrc));
}

HRESULT WINAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc)
{
    if (!pvarDest || !pvargSrc)
        return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF))
        return VariantCopy(pvarDest, pvargSrc);
    if (!IsValidType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    VARTYPE vt = pvargSrc->vt & ~VT_BYREF;
    const void* value = pvargSrc->byref;
    if (vt == VT_VARIANT) {
        const VARIANT* inner = pvargSrc->pvarVal;
        // One level of indirection only, as on Windows.
        if (!inner || (inner->vt & VT_BYREF))
            return E_INVALIDARG;
        if (!IsValidType(inner->vt))
            return DISP_E_BADVARTYPE;
        // From here on the inner variant is the source, as if its value had been pointed at
        // directly.
        vt = inner->vt;
        value = ValuePart(inner);
    }
    if (!value)
        return E_INVALIDARG;
    // Copy first: the destination may be the source, or what it points at.
    VARIANT copy;
    HRESULT hr = CopyValue(&copy, vt, value);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(pvarDest);
    if (FAILED(hr)) {
        // Gives back the string or interface reference that CopyValue took.
        VariantClear(&copy);
        return hr;
    }
    *pvarDest = copy;
    return S_OK;
}
