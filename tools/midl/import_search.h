// Where importlib() files are found.
#pragma once

#include <string>

namespace kodrin::midl {

// The file of that name in the folder: spelled as given, else the one whose name differs only in
// case. Empty when there is none.
std::string FindFileInFolder(const std::string& folder, const std::string& fileName);

// The path of a registered type library whose file has that name (case aside), from
// HKEY_CLASSES_ROOT\TypeLib. Empty when none is.
std::string FindRegisteredTypeLibFile(const std::string& fileName);

} // namespace kodrin::midl
