#include "OutlineBuild.h"

#include "OutlineText.h"

#include <algorithm>
#include <cstring>

namespace {

// A block no larger than a core's second-level cache: the scan reads what the read has just
// written.
const size_t BLOCK = 128 * 1024;
const size_t PART_BLOCK = 32 * 1024;
// How far a part reads past its end at first, looking for the end of its last line.
const size_t PAST_END_STEP = 4096;
// A line that grows this long without an end is read through rather than held; the buffer never
// needs to grow past a block for it.
const size_t LONG_LINE = BLOCK / 2;

} // namespace

void COutlinePart::AddTo(COutlineCounts& sum) const
{
    const COutlineCounts& mine = counts[sum.inBlock ? 1 : 0];
    sum.total += mine.total;
    sum.blockCommentLines += mine.blockCommentLines;
    sum.lineCommentLines += mine.lineCommentLines;
    sum.blankLines += mine.blankLines;
    sum.inBlock = mine.inBlock;
}

COutlineBuild::COutlineBuild(const KeywordEntry* table)
    : COutlineBuild(table, nullptr)
{
}

COutlineBuild::COutlineBuild(const KeywordEntry* table, const std::string* keywords)
    : COutlineBuild(table, keywords, LONGEST_LINE)
{
}

COutlineBuild::COutlineBuild(
    const KeywordEntry* table, const std::string* keywords, unsigned long long longestLine)
    : m_classifier(table, keywords)
    , m_longestLine(longestLine)
{
    m_classifier.Scanner().SetQuietLines(m_classifier.IndentedQuietPatterns(), " \t");
}

void COutlineBuild::Reset(int tracks)
{
    m_tracks = tracks;
    m_counts[0] = COutlineCounts();
    m_counts[1] = COutlineCounts();
    m_counts[1].inBlock = true;
}

// Room for more of a line, by doubling up to a block; not for a read that may only find the end of
// the data.
void COutlineBuild::MakeRoom(size_t held, bool more)
{
    if (held < m_capacity && (m_capacity - held >= m_capacity / 4 || !more))
        return;
    size_t grown = std::max(m_capacity * 2, BLOCK);
    std::unique_ptr<char[]> larger(new char[grown + CLineScanner::PADDING]);
    memcpy(larger.get(), m_buffer.get(), held);
    m_buffer = std::move(larger);
    m_capacity = grown;
}

// Hands over the lines of the first `size` bytes of the buffer; `used` is where the first line not
// handed over begins. The buffer is not cleared, only the scanner's padding after the text is.
void COutlineBuild::ScanBuffer(size_t size, bool final, size_t& used, COutlineSink& sink)
{
    auto onLine = [this, &sink](const char* line, size_t length, const LineFacts& facts) {
        OnLine(line, length, facts, sink);
    };
    auto onPlainLines = [this](size_t count, size_t empty) { OnPlainLines(count, empty); };
    memset(m_buffer.get() + size, 0, CLineScanner::PADDING);
    used = m_classifier.Scanner().ScanLines(m_buffer.get(), size, final, onLine, onPlainLines);
}

// The read that finds the end of the file gives one more, empty line.
void COutlineBuild::AddEndLine(COutlineSink& sink)
{
    LineFacts facts;
    m_classifier.Scanner().ScanLine("", 0, facts);
    OnLine("", 0, facts, sink);
}

// Reads in large blocks and hands over the lines as text mode reads them: a line ends at a line
// feed, a CR right before it belongs to the line end, and bytes after the last line feed are a last
// line.
void COutlineBuild::Run(COutlineSource& source, COutlineSink& sink)
{
    Reset(1);
    unsigned long long length = source.LengthHint();
    size_t wanted = length < BLOCK ? static_cast<size_t>(length) + 1 : BLOCK;
    // A build that reads several files takes a whole block at the second, rather than a larger
    // buffer for each file larger than the last: the same memory stays in the cache.
    if (m_capacity < wanted || m_capacity > BLOCK) {
        size_t capacity = m_buffer && wanted <= BLOCK ? BLOCK : wanted;
        m_buffer.reset(new char[capacity + CLineScanner::PADDING]);
        m_capacity = capacity;
    }
    size_t held = 0;
    unsigned long long read = 0;
    for (;;) {
        if (held >= LONG_LINE) {
            bool atEnd = false;
            held = ReadLongLine(
                held,
                [&](char* into, size_t room) {
                    size_t got = source.Read(into, room);
                    read += got;
                    return got;
                },
                atEnd, sink);
            if (atEnd)
                break;
            continue;
        }
        MakeRoom(held, read < length);
        size_t got = source.Read(m_buffer.get() + held, m_capacity - held);
        held += got;
        read += got;
        bool atEnd = got == 0;
        size_t used = 0;
        ScanBuffer(held, atEnd, used, sink);
        if (atEnd)
            break;
        memmove(m_buffer.get(), m_buffer.get() + used, held - used);
        held -= used;
    }
    AddEndLine(sink);
}

// The first `held` bytes of the buffer begin a line and hold no line feed. The rest of the line is
// read through the buffer and scanned as it comes; what follows the line is left at the front of the
// buffer, and its length returned. `atEnd` when the data ended in the line.
template <class Feed>
size_t COutlineBuild::ReadLongLine(size_t held, Feed&& feed, bool& atEnd, COutlineSink& sink)
{
    if (!m_longLine)
        m_longLine = std::make_unique<CLongLine>(m_classifier.Scanner());
    CLongLine& line = *m_longLine;
    line.Start(MAX_OUTLINE_TEXT);
    char* buffer = m_buffer.get();
    const int number = m_counts[0].total + 1;
    auto add = [&](size_t size) {
        line.Add(buffer, size);
        if (line.Length() > m_longestLine)
            throw COutlineLineTooLong {number, m_longestLine};
    };
    atEnd = false;
    size_t rest = 0;
    for (;;) {
        // A CR may be the first byte of the line end: it waits for the next byte.
        bool cr = held > 0 && buffer[held - 1] == '\r';
        add(held - cr);
        if (cr)
            buffer[0] = '\r';
        held = cr;
        size_t got = feed(buffer + held, m_capacity - held);
        if (got == 0) {
            add(held);
            atEnd = true;
            break;
        }
        if (const void* found = memchr(buffer + held, '\n', got)) {
            size_t end = static_cast<size_t>(static_cast<const char*>(found) - buffer);
            add(end > 0 && buffer[end - 1] == '\r' ? end - 1 : end);
            rest = held + got - (end + 1);
            memmove(buffer, buffer + end + 1, rest);
            break;
        }
        held += got;
    }
    std::string standIn;
    LineFacts facts;
    line.StandIn(standIn, facts);
    HandOver(standIn.data(), standIn.size(), facts, line.Text().data(), line.Text().size(), sink);
    return rest;
}

void COutlineBuild::RunPart(COutlinePartSource& source, unsigned long long begin, unsigned long long end,
    bool last, COutlineSink& sink, COutlinePart& part)
{
    Reset(2);
    if (begin < end)
        ReadPartLines(source, begin, end, last, sink);
    if (last)
        AddEndLine(sink);
    part.counts[0] = m_counts[0];
    part.counts[1] = m_counts[1];
}

// A line belongs to the part that holds its first byte. So a part's first line starts after the
// first line feed at begin - 1 or later, if that feed comes before end - 1, and its last line is the
// one that holds byte end - 1: the part reads on past its end until that line's feed.
void COutlineBuild::ReadPartLines(COutlinePartSource& source, unsigned long long begin,
    unsigned long long end, bool last, COutlineSink& sink)
{
    // Parts are read in small blocks into whatever buffer the build has: fresh memory costs more
    // than a few more reads.
    if (m_capacity < PART_BLOCK) {
        m_buffer.reset(new char[PART_BLOCK + CLineScanner::PADDING]);
        m_capacity = PART_BLOCK;
    }
    char* buffer = m_buffer.get();
    unsigned long long offset = begin; // where buffer[0] lies in the file
    size_t held = 0;
    if (begin > 0) {
        bool found = false;
        for (unsigned long long at = begin - 1; at < end - 1 && !found;) {
            // Half the buffer at most, so that the rest of the part fits without growing it.
            size_t want = static_cast<size_t>(std::min<unsigned long long>(m_capacity / 2, end - 1 - at));
            size_t got = source.ReadAt(buffer, want, at);
            if (got == 0)
                break;
            if (const void* feed = memchr(buffer, '\n', got)) {
                size_t after = static_cast<size_t>(static_cast<const char*>(feed) - buffer) + 1;
                memmove(buffer, buffer + after, got - after);
                held = got - after;
                offset = at + after;
                found = true;
            }
            at += got;
        }
        if (!found)
            return;
    }

    unsigned long long next = offset + held; // the next byte to read
    size_t step = PAST_END_STEP;
    for (;;) {
        if (held >= LONG_LINE) {
            bool atEnd = false;
            held = ReadLongLine(
                held,
                [&](char* into, size_t room) {
                    size_t got = source.ReadAt(into, room, next);
                    next += got;
                    return got;
                },
                atEnd, sink);
            // The line that holds byte end - 1 is the part's last.
            unsigned long long after = next - held;
            if (atEnd || (!last && after >= end))
                break;
            offset = after;
            continue;
        }
        MakeRoom(held, true);
        buffer = m_buffer.get();
        size_t room = m_capacity - held;
        if (!last) {
            unsigned long long before = next < end ? end - next : 0;
            room = static_cast<size_t>(std::min<unsigned long long>(room, before + step));
            if (next + room > end)
                step *= 2;
        }
        size_t searched = held;
        size_t got = source.ReadAt(buffer + held, room, next);
        next += got;
        held += got;
        bool atEnd = got == 0;
        size_t scanned = held;
        bool done = atEnd;
        if (!last && !atEnd) {
            // Lines from byte end on are the next part's.
            size_t from = end - 1 > offset
                ? static_cast<size_t>(std::min<unsigned long long>(end - 1 - offset, held))
                : 0;
            from = std::max(from, searched);
            if (const void* feed = memchr(buffer + from, '\n', held - from)) {
                scanned = static_cast<size_t>(static_cast<const char*>(feed) - buffer) + 1;
                done = true;
            }
        }
        size_t used = 0;
        ScanBuffer(scanned, atEnd, used, sink);
        if (done)
            break;
        memmove(buffer, buffer + used, held - used);
        held -= used;
        offset += used;
    }
}

void COutlineBuild::OnLine(const char* line, size_t length, const LineFacts& facts, COutlineSink& sink)
{
    HandOver(line, length, facts, line, length, sink);
}

// The rules read `line` (for a long line its stand-in), the sink gets `text`: the line, or as much of
// it as an entry keeps.
void COutlineBuild::HandOver(const char* line, size_t length, const LineFacts& facts, const char* text,
    size_t textLength, COutlineSink& sink)
{
    Count(line, length, facts);
    bool isInclude = false;
    int row = CLineClassifier::NO_ROW;
    COLORREF color = m_classifier.Classify(line, length, facts, isInclude, row);
    if (color != NO_MATCH_COLOR)
        sink.OnOutlineRow(
            text, std::min<size_t>(textLength, MAX_OUTLINE_TEXT), m_counts[0].total, color, isInclude, row);
}

// Lines in which the scan found nothing, or only what decides nothing in an indented line: no
// comment marker and no keyword, so none is shown, and each counts as Count would count it.
void COutlineBuild::OnPlainLines(size_t count, size_t empty)
{
    for (int t = 0; t < m_tracks; ++t) {
        COutlineCounts& counts = m_counts[t];
        counts.total += static_cast<int>(count);
        if (counts.inBlock)
            counts.blockCommentLines += static_cast<int>(count);
        else
            counts.blankLines += static_cast<int>(empty);
    }
}

void COutlineBuild::Count(const char* line, size_t length, const LineFacts& facts)
{
    const bool comment = m_classifier.IsCommentLine(line, length, facts);
    for (int t = 0; t < m_tracks; ++t) {
        COutlineCounts& counts = m_counts[t];
        ++counts.total;
        if (comment) {
            ++counts.lineCommentLines;
            continue;
        }
        if (!counts.inBlock) {
            // Only a "/*" in the very first column opens a block; that line itself counts nowhere.
            if (m_classifier.OpensBlockAtStart(facts))
                counts.inBlock = true;
            else if (!m_classifier.ContainsBlockOpen(facts) && length == 0)
                ++counts.blankLines;
            continue;
        }
        // The closing line of a block counts twice and its opening line not at all, so an n-line
        // block adds n.
        ++counts.blockCommentLines;
        if (m_classifier.ContainsBlockClose(facts)) {
            ++counts.blockCommentLines;
            counts.inBlock = false;
        }
    }
}
