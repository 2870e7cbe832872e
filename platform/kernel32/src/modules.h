// What the resource functions need from the module table.
#pragma once

#include "module_file.h"

#include "windows.h"

#include <memory>

namespace kodrin {

// Where a module's resource tables are: in the loaded image of a mapped module, found from its load
// base (the address dladdr reports as dli_fbase); in the notes read from the file of one opened as a
// data file, which stay while its handle is open.
struct ModuleResourceSource {
    const void* base = nullptr;
    std::shared_ptr<const ModuleNotes> notes;
};

// The source of a module's resources; a null module is the executable. False, with the last error
// set, for a handle that names no module.
__attribute__((visibility("hidden"))) bool ModuleResources(HMODULE module, ModuleResourceSource& source);

} // namespace kodrin
