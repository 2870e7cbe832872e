// Ours beside the registry functions, what Windows has no names for: who could have written the
// registry, and the conveniences the platform's modules and tools share.
#pragma once

#include "winreg.h"

#include <string>
#include <vector>

#include <sys/stat.h>

namespace kodrin {

// Whether a value read under key could have been put there by someone other than the user, as ssh
// asks of its folder: its hive file, the registry folder and every folder above them must be owned
// by the user or root, and none may be writable by others or by a group that holds anybody else
// (OthersMayWrite; a folder above the registry folder may be, when its sticky bit keeps
// others from renaming what is in it). Empty when so; otherwise what is wrong with the first that
// fails, naming it and its owner or mode. Links are followed: the files and folders they name are
// judged. A hive not written yet is nothing to judge. Modules named in such a hive are not loaded.
std::string RegistryTrustProblem(HKEY key);

// Whether anybody but a file's owner may write it: others, or a group that holds anybody else. A
// user's private group (named as the user, their primary group, no other members), which a umask
// of 002 lets write everything the user makes, is the user alone, as Debian's ssh judges too.
bool OthersMayWrite(const struct stat& file);

// The names of the key's subkeys, in RegEnumKeyEx's order; none when the key cannot be enumerated.
std::vector<std::string> RegSubKeyNames(HKEY key);

} // namespace kodrin
