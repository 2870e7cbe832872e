// A small file system of a test's own, to see what a program does when the disk is full.
#pragma once

#include <string>

namespace kodrin::test {

// Moves the calling process into a mount namespace of its own, so that what it mounts is seen by
// nobody else. Root needs only the mount namespace; others map themselves to root in a new user
// namespace first. False where the kernel allows neither; call it in a child process.
bool EnterPrivateMountNamespace();

// Mounts a tmpfs of `bytes` at `directory` (in the namespace above). False when that fails.
bool MountSmallFileSystem(const std::string& directory, size_t bytes);

// Writes `file` until the file system it is on has no byte left; false when it stops for
// another reason.
bool FillFileSystem(const std::string& file);

} // namespace kodrin::test
