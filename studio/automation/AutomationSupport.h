// What every automation object needs: text across the BSTR boundary, optional arguments, and the
// result codes of the studio's failures.
#pragma once

#include <atlbase.h>
// The program's module record: the studio's, or a test's.
extern CComModule _Module;
#include <atlcom.h>

#include "devdbg.h"
#include "devshl.h"

#include <string>
#include <string_view>

class CStudio;
class CApplicationObject;

namespace automation {

// What the objects of one studio share. When the studio goes, `studio` becomes null and every
// object that is still held fails its calls with RPC_E_DISCONNECTED.
struct CStudioLink {
    CStudio* studio = nullptr;
    CApplicationObject* application = nullptr;
};

// Text of the ANSI code page (the studio's bytes) to and from BSTRs.
std::string AnsiFromBstr(BSTR text);
HRESULT BstrFromAnsi(std::string_view text, BSTR* out);

// An optional argument the caller left out: the missing-argument variant, or nothing at all.
bool IsMissing(const VARIANT& argument);
// The argument as a number or flag or string; the fallback when it is missing. DISP_E_TYPEMISMATCH
// when it is something else.
HRESULT OptionalLong(const VARIANT& argument, LONG fallback, LONG& value);
HRESULT OptionalBool(const VARIANT& argument, bool fallback, bool& value);
HRESULT OptionalString(const VARIANT& argument, std::string& value);

// The HRESULT that stands for a host errno value.
HRESULT ResultFromErrno(int code);

// Hands out an interface of a CComObject, with a reference for the caller.
template <class Interface, class Object> HRESULT HandOut(Object* object, Interface** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!object)
        return E_FAIL;
    return object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(out));
}

} // namespace automation
