// Pieces shared by the statement parsers: names, languages, memory flags, bounded numbers.
#pragma once

#include "resource_model.h"
#include "token_cursor.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rc {

// A resource name: a number, or a name (an identifier no #define gave a value, or a string),
// upper-cased as Windows compares names without regard to case.
ResourceId ParseResourceName(TokenCursor& cursor, const std::string& what);

// The two arguments of a LANGUAGE statement, as a LANGID.
uint16_t ParseLanguageArguments(TokenCursor& cursor);

// Skips the 16-bit memory flags (MOVEABLE, DISCARDABLE, PURE ...), which mean nothing in a 32-bit
// module.
void SkipMemoryFlags(TokenCursor& cursor);

// The statements every resource may have before its data, after the memory flags: LANGUAGE sets
// `language`; CHARACTERISTICS and VERSION are read and mean nothing to the module.
void ParseResourceOptions(TokenCursor& cursor, uint16_t& language);

// An option keyword of an item and the flag bits it sets.
struct FlagKeyword {
    std::string_view keyword;
    uint16_t flag;
};

// The next of an item's option keywords, after a comma or a blank; null where the options end. A
// comma with no option after it is an error that names `what`.
const FlagKeyword* AcceptFlagKeyword(
    TokenCursor& cursor, std::span<const FlagKeyword> keywords, const std::string& what);

// A value that must fit a field of the given range; the error names the field.
int64_t ParseBounded(TokenCursor& cursor, const std::string& what, int64_t min, int64_t max);

std::string UpperCase(std::string s);

} // namespace rc
