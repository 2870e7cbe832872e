// How a failure of the host's file calls reads to a registry caller.
#pragma once

#include "windef.h"

namespace kodrin::registry {

// Permission problems are ERROR_ACCESS_DENIED and a full disk ERROR_DISK_FULL, as callers test for
// them; any other failure to read or write a hive is ERROR_REGISTRY_IO_FAILED.
DWORD RegistryErrorFromErrno(int err);

} // namespace kodrin::registry
