// VariantChangeType(Ex): converting a variant's value to another type.
#include "dates.h"
#include "variant_types.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using kodrin::oleaut::IsValidType;

// A variant's value as a number: exact when it came from an integer type.
struct Number {
    bool isReal = false;
    double real = 0;
    int64_t integer = 0;

    double AsReal() const { return isReal ? real : static_cast<double>(integer); }
};

Number Integer(int64_t v)
{
    Number n;
    n.integer = v;
    return n;
}

Number Real(double v)
{
    Number n;
    n.isReal = true;
    n.real = v;
    return n;
}

std::string Trimmed(BSTR text)
{
    std::string out;
    for (UINT i = 0; i < SysStringLen(text); ++i) {
        if (text[i] > 0x7F)
            return "\x01"; // nothing numeric or boolean lies outside ASCII
        out.push_back(static_cast<char>(text[i]));
    }
    size_t first = out.find_first_not_of(" \t");
    size_t last = out.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

// [+-] digits [. digits] [e [+-] digits], at least one digit before the exponent.
bool ParseNumber(const std::string& text, Number& out)
{
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t mantissa = digits();
    bool fraction = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = true;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    bool exponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
        exponent = true;
    }
    if (i != text.size())
        return false;
    if (!fraction && !exponent && text.size() <= 18) {
        out = Integer(std::strtoll(text.c_str(), nullptr, 10));
        return true;
    }
    out = Real(std::strtod(text.c_str(), nullptr));
    return true;
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

HRESULT ToNumber(const VARIANT& in, Number& out)
{
    switch (in.vt) {
    case VT_EMPTY:
        out = Integer(0);
        return S_OK;
    case VT_I1:
        out = Integer(in.cVal);
        return S_OK;
    case VT_UI1:
        out = Integer(in.bVal);
        return S_OK;
    case VT_I2:
        out = Integer(in.iVal);
        return S_OK;
    case VT_UI2:
        out = Integer(in.uiVal);
        return S_OK;
    case VT_I4:
        out = Integer(in.lVal);
        return S_OK;
    case VT_UI4:
        out = Integer(in.ulVal);
        return S_OK;
    case VT_INT:
        out = Integer(in.intVal);
        return S_OK;
    case VT_UINT:
        out = Integer(in.uintVal);
        return S_OK;
    case VT_I8:
        out = Integer(in.llVal);
        return S_OK;
    case VT_UI8:
        out = in.ullVal > static_cast<ULONGLONG>(INT64_MAX) ? Real(static_cast<double>(in.ullVal))
                                                            : Integer(static_cast<int64_t>(in.ullVal));
        return S_OK;
    case VT_BOOL:
        out = Integer(in.boolVal ? -1 : 0);
        return S_OK;
    case VT_R4:
        out = Real(in.fltVal);
        return S_OK;
    case VT_R8:
        out = Real(in.dblVal);
        return S_OK;
    case VT_DATE:
        out = Real(in.date);
        return S_OK;
    case VT_CY:
        out = Real(static_cast<double>(in.cyVal.int64) / 10000.0);
        return S_OK;
    case VT_BSTR: {
        std::string text = Trimmed(in.bstrVal);
        if (EqualsIgnoringCase(text, "true")) {
            out = Integer(-1);
            return S_OK;
        }
        if (EqualsIgnoringCase(text, "false")) {
            out = Integer(0);
            return S_OK;
        }
        return ParseNumber(text, out) ? S_OK : DISP_E_TYPEMISMATCH;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Rounds half to even, as Automation does, and checks the range.
HRESULT ToInteger(const Number& n, double min, double max, int64_t& out)
{
    if (!n.isReal) {
        if (static_cast<double>(n.integer) < min || static_cast<double>(n.integer) > max)
            return DISP_E_OVERFLOW;
        out = n.integer;
        return S_OK;
    }
    if (std::isnan(n.real))
        return DISP_E_OVERFLOW;
    double rounded = std::nearbyint(n.real);
    if (rounded < min || rounded > max)
        return DISP_E_OVERFLOW;
    out = static_cast<int64_t>(rounded);
    return S_OK;
}

HRESULT ToIntegerVariant(const VARIANT& in, VARTYPE vt, VARIANT& out)
{
    struct Range {
        VARTYPE vt;
        double min, max;
    };
    static const Range ranges[] = {
        {VT_I1, -128, 127},
        {VT_UI1, 0, 255},
        {VT_I2, -32768, 32767},
        {VT_UI2, 0, 65535},
        {VT_I4, -2147483648.0, 2147483647.0},
        {VT_INT, -2147483648.0, 2147483647.0},
        {VT_UI4, 0, 4294967295.0},
        {VT_UINT, 0, 4294967295.0},
        {VT_I8, -9223372036854775808.0, 9223372036854774784.0},
        {VT_UI8, 0, 9223372036854774784.0},
    };
    Number n;
    HRESULT hr = ToNumber(in, n);
    if (FAILED(hr))
        return hr;
    for (const Range& r : ranges) {
        if (r.vt != vt)
            continue;
        int64_t value = 0;
        hr = ToInteger(n, r.min, r.max, value);
        if (FAILED(hr))
            return hr;
        out.llVal = 0;
        switch (vt) {
        case VT_I1:
            out.cVal = static_cast<CHAR>(value);
            break;
        case VT_UI1:
            out.bVal = static_cast<BYTE>(value);
            break;
        case VT_I2:
            out.iVal = static_cast<SHORT>(value);
            break;
        case VT_UI2:
            out.uiVal = static_cast<USHORT>(value);
            break;
        case VT_I4:
            out.lVal = static_cast<LONG>(value);
            break;
        case VT_INT:
            out.intVal = static_cast<INT>(value);
            break;
        case VT_UI4:
            out.ulVal = static_cast<ULONG>(value);
            break;
        case VT_UINT:
            out.uintVal = static_cast<UINT>(value);
            break;
        default:
            out.llVal = value;
            break;
        }
        out.vt = vt;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT ToRealVariant(const VARIANT& in, VARTYPE vt, VARIANT& out)
{
    Number n;
    HRESULT hr = ToNumber(in, n);
    if (FAILED(hr))
        return hr;
    double value = n.AsReal();
    switch (vt) {
    case VT_R4:
        if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
            return DISP_E_OVERFLOW;
        out.fltVal = static_cast<FLOAT>(value);
        break;
    case VT_R8:
        out.dblVal = value;
        break;
    case VT_DATE:
        if (!(value >= kodrin::oleaut::kMinDate && value <= kodrin::oleaut::kMaxDate))
            return DISP_E_OVERFLOW;
        out.date = value;
        break;
    case VT_CY: {
        double scaled = value * 10000.0;
        if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
            return DISP_E_OVERFLOW;
        out.cyVal.int64 = static_cast<LONGLONG>(std::nearbyint(scaled));
        break;
    }
    case VT_BOOL:
        out.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    out.vt = vt;
    return S_OK;
}

std::string FormatReal(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*G", digits, value);
    return text;
}

HRESULT ToBstrVariant(const VARIANT& in, LCID lcid, USHORT flags, VARIANT& out)
{
    std::string text;
    switch (in.vt) {
    case VT_EMPTY:
        break;
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL)
            text = in.boolVal ? "True" : "False";
        else
            text = in.boolVal ? "-1" : "0";
        break;
    case VT_R4:
        text = FormatReal(in.fltVal, 7);
        break;
    case VT_R8:
        text = FormatReal(in.dblVal, 15);
        break;
    case VT_CY:
        text = FormatReal(static_cast<double>(in.cyVal.int64) / 10000.0, 19);
        break;
    case VT_DATE: {
        HRESULT hr = VarBstrFromDate(in.date, lcid, 0, &out.bstrVal);
        if (SUCCEEDED(hr))
            out.vt = VT_BSTR;
        return hr;
    }
    default: {
        Number n;
        if (in.vt == VT_BSTR || FAILED(ToNumber(in, n)) || n.isReal)
            return DISP_E_TYPEMISMATCH;
        text = in.vt == VT_UI8 ? std::to_string(in.ullVal) : std::to_string(n.integer);
        break;
    }
    }
    std::u16string wide(text.begin(), text.end());
    out.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!out.bstrVal)
        return E_OUTOFMEMORY;
    out.vt = VT_BSTR;
    return S_OK;
}

HRESULT ToInterfaceVariant(const VARIANT& in, VARTYPE vt, VARIANT& out)
{
    if (in.vt != VT_DISPATCH && in.vt != VT_UNKNOWN)
        return DISP_E_TYPEMISMATCH;
    out.punkVal = nullptr;
    if (in.punkVal) {
        HRESULT hr = in.punkVal->QueryInterface(
            vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, reinterpret_cast<void**>(&out.punkVal));
        if (FAILED(hr))
            return hr;
    }
    out.vt = vt;
    return S_OK;
}

// The value of a dispatch object is its DISPID_VALUE property.
HRESULT ValueProperty(const VARIANT& in, LCID lcid, VARIANT& out)
{
    if (!in.pdispVal)
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VariantInit(&out);
    HRESULT hr = in.pdispVal->Invoke(
        DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr);
    if (FAILED(hr))
        return DISP_E_TYPEMISMATCH;
    if (out.vt == VT_DISPATCH || (out.vt & VT_BYREF)) {
        VariantClear(&out);
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

HRESULT Convert(const VARIANT& in, LCID lcid, USHORT flags, VARTYPE vt, VARIANT& out)
{
    if (in.vt == vt)
        return VariantCopy(&out, &in);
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
        return ToIntegerVariant(in, vt, out);
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_BOOL:
        return ToRealVariant(in, vt, out);
    case VT_BSTR:
        return ToBstrVariant(in, lcid, flags, out);
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return ToInterfaceVariant(in, vt, out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace

HRESULT WINAPI VariantChangeTypeEx(
    VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt)
{
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    if ((vt & VT_BYREF) || !IsValidType(vt))
        return DISP_E_BADVARTYPE;
    VARIANT source;
    VariantInit(&source);
    HRESULT hr = VariantCopyInd(&source, pvarSrc);
    if (FAILED(hr))
        return hr;
    if (source.vt == VT_DISPATCH && vt != VT_DISPATCH && vt != VT_UNKNOWN
        && !(wFlags & VARIANT_NOVALUEPROP)) {
        VARIANT value;
        hr = ValueProperty(source, lcid, value);
        VariantClear(&source);
        if (FAILED(hr))
            return hr;
        source = value;
    }
    VARIANT result;
    VariantInit(&result);
    hr = Convert(source, lcid, wFlags, vt, result);
    VariantClear(&source);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *pvargDest = result;
    return S_OK;
}

HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}
