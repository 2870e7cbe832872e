// The text of a document: its lines with their line ends, its bookmarks and its modified flag.
// Positions are 0-based lines and byte columns; the automation layer speaks 1-based lines.
#pragma once

#include "GapVector.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TextPosition {
    int line = 0;
    int column = 0;

    bool operator==(const TextPosition& other) const { return line == other.line && column == other.column; }
    bool operator<(const TextPosition& other) const
    {
        return line < other.line || (line == other.line && column < other.column);
    }
};

class CTextBuffer {
public:
    enum class LineEnd : uint8_t { None, LF, CRLF };

    CTextBuffer();

    // A file's bytes: a line ends at LF, a CR right before it belongs to the line end, and the bytes
    // after the last LF are the last line (empty when the file ends with a line end).
    void Load(std::string_view bytes);
    std::string Save() const;

    int LineCount() const { return static_cast<int>(m_lines.size()); }
    const std::string& Line(int line) const { return m_lines[static_cast<size_t>(line)].text; }
    int LineLength(int line) const { return static_cast<int>(Line(line).size()); }
    // The line end new lines get: that of the first line that has one, CR LF in an empty document.
    LineEnd DefaultLineEnd() const;

    // A position moved inside the text: line within the lines, column within its line.
    TextPosition Clamp(TextPosition position) const;

    // Inserts text; CR LF, LF and a lone CR each break a line, and each new line takes
    // the line end of the text around it. Returns the position after the inserted text.
    TextPosition Insert(TextPosition at, std::string_view text);
    // Removes the text between two positions (in either order).
    void Erase(TextPosition from, TextPosition to);
    // The text between two positions, lines joined by CR LF.
    std::string Text(TextPosition from, TextPosition to) const;

    // Bookmarks belong to lines: they move with the text of their line, and go with it.
    bool HasBookmark(int line) const;
    void SetBookmark(int line);
    bool ClearBookmark(int line);
    void ClearAllBookmarks() { m_bookmarks.clear(); }
    // The next bookmarked line after `line`, wrapping round to the first; -1 when there is none.
    int NextBookmark(int line) const;
    int PreviousBookmark(int line) const;
    const std::vector<int>& Bookmarks() const { return m_bookmarks; }

    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    // Counts every change, so views and objects can tell whether what they hold is current.
    uint64_t Version() const { return m_version; }

private:
    struct LineRecord {
        std::string text;
        LineEnd end = LineEnd::None;
    };

    void Changed();
    // Bookmarks on lines from `first` on move by `delta` lines; those landing before `first` go.
    void ShiftBookmarks(int first, int delta);

    CGapVector<LineRecord> m_lines;
    std::vector<int> m_bookmarks;  // sorted line numbers
    bool m_modified = false;
    uint64_t m_version = 0;
};
