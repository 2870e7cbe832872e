#include "DocumentOutline.h"

#include "ParallelFor.h"
#include "SourceDocument.h"

#include <algorithm>
#include <cstring>

namespace {

// Large enough that a part costs far more to build than to keep, small enough that rebuilding
// one after a keystroke is quick.
const size_t PART_SIZE = 64 * 1024;

// The document read at given places, for a part's build.
class CTextPartSource : public COutlinePartSource {
public:
    explicit CTextPartSource(const std::string& text)
        : m_text(text)
    {
    }

    size_t ReadAt(char* buffer, size_t size, unsigned long long offset) override
    {
        if (offset >= m_text.size())
            return 0;
        size_t take = std::min<size_t>(size, m_text.size() - static_cast<size_t>(offset));
        memcpy(buffer, m_text.data() + offset, take);
        return take;
    }

private:
    const std::string& m_text;
};

class CPartLines : public COutlineSink {
public:
    explicit CPartLines(std::vector<COutlineLine>& lines)
        : m_lines(lines)
    {
    }

    void OnOutlineLine(const char*, size_t, int line, COLORREF color, bool isInclude) override
    {
        m_lines.push_back({static_cast<uint32_t>(line), color, -1, isInclude});
    }
    void OnOutlineRow(const char*, size_t, int line, COLORREF color, bool isInclude, int row) override
    {
        m_lines.push_back({static_cast<uint32_t>(line), color, static_cast<int16_t>(row), isInclude});
    }

private:
    std::vector<COutlineLine>& m_lines;
};

} // namespace

bool COutlineRules::SameAs(const COutlineRules& other) const
{
    if (memcmp(table, other.table, sizeof(table)) != 0)
        return false;
    for (int row = 0; row < KEYWORD_COUNT; ++row) {
        if (keywords[row] != other.keywords[row])
            return false;
    }
    return true;
}

// Cuts [begin, end) into parts of at least PART_SIZE that end after a line feed, the last one
// at `end`.
void CDocumentOutline::Split(
    const CSourceDocument& document, size_t begin, size_t end, std::vector<Part>& parts) const
{
    const std::string& text = document.Text();
    do {
        size_t cut = end;
        if (end - begin > PART_SIZE) {
            const void* feed
                = memchr(text.data() + begin + PART_SIZE - 1, '\n', end - (begin + PART_SIZE - 1));
            if (feed)
                cut = static_cast<size_t>(static_cast<const char*>(feed) - text.data()) + 1;
        }
        Part part;
        part.begin = begin;
        part.end = cut;
        parts.push_back(std::move(part));
        begin = cut;
    } while (begin < end);
}

void CDocumentOutline::BuildParts(
    const CSourceDocument& document, std::vector<Part>& parts, bool endsDocument)
{
    // A whole document is built part by part side by side; an edit's one or two parts at once.
    const unsigned workers = parts.size() >= 8 ? WorkerCount(parts.size()) : 1;
    while (m_builds.size() < workers)
        m_builds.push_back(std::make_unique<COutlineBuild>(m_rules.table, m_rules.keywords));
    CTextPartSource source(document.Text());
    ParallelFor(parts.size(), workers, [&](size_t i, unsigned worker) {
        Part& part = parts[i];
        part.lines.clear();
        part.answer = CPartAnswer();
        CPartLines sink(part.lines);
        bool last = endsDocument && i + 1 == parts.size();
        m_builds[worker]->RunPart(source, part.begin, part.end, last, sink, part.counts);
    });
    m_partsBuilt += parts.size();
}

void CDocumentOutline::AddUp()
{
    m_counts = COutlineCounts();
    m_firstLines.resize(m_parts.size());
    for (size_t i = 0; i < m_parts.size(); ++i) {
        m_firstLines[i] = static_cast<uint32_t>(m_counts.total);
        m_parts[i].counts.AddTo(m_counts);
    }
}

void CDocumentOutline::Build(const CSourceDocument& document, const COutlineRules& rules)
{
    m_rules = rules;
    m_builds.clear();
    m_built = true;
    m_partsBuilt = 0;
    m_parts.clear();
    Split(document, 0, document.Text().size(), m_parts);
    BuildParts(document, m_parts, true);
    AddUp();
}

void CDocumentOutline::Update(
    const CSourceDocument& document, const COutlineRules& rules, size_t begin, size_t end, size_t length)
{
    if (!m_built || !m_rules.SameAs(rules) || m_parts.empty()) {
        Build(document, rules);
        return;
    }
    m_partsBuilt = 0;
    // The parts from the one holding `begin` to the one holding byte `end` (the first byte the
    // edit kept): the line start before them and the line feed that ends them were not touched.
    auto holds = [](const Part& part, size_t at) { return at < part.end; };
    size_t first = 0;
    while (first + 1 < m_parts.size() && !holds(m_parts[first], begin))
        ++first;
    size_t last = first;
    while (last + 1 < m_parts.size() && !holds(m_parts[last], end))
        ++last;
    const int64_t delta = static_cast<int64_t>(length) - static_cast<int64_t>(end - begin);
    const size_t regionBegin = m_parts[first].begin;
    const size_t regionEnd = static_cast<size_t>(static_cast<int64_t>(m_parts[last].end) + delta);
    const bool endsDocument = last + 1 == m_parts.size();

    std::vector<Part> rebuilt;
    Split(document, regionBegin, regionEnd, rebuilt);
    BuildParts(document, rebuilt, endsDocument);
    for (size_t i = last + 1; i < m_parts.size(); ++i) {
        m_parts[i].begin = static_cast<size_t>(static_cast<int64_t>(m_parts[i].begin) + delta);
        m_parts[i].end = static_cast<size_t>(static_cast<int64_t>(m_parts[i].end) + delta);
    }
    m_parts.erase(
        m_parts.begin() + static_cast<ptrdiff_t>(first), m_parts.begin() + static_cast<ptrdiff_t>(last) + 1);
    m_parts.insert(m_parts.begin() + static_cast<ptrdiff_t>(first), std::make_move_iterator(rebuilt.begin()),
        std::make_move_iterator(rebuilt.end()));
    AddUp();
}
