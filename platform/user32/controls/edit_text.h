// The text of an edit control: its bytes, where its lines start, and the character and word steps
// that the caret takes. A line ends at CR LF, as on Windows; a lone CR or LF is a character of its line.
// A single-line edit has one line whatever its text holds. Characters are those of the ANSI code page:
// in UTF-8 the caret never stands inside one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace user32 {

class EditText {
public:
    explicit EditText(bool multiLine);

    const std::string& Text() const { return m_text; }
    size_t Size() const { return m_text.size(); }
    char At(size_t pos) const { return m_text[pos]; }

    void Assign(std::string_view text);
    // Replaces [from, to) (clamped) with `with`.
    void Replace(size_t from, size_t to, std::string_view with);

    size_t LineCount() const { return m_starts.size(); }
    size_t LineStart(size_t line) const;
    size_t LineEnd(size_t line) const; // where its CR LF begins, or the end of the text
    size_t LineLength(size_t line) const { return LineEnd(line) - LineStart(line); }
    size_t LineOf(size_t pos) const;

    // Clamps a position to the text and moves it out of the middle of a CR LF or a character.
    size_t Snap(size_t pos) const;
    // The length of the character at pos (a tab, a letter, a CR of a CR LF).
    size_t CharLength(size_t pos) const;
    // One character back or on; a CR LF is stepped over as one.
    size_t Previous(size_t pos) const;
    size_t Next(size_t pos) const;
    // Ctrl+Left and Ctrl+Right: to the start of the word before, or of the next word.
    size_t WordLeft(size_t pos) const;
    size_t WordRight(size_t pos) const;
    // The word (or run of blanks) under a double click at `pos`.
    std::pair<size_t, size_t> WordAt(size_t pos) const;

    bool IsLineBreak(size_t pos) const;

private:
    void Reindex(size_t fromLine);

    std::string m_text;
    std::vector<size_t> m_starts; // the first position of each line
    bool m_multiLine;
};

} // namespace user32
