// GUID text shared by ole32's sources.
#pragma once

#include "guiddef.h"

#include <string>

namespace kodrin::com {

// Braces, 32 hex digits, four hyphens and the terminating NUL.
inline constexpr int kGuidTextChars = 39;

void FormatGuid(const GUID& guid, char16_t out[kGuidTextChars]);
// Accepts exactly the braced form, hex digits in either case; nothing may follow it.
bool ParseGuid(const char16_t* text, GUID& guid);
// The braced upper-case form as single-byte text, for registry key names.
std::string GuidToAnsi(const GUID& guid);

} // namespace kodrin::com
