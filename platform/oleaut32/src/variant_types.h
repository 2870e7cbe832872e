// Which variant types oleaut32 handles.
#pragma once

#include "oaidl.h"

namespace kodrin::oleaut {

// A type a variant may hold by value.
bool IsPlainType(VARTYPE vt);
// A plain type, or VT_BYREF with a plain type or VT_VARIANT.
bool IsValidType(VARTYPE vt);

} // namespace kodrin::oleaut
