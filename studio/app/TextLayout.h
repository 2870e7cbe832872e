// How a line of text is laid out on screen: tabs expanded to the next stop, and the colour class of
// each character for C and C++ sources. Pure functions, so the view's arithmetic is tested alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

constexpr int kTabWidth = 4;

// The screen column of a byte column (tabs expanded).
int DisplayColumn(std::string_view line, int byteColumn);
// The byte column whose character is nearest the screen column: a click on a tab's first half is
// before it, on its second half after it.
int ByteColumnAt(std::string_view line, int displayColumn);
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
