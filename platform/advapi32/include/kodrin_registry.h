// Ours beside the registry functions, what Windows has no names for: who could have written the
// registry, and the conveniences the platform's modules and tools share.
#pragma once

#include "winreg.h"

#include <string>
#include <vector>

namespace kodrin {

// Whether a value read under key could have been put there by someone other than the user, as ssh
// asks of its folder: its hive file, the registry folder and every folder above them must be owned
// by the user or root, and none may be writable by its group or by others (a folder above the
// registry folder may be, when its sticky bit keeps others from renaming what is in it). Empty when
// so; otherwise what is wrong with the first that fails, naming it and its owner or mode. Links are
// followed: the files and folders they name are judged. A hive not written yet is nothing to judge.
// Modules named in such a hive are not loaded.
std::string RegistryTrustProblem(HKEY key);

// The names of the key's subkeys, in RegEnumKeyEx's order; none when the key cannot be enumerated.
std::vector<std::string> RegSubKeyNames(HKEY key);

} // namespace kodrin
