// For the tests of what a program does when memory runs short.
#pragma once

#include <cstddef>

namespace kodrin::test {

// Lets the calling process map only `room` bytes more than it has mapped now; call it in a child
// process. False when the mapped size cannot be read or the limit cannot be set.
bool LimitAddressSpace(size_t room);

} // namespace kodrin::test
