#include "stdafx.h"

#include "OutlinePrinter.h"

#include "outline/OutlineDialog.h"

namespace {

std::string Number(long value) { return std::to_string(value); }

void AppendNumber(std::string& out, long value)
{
    char digits[24];
    char* end = digits + sizeof(digits);
    char* p = end;
    unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    out.append(p, static_cast<size_t>(end - p));
}

void AppendHex8(std::string& out, COLORREF color)
{
    static const char HEX[] = "0123456789ABCDEF";
    char text[10] = {'0', 'x'};
    for (int i = 0; i < 8; ++i)
        text[2 + i] = HEX[(color >> (28 - 4 * i)) & 0xF];
    out.append(text, sizeof(text));
}

std::string HtmlColour(COLORREF color)
{
    char text[16];
    snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

std::string Bytes(const CString& text) { return std::string(static_cast<LPCTSTR>(text), text.GetLength()); }

// Tabs inside a record would split it; an entry's tabs are already blanks, a name's are not.
void AppendTsvField(std::string& out, const CString& text)
{
    size_t start = out.size();
    out.append(static_cast<LPCTSTR>(text), static_cast<size_t>(text.GetLength()));
    for (size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\t')
            out[i] = ' ';
    }
}

// Walks the three parallel lists of the outline together.
template <class Visit>
void ForEachEntry(const COutlineDialog& outline, Visit visit)
{
    POSITION text = outline.m_outlineTexts.GetHeadPosition();
    POSITION line = outline.m_outlineLines.GetHeadPosition();
    POSITION color = outline.m_outlineColors.GetHeadPosition();
    while (text && line && color) {
        const CString& entry = outline.m_outlineTexts.GetNext(text);
        int number = outline.m_outlineLines.GetNext(line);
        visit(entry, number, outline.m_outlineColors.GetNext(color));
    }
}

template <class Visit>
void ForEachInclude(const COutlineDialog& outline, Visit visit)
{
    POSITION name = outline.m_includeNames.GetHeadPosition();
    POSITION line = outline.m_includeLines.GetHeadPosition();
    while (name && line) {
        const CString& include = outline.m_includeNames.GetNext(name);
        visit(include, outline.m_includeLines.GetNext(line));
    }
}

} // namespace

std::string JsonEscape(const char* data, size_t size)
{
    std::string out;
    out.reserve(size + 8);
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            snprintf(escape, sizeof(escape), "\\u%04X", c);
            out += escape;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

COutlinePrinter::COutlinePrinter(FILE* out, OutlineFormat format, bool colour, bool several)
    : m_out(out)
    , m_format(format)
    , m_colour(colour)
    , m_several(several)
{
}

void COutlinePrinter::Print(const std::string& path, const COutlineDialog& outline)
{
    switch (m_format) {
    case OutlineFormat::Text:
        if (m_several)
            Write("==> " + path + " <==\n");
        PrintText(outline);
        break;
    case OutlineFormat::Tsv:
        PrintTsv(path, outline);
        break;
    case OutlineFormat::Json:
        PrintJson(path, outline);
        break;
    }
}

void COutlinePrinter::PrintText(const COutlineDialog& outline)
{
    Write("Total lines: " + Number(outline.m_nTotalLines) + "   Program lines: " + Number(outline.m_nProgramLines) + "\n");
    ForEachInclude(outline, [&](const CString& name, int) { Write("  #include " + Bytes(name) + "\n"); });
    ForEachEntry(outline, [&](const CString& text, int line, COLORREF color) {
        char number[16];
        snprintf(number, sizeof(number), "%7d  ", line);
        Write(number);
        if (m_colour) {
            char escape[32];
            snprintf(escape, sizeof(escape), "\x1b[38;2;%d;%d;%dm", GetRValue(color), GetGValue(color), GetBValue(color));
            Write(escape);
        }
        Write(Bytes(text));
        if (m_colour)
            Write("\x1b[0m");
        Write("\n");
    });
}

void COutlinePrinter::PrintTsv(const std::string& path, const COutlineDialog& outline)
{
    std::string out;
    out.reserve(static_cast<size_t>(outline.m_outlineTexts.GetCount()) * 64 + 64);
    if (m_several)
        out += "file\t" + path + "\n";
    out += "lines\t";
    AppendNumber(out, outline.m_nTotalLines);
    out += '\t';
    AppendNumber(out, outline.m_nProgramLines);
    out += '\n';
    ForEachEntry(outline, [&](const CString& text, int line, COLORREF color) {
        out += "entry\t";
        AppendNumber(out, line);
        out += '\t';
        AppendHex8(out, color);
        out += '\t';
        AppendTsvField(out, text);
        out += '\n';
    });
    ForEachInclude(outline, [&](const CString& name, int line) {
        out += "include\t";
        AppendNumber(out, line);
        out += '\t';
        AppendTsvField(out, name);
        out += '\n';
    });
    Write(out);
}

void COutlinePrinter::PrintJson(const std::string& path, const COutlineDialog& outline)
{
    std::string out = "{\"path\":\"" + JsonEscape(path.data(), path.size()) + "\",\"totalLines\":" +
                      Number(outline.m_nTotalLines) + ",\"programLines\":" + Number(outline.m_nProgramLines) +
                      ",\"entries\":[";
    bool first = true;
    ForEachEntry(outline, [&](const CString& text, int line, COLORREF color) {
        out += first ? "" : ",";
        first = false;
        out += "{\"line\":" + Number(line) + ",\"color\":\"" + HtmlColour(color) + "\",\"text\":\"" +
               JsonEscape(text, text.GetLength()) + "\"}";
    });
    out += "],\"includes\":[";
    first = true;
    ForEachInclude(outline, [&](const CString& name, int line) {
        out += first ? "" : ",";
        first = false;
        out += "{\"line\":" + Number(line) + ",\"name\":\"" + JsonEscape(name, name.GetLength()) + "\"}";
    });
    out += "]}\n";
    Write(out);
}
