// Parses the .odl/.idl subset our type libraries are written in.
#pragma once

#include "ast.h"

#include <string>
#include <string_view>

namespace kodrin::midl {

// Throws CompileError naming the file and line and what was expected there.
SourceFile Parse(const std::string& file, std::string_view source);

} // namespace kodrin::midl
