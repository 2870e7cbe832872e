// The text of a document: its lines with their line ends, its bookmarks and its modified flag.
// Positions are 0-based lines and byte columns; the automation layer speaks 1-based lines.
//
// A large file costs little more than its bytes: the bytes are kept as they were read, and a line
// nobody changed is only a reference to its place in them (four bytes for where it starts, four
// for its place in the document). A line that is changed gets a string of its own. Every byte is
// kept as read, whatever the encoding.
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

    // A file's bytes, taken over: a line ends at LF, a CR right before it belongs to the line end,
    // and the bytes after the last LF are the last line (empty when the file ends with a line end).
    // Bookmarks go. Throws std::bad_alloc when memory runs out, std::length_error past 4 GB.
    void Load(std::string bytes);
    std::string Save() const;

    int LineCount() const { return static_cast<int>(m_lines.size()); }
    // The bytes of a line without its line end. The view is valid until the next change; it is not
    // followed by a NUL.
    std::string_view Line(int line) const;
    int LineLength(int line) const { return static_cast<int>(Line(line).size()); }
    LineEnd EndOf(int line) const;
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
    // The same with each line's own line end, so that InsertAsStored puts back exactly these
    // bytes: what undo keeps of erased text.
    std::string StoredText(TextPosition from, TextPosition to) const;
    // Inserts text as StoredText gives it: only LF breaks a line, a CR right before it belongs to
    // the line end, and each line keeps the end written. Returns the position after it.
    TextPosition InsertAsStored(TextPosition at, std::string_view text);
    // Replaces the bytes of one line, keeping its line end and its bookmark; `text` breaks no line.
    // With room reserved for as many changed lines, it takes the string over and allocates nothing.
    void SetLine(int line, std::string text);
    void ReserveChangedLines(size_t count);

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

    // How many lines have a string of their own rather than a place in the loaded bytes.
    size_t ChangedLineCount() const { return m_edited.size() - m_freeEdited.size(); }

private:
    // Both ends of a range moved inside the text, the earlier first.
    void ClampRange(TextPosition& from, TextPosition& to) const;

    // Where a line's text is: below kEdited, the line of that number in the loaded file; from
    // kEdited on, the edited line of that number less kEdited.
    using LineRef = uint32_t;
    static constexpr LineRef kEdited = 0x80000000u;

    struct EditedLine {
        std::string text;
        LineEnd end = LineEnd::None;
    };
    // A line of inserted text and the line end that follows it.
    struct Piece {
        std::string_view text;
        LineEnd end = LineEnd::None;
    };

    // Puts the pieces in at a position: the first joins the text before it, the last the text
    // after it, which keeps the line's own end. There are at least two.
    TextPosition InsertPieces(TextPosition at, const std::vector<Piece>& pieces);

    std::string_view FileLine(LineRef line) const;
    LineEnd FileLineEnd(LineRef line) const;
    // A new edited line holding `text`, and its reference.
    LineRef NewLine(std::string text, LineEnd end);
    void FreeLine(LineRef ref);
    // The line's own string, made from the file's bytes first when it has none.
    EditedLine& Editable(int line);

    void Changed();
    // Bookmarks on lines from `first` on move by `delta` lines; those landing before `first` go.
    void ShiftBookmarks(int first, int delta);

    std::string m_file; // the bytes as loaded
    std::vector<uint32_t> m_fileLines; // where each loaded line starts, then the end of the bytes
    CGapVector<LineRef> m_lines;
    std::vector<EditedLine> m_edited;
    std::vector<uint32_t> m_freeEdited; // edited slots no line uses
    std::vector<int> m_bookmarks; // sorted line numbers
    bool m_modified = false;
    uint64_t m_version = 0;
};
