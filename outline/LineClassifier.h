// The outline's rules for one line: whether it is shown, in which colour, whether it is an #include
// line, and what the line counters need to know about comments. Built from a snapshot of the keyword
// table, so a whole build classifies against the table as it was when the build began.
#pragma once

#include "KeywordTable.h"
#include "LineScanner.h"

#include <string>

class CLineClassifier {
public:
    explicit CLineClassifier(const KeywordEntry* table);
    // The same rules searching for other texts of the rows' keywords: the table's in another
    // encoding of the text, for a holder whose text is not in the ANSI code page.
    CLineClassifier(const KeywordEntry* table, const std::string* keywords);

    const CLineScanner& Scanner() const { return m_scanner; }
    // ";" and "(" unless a row searches for them: alone in an indented line they decide nothing.
    uint32_t IndentedQuietPatterns() const;
    CLineScanner& Scanner() { return m_scanner; }

    // The colour of an outline line, INCLUDE_COLOR for an accepted #include line (isInclude true),
    // or NO_MATCH_COLOR. isInclude is meaningful only when the result is not NO_MATCH_COLOR.
    COLORREF Classify(const char* line, size_t length, const LineFacts& facts, bool& isInclude) const;
    COLORREF Classify(const char* line, size_t length, bool& isInclude) const;
    // The same, with the row whose rule accepted the line; NO_ROW for an #include line or no match.
    enum { NO_ROW = -1 };
    COLORREF Classify(
        const char* line, size_t length, const LineFacts& facts, bool& isInclude, int& row) const;

    // A line comment ("//" first after the leading white space) or a line holding both "/*" and "*/".
    bool IsCommentLine(const char* line, size_t length, const LineFacts& facts) const;
    bool OpensBlockAtStart(const LineFacts& facts) const { return facts.First(m_blockOpen) == 0; }
    bool ContainsBlockOpen(const LineFacts& facts) const { return facts.Has(m_blockOpen); }
    bool ContainsBlockClose(const LineFacts& facts) const { return facts.Has(m_blockClose); }

private:
    struct Row {
        COLORREF color;
        int pattern; // scanner index of the keyword; -1 when the row is switched off
    };

    COLORREF Accept(const char* line, const LineFacts& facts, int candidate, int anchor, int& row) const;
    COLORREF AcceptInclude(const char* line, const LineFacts& facts, int anchor) const;
    bool Unquoted(const char* line, const LineFacts& facts, int anchor) const;
    COLORREF FunctionHead(const char* line, const LineFacts& facts, bool indented, int& row) const;

    CLineScanner m_scanner;
    Row m_rows[KEYWORD_COUNT];
    uint32_t m_keywordPatterns
        = 0; // the rows' keywords and "#include": lines without any go straight to the last rule
    int m_include, m_quotedInclude, m_semicolon, m_paren, m_messageMap, m_lineComment, m_blockOpen,
        m_blockClose;
};

// Leading white space as the outline trims it: space, tab, CR, LF, vertical tab, form feed.
inline bool IsOutlineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline bool CLineClassifier::IsCommentLine(const char* line, size_t length, const LineFacts& facts) const
{
    if (ContainsBlockOpen(facts) && ContainsBlockClose(facts))
        return true;
    // The trimmed line starts with "//" exactly when the first "//" follows nothing but white space.
    int comment = facts.First(m_lineComment);
    if (comment < 0)
        return false;
    for (int i = 0; i < comment; ++i) {
        if (!IsOutlineSpace(line[i]))
            return false;
    }
    return true;
}
