// What the platform's modules ask of the registry beneath the Windows API: who could have written
// it. Windows has no name for this; it is ours.
#pragma once

#include "windef.h"

#include <string>

namespace kodrin {

// Whether a value read under key could have been put there by someone other than the user, as ssh
// asks of its folder: its hive file, the registry folder and every folder above them must be owned
// by the user or root, and none may be writable by its group or by others (a folder above the
// registry folder may be, when its sticky bit keeps others from renaming what is in it). Empty when
// so; otherwise what is wrong with the first that fails, naming it and its owner or mode. Links are
// followed: the files and folders they name are judged. A hive not written yet is nothing to judge.
// Modules named in such a hive are not loaded.
std::string RegistryTrustProblem(HKEY key);

} // namespace kodrin
