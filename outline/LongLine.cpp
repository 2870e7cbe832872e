#include "LongLine.h"

#include "LineClassifier.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Windows large enough that the scan's own cost dominates, small enough to stay in the cache.
const size_t WINDOW = 64 * 1024;

} // namespace

CLongLine::CLongLine(const CLineScanner& scanner)
    : m_scanner(scanner)
    , m_overlap(std::max<size_t>(scanner.LongestPattern(), 1))
    , m_window(new char[m_overlap + WINDOW + CLineScanner::PADDING])
{
}

void CLongLine::Start(size_t keptText)
{
    m_keptText = keptText;
    m_text.clear();
    m_length = 0;
    m_tailLength = 0;
    m_found = 0;
    m_firstByte = 0;
    m_nonSpace = false;
}

void CLongLine::Add(const char* data, size_t size)
{
    while (size > 0) {
        size_t n = std::min(size, WINDOW);
        if (m_length == 0)
            m_firstByte = data[0];
        if (m_text.size() < m_keptText)
            m_text.append(data, std::min(n, m_keptText - m_text.size()));
        if (!m_nonSpace) {
            for (size_t i = 0; i < n; ++i) {
                if (!IsOutlineSpace(data[i])) {
                    m_nonSpace = true;
                    m_firstNonSpace = m_length + i;
                    m_nonSpaceByte = data[i];
                    break;
                }
            }
        }
        // The window begins with the end of what came before, so that a pattern across the seam
        // is seen whole, with the byte before it.
        char* window = m_window.get();
        memcpy(window + m_tailLength, data, n);
        size_t windowSize = m_tailLength + n;
        memset(window + windowSize, 0, CLineScanner::PADDING);
        Scan(window, windowSize, m_length - m_tailLength);
        m_length += n;
        size_t tail = std::min(windowSize, m_overlap);
        memmove(window, window + windowSize - tail, tail);
        m_tailLength = tail;
        data += n;
        size -= n;
    }
}

// A pattern first seen in this window: a match that begins in its first m_overlap bytes and ends in
// them was seen in the window before, so a new one that begins at 0 is the line's start.
void CLongLine::Scan(const char* window, size_t size, unsigned long long start)
{
    const uint32_t all
        = m_scanner.PatternCount() >= 32 ? ~uint32_t(0) : (uint32_t(1) << m_scanner.PatternCount()) - 1;
    if ((m_found | m_scanner.NeverFound()) == all)
        return;
    m_scanner.ScanLines(window, size, true, [&](const char* line, size_t, const LineFacts& facts) {
        for (uint32_t fresh = facts.found & ~m_found; fresh; fresh &= fresh - 1) {
            int index = __builtin_ctz(fresh);
            int at = facts.first[index];
            m_first[index] = start + static_cast<unsigned long long>(at);
            m_before[index] = at > 0 ? line[at - 1] : 0;
            m_found |= uint32_t(1) << index;
        }
    });
}

void CLongLine::StandIn(std::string& line, LineFacts& facts) const
{
    struct Event {
        unsigned long long at;
        char before;
        char byte;
    };
    std::vector<Event> events;
    events.reserve(34);
    events.push_back(Event {0, 0, m_firstByte});
    if (m_nonSpace)
        events.push_back(Event {m_firstNonSpace, ' ', m_nonSpaceByte});
    for (uint32_t rest = m_found; rest; rest &= rest - 1) {
        int index = __builtin_ctz(rest);
        events.push_back(Event {m_first[index], m_before[index], 0});
    }
    std::stable_sort(
        events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });

    // Each position becomes two bytes, the one before it and its own, in the same order; 0 stays 0.
    auto place = [&](unsigned long long at) {
        size_t rank = static_cast<size_t>(std::lower_bound(events.begin(), events.end(), at,
                                              [](const Event& e, unsigned long long v) { return e.at < v; })
            - events.begin());
        return at == 0 ? 0 : static_cast<int>(2 * rank);
    };
    line.assign(2 * events.size() + 1, ' ');
    line[0] = m_firstByte;
    for (const Event& event : events) {
        int p = place(event.at);
        if (p == 0)
            continue;
        if (event.byte)
            line[static_cast<size_t>(p)] = event.byte;
        // The byte before the first non-blank is white space, which the pattern's own record says
        // more exactly when one begins there.
        if (event.before || event.byte == 0)
            line[static_cast<size_t>(p) - 1] = event.before;
    }
    facts.found = m_found;
    for (uint32_t rest = m_found; rest; rest &= rest - 1) {
        int index = __builtin_ctz(rest);
        facts.first[index] = place(m_first[index]);
    }
}
