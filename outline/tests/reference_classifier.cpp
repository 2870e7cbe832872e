#include "reference_classifier.h"

namespace {

long Find(const std::string& line, const std::string& text)
{
    size_t position = line.find(text);
    return position == std::string::npos ? -1 : static_cast<long>(position);
}

std::string Keyword(const KeywordEntry* table, int row)
{
    return std::string(table[row].keyword, KeywordLength(table[row]));
}

} // namespace

COLORREF ReferenceClassify(const std::string& line, bool& isInclude, const KeywordEntry* table)
{
    isInclude = false;
    const bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    COLORREF color = 0;
    long anchor = -1;
    bool includeCandidate = false;
    auto finalChecks = [&]() -> COLORREF {
        if (!includeCandidate && color == NO_MATCH_COLOR)
            return NO_MATCH_COLOR;
        if (anchor > 0 && line[anchor - 1] == '"')
            return NO_MATCH_COLOR;
        long comment = Find(line, "//");
        if (comment >= 0 && comment < anchor)
            return NO_MATCH_COLOR;
        comment = Find(line, "/*");
        if (comment >= 0 && comment < anchor)
            return NO_MATCH_COLOR;
        return color;
    };
    auto select = [&](int row) -> bool {
        if (!table[row].enabled)
            return false;
        anchor = Find(line, Keyword(table, row));
        color = table[row].color;
        return anchor >= 0;
    };

    if (select(ROW_DEFINE))
        return indented ? NO_MATCH_COLOR : finalChecks();
    if ((anchor = Find(line, "#include")) >= 0) {
        isInclude = true;
        if (Find(line, "\"#include\"") >= 0) {
            isInclude = false;
            return NO_MATCH_COLOR;
        }
        color = INCLUDE_COLOR;
        includeCandidate = true;
        return finalChecks();
    }
    if (select(ROW_IMPORT))
        return finalChecks();
    if (select(ROW_PRAGMA))
        return indented ? NO_MATCH_COLOR : finalChecks();
    for (int row = ROW_MESSAGE_MAP; row <= ROW_ASM; ++row) {
        if (select(row))
            return finalChecks();
    }
    if (select(ROW_CLASS) && Find(line, ";") < 0)
        return finalChecks();
    for (int row = ROW_STRUCT; row <= ROW_BEGIN_PROC; ++row) {
        if (select(row))
            return finalChecks();
    }
    for (int row = ROW_PRIVATE; row <= ROW_PUBLIC; ++row) {
        if (select(row) && Find(line, "(") >= 0)
            return finalChecks();
    }
    anchor = Find(line, "(");
    if (anchor < 0 || Find(line, "_MESSAGE_MAP(") >= 0 || Find(line, ";") >= 0 || indented)
        return NO_MATCH_COLOR;
    color = table[ROW_FUNCTION].color;
    return finalChecks();
}

bool ReferenceIsCommentLine(const std::string& line)
{
    size_t start = line.find_first_not_of(std::string(" \t\r\n\v\f"));
    std::string trimmed = start == std::string::npos ? std::string() : line.substr(start);
    if (trimmed.compare(0, 2, "//") == 0)
        return true;
    return line.find("/*") != std::string::npos && line.find("*/") != std::string::npos;
}
