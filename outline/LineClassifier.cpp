#include "LineClassifier.h"

namespace {

bool StartsWithBlankOrTab(const char* line, size_t length)
{
    return length > 0 && (line[0] == ' ' || line[0] == '\t');
}

} // namespace

CLineClassifier::CLineClassifier(const KeywordEntry* table)
{
    for (int row = 0; row < KEYWORD_COUNT; ++row) {
        m_rows[row].color = table[row].color;
        // The function row's text is only a label: function definitions are found by the fallback below.
        bool searched = row != ROW_FUNCTION && table[row].enabled;
        m_rows[row].pattern = searched ? m_scanner.Add(table[row].keyword, KeywordLength(table[row])) : -1;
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

COLORREF CLineClassifier::Classify(const char* line, size_t length, const LineFacts& facts, bool& isInclude) const
{
    isInclude = false;
    const bool indented = StartsWithBlankOrTab(line, length);
    if (!(facts.found & m_keywordPatterns))
        return FunctionHead(line, facts, indented);

    auto found = [&](int row) { return facts.First(m_rows[row].pattern); };

    int p = found(ROW_DEFINE);
    if (p >= 0) {
        if (indented)
            return NO_MATCH_COLOR;
        return Accept(line, facts, m_rows[ROW_DEFINE].color, p, false);
    }

    p = facts.First(m_include);
    if (p >= 0) {
        isInclude = true;
        if (facts.Has(m_quotedInclude)) {
            isInclude = false;
            return NO_MATCH_COLOR;
        }
        return Accept(line, facts, INCLUDE_COLOR, p, true);
    }

    if ((p = found(ROW_IMPORT)) >= 0)
        return Accept(line, facts, m_rows[ROW_IMPORT].color, p, false);

    if ((p = found(ROW_PRAGMA)) >= 0) {
        if (indented)
            return NO_MATCH_COLOR;
        return Accept(line, facts, m_rows[ROW_PRAGMA].color, p, false);
    }

    for (int row = ROW_MESSAGE_MAP; row <= ROW_ASM; ++row) {
        if ((p = found(row)) >= 0)
            return Accept(line, facts, m_rows[row].color, p, false);
    }

    const bool hasSemicolon = facts.Has(m_semicolon);
    if ((p = found(ROW_CLASS)) >= 0 && !hasSemicolon)
        return Accept(line, facts, m_rows[ROW_CLASS].color, p, false);

    for (int row = ROW_STRUCT; row <= ROW_BEGIN_PROC; ++row) {
        if ((p = found(row)) >= 0)
            return Accept(line, facts, m_rows[row].color, p, false);
    }

    const int paren = facts.First(m_paren);
    for (int row = ROW_PRIVATE; row <= ROW_PUBLIC; ++row) {
        if ((p = found(row)) >= 0 && paren >= 0)
            return Accept(line, facts, m_rows[row].color, p, false);
    }

    return FunctionHead(line, facts, indented);
}

// A function head: a parenthesis in a line that starts in the first column and is no statement.
COLORREF CLineClassifier::FunctionHead(const char* line, const LineFacts& facts, bool indented) const
{
    const int paren = facts.First(m_paren);
    if (paren < 0 || facts.Has(m_messageMap) || facts.Has(m_semicolon) || indented)
        return NO_MATCH_COLOR;
    return Accept(line, facts, m_rows[ROW_FUNCTION].color, paren, false);
}

COLORREF CLineClassifier::Accept(const char* line, const LineFacts& facts, COLORREF color, int anchor,
                                 bool isIncludeCandidate) const
{
    // A row coloured white can never show a line: white means "no match".
    if (!isIncludeCandidate && color == NO_MATCH_COLOR)
        return NO_MATCH_COLOR;
    // The keyword is quoted, or stands in a comment that starts before it.
    if (anchor > 0 && line[anchor - 1] == '"')
        return NO_MATCH_COLOR;
    int comment = facts.First(m_lineComment);
    if (comment >= 0 && comment < anchor)
        return NO_MATCH_COLOR;
    comment = facts.First(m_blockOpen);
    if (comment >= 0 && comment < anchor)
        return NO_MATCH_COLOR;
    return color;
}

