#include "token.h"

#include "codepage.h"

#include <cctype>

namespace rc {

namespace {

bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The end of a string that starts with the quote at `open`, or npos when the line ends first.
size_t StringEnd(std::string_view line, size_t open)
{
    size_t i = open + 1;
    while (i < line.size()) {
        if (line[i] == '\\') {
            i += 2;
            continue;
        }
        if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return std::string_view::npos;
}

constexpr std::string_view kTwoCharPuncts[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};

} // namespace

bool Token::isKeyword(std::string_view keyword) const
{
    if (kind != TokenKind::Identifier || text.size() != keyword.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(keyword[i]))
            return false;
    }
    return true;
}

std::string Describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::End:
        return token.text.empty() ? "end of file" : token.text;
    case TokenKind::String:
        return token.text.size() > 40 ? token.text.substr(0, 37) + "...\"" : token.text;
    default:
        return "'" + token.text + "'";
    }
}

void Fail(const Token& at, const std::string& message)
{
    throw CompileError({at.file ? *at.file : std::string("<command line>"), at.line}, message);
}

std::vector<Token> Tokenize(std::string_view line, const FileName& file, int lineNumber, int codePage)
{
    std::vector<Token> tokens;
    auto add = [&](TokenKind kind, std::string_view text) {
        tokens.push_back(Token {kind, std::string(text), file, lineNumber, codePage});
    };
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        bool wide = (c == 'L' || c == 'l') && i + 1 < line.size() && line[i + 1] == '"';
        if (c == '"' || wide) {
            size_t open = wide ? i + 1 : i;
            size_t end = StringEnd(line, open);
            if (end == std::string_view::npos) {
                Token at {TokenKind::String, std::string(line.substr(i)), file, lineNumber, codePage};
                Fail(at, "unterminated string");
            }
            add(TokenKind::String, line.substr(i, end - i));
            i = end;
            continue;
        }
        if (IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c))) {
            size_t end = i + 1;
            while (end < line.size() && IsIdentChar(line[end]))
                ++end;
            add(IsIdentStart(c) ? TokenKind::Identifier : TokenKind::Number, line.substr(i, end - i));
            i = end;
            continue;
        }
        std::string_view two = line.substr(i, 2);
        bool matched = false;
        for (std::string_view p : kTwoCharPuncts) {
            if (two == p) {
                add(TokenKind::Punct, p);
                i += 2;
                matched = true;
                break;
            }
        }
        if (!matched) {
            add(TokenKind::Punct, line.substr(i, 1));
            ++i;
        }
    }
    return tokens;
}

NumberValue ParseNumber(const Token& token)
{
    const std::string& s = token.text;
    size_t end = s.size();
    NumberValue result;
    while (end > 0 && (s[end - 1] == 'L' || s[end - 1] == 'l' || s[end - 1] == 'U' || s[end - 1] == 'u')) {
        if (s[end - 1] == 'L' || s[end - 1] == 'l')
            result.isLong = true;
        --end;
    }
    bool hex = end > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    size_t i = hex ? 2 : 0;
    if (i >= end)
        Fail(token, "invalid number " + Describe(token));
    uint32_t value = 0;
    for (; i < end; ++i) {
        int digit = hex ? HexDigit(s[i]) : (std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : -1);
        if (digit < 0)
            Fail(token, "invalid number " + Describe(token));
        value = value * (hex ? 16u : 10u) + static_cast<uint32_t>(digit);
    }
    result.value = value;
    return result;
}

StringLiteral DecodeString(const Token& token)
{
    StringLiteral result;
    std::string_view s = token.text;
    result.wide = s[0] != '"';
    size_t i = result.wide ? 2 : 1;
    size_t end = s.size() - 1; // the closing quote
    std::string run; // source bytes not yet converted (wide strings)
    auto flushRun = [&] {
        result.text += ToUtf16(run, token.codePage);
        run.clear();
    };
    auto emitUnit = [&](uint32_t unit) {
        if (result.wide) {
            flushRun();
            result.text.push_back(static_cast<char16_t>(unit));
        } else {
            result.bytes.push_back(static_cast<char>(unit));
        }
    };
    auto emitSource = [&](char c) {
        if (result.wide)
            run.push_back(c);
        else
            result.bytes.push_back(c);
    };
    while (i < end) {
        char c = s[i];
        if (c == '"') { // a doubled quote
            emitSource('"');
            i += 2;
            continue;
        }
        if (c != '\\' || i + 1 >= end) {
            emitSource(c);
            ++i;
            continue;
        }
        char e = s[i + 1];
        i += 2;
        switch (e) {
        case 'n':
            emitUnit('\n');
            break;
        case 't':
            emitUnit('\t');
            break;
        case 'r':
            emitUnit('\r');
            break;
        case 'a':
            emitUnit('\a');
            break;
        case 'b':
            emitUnit('\b');
            break;
        case 'f':
            emitUnit('\f');
            break;
        case 'v':
            emitUnit('\v');
            break;
        case '\\':
            emitUnit('\\');
            break;
        case '"':
            emitUnit('"');
            break;
        case '\'':
            emitUnit('\'');
            break;
        case 'x':
        case 'X': {
            uint32_t value = 0;
            size_t digits = 0, maxDigits = result.wide ? 4 : 2;
            while (digits < maxDigits && i < end && HexDigit(s[i]) >= 0) {
                value = value * 16 + static_cast<uint32_t>(HexDigit(s[i]));
                ++i;
                ++digits;
            }
            if (digits == 0)
                Fail(token, "\\x used with no following hex digits");
            emitUnit(value);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                uint32_t value = static_cast<uint32_t>(e - '0');
                for (int k = 0; k < 2 && i < end && s[i] >= '0' && s[i] <= '7'; ++k, ++i)
                    value = value * 8 + static_cast<uint32_t>(s[i] - '0');
                emitUnit(value & (result.wide ? 0xFFFFu : 0xFFu));
            } else {
                // An escape the script language does not know keeps its backslash.
                emitSource('\\');
                emitSource(e);
            }
        }
    }
    if (result.wide)
        flushRun();
    else
        result.text = ToUtf16(result.bytes, token.codePage);
    return result;
}

} // namespace rc
