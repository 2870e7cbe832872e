#include "OutlineBuild.h"

#include <algorithm>
#include <cstring>

namespace {

// A block no larger than a core's second-level cache: the scan reads what the read has just
// written.
const size_t BLOCK = 128 * 1024;

} // namespace

COutlineBuild::COutlineBuild(const KeywordEntry* table)
    : m_classifier(table)
{
    m_classifier.Scanner().SetQuietLines(m_classifier.IndentedQuietPatterns(), " \t");
}

void COutlineBuild::Reset()
{
    m_total = 0;
    m_blockCommentLines = 0;
    m_lineCommentLines = 0;
    m_blankLines = 0;
    m_inBlock = false;
}

// Reads in large blocks and hands over the lines as text mode reads them: a line ends at a line
// feed, a CR right before it belongs to the line end, and bytes after the last line feed are a last
// line. The buffer is not cleared, only the scanner's padding after the text is.
void COutlineBuild::Run(COutlineSource& source, COutlineSink& sink)
{
    Reset();
    const size_t padding = CLineScanner::PADDING;
    unsigned long long length = source.LengthHint();
    size_t wanted = length < BLOCK ? static_cast<size_t>(length) + 1 : BLOCK;
    // A build that reads several files takes a whole block at the second, rather than a larger
    // buffer for each file larger than the last: the same memory stays in the cache.
    if (m_capacity < wanted || m_capacity > BLOCK) {
        size_t capacity = m_buffer && wanted <= BLOCK ? BLOCK : wanted;
        m_buffer.reset(new char[capacity + padding]);
        m_capacity = capacity;
    }
    const CLineScanner& scanner = m_classifier.Scanner();
    auto onLine = [this, &sink](const char* line, size_t size, const LineFacts& facts) { OnLine(line, size, facts, sink); };
    auto onPlainLines = [this](size_t count, size_t empty) { OnPlainLines(count, empty); };
    size_t held = 0;
    unsigned long long read = 0;
    for (;;) {
        // Room for a long line; not for the read that only finds the end of a file read whole.
        if (held == m_capacity || (m_capacity - held < m_capacity / 4 && read < length)) {
            size_t grown = std::max(m_capacity * 2, BLOCK);
            std::unique_ptr<char[]> larger(new char[grown + padding]);
            memcpy(larger.get(), m_buffer.get(), held);
            m_buffer = std::move(larger);
            m_capacity = grown;
        }
        char* buffer = m_buffer.get();
        size_t got = source.Read(buffer + held, m_capacity - held);
        held += got;
        read += got;
        memset(buffer + held, 0, padding);
        bool atEnd = got == 0;
        size_t used = scanner.ScanLines(buffer, held, atEnd, onLine, onPlainLines);
        if (atEnd)
            break;
        memmove(buffer, buffer + used, held - used);
        held -= used;
    }

    // The read that finds the end of the file gives one more, empty line.
    LineFacts facts;
    scanner.ScanLine("", 0, facts);
    OnLine("", 0, facts, sink);
}

void COutlineBuild::OnLine(const char* line, size_t length, const LineFacts& facts, COutlineSink& sink)
{
    ++m_total;
    Count(line, length, facts);
    bool isInclude = false;
    COLORREF color = m_classifier.Classify(line, length, facts, isInclude);
    if (color != NO_MATCH_COLOR)
        sink.OnOutlineLine(line, length, m_total, color, isInclude);
}

// Lines in which the scan found nothing, or only what decides nothing in an indented line: no
// comment marker and no keyword, so none is shown, and each counts as Count would count it.
void COutlineBuild::OnPlainLines(size_t count, size_t empty)
{
    m_total += static_cast<int>(count);
    if (m_inBlock)
        m_blockCommentLines += static_cast<int>(count);
    else
        m_blankLines += static_cast<int>(empty);
}

void COutlineBuild::Count(const char* line, size_t length, const LineFacts& facts)
{
    if (m_classifier.IsCommentLine(line, length, facts)) {
        ++m_lineCommentLines;
        return;
    }
    if (!m_inBlock) {
        // Only a "/*" in the very first column opens a block; that line itself counts nowhere.
        if (m_classifier.OpensBlockAtStart(facts))
            m_inBlock = true;
        else if (!m_classifier.ContainsBlockOpen(facts) && length == 0)
            ++m_blankLines;
        return;
    }
    // The closing line of a block counts twice and its opening line not at all, so an n-line block
    // adds n.
    ++m_blockCommentLines;
    if (m_classifier.ContainsBlockClose(facts)) {
        ++m_blockCommentLines;
        m_inBlock = false;
    }
}
