#include "AutomationSupport.h"

#include "kodrin_host.h"

#include <cerrno>

namespace automation {

std::string AnsiFromBstr(BSTR text)
{
    if (!text)
        return std::string();
    int length = static_cast<int>(SysStringLen(text));
    if (length == 0)
        return std::string();
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

HRESULT BstrFromAnsi(std::string_view text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    int length = text.empty()
        ? 0
        : MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    BSTR made = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!made)
        return E_OUTOFMEMORY;
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), made, length);
    *out = made;
    return S_OK;
}

bool IsMissing(const VARIANT& argument)
{
    return argument.vt == VT_EMPTY || (argument.vt == VT_ERROR && argument.scode == DISP_E_PARAMNOTFOUND);
}

namespace {

// The argument with one level of reference taken off, converted to `type`.
HRESULT Converted(const VARIANT& argument, VARTYPE type, VARIANT& value)
{
    VariantInit(&value);
    VARIANT direct;
    VariantInit(&direct);
    HRESULT hr = VariantCopyInd(&direct, &argument);
    if (FAILED(hr))
        return hr;
    if (IsMissing(direct)) {
        VariantClear(&direct);
        return S_FALSE;
    }
    hr = VariantChangeType(&value, &direct, 0, type);
    VariantClear(&direct);
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

} // namespace

HRESULT OptionalLong(const VARIANT& argument, LONG fallback, LONG& value)
{
    VARIANT converted;
    HRESULT hr = Converted(argument, VT_I4, converted);
    value = hr == S_OK ? converted.lVal : fallback;
    return FAILED(hr) ? hr : S_OK;
}

HRESULT OptionalBool(const VARIANT& argument, bool fallback, bool& value)
{
    VARIANT converted;
    HRESULT hr = Converted(argument, VT_BOOL, converted);
    value = hr == S_OK ? converted.boolVal != VARIANT_FALSE : fallback;
    return FAILED(hr) ? hr : S_OK;
}

HRESULT OptionalString(const VARIANT& argument, std::string& value)
{
    VARIANT converted;
    HRESULT hr = Converted(argument, VT_BSTR, converted);
    value.clear();
    if (hr == S_OK) {
        value = AnsiFromBstr(converted.bstrVal);
        VariantClear(&converted);
    }
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ResultFromErrno(int code)
{
    if (code == 0)
        return S_OK;
    if (code == ENOMEM)
        return E_OUTOFMEMORY;
    return HRESULT_FROM_WIN32(kodrin::Win32ErrorFromErrno(code));
}

} // namespace automation
