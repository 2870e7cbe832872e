// Lays a resolved library out in the MSFT compiled format.
#pragma once

#include "typelib_model.h"

#include <cstdint>
#include <vector>

namespace kodrin::midl {

// The library must be valid (the compiler checks names and counts first); a name longer than 255
// bytes or a member count beyond the format's 16-bit fields throws std::length_error.
std::vector<uint8_t> WriteMsft(const LibraryModel& lib);

} // namespace kodrin::midl
