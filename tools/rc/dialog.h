// DIALOG and DIALOGEX statements, compiled into DLGTEMPLATE and DLGTEMPLATEEX data.
#pragma once

#include "token_cursor.h"

#include <cstdint>
#include <vector>

namespace rc {

// Reads the statement after its DIALOG or DIALOGEX keyword; `language` is the resource's language
// and changes when the statement has a LANGUAGE option.
std::vector<uint8_t> ParseDialog(TokenCursor& cursor, bool extended, uint16_t& language);

} // namespace rc
