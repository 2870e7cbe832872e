// VERSIONINFO statements, compiled into the VS_VERSIONINFO tree.
#pragma once

#include "token_cursor.h"

#include <cstdint>
#include <vector>

namespace rc {

// Reads the statement after its VERSIONINFO keyword.
std::vector<uint8_t> ParseVersionInfo(TokenCursor& cursor);

} // namespace rc
