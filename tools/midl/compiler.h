// From .odl/.idl text to a resolved library: names bound, imports read, ids and slots assigned.
#pragma once

#include "typelib_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace kodrin::midl {

struct CompileOptions {
    // Where importlib() files are looked for, after the source's own folder; the registered type
    // libraries are searched last.
    std::vector<std::string> includeDirs;
};

// Throws CompileError naming the file and line and what was expected there.
LibraryModel Compile(const std::string& path, std::string_view text, const CompileOptions& options);

// Finds an importlib() file: in the source's folder, the include folders (the name's case does not
// matter), then among the registered type libraries by file name. Empty when it is nowhere.
std::string FindImport(
    const std::string& fileName, const std::string& sourcePath, const CompileOptions& options);

} // namespace kodrin::midl
