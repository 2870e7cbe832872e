// How a line of text is laid out on screen: tabs expanded to the next stop, and the colour class of
// each character for C and C++ sources. Pure functions, so the view's arithmetic is tested alone.
//
// Columns of a line are byte offsets; characters are those of the ANSI code page. In UTF-8 a
// character of several bytes takes one screen column, and so does a byte that is no character
// (shown as U+FFFD): the caret steps over each whole, and the bytes themselves never change.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

constexpr int kTabWidth = 4;

// The byte column after the character at `column`, and the one of the character before it; a
// column inside a character moves to that character's start.
int NextColumn(std::string_view line, int column);
int PreviousColumn(std::string_view line, int column);
int CharacterStart(std::string_view line, int column);

// The screen column of a byte column (tabs expanded).
int DisplayColumn(std::string_view line, int byteColumn);
// The byte column whose character is nearest the screen column: a click on a tab's first half is
// before it, on its second half after it.
int ByteColumnAt(std::string_view line, int displayColumn);

// A line as the screen shows it, one character a screen column.
struct ShownLine {
    std::string text; // the line with its tabs expanded to blanks
    std::vector<int> starts; // where each screen column's character begins in `text`, then its size
    std::vector<int> sources; // the byte column of the line that each screen column shows
    int Columns() const { return static_cast<int>(sources.size()); }
};
// Up to `columnLimit` columns: a view needs no more than it shows.
ShownLine Shown(std::string_view line, int columnLimit = INT_MAX);
// The line with its tabs expanded to blanks.
std::string Expanded(std::string_view line);

// Ctrl+Left and Ctrl+Right: the start of the previous or next word.
int PreviousWordStart(std::string_view line, int column);
int NextWordStart(std::string_view line, int column);
// The first column that is not a blank or tab.
int FirstText(std::string_view line);

enum class Tint : uint8_t { Plain, Keyword, Comment, String, Number, Directive };

// The tint of each byte of a C or C++ line. Comments and strings end with the line.
std::vector<Tint> TintLine(std::string_view line);

// Whether a file's name says it holds C or C++.
bool IsSourceFile(std::string_view name);

} // namespace layout
