#include "KeywordTable.h"

// Written once, used for both tables, so the defaults cannot drift apart.
#define DEFAULT_KEYWORD_ROWS                                                                                 \
    {                                                                                                        \
        {"#define ", 0x0000007F, 1}, {"function definition", 0x00FF0000, 1}, {"import ", 0x00007F7F, 1},     \
            {"#pragma ", 0x00FFFF00, 1}, {"BEGIN_MESSAGE_MAP", 0x00FF00FF, 1},                               \
            {"_INTERFACE_", 0x007F007F, 1}, {"_asm", 0x0000C07F, 1}, {"class ", 0x007F0000, 1},              \
            {"struct ", 0x00A01E00, 1}, {"template", 0x00A0A01E, 1}, {"case ", 0x00A0BE1E, 1},               \
            {"extern", 0x00A01E1E, 1}, {"using namespace", 0x00A03250, 1}, {"BeginProc ", 0x00A032B4, 1},    \
            {"private ", 0x00FF0000, 1}, {"public ", 0x00FF0000, 1},                                         \
    }

const KeywordEntry g_defaultKeywordTable[KEYWORD_COUNT] = DEFAULT_KEYWORD_ROWS;
KeywordEntry g_keywordTable[KEYWORD_COUNT] = DEFAULT_KEYWORD_ROWS;
