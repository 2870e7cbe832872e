// The keyword table: sixteen rules that decide which lines of a source file the outline shows and in
// which colour. The table is stored byte for byte in the registry value "Colors", so the layout of a
// row is fixed at 40 bytes.
#pragma once

#include <windef.h>

struct KeywordEntry {
    char keyword[32]; // NUL-terminated and NUL-padded; a stored row may fill all 32 bytes
    COLORREF color; // 0x00BBGGRR
    BOOL enabled; // nonzero: the row takes part in classification
};
static_assert(sizeof(KeywordEntry) == 40, "a keyword row is 40 bytes in the registry");

enum { KEYWORD_COUNT = 16 };

// The rows in their fixed order, which the stored table keeps; each named for its default keyword.
enum KeywordRow {
    ROW_DEFINE = 0, // "#define "
    ROW_FUNCTION = 1, // function definitions; its text is only a label
    ROW_IMPORT = 2, // "import "
    ROW_PRAGMA = 3, // "#pragma "
    ROW_MESSAGE_MAP = 4, // "BEGIN_MESSAGE_MAP"
    ROW_INTERFACE = 5, // "_INTERFACE_"
    ROW_ASM = 6, // "_asm"
    ROW_CLASS = 7, // "class "
    ROW_STRUCT = 8, // "struct "
    ROW_TEMPLATE = 9, // "template"
    ROW_CASE = 10, // "case "
    ROW_EXTERN = 11, // "extern"
    ROW_USING_NAMESPACE = 12, // "using namespace"
    ROW_BEGIN_PROC = 13, // "BeginProc "
    ROW_PRIVATE = 14, // "private "
    ROW_PUBLIC = 15, // "public "
};
static_assert(ROW_PUBLIC + 1 == KEYWORD_COUNT, "every row is named");

// The result for a line that is not shown; never stored as a rule's colour.
const COLORREF NO_MATCH_COLOR = 0x00FFFFFF;
// The result for an accepted #include line (its name goes to the include list).
const COLORREF INCLUDE_COLOR = 0x0000AA00;

extern KeywordEntry g_keywordTable[KEYWORD_COUNT];
static_assert(sizeof(KeywordEntry[KEYWORD_COUNT]) == 640, "the keyword table is 640 bytes");

// The defaults every process starts with.
extern const KeywordEntry g_defaultKeywordTable[KEYWORD_COUNT];

// The length of a row's keyword text: up to its first NUL, never past its 32 bytes.
inline size_t KeywordLength(const KeywordEntry& entry)
{
    size_t length = 0;
    while (length < sizeof(entry.keyword) && entry.keyword[length] != '\0')
        ++length;
    return length;
}
