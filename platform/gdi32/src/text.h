// Text drawing shared by TextOut, ExtTextOut, TabbedTextOut and DrawText.
#pragma once

#include "dc.h"
#include "font.h"

#include <vector>

namespace kodrin::gdi {

// One character of ANSI text in the ANSI code page: its first byte, its length, its code point.
struct TextChar {
    int offset = 0;
    int length = 1;
    char32_t code = 0;
};
std::vector<TextChar> CharactersOf(const char* text, int count);

// ANSI text is measured and drawn character by character. Where advances are given, they are one a
// byte, as ExtTextOutA takes them: a character advances by the sum of its bytes'.
struct TextLine {
    const char* text = nullptr;
    int count = 0;
    const INT* dx = nullptr; // advances, when given
    const std::vector<int>* marks = nullptr; // first bytes of the characters to underline (the "&" prefix)
    bool marksOnly = false; // draw only those underlines
};

int TextWidth(FontFace& face, const char* text, int count, const INT* dx = nullptr);

// Draws one line with its cell's top left at logical (x, y), clipped also to `clip` (logical) when
// given. In OPAQUE mode the cell behind the text is filled with the background colour first.
void RenderText(DeviceContext& dc, int x, int y, const TextLine& line, const RECT* clip);

// The position of the tab stop after `x` (relative to the tab origin).
int NextTabStop(int x, int count, const INT* stops, int defaultWidth);

} // namespace kodrin::gdi
