// The C++ declarations of a library's interfaces, so that code declares each interface once, from
// its .odl.
#pragma once

#include "typelib_model.h"

#include <string>

namespace kodrin::midl {

// sourceName is the .odl's file name, for the header's first line.
std::string WriteHeader(const LibraryModel& lib, const std::string& sourceName);

} // namespace kodrin::midl
