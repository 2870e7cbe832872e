// A library's contents as read back through ITypeLib and ITypeInfo, in a form people and tests read.
#pragma once

#include "oaidl.h"

#include <string>

namespace kodrin::midl {

std::string DumpTypeLib(ITypeLib* lib);

} // namespace kodrin::midl
