// The type libraries alive in the process, so that loading a file twice gives one object, as on
// Windows, and an import can be found among them when the registry does not know it.
#pragma once

#include "com_ref.h"
#include "oaidl.h"

#include <string>

namespace kodrin::typelib {

class TypeLib;

// A reference on the live library loaded from that file, or null.
ComRef<ITypeLib> FindLoadedByKey(const std::string& key);
// A reference on a live library with that id, the same major version and at least that minor one.
ComRef<ITypeLib> FindLoadedById(const GUID& libid, WORD major, WORD minor);
// Adds the library, or gives the one already there for its key (then the caller drops its own).
ComRef<ITypeLib> AddLoaded(TypeLib* lib);
void RemoveLoaded(TypeLib* lib);

} // namespace kodrin::typelib
