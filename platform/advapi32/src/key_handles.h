// Open key handles: each names a heap object holding the key's path in one hive and the rights
// granted on it.
#pragma once

#include "hive.h"
#include "hive_file.h"

#include "winreg.h"

#include <memory>

namespace kodrin::registry {

struct OpenKey {
    std::shared_ptr<HiveFile> hive;
    KeyPath path;
    REGSAM access = 0;
};

// The key a handle stands for: a predefined root with every right, or an open handle. Null for a
// handle that is not open. The object stays valid while held, even if another thread closes it.
std::shared_ptr<const OpenKey> ResolveHandle(HKEY handle);
bool IsPredefinedHandle(HKEY handle);

// Makes a predefined root stand for the key of an open handle in this whole process, or, with a
// null handle, for itself again. ERROR_INVALID_HANDLE when the root is not one or the key not open.
DWORD OverrideRoot(HKEY root, HKEY key);

HKEY AddHandle(OpenKey key);
// False when the handle was not open.
bool RemoveHandle(HKEY handle);

} // namespace kodrin::registry
