#include "SymbolKinds.h"

#include "outline/KeywordTable.h"

namespace {

struct KeywordKind {
    const char* keyword; // without the blanks around it
    SymbolKind kind;
};

const KeywordKind KNOWN_KEYWORDS[] = {
    {"#define", SYMBOL_CONSTANT},
    {"import", SYMBOL_MODULE},
    {"#import", SYMBOL_MODULE},
    {"#pragma", SYMBOL_PROPERTY},
    {"BEGIN_MESSAGE_MAP", SYMBOL_NAMESPACE},
    {"BEGIN_INTERFACE_MAP", SYMBOL_NAMESPACE},
    {"_INTERFACE_", SYMBOL_INTERFACE},
    {"interface", SYMBOL_INTERFACE},
    {"_asm", SYMBOL_OPERATOR},
    {"__asm", SYMBOL_OPERATOR},
    {"class", SYMBOL_CLASS},
    {"struct", SYMBOL_STRUCT},
    {"union", SYMBOL_STRUCT},
    {"enum", SYMBOL_ENUM},
    {"template", SYMBOL_TYPE_PARAMETER},
    {"typedef", SYMBOL_TYPE_PARAMETER},
    {"case", SYMBOL_KEY},
    {"extern", SYMBOL_VARIABLE},
    {"using namespace", SYMBOL_NAMESPACE},
    {"namespace", SYMBOL_NAMESPACE},
    {"BeginProc", SYMBOL_FUNCTION},
    {"private", SYMBOL_METHOD},
    {"public", SYMBOL_METHOD},
    {"protected", SYMBOL_METHOD},
};

// The kind of each default row, for a keyword the table above does not know.
const SymbolKind ROW_KINDS[KEYWORD_COUNT] = {
    SYMBOL_CONSTANT, // 0 "#define "
    SYMBOL_FUNCTION, // 1 function definition
    SYMBOL_MODULE, // 2 "import "
    SYMBOL_PROPERTY, // 3 "#pragma "
    SYMBOL_NAMESPACE, // 4 "BEGIN_MESSAGE_MAP"
    SYMBOL_INTERFACE, // 5 "_INTERFACE_"
    SYMBOL_OPERATOR, // 6 "_asm"
    SYMBOL_CLASS, // 7 "class "
    SYMBOL_STRUCT, // 8 "struct "
    SYMBOL_TYPE_PARAMETER, // 9 "template"
    SYMBOL_KEY, // 10 "case "
    SYMBOL_VARIABLE, // 11 "extern"
    SYMBOL_NAMESPACE, // 12 "using namespace"
    SYMBOL_FUNCTION, // 13 "BeginProc "
    SYMBOL_METHOD, // 14 "private "
    SYMBOL_METHOD, // 15 "public "
};

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

SymbolKind SymbolKindOf(int row, std::string_view keyword)
{
    // Row 1's text is a label; its lines are function heads whatever it says.
    if (row == ROW_FUNCTION)
        return SYMBOL_FUNCTION;
    std::string_view word = Trimmed(keyword);
    for (const KeywordKind& known : KNOWN_KEYWORDS) {
        if (word == known.keyword)
            return known.kind;
    }
    if (row >= 0 && row < KEYWORD_COUNT)
        return ROW_KINDS[row];
    return SYMBOL_KEY;
}
