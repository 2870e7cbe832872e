#include "OutlinePrinter.h"

#include "outline/OutlineText.h"

#include "kodrin_utf8.h"

#include <cstring>

namespace {

// Enough for any record's fixed part: a keyword, a number, a colour and the separators.
const size_t RECORD_HEAD = 64;
// A line up to this long is written with one reservation for its whole record, even with every
// byte a tab.
const size_t SHORT_LINE = 4096;

// The decimal digits of value, ending at end; returns where they begin.
char* Digits(char* end, long value)
{
    unsigned long magnitude
        = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    char* p = end;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    return p;
}

char* PutNumber(char* out, long value)
{
    char digits[24];
    char* end = digits + sizeof(digits);
    char* p = Digits(end, value);
    while (p < end)
        *out++ = *p++;
    return out;
}

// As printf's "%7d".
char* PutNumberWidth7(char* out, long value)
{
    char digits[24];
    char* end = digits + sizeof(digits);
    char* p = Digits(end, value);
    for (long width = end - p; width < 7; ++width)
        *out++ = ' ';
    while (p < end)
        *out++ = *p++;
    return out;
}

template <size_t N> char* PutText(char* out, const char (&text)[N])
{
    memcpy(out, text, N - 1);
    return out + N - 1;
}

// The line's bytes with each tab as the outline's blanks; room for three bytes each is reserved.
char* PutOutlineText(char* out, const char* text, size_t length)
{
    while (const char* tab = static_cast<const char*>(memchr(text, '\t', length))) {
        size_t run = static_cast<size_t>(tab - text);
        memcpy(out, text, run);
        out += run;
        memcpy(out, OUTLINE_TAB, OUTLINE_TAB_WIDTH);
        out += OUTLINE_TAB_WIDTH;
        text += run + 1;
        length -= run + 1;
    }
    memcpy(out, text, length);
    return out + length;
}

char* PutHex8(char* out, COLORREF color)
{
    static const char HEX[] = "0123456789ABCDEF";
    *out++ = '0';
    *out++ = 'x';
    for (int i = 0; i < 8; ++i)
        *out++ = HEX[(color >> (28 - 4 * i)) & 0xF];
    return out;
}

char* PutHtmlColour(char* out, COLORREF color)
{
    static const char HEX[] = "0123456789ABCDEF";
    *out++ = '#';
    for (unsigned value :
        {unsigned(GetRValue(color)), unsigned(GetGValue(color)), unsigned(GetBValue(color))}) {
        *out++ = HEX[value >> 4];
        *out++ = HEX[value & 0xF];
    }
    return out;
}

// Bytes with every byte `from` written as the text `to`.
void AppendReplacing(CSpool& spool, const char* text, size_t length, char from, const char* to)
{
    size_t toLength = strlen(to);
    while (length > 0) {
        const char* hit = static_cast<const char*>(memchr(text, from, length));
        size_t run = hit ? static_cast<size_t>(hit - text) : length;
        spool.Append(text, run);
        if (!hit)
            return;
        spool.Append(to, toLength);
        text += run + 1;
        length -= run + 1;
    }
}

} // namespace

namespace {

bool IsValidUtf8(const char* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size;) {
        size_t used = 0;
        bool bad = false;
        kodrin::DecodeUtf8Sequence(bytes + i, size - i, used, &bad);
        if (bad)
            return false;
        i += used;
    }
    return true;
}

// The text with each tab as `tab`.
std::string ExpandTabs(const char* text, size_t length, const char* tab)
{
    std::string expanded;
    expanded.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\t')
            expanded += tab;
        else
            expanded += text[i];
    }
    return expanded;
}

} // namespace

std::string JsonEscape(const char* data, size_t size, bool utf8)
{
    const bool asCharacters = utf8 && IsValidUtf8(data, size);
    std::string out;
    out.reserve(size + 8);
    auto escape = [&out](unsigned code) {
        char text[8];
        snprintf(text, sizeof(text), "\\u%04X", code);
        out += text;
    };
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        // Control characters, the C1 ones among them (U+0080 to U+009F), which a terminal would
        // take for commands: as UTF-8 characters they are two bytes, as 1252 bytes one.
        const bool c1 = asCharacters
            ? c == 0xC2 && i + 1 < size && static_cast<unsigned char>(data[i + 1]) <= 0x9F
            : c >= 0x80 && c <= 0x9F;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            escape(c);
        } else if (c1) {
            escape(asCharacters ? static_cast<unsigned char>(data[++i]) : c);
        } else if (c < 0x80 || asCharacters) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

COutlinePrinter::COutlinePrinter(
    FILE* out, OutlineFormat format, bool colour, bool several, bool utf8, Escaping terminal)
    : m_out(out)
    , m_format(format)
    , m_colour(colour)
    , m_several(several)
    , m_utf8(utf8)
    , m_escaper(format == OutlineFormat::Tsv  ? Escaping::Tsv
              : format == OutlineFormat::Text ? terminal
                                              : Escaping::None)
{
}

void COutlinePrinter::Begin(const std::string& path)
{
    m_path = path;
    Discard();
}

void COutlinePrinter::Discard()
{
    m_entries.Clear();
    m_includes.Clear();
    m_firstEntry = true;
    m_firstInclude = true;
}

void COutlinePrinter::OnOutlineLine(const char* text, size_t length, int line, COLORREF color, bool isInclude)
{
    if (!isInclude) {
        AddEntry(text, length, line, color);
        return;
    }
    size_t start = 0, nameLength = 0;
    if (FindIncludeName(text, length, start, nameLength))
        AddInclude(text + start, nameLength, line);
}

// An entry's text is the line with its tabs as blanks, as the dialog lists it.
void COutlinePrinter::AppendOutlineText(CSpool& spool, const char* text, size_t length)
{
    AppendReplacing(spool, text, length, '\t', OUTLINE_TAB);
}

// Text with its tabs as `tab` and then escaped; for the few lines that need it.
void COutlinePrinter::AppendEscapedText(CSpool& spool, const char* text, size_t length, const char* tab)
{
    std::string expanded = ExpandTabs(text, length, tab);
    std::string escaped;
    escaped.reserve(expanded.size() + 16);
    m_escaper.Append(escaped, expanded.data(), expanded.size());
    spool.Append(escaped);
}

void COutlinePrinter::AddEntry(const char* text, size_t length, int line, COLORREF color)
{
    CSpool& spool = m_entries;
    const bool escaped = m_format != OutlineFormat::Json && m_escaper.Changes(text, length);
    const bool whole = length <= SHORT_LINE && m_format != OutlineFormat::Json && !escaped;
    char* p = spool.Reserve(whole ? RECORD_HEAD + OUTLINE_TAB_WIDTH * length : RECORD_HEAD);
    switch (m_format) {
    case OutlineFormat::Text:
        p = PutNumberWidth7(p, line);
        p = PutText(p, "  ");
        if (m_colour) {
            p = PutText(p, "\x1b[38;2;");
            p = PutNumber(p, GetRValue(color));
            *p++ = ';';
            p = PutNumber(p, GetGValue(color));
            *p++ = ';';
            p = PutNumber(p, GetBValue(color));
            *p++ = 'm';
        }
        if (whole) {
            p = PutOutlineText(p, text, length);
            p = m_colour ? PutText(p, "\x1b[0m\n") : PutText(p, "\n");
            spool.Commit(p);
            return;
        }
        spool.Commit(p);
        if (escaped)
            AppendEscapedText(spool, text, length, OUTLINE_TAB);
        else
            AppendOutlineText(spool, text, length);
        spool.Append(m_colour ? "\x1b[0m\n" : "\n", m_colour ? 5 : 1);
        return;
    case OutlineFormat::Tsv:
        p = PutText(p, "entry\t");
        p = PutNumber(p, line);
        *p++ = '\t';
        p = PutHex8(p, color);
        *p++ = '\t';
        if (whole) {
            p = PutOutlineText(p, text, length);
            *p++ = '\n';
            spool.Commit(p);
            return;
        }
        spool.Commit(p);
        if (escaped)
            AppendEscapedText(spool, text, length, OUTLINE_TAB);
        else
            AppendOutlineText(spool, text, length);
        spool.Append("\n", 1);
        return;
    case OutlineFormat::Json: {
        if (!m_firstEntry)
            *p++ = ',';
        m_firstEntry = false;
        p = PutText(p, "{\"line\":");
        p = PutNumber(p, line);
        p = PutText(p, ",\"color\":\"");
        p = PutHtmlColour(p, color);
        p = PutText(p, "\",\"text\":\"");
        spool.Commit(p);
        std::string expanded = ExpandTabs(text, length, OUTLINE_TAB);
        spool.Append(JsonEscape(expanded.data(), expanded.size(), m_utf8));
        spool.Append("\"}", 2);
        return;
    }
    }
}

void COutlinePrinter::AddInclude(const char* name, size_t length, int line)
{
    CSpool& spool = m_includes;
    char* p = spool.Reserve(RECORD_HEAD);
    switch (m_format) {
    case OutlineFormat::Text:
        spool.Commit(PutText(p, "  #include "));
        if (m_escaper.Changes(name, length))
            AppendEscapedText(spool, name, length, "\t");
        else
            spool.Append(name, length);
        spool.Append("\n", 1);
        return;
    case OutlineFormat::Tsv:
        p = PutText(p, "include\t");
        p = PutNumber(p, line);
        *p++ = '\t';
        spool.Commit(p);
        // Tabs inside a record would split it.
        if (m_escaper.Changes(name, length))
            AppendEscapedText(spool, name, length, " ");
        else
            AppendReplacing(spool, name, length, '\t', " ");
        spool.Append("\n", 1);
        return;
    case OutlineFormat::Json:
        if (!m_firstInclude)
            *p++ = ',';
        m_firstInclude = false;
        p = PutText(p, "{\"line\":");
        p = PutNumber(p, line);
        p = PutText(p, ",\"name\":\"");
        spool.Commit(p);
        spool.Append(JsonEscape(name, length, m_utf8));
        spool.Append("\"}", 2);
        return;
    }
}

void COutlinePrinter::Finish(int totalLines, int programLines)
{
    std::string head;
    switch (m_format) {
    case OutlineFormat::Text:
        if (m_several)
            head = "==> " + m_escaper.Escaped(m_path) + " <==\n";
        head += "Total lines: " + std::to_string(totalLines)
            + "   Program lines: " + std::to_string(programLines) + "\n";
        fwrite(head.data(), 1, head.size(), m_out);
        m_includes.CopyTo(m_out);
        m_entries.CopyTo(m_out);
        break;
    case OutlineFormat::Tsv:
        if (m_several)
            head = "file\t" + m_escaper.Escaped(m_path) + "\n";
        head += "lines\t" + std::to_string(totalLines) + "\t" + std::to_string(programLines) + "\n";
        fwrite(head.data(), 1, head.size(), m_out);
        m_entries.CopyTo(m_out);
        m_includes.CopyTo(m_out);
        break;
    case OutlineFormat::Json:
        head = "{\"path\":\"" + JsonEscape(m_path.data(), m_path.size(), m_utf8)
            + "\",\"totalLines\":" + std::to_string(totalLines)
            + ",\"programLines\":" + std::to_string(programLines) + ",\"entries\":[";
        fwrite(head.data(), 1, head.size(), m_out);
        m_entries.CopyTo(m_out);
        fputs("],\"includes\":[", m_out);
        m_includes.CopyTo(m_out);
        fputs("]}\n", m_out);
        break;
    }
    Discard();
}
