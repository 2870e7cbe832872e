#include "LineClassifier.h"

namespace {

bool StartsWithBlankOrTab(const char* line, size_t length)
{
    return length > 0 && (line[0] == ' ' || line[0] == '\t');
}

} // namespace

CLineClassifier::CLineClassifier(const KeywordEntry* table)
    : CLineClassifier(table, nullptr)
{
}

CLineClassifier::CLineClassifier(const KeywordEntry* table, const std::string* keywords)
{
    for (int row = 0; row < KEYWORD_COUNT; ++row) {
        m_rows[row].color = table[row].color;
        // The function row's text is only a label: function definitions are found by the fallback below.
        bool searched = row != ROW_FUNCTION && table[row].enabled;
        if (!searched)
            m_rows[row].pattern = -1;
        else if (keywords)
            m_rows[row].pattern = m_scanner.Add(keywords[row]);
        else
            m_rows[row].pattern = m_scanner.Add(table[row].keyword, KeywordLength(table[row]));
    }
    m_include = m_scanner.Add("#include");
    m_quotedInclude = m_scanner.Add("\"#include\"");
    m_semicolon = m_scanner.Add(";");
    m_paren = m_scanner.Add("(");
    m_messageMap = m_scanner.Add("_MESSAGE_MAP(");
    m_lineComment = m_scanner.Add("//");
    m_blockOpen = m_scanner.Add("/*");
    m_blockClose = m_scanner.Add("*/");
    for (const Row& row : m_rows) {
        if (row.pattern >= 0)
            m_keywordPatterns |= uint32_t(1) << row.pattern;
    }
    m_keywordPatterns |= uint32_t(1) << m_include;
}

// An indented line is never a function head, and without a keyword no other rule reads its ";" or
// "(": such a line is not shown, and without comment markers it counts as any non-empty line.
uint32_t CLineClassifier::IndentedQuietPatterns() const
{
    return ((uint32_t(1) << m_semicolon) | (uint32_t(1) << m_paren)) & ~m_keywordPatterns;
}

COLORREF CLineClassifier::Classify(const char* line, size_t length, bool& isInclude) const
{
    LineFacts facts;
    m_scanner.ScanLine(line, length, facts);
    return Classify(line, length, facts, isInclude);
}

COLORREF CLineClassifier::Classify(
    const char* line, size_t length, const LineFacts& facts, bool& isInclude) const
{
    int row = NO_ROW;
    return Classify(line, length, facts, isInclude, row);
}

COLORREF CLineClassifier::Classify(
    const char* line, size_t length, const LineFacts& facts, bool& isInclude, int& row) const
{
    isInclude = false;
    row = NO_ROW;
    const bool indented = StartsWithBlankOrTab(line, length);
    if (!(facts.found & m_keywordPatterns))
        return FunctionHead(line, facts, indented, row);

    auto found = [&](int candidate) { return facts.First(m_rows[candidate].pattern); };

    int p = found(ROW_DEFINE);
    if (p >= 0) {
        if (indented)
            return NO_MATCH_COLOR;
        return Accept(line, facts, ROW_DEFINE, p, row);
    }

    p = facts.First(m_include);
    if (p >= 0) {
        isInclude = true;
        if (facts.Has(m_quotedInclude)) {
            isInclude = false;
            return NO_MATCH_COLOR;
        }
        return AcceptInclude(line, facts, p);
    }

    if ((p = found(ROW_IMPORT)) >= 0)
        return Accept(line, facts, ROW_IMPORT, p, row);

    if ((p = found(ROW_PRAGMA)) >= 0) {
        if (indented)
            return NO_MATCH_COLOR;
        return Accept(line, facts, ROW_PRAGMA, p, row);
    }

    for (int candidate = ROW_MESSAGE_MAP; candidate <= ROW_ASM; ++candidate) {
        if ((p = found(candidate)) >= 0)
            return Accept(line, facts, candidate, p, row);
    }

    const bool hasSemicolon = facts.Has(m_semicolon);
    if ((p = found(ROW_CLASS)) >= 0 && !hasSemicolon)
        return Accept(line, facts, ROW_CLASS, p, row);

    for (int candidate = ROW_STRUCT; candidate <= ROW_BEGIN_PROC; ++candidate) {
        if ((p = found(candidate)) >= 0)
            return Accept(line, facts, candidate, p, row);
    }

    const int paren = facts.First(m_paren);
    for (int candidate = ROW_PRIVATE; candidate <= ROW_PUBLIC; ++candidate) {
        if ((p = found(candidate)) >= 0 && paren >= 0)
            return Accept(line, facts, candidate, p, row);
    }

    return FunctionHead(line, facts, indented, row);
}

// A function head: a parenthesis in a line that starts in the first column and is no statement.
COLORREF CLineClassifier::FunctionHead(
    const char* line, const LineFacts& facts, bool indented, int& row) const
{
    const int paren = facts.First(m_paren);
    if (paren < 0 || facts.Has(m_messageMap) || facts.Has(m_semicolon) || indented)
        return NO_MATCH_COLOR;
    return Accept(line, facts, ROW_FUNCTION, paren, row);
}

COLORREF CLineClassifier::Accept(
    const char* line, const LineFacts& facts, int candidate, int anchor, int& row) const
{
    // A row coloured white can never show a line: white means "no match".
    const COLORREF color = m_rows[candidate].color;
    if (color == NO_MATCH_COLOR || !Unquoted(line, facts, anchor))
        return NO_MATCH_COLOR;
    row = candidate;
    return color;
}

COLORREF CLineClassifier::AcceptInclude(const char* line, const LineFacts& facts, int anchor) const
{
    return Unquoted(line, facts, anchor) ? INCLUDE_COLOR : NO_MATCH_COLOR;
}

// False when the keyword is quoted, or stands in a comment that starts before it.
bool CLineClassifier::Unquoted(const char* line, const LineFacts& facts, int anchor) const
{
    if (anchor > 0 && line[anchor - 1] == '"')
        return false;
    int comment = facts.First(m_lineComment);
    if (comment >= 0 && comment < anchor)
        return false;
    comment = facts.First(m_blockOpen);
    if (comment >= 0 && comment < anchor)
        return false;
    return true;
}
