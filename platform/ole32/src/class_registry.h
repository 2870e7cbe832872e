// Reading COM's class registrations under HKEY_CLASSES_ROOT.
#pragma once

#include "windef.h"

#include <optional>
#include <string>

namespace kodrin::com {

// The default value of HKEY_CLASSES_ROOT\subKey as text, or nothing when the key or a string value
// is missing.
std::optional<std::string> ReadClassesRootDefault(const std::string& subKey);

// UTF-16 to the ANSI code page and back.
std::string ToAnsi(const char16_t* text);
std::u16string ToWide(const std::string& text);

} // namespace kodrin::com
