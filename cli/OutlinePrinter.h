// The three output forms of kodrin-outline: readable text, tab-separated records and JSON. The
// printer is the build's sink: each accepted line is written as it is found, into spools, and a
// file's counts and the spooled records go out once the file has been read.
#pragma once

#include "ControlCharacters.h"
#include "Spool.h"

#include "outline/OutlineSink.h"

#include <cstdio>
#include <string>

enum class OutlineFormat { Text, Tsv, Json };

class COutlinePrinter : public COutlineSink {
public:
    // `utf8`: the text is read as UTF-8 (the locale's), so JSON writes its valid strings as they are.
    // `terminal` is how text shows control characters on a terminal; TSV escapes its own, JSON
    // writes them as \u escapes.
    COutlinePrinter(FILE* out, OutlineFormat format, bool colour, bool several, bool utf8 = false,
        Escaping terminal = Escaping::None);

    // Starts the records of one file.
    void Begin(const std::string& path);
    void OnOutlineLine(const char* text, size_t length, int line, COLORREF color, bool isInclude) override;
    // The file was read: its counts, then its records. Memory that runs short raises std::bad_alloc
    // before anything of the file is written.
    void Finish(int totalLines, int programLines);
    // The file could not be read: nothing of it is printed.
    void Discard();

private:
    void AddEntry(const char* text, size_t length, int line, COLORREF color);
    void AddInclude(const char* name, size_t length, int line);
    void AppendOutlineText(CSpool& spool, const char* text, size_t length);
    void AppendEscapedText(CSpool& spool, const char* text, size_t length, const char* tab);

    FILE* m_out;
    OutlineFormat m_format;
    bool m_colour;
    bool m_several; // more than one file: say which one each block is
    bool m_utf8;
    CEscaper m_escaper;
    std::string m_path;
    CSpool m_entries;
    CSpool m_includes;
    bool m_firstEntry = true;
    bool m_firstInclude = true;
};

// JSON string contents for bytes. Bytes that are valid UTF-8 throughout, when the text is read as
// UTF-8, are written as those characters; any other bytes have those of 0x80 and above as the
// characters U+0080 to U+00FF, so that every byte survives. Control characters, C1 ones included,
// are \u escapes.
std::string JsonEscape(const char* data, size_t size, bool utf8 = false);
