#include "outline_parts.h"

#include "outline/OutlineBuild.h"
#include "outline/OutlineText.h"

#include "reference_classifier.h"

#include <algorithm>
#include <cstring>

namespace {

class CTextSource : public COutlineSource, public COutlinePartSource {
public:
    explicit CTextSource(const std::string& text)
        : m_text(text)
    {
    }

    // In pieces of a few bytes, to cross the build's buffer at every place.
    size_t Read(char* buffer, size_t size) override
    {
        size_t got = std::min({size, m_text.size() - m_at, size_t(4093)});
        memcpy(buffer, m_text.data() + m_at, got);
        m_at += got;
        return got;
    }
    unsigned long long LengthHint() override { return UNKNOWN_LENGTH; }

    size_t ReadAt(char* buffer, size_t size, unsigned long long offset) override
    {
        if (offset >= m_text.size())
            return 0;
        size_t got = std::min<size_t>(size, m_text.size() - offset);
        memcpy(buffer, m_text.data() + offset, got);
        return got;
    }

private:
    const std::string& m_text;
    size_t m_at = 0;
};

class CCollector : public COutlineSink {
public:
    CCollector(BuiltOutline& built, int lineBase)
        : m_built(built)
        , m_lineBase(lineBase)
    {
    }

    void OnOutlineLine(const char* text, size_t length, int line, COLORREF color, bool isInclude) override
    {
        m_built.entries.push_back(
            BuiltOutline::Entry {m_lineBase + line, color, isInclude, std::string(text, length)});
    }

private:
    BuiltOutline& m_built;
    int m_lineBase;
};

} // namespace

BuiltOutline BuildWhole(const KeywordEntry* table, const std::string& text)
{
    BuiltOutline built;
    CTextSource source(text);
    CCollector collector(built, 0);
    COutlineBuild build(table);
    build.Run(source, collector);
    built.total = build.Total();
    built.program = build.ProgramLines();
    return built;
}

BuiltOutline BuildInParts(const KeywordEntry* table, const std::string& text, size_t partSize)
{
    BuiltOutline built;
    CTextSource source(text);
    COutlineBuild build(table);
    COutlineCounts sum;
    size_t parts = std::max<size_t>(1, (text.size() + partSize - 1) / partSize);
    for (size_t k = 0; k < parts; ++k) {
        unsigned long long begin = k * partSize;
        unsigned long long end = std::min<unsigned long long>(begin + partSize, text.size());
        CCollector collector(built, sum.total);
        COutlinePart part;
        build.RunPart(source, begin, end, k + 1 == parts, collector, part);
        part.AddTo(sum);
    }
    built.total = sum.total;
    built.program = sum.ProgramLines();
    return built;
}

BuiltOutline BuildByTheRules(const KeywordEntry* table, const std::string& text)
{
    BuiltOutline built;
    int block = 0, comments = 0, blank = 0;
    bool inBlock = false;
    size_t start = 0;
    for (bool last = false; !last;) {
        size_t end = text.find('\n', start);
        std::string line;
        if (end == std::string::npos) {
            line = text.substr(start);
            last = true;
        } else {
            line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            start = end + 1;
        }
        // Each line, and the empty one that the read at the end gives.
        for (const std::string& one :
            last && !line.empty() ? std::vector<std::string> {line, ""} : std::vector<std::string> {line}) {
            ++built.total;
            if (ReferenceIsCommentLine(one)) {
                ++comments;
            } else if (!inBlock) {
                if (one.compare(0, 2, "/*") == 0)
                    inBlock = true;
                else if (one.empty())
                    ++blank;
            } else {
                ++block;
                if (one.find("*/") != std::string::npos) {
                    ++block;
                    inBlock = false;
                }
            }
            bool isInclude = false;
            COLORREF color = ReferenceClassify(one, isInclude, table);
            if (color != NO_MATCH_COLOR)
                built.entries.push_back(
                    BuiltOutline::Entry {built.total, color, isInclude, one.substr(0, MAX_OUTLINE_TEXT)});
        }
    }
    built.program = built.total - block - comments - blank;
    return built;
}
