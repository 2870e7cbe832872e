// One document the editor has open: its text as the editor holds it (UTF-8, unsaved changes
// included), its version, and where its lines start. Positions come and go in the code units the
// client and server agreed on; a character of the document is one character whatever its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class PositionEncoding { Utf16, Utf8 };

struct CTextPosition {
    uint32_t line = 0;
    uint32_t character = 0;
};

class CSourceDocument {
public:
    CSourceDocument(std::string uri, std::string text, int64_t version, PositionEncoding encoding);

    const std::string& Uri() const { return m_uri; }
    const std::string& Text() const { return m_text; }
    int64_t Version() const { return m_version; }
    void SetVersion(int64_t version) { m_version = version; }
    PositionEncoding Encoding() const { return m_encoding; }

    // Lines as the protocol counts them: every line feed ends one, and the text after the last
    // one is a line too (empty when the text ends with a line feed).
    uint32_t LineCount() const { return static_cast<uint32_t>(m_lineStarts.size()); }
    size_t LineStart(uint32_t line) const { return m_lineStarts[line]; }
    // The line's bytes without its line end (a CR before the line feed belongs to the end).
    std::string_view Line(uint32_t line) const;

    // The byte of a position. A line past the last is the end of the text; a character past the
    // end of its line is the line's end, as the protocol asks; a position inside a character is
    // that character's start.
    size_t Offset(CTextPosition position) const;
    // The characters of text[lineStart, offset) on one line, in the agreed units.
    uint32_t Column(uint32_t line, size_t offset) const;

    // Replaces the whole text, or [begin, end) of it.
    void Replace(std::string text);
    void Replace(size_t begin, size_t end, std::string_view text);

private:
    void IndexLines();

    std::string m_uri;
    std::string m_text;
    int64_t m_version;
    PositionEncoding m_encoding;
    std::vector<uint32_t> m_lineStarts;
};

// The code units of UTF-8 text in the given encoding.
uint32_t CodeUnits(std::string_view text, PositionEncoding encoding);
