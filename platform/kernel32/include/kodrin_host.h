// What the platform's modules share beneath the Windows API: host paths and host errors.
// Windows has no names for these; they are ours.
#pragma once

#include "windef.h"

#include <string>
#include <string_view>

namespace kodrin {

// Turns a Windows-style path ("\" or "/" separators) into a host path. When the path does not exist
// as spelled, each component is looked up without regard to case, from the first one that fails;
// a component that matches nothing (a file about to be created) is kept as spelled, as is the rest.
// A relative path stays relative to the current directory.
std::string HostPath(std::string_view windowsPath);

// The Win32 error code that stands for a host errno value.
DWORD Win32ErrorFromErrno(int err);

// The same, for a call on hostPath: a missing file whose folder is missing too is
// ERROR_PATH_NOT_FOUND, as on Windows.
DWORD Win32ErrorFromErrno(int err, std::string_view hostPath);

// Why the last LoadLibraryA of this thread failed, as the host's loader said it (empty when it did
// not fail in the loader). Also traced on the loader channel (kodrin_trace.h).
std::string LastLoadError();

} // namespace kodrin
