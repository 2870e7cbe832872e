#include "TextBuffer.h"

#include <algorithm>
#include <cstring>

CTextBuffer::CTextBuffer()
{
    m_lines.push_back(LineRecord());
}

void CTextBuffer::Load(std::string_view bytes)
{
    m_lines.clear();
    m_bookmarks.clear();
    // One allocation for all the lines: a large file's lines are not moved while it loads.
    size_t lines = 1;
    for (const char* at = bytes.data(); (at = static_cast<const char*>(memchr(at, '\n', bytes.data() + bytes.size() - at)));)
        ++lines, ++at;
    m_lines.reserve(lines);
    size_t start = 0;
    for (;;) {
        size_t feed = bytes.find('\n', start);
        if (feed == std::string_view::npos) {
            m_lines.push_back(LineRecord{std::string(bytes.substr(start)), LineEnd::None});
            break;
        }
        bool cr = feed > start && bytes[feed - 1] == '\r';
        m_lines.push_back(LineRecord{std::string(bytes.substr(start, feed - start - cr)), cr ? LineEnd::CRLF : LineEnd::LF});
        start = feed + 1;
    }
    m_modified = false;
    ++m_version;
}

std::string CTextBuffer::Save() const
{
    size_t total = 0;
    for (size_t i = 0; i < m_lines.size(); ++i)
        total += m_lines[i].text.size() + 2;
    std::string bytes;
    bytes.reserve(total);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const LineRecord& line = m_lines[i];
        bytes += line.text;
        if (line.end == LineEnd::CRLF)
            bytes += "\r\n";
        else if (line.end == LineEnd::LF)
            bytes += '\n';
    }
    return bytes;
}

CTextBuffer::LineEnd CTextBuffer::DefaultLineEnd() const
{
    // Only the first few lines are asked: a file's line ends are nearly always all alike.
    for (size_t i = 0; i < m_lines.size() && i < 64; ++i) {
        if (m_lines[i].end != LineEnd::None)
            return m_lines[i].end;
    }
    return LineEnd::CRLF;
}

TextPosition CTextBuffer::Clamp(TextPosition position) const
{
    position.line = std::clamp(position.line, 0, LineCount() - 1);
    position.column = std::clamp(position.column, 0, LineLength(position.line));
    return position;
}

void CTextBuffer::Changed()
{
    m_modified = true;
    ++m_version;
}

TextPosition CTextBuffer::Insert(TextPosition at, std::string_view text)
{
    at = Clamp(at);
    if (text.empty())
        return at;

    // Split the text into its lines.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            pieces.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    pieces.push_back(text.substr(start));

    LineRecord& line = m_lines[static_cast<size_t>(at.line)];
    if (pieces.size() == 1) {
        line.text.insert(static_cast<size_t>(at.column), pieces[0]);
        Changed();
        return TextPosition{at.line, at.column + static_cast<int>(pieces[0].size())};
    }

    const LineEnd end = line.end;
    const LineEnd newEnd = end != LineEnd::None ? end : DefaultLineEnd();
    std::string tail = line.text.substr(static_cast<size_t>(at.column));
    line.text.resize(static_cast<size_t>(at.column));
    line.text += pieces[0];
    line.end = newEnd;

    const int added = static_cast<int>(pieces.size()) - 1;
    size_t first = m_lines.insert_many(static_cast<size_t>(at.line) + 1, static_cast<size_t>(added));
    for (int i = 1; i <= added; ++i) {
        LineRecord& made = m_lines[first + static_cast<size_t>(i - 1)];
        made.text.assign(pieces[static_cast<size_t>(i)]);
        made.end = newEnd;
    }
    LineRecord& last = m_lines[first + static_cast<size_t>(added - 1)];
    int column = static_cast<int>(last.text.size());
    last.text += tail;
    last.end = end;

    // Text put in front of a line pushes the line down, and its bookmark with it.
    ShiftBookmarks(at.column == 0 ? at.line : at.line + 1, added);
    Changed();
    return TextPosition{at.line + added, column};
}

void CTextBuffer::Erase(TextPosition from, TextPosition to)
{
    from = Clamp(from);
    to = Clamp(to);
    if (to < from)
        std::swap(from, to);
    if (from == to)
        return;
    LineRecord& first = m_lines[static_cast<size_t>(from.line)];
    if (from.line == to.line) {
        first.text.erase(static_cast<size_t>(from.column), static_cast<size_t>(to.column - from.column));
        Changed();
        return;
    }
    // Erased from the start of a line, the joined line is the last one's text: its bookmark stays.
    const bool keepLastMark = from.column == 0 && HasBookmark(to.line);
    const LineRecord& last = m_lines[static_cast<size_t>(to.line)];
    first.text.resize(static_cast<size_t>(from.column));
    first.text += last.text.substr(static_cast<size_t>(to.column));
    first.end = last.end;
    int removed = to.line - from.line;
    m_lines.erase(static_cast<size_t>(from.line) + 1, static_cast<size_t>(removed));
    ShiftBookmarks(from.line + 1, -removed);
    if (from.column == 0) {
        ClearBookmark(from.line);
        if (keepLastMark)
            SetBookmark(from.line);
    }
    Changed();
}

std::string CTextBuffer::Text(TextPosition from, TextPosition to) const
{
    from = Clamp(from);
    to = Clamp(to);
    if (to < from)
        std::swap(from, to);
    if (from.line == to.line)
        return Line(from.line).substr(static_cast<size_t>(from.column), static_cast<size_t>(to.column - from.column));
    std::string text = Line(from.line).substr(static_cast<size_t>(from.column));
    for (int line = from.line + 1; line < to.line; ++line)
        text += "\r\n" + Line(line);
    text += "\r\n" + Line(to.line).substr(0, static_cast<size_t>(to.column));
    return text;
}

bool CTextBuffer::HasBookmark(int line) const
{
    return std::binary_search(m_bookmarks.begin(), m_bookmarks.end(), line);
}

void CTextBuffer::SetBookmark(int line)
{
    if (line < 0 || line >= LineCount())
        return;
    auto at = std::lower_bound(m_bookmarks.begin(), m_bookmarks.end(), line);
    if (at == m_bookmarks.end() || *at != line)
        m_bookmarks.insert(at, line);
}

bool CTextBuffer::ClearBookmark(int line)
{
    auto at = std::lower_bound(m_bookmarks.begin(), m_bookmarks.end(), line);
    if (at == m_bookmarks.end() || *at != line)
        return false;
    m_bookmarks.erase(at);
    return true;
}

int CTextBuffer::NextBookmark(int line) const
{
    if (m_bookmarks.empty())
        return -1;
    auto next = std::upper_bound(m_bookmarks.begin(), m_bookmarks.end(), line);
    return next == m_bookmarks.end() ? m_bookmarks.front() : *next;
}

int CTextBuffer::PreviousBookmark(int line) const
{
    if (m_bookmarks.empty())
        return -1;
    auto previous = std::lower_bound(m_bookmarks.begin(), m_bookmarks.end(), line);
    return previous == m_bookmarks.begin() ? m_bookmarks.back() : *(previous - 1);
}

void CTextBuffer::ShiftBookmarks(int first, int delta)
{
    auto from = std::lower_bound(m_bookmarks.begin(), m_bookmarks.end(), first);
    if (delta < 0) {
        // Bookmarks of the removed lines go with them.
        auto removedEnd = std::lower_bound(from, m_bookmarks.end(), first - delta);
        from = m_bookmarks.erase(from, removedEnd);
    }
    for (auto it = from; it != m_bookmarks.end(); ++it)
        *it += delta;
}
