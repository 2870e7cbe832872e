// The compiler's text conversions are the platform's.
#pragma once

#include "ansi_text.h"

namespace kodrin::midl {
using kodrin::AnsiFromWide;
using kodrin::WideFromAnsi;
} // namespace kodrin::midl
