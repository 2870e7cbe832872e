// The hive file format: REGEDIT4 text, one [section] per key, every value's bytes kept exactly.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Velmora\Kodrin]
//   @="default value"
//   "Comment"="text\x0d\x0a"          REG_SZ: NUL-terminated, no inner NUL
//   "Colors"=hex:00,01,02,...          REG_BINARY, long lines continued with "\"
//   "Count"=dword:0000000a             REG_DWORD of four bytes
//   "Other"=hex(7):61,00,00            every other type, and strings that are not clean
#pragma once

#include "hive.h"

#include <string>
#include <string_view>

namespace kodrin::registry {

std::string FormatHive(const Key& root);

// Parses a whole hive of the root named rootName into root (which starts empty). Anything that is
// not what FormatHive writes, or the REGEDIT4 forms it is built from, is refused: on failure the
// result is false, error says where and what, and root is to be thrown away. Time and memory are
// in proportion to the text.
bool ParseHive(std::string_view text, Key& root, std::string& error);

} // namespace kodrin::registry
