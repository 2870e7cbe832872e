#include "ControlCharacters.h"

#include "kodrin_code_page.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

bool IsC0(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

bool IsC1(unsigned char c)
{
    return c >= 0x80 && c <= 0x9F;
}

// ^@ to ^_ for the C0 controls, ^? for DEL.
void AppendCaret(std::string& out, unsigned char c)
{
    out += '^';
    out += c == 0x7F ? '?' : static_cast<char>(c + 0x40);
}

void AppendHex(std::string& out, unsigned char c)
{
    static const char HEX[] = "0123456789ABCDEF";
    out += "\\x";
    out += HEX[c >> 4];
    out += HEX[c & 0xF];
}

} // namespace

Escaping TerminalEscaping(int fd)
{
    if (!isatty(fd))
        return Escaping::None;
    // The locale names the terminal's character set, as POSIX resolves LC_CTYPE. The C locale's
    // ASCII is no terminal's real one: today's terminals read UTF-8.
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    if (!name || strcmp(name, "C") == 0 || strcmp(name, "POSIX") == 0)
        return Escaping::TerminalUtf8;
    return kodrin::CodePageOfLocale(name) == 65001 ? Escaping::TerminalUtf8 : Escaping::Terminal8Bit;
}

CEscaper::CEscaper(Escaping escaping)
    : m_escaping(escaping)
{
    if (escaping == Escaping::None)
        return;
    for (int c = 0; c < 256; ++c)
        m_special[c] = IsC0(static_cast<unsigned char>(c)) && c != '\t';
    if (escaping == Escaping::Tsv)
        m_special[static_cast<unsigned char>('\\')] = true;
    if (escaping == Escaping::TerminalUtf8)
        m_special[0xC2] = true;
    if (escaping == Escaping::Terminal8Bit) {
        for (int c = 0x80; c <= 0x9F; ++c)
            m_special[c] = true;
    }
}

void CEscaper::Append(std::string& out, const char* text, size_t length) const
{
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (m_escaping) {
        case Escaping::None:
            out += static_cast<char>(c);
            break;
        case Escaping::Tsv:
            if (c == '\\')
                out += "\\\\";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (IsC0(c))
                AppendHex(out, c);
            else
                out += static_cast<char>(c);
            break;
        case Escaping::TerminalUtf8:
            if (c == 0xC2 && i + 1 < length && IsC1(static_cast<unsigned char>(text[i + 1]))) {
                out += "M-BM-";
                AppendCaret(out, static_cast<unsigned char>(text[++i]) - 0x80);
            } else if (IsC0(c) && c != '\t') {
                AppendCaret(out, c);
            } else {
                out += static_cast<char>(c);
            }
            break;
        case Escaping::Terminal8Bit:
            if (IsC1(c)) {
                out += "M-";
                AppendCaret(out, c - 0x80);
            } else if (IsC0(c) && c != '\t') {
                AppendCaret(out, c);
            } else {
                out += static_cast<char>(c);
            }
            break;
        }
    }
}

std::string CEscaper::Escaped(const std::string& text) const
{
    std::string out;
    out.reserve(text.size() + 8);
    Append(out, text.data(), text.size());
    return out;
}
