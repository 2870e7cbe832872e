// Ours beside the registry functions: the conveniences the platform's modules and tools share.
#pragma once

#include "winreg.h"

#include <string>
#include <vector>

namespace kodrin {

// The names of the key's subkeys, in RegEnumKeyEx's order; none when the key cannot be enumerated.
std::vector<std::string> RegSubKeyNames(HKEY key);

} // namespace kodrin
