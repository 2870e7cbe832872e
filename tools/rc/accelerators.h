// ACCELERATORS statements, compiled into the table of eight-byte entries a module holds.
#pragma once

#include "token_cursor.h"

#include <cstdint>
#include <vector>

namespace rc {

// Reads the statement after its ACCELERATORS keyword; `language` is the resource's language and
// changes when the statement has a LANGUAGE option.
std::vector<uint8_t> ParseAccelerators(TokenCursor& cursor, uint16_t& language);

} // namespace rc
