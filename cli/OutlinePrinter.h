// The three output forms of kodrin-outline: readable text, tab-separated records and JSON.
#pragma once

#include <cstdio>
#include <string>

class COutlineDialog;

enum class OutlineFormat { Text, Tsv, Json };

class COutlinePrinter {
public:
    COutlinePrinter(FILE* out, OutlineFormat format, bool colour, bool several);

    void Print(const std::string& path, const COutlineDialog& outline);

private:
    void PrintText(const COutlineDialog& outline);
    void PrintTsv(const std::string& path, const COutlineDialog& outline);
    void PrintJson(const std::string& path, const COutlineDialog& outline);

    void Write(const char* data, size_t size) { fwrite(data, 1, size, m_out); }
    void Write(const std::string& text) { Write(text.data(), text.size()); }

    FILE* m_out;
    OutlineFormat m_format;
    bool m_colour;
    bool m_several;  // more than one file: say which one each block is
};

// JSON string contents for bytes read as Windows-1252 text: bytes of 0x80 and above become the
// characters U+0080 to U+00FF, so every byte survives.
std::string JsonEscape(const char* data, size_t size);
