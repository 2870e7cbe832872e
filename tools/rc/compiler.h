// The resource compiler as a library: a script and the files it names in, resources out.
#pragma once

#include "file_system.h"
#include "resource_model.h"

#include <string>
#include <utility>
#include <vector>

namespace rc {

struct CompileOptions {
    std::vector<std::string> includeDirs;
    std::vector<std::pair<std::string, std::string>> defines; // -D NAME=VALUE
};

struct CompileResult {
    std::vector<Resource> resources;
    std::vector<std::string> dependencies; // every file read, the script first
};

// Throws CompileError, whose message names the file and line.
CompileResult CompileScript(FileSystem& files, const std::string& scriptPath, const CompileOptions& options);

// The C++ source that defines the module's resource table and registers it when the module loads.
// Every symbol in it is local to its translation unit.
std::string GenerateSource(const std::vector<Resource>& resources, const std::string& scriptName);

} // namespace rc
