#include "SourceDocument.h"

#include <algorithm>
#include <cstring>

namespace {

// The length of the UTF-8 sequence a lead byte starts; 1 for a byte that starts none, so that a
// walk over any bytes moves on.
size_t SequenceLength(unsigned char lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

bool IsAscii(std::string_view text)
{
    unsigned char any = 0;
    for (unsigned char c : text)
        any |= c;
    return any < 0x80;
}

} // namespace

uint32_t CodeUnits(std::string_view text, PositionEncoding encoding)
{
    if (encoding == PositionEncoding::Utf8 || IsAscii(text))
        return static_cast<uint32_t>(text.size());
    uint32_t units = 0;
    for (size_t i = 0; i < text.size();) {
        size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        // Beyond the basic plane a character is two UTF-16 units.
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

CSourceDocument::CSourceDocument(
    std::string uri, std::string text, int64_t version, PositionEncoding encoding)
    : m_uri(std::move(uri))
    , m_text(std::move(text))
    , m_version(version)
    , m_encoding(encoding)
{
    IndexLines();
}

void CSourceDocument::IndexLines()
{
    m_lineStarts.clear();
    m_lineStarts.push_back(0);
    const char* text = m_text.data();
    const char* end = text + m_text.size();
    for (const char* at = text; at < end;) {
        const void* feed = memchr(at, '\n', static_cast<size_t>(end - at));
        if (!feed)
            break;
        at = static_cast<const char*>(feed) + 1;
        m_lineStarts.push_back(static_cast<uint32_t>(at - text));
    }
}

std::string_view CSourceDocument::Line(uint32_t line) const
{
    size_t begin = m_lineStarts[line];
    size_t end = line + 1 < m_lineStarts.size() ? m_lineStarts[line + 1] - 1 : m_text.size();
    if (end > begin && m_text[end - 1] == '\r' && line + 1 < m_lineStarts.size())
        --end;
    return std::string_view(m_text).substr(begin, end - begin);
}

size_t CSourceDocument::Offset(CTextPosition position) const
{
    if (position.line >= m_lineStarts.size())
        return m_text.size();
    std::string_view line = Line(position.line);
    size_t begin = m_lineStarts[position.line];
    if (m_encoding == PositionEncoding::Utf8 || IsAscii(line)) {
        size_t at = std::min<size_t>(position.character, line.size());
        // Inside a character: back to its start.
        while (at > 0 && at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
            --at;
        return begin + at;
    }
    uint32_t units = 0;
    size_t i = 0;
    while (i < line.size()) {
        size_t length = std::min(SequenceLength(static_cast<unsigned char>(line[i])), line.size() - i);
        uint32_t width = length == 4 ? 2 : 1;
        if (units + width > position.character)
            break;
        units += width;
        i += length;
    }
    return begin + i;
}

uint32_t CSourceDocument::Column(uint32_t line, size_t offset) const
{
    size_t begin = m_lineStarts[line];
    return CodeUnits(std::string_view(m_text).substr(begin, offset - begin), m_encoding);
}

void CSourceDocument::Replace(std::string text)
{
    m_text = std::move(text);
    IndexLines();
}

void CSourceDocument::Replace(size_t begin, size_t end, std::string_view text)
{
    end = std::min(end, m_text.size());
    begin = std::min(begin, end);
    // The line starts after a line feed in [begin, end) go; those after a feed of the new text
    // come; the later ones move by the change in length.
    auto first = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), static_cast<uint32_t>(begin));
    auto last = std::upper_bound(first, m_lineStarts.end(), static_cast<uint32_t>(end));
    std::vector<uint32_t> added;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            added.push_back(static_cast<uint32_t>(begin + i + 1));
    }
    const int64_t delta = static_cast<int64_t>(text.size()) - static_cast<int64_t>(end - begin);
    size_t at = static_cast<size_t>(first - m_lineStarts.begin());
    m_lineStarts.erase(first, last);
    m_lineStarts.insert(m_lineStarts.begin() + static_cast<ptrdiff_t>(at), added.begin(), added.end());
    for (size_t i = at + added.size(); i < m_lineStarts.size(); ++i)
        m_lineStarts[i] = static_cast<uint32_t>(m_lineStarts[i] + delta);
    m_text.replace(begin, end - begin, text);
}
