// Errors that stop a compilation: a problem in the script or in a file it names.
#pragma once

#include "compile_error.h"

#include <memory>
#include <string>

namespace rc {

// The file a token came from; shared so that tokens stay cheap to copy.
using FileName = std::shared_ptr<const std::string>;

using kodrin::tools::CompileError;

} // namespace rc
