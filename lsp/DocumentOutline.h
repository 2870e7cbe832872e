// The outline of an open document, kept in parts of about 64 KB that start and end at line
// starts. An edit rebuilds only the parts it touched; each part's line counts are kept both ways
// (starting outside and inside a block comment), so the document's counts follow by adding them
// up in order, whatever the edit did to the comments before a part.
#pragma once

#include "outline/KeywordTable.h"
#include "outline/OutlineBuild.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSourceDocument;

// The rules a build classifies by: the keyword table and its keywords in the document's encoding.
struct COutlineRules {
    KeywordEntry table[KEYWORD_COUNT];
    std::string keywords[KEYWORD_COUNT];

    bool SameAs(const COutlineRules& other) const;
};

// One accepted line.
struct COutlineLine {
    uint32_t line; // 1-based, as the outline counts
    COLORREF color;
    int16_t row; // keyword row, -1 for an #include line
    bool isInclude;
};

// What an answer made of one part's lines, kept while the part and its first line stay.
struct CPartAnswer {
    std::string json;
    uint32_t firstLine = ~0u;
};

class CDocumentOutline {
public:
    // Builds the whole document.
    void Build(const CSourceDocument& document, const COutlineRules& rules);
    // After the document's bytes [begin, end) were replaced by `length` bytes: rebuilds the parts
    // that held them. Rules other than the last build's rebuild everything.
    void Update(
        const CSourceDocument& document, const COutlineRules& rules, size_t begin, size_t end, size_t length);

    // Calls f(const COutlineLine&) for every accepted line, in file order, with its line number
    // counted from the start of the document.
    template <class F> void ForEach(F&& f) const;

    // Part by part: the lines of part i are numbered from its first line, FirstLine(i).
    const std::vector<COutlineLine>& PartLines(size_t i) const { return m_parts[i].lines; }
    uint32_t FirstLine(size_t i) const { return m_firstLines[i]; }
    CPartAnswer& PartAnswer(size_t i) const { return m_parts[i].answer; }

    bool Built() const { return m_built; }
    const COutlineRules& Rules() const { return m_rules; }
    int TotalLines() const { return m_counts.total; }
    int ProgramLines() const { return m_counts.ProgramLines(); }
    size_t PartCount() const { return m_parts.size(); }
    // How many parts the last Build or Update built.
    size_t PartsBuilt() const { return m_partsBuilt; }

private:
    struct Part {
        size_t begin = 0;
        size_t end = 0;
        COutlinePart counts;
        std::vector<COutlineLine> lines; // numbered from the part's first line
        mutable CPartAnswer answer;
    };

    void Split(const CSourceDocument& document, size_t begin, size_t end, std::vector<Part>& parts) const;
    void BuildParts(const CSourceDocument& document, std::vector<Part>& parts, bool endsDocument);
    void AddUp();

    COutlineRules m_rules;
    bool m_built = false;
    std::vector<std::unique_ptr<COutlineBuild>> m_builds; // one for each worker
    std::vector<Part> m_parts;
    std::vector<uint32_t> m_firstLines; // of each part, counted from the start of the document
    COutlineCounts m_counts;
    size_t m_partsBuilt = 0;
};

template <class F> void CDocumentOutline::ForEach(F&& f) const
{
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const uint32_t before = m_firstLines[i];
        for (COutlineLine line : m_parts[i].lines) {
            line.line += before;
            f(static_cast<const COutlineLine&>(line));
        }
    }
}
