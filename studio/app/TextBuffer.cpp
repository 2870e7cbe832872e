#include "TextBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

CTextBuffer::CTextBuffer()
{
    Load(std::string());
}

void CTextBuffer::Load(std::string bytes)
{
    // Offsets are 32 bits; the studio refuses files this large before it reads them.
    if (bytes.size() >= 0xFFFFFFFFu)
        throw std::length_error("a text of 4 GB or more");
    const size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    std::vector<uint32_t> starts;
    starts.reserve(lines + 1);
    starts.push_back(0);
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    for (const char* at = begin;
         (at = static_cast<const char*>(memchr(at, '\n', static_cast<size_t>(end - at))));) {
        ++at;
        starts.push_back(static_cast<uint32_t>(at - begin));
    }
    starts.push_back(static_cast<uint32_t>(bytes.size()));

    // Everything that could fail is done: the old text goes only now.
    m_lines.clear();
    m_lines.reserve(lines);
    for (size_t line = 0; line < lines; ++line)
        m_lines.push_back(static_cast<LineRef>(line));
    m_file = std::move(bytes);
    m_fileLines = std::move(starts);
    m_edited = std::vector<EditedLine>();
    m_freeEdited = std::vector<uint32_t>();
    m_bookmarks.clear();
    m_modified = false;
    ++m_version;
}

std::string_view CTextBuffer::FileLine(LineRef line) const
{
    size_t begin = m_fileLines[line];
    size_t end = m_fileLines[line + 1];
    if (line + 2 < m_fileLines.size()) {
        --end; // the LF
        if (end > begin && m_file[end - 1] == '\r')
            --end;
    }
    return std::string_view(m_file).substr(begin, end - begin);
}

CTextBuffer::LineEnd CTextBuffer::FileLineEnd(LineRef line) const
{
    if (line + 2 >= m_fileLines.size())
        return LineEnd::None;
    size_t feed = m_fileLines[line + 1] - 1;
    return feed > m_fileLines[line] && m_file[feed - 1] == '\r' ? LineEnd::CRLF : LineEnd::LF;
}

std::string_view CTextBuffer::Line(int line) const
{
    LineRef ref = m_lines[static_cast<size_t>(line)];
    return ref < kEdited ? FileLine(ref) : std::string_view(m_edited[ref - kEdited].text);
}

CTextBuffer::LineEnd CTextBuffer::EndOf(int line) const
{
    LineRef ref = m_lines[static_cast<size_t>(line)];
    return ref < kEdited ? FileLineEnd(ref) : m_edited[ref - kEdited].end;
}

CTextBuffer::LineRef CTextBuffer::NewLine(std::string text, LineEnd end)
{
    if (!m_freeEdited.empty()) {
        uint32_t slot = m_freeEdited.back();
        m_freeEdited.pop_back();
        m_edited[slot] = EditedLine {std::move(text), end};
        return kEdited + slot;
    }
    if (m_edited.size() >= kEdited)
        throw std::length_error("more than 2^31 changed lines");
    m_edited.push_back(EditedLine {std::move(text), end});
    return kEdited + static_cast<LineRef>(m_edited.size() - 1);
}

void CTextBuffer::FreeLine(LineRef ref)
{
    if (ref < kEdited)
        return;
    m_edited[ref - kEdited] = EditedLine();
    m_freeEdited.push_back(ref - kEdited);
}

CTextBuffer::EditedLine& CTextBuffer::Editable(int line)
{
    LineRef& ref = m_lines[static_cast<size_t>(line)];
    if (ref < kEdited) {
        LineRef made = NewLine(std::string(FileLine(ref)), FileLineEnd(ref));
        m_lines[static_cast<size_t>(line)] = made;
        return m_edited[made - kEdited];
    }
    return m_edited[ref - kEdited];
}

std::string CTextBuffer::Save() const
{
    size_t total = 0;
    for (int i = 0; i < LineCount(); ++i)
        total += Line(i).size() + 2;
    std::string bytes;
    bytes.reserve(total);
    for (int i = 0; i < LineCount(); ++i) {
        bytes += Line(i);
        LineEnd end = EndOf(i);
        if (end == LineEnd::CRLF)
            bytes += "\r\n";
        else if (end == LineEnd::LF)
            bytes += '\n';
    }
    return bytes;
}

CTextBuffer::LineEnd CTextBuffer::DefaultLineEnd() const
{
    // Only the first few lines are asked: a file's line ends are nearly always all alike.
    for (int i = 0; i < LineCount() && i < 64; ++i) {
        if (LineEnd end = EndOf(i); end != LineEnd::None)
            return end;
    }
    return LineEnd::CRLF;
}

TextPosition CTextBuffer::Clamp(TextPosition position) const
{
    position.line = std::clamp(position.line, 0, LineCount() - 1);
    position.column = std::clamp(position.column, 0, LineLength(position.line));
    return position;
}

void CTextBuffer::ClampRange(TextPosition& from, TextPosition& to) const
{
    from = Clamp(from);
    to = Clamp(to);
    if (to < from)
        std::swap(from, to);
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
    const LineEnd end = EndOf(at.line);
    const LineEnd newEnd = end != LineEnd::None ? end : DefaultLineEnd();
    std::vector<Piece> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            pieces.push_back(Piece {text.substr(start, i - start), newEnd});
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (pieces.empty()) {
        Editable(at.line).text.insert(static_cast<size_t>(at.column), text);
        Changed();
        return TextPosition {at.line, at.column + static_cast<int>(text.size())};
    }
    pieces.push_back(Piece {text.substr(start), end});
    return InsertPieces(at, pieces);
}

TextPosition CTextBuffer::InsertAsStored(TextPosition at, std::string_view text)
{
    at = Clamp(at);
    if (text.empty())
        return at;
    std::vector<Piece> pieces;
    size_t start = 0;
    for (size_t feed; (feed = text.find('\n', start)) != std::string_view::npos; start = feed + 1) {
        bool cr = feed > start && text[feed - 1] == '\r';
        pieces.push_back(Piece {text.substr(start, feed - start - cr), cr ? LineEnd::CRLF : LineEnd::LF});
    }
    if (pieces.empty()) {
        Editable(at.line).text.insert(static_cast<size_t>(at.column), text);
        Changed();
        return TextPosition {at.line, at.column + static_cast<int>(text.size())};
    }
    pieces.push_back(Piece {text.substr(start), EndOf(at.line)});
    return InsertPieces(at, pieces);
}

TextPosition CTextBuffer::InsertPieces(TextPosition at, const std::vector<Piece>& pieces)
{
    const size_t column = static_cast<size_t>(at.column);
    const LineEnd end = EndOf(at.line);
    const int added = static_cast<int>(pieces.size()) - 1;
    const size_t length = Line(at.line).size();

    if (column == 0 && pieces.back().text.empty()) {
        // Whole lines in front of the line, which itself stays as it is.
        size_t first = m_lines.insert_many(static_cast<size_t>(at.line), static_cast<size_t>(added));
        for (int i = 0; i < added; ++i) {
            const Piece& piece = pieces[static_cast<size_t>(i)];
            m_lines[first + static_cast<size_t>(i)] = NewLine(std::string(piece.text), piece.end);
        }
        ShiftBookmarks(at.line, added);
        Changed();
        return TextPosition {at.line + added, 0};
    }

    std::string tail(Line(at.line).substr(column));
    // A break at the end of a line leaves the line as it is when its line end stays the same.
    if (!(column == length && pieces[0].text.empty() && pieces[0].end == end)) {
        EditedLine& line = Editable(at.line);
        line.text.resize(column);
        line.text += pieces[0].text;
        line.end = pieces[0].end;
    }

    size_t first = m_lines.insert_many(static_cast<size_t>(at.line) + 1, static_cast<size_t>(added));
    for (int i = 1; i < added; ++i) {
        const Piece& piece = pieces[static_cast<size_t>(i)];
        m_lines[first + static_cast<size_t>(i - 1)] = NewLine(std::string(piece.text), piece.end);
    }
    std::string last(pieces.back().text);
    const int lastColumn = static_cast<int>(last.size());
    last += tail;
    m_lines[first + static_cast<size_t>(added - 1)] = NewLine(std::move(last), end);

    // Text put in front of a line pushes the line down, and its bookmark with it.
    ShiftBookmarks(at.column == 0 ? at.line : at.line + 1, added);
    Changed();
    return TextPosition {at.line + added, lastColumn};
}

void CTextBuffer::Erase(TextPosition from, TextPosition to)
{
    ClampRange(from, to);
    if (from == to)
        return;
    if (from.line == to.line) {
        Editable(from.line).text.erase(
            static_cast<size_t>(from.column), static_cast<size_t>(to.column - from.column));
        Changed();
        return;
    }
    // Erased from the start of a line, the joined line is the last one's text: its bookmark stays.
    const bool keepLastMark = from.column == 0 && HasBookmark(to.line);
    const int removed = to.line - from.line;
    if (from.column == 0 && to.column == 0) {
        // Whole lines go; the line after them stays as it is.
        for (int line = from.line; line < to.line; ++line)
            FreeLine(m_lines[static_cast<size_t>(line)]);
        m_lines.erase(static_cast<size_t>(from.line), static_cast<size_t>(removed));
    } else {
        const bool firstStays = from.column == LineLength(from.line) && to.column == LineLength(to.line)
            && EndOf(from.line) == EndOf(to.line);
        if (!firstStays) {
            std::string joined(Line(from.line).substr(0, static_cast<size_t>(from.column)));
            joined += Line(to.line).substr(static_cast<size_t>(to.column));
            LineEnd end = EndOf(to.line);
            EditedLine& first = Editable(from.line);
            first.text = std::move(joined);
            first.end = end;
        }
        for (int line = from.line + 1; line <= to.line; ++line)
            FreeLine(m_lines[static_cast<size_t>(line)]);
        m_lines.erase(static_cast<size_t>(from.line) + 1, static_cast<size_t>(removed));
    }
    ShiftBookmarks(from.line + 1, -removed);
    if (from.column == 0) {
        ClearBookmark(from.line);
        if (keepLastMark)
            SetBookmark(from.line);
    }
    Changed();
}

void CTextBuffer::SetLine(int line, std::string text)
{
    LineRef& ref = m_lines[static_cast<size_t>(line)];
    if (ref >= kEdited)
        m_edited[ref - kEdited].text = std::move(text);
    else
        ref = NewLine(std::move(text), FileLineEnd(ref));
    Changed();
}

void CTextBuffer::ReserveChangedLines(size_t count)
{
    m_edited.reserve(m_edited.size() + count);
}

std::string CTextBuffer::Text(TextPosition from, TextPosition to) const
{
    ClampRange(from, to);
    if (from.line == to.line)
        return std::string(Line(from.line).substr(
            static_cast<size_t>(from.column), static_cast<size_t>(to.column - from.column)));
    size_t total = 0;
    for (int line = from.line; line <= to.line; ++line)
        total += Line(line).size() + 2;
    std::string text;
    text.reserve(total);
    text += Line(from.line).substr(static_cast<size_t>(from.column));
    for (int line = from.line + 1; line < to.line; ++line) {
        text += "\r\n";
        text += Line(line);
    }
    text += "\r\n";
    text += Line(to.line).substr(0, static_cast<size_t>(to.column));
    return text;
}

std::string CTextBuffer::StoredText(TextPosition from, TextPosition to) const
{
    ClampRange(from, to);
    if (from.line == to.line)
        return Text(from, to);
    auto endBytes = [](LineEnd end) {
        return end == LineEnd::CRLF ? "\r\n" : end == LineEnd::LF ? "\n" : "";
    };
    std::string text(Line(from.line).substr(static_cast<size_t>(from.column)));
    text += endBytes(EndOf(from.line));
    for (int line = from.line + 1; line < to.line; ++line) {
        text += Line(line);
        text += endBytes(EndOf(line));
    }
    text += Line(to.line).substr(0, static_cast<size_t>(to.column));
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
