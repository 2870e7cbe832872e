// MENU and MENUEX statements, compiled into the standard and the extended menu templates.
#pragma once

#include "token_cursor.h"

#include <cstdint>
#include <vector>

namespace rc {

// Reads the statement after its MENU or MENUEX keyword; `language` is the resource's language and
// changes when the statement has a LANGUAGE option.
std::vector<uint8_t> ParseMenu(TokenCursor& cursor, bool extended, uint16_t& language);

} // namespace rc
