// What the resource functions need from the module table.
#pragma once

#include "winbase.h"

namespace kodrin {

// The load base (the address dladdr reports as dli_fbase) of a module; a null module is the
// executable. False, with the last error set, for a handle that names no module.
__attribute__((visibility("hidden"))) bool ModuleLoadBase(HMODULE module, const void*& base);

} // namespace kodrin
