// Where a construct of a source file is, and the error a compile ends with: the tools' own.
#pragma once

#include "compile_error.h"

namespace kodrin::midl {

using tools::CompileError;
using tools::Location;

} // namespace kodrin::midl
