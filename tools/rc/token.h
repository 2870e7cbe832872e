// Tokens of a script after preprocessing, each with the place it was written.
#pragma once

#include "diagnostics.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text; // the spelling; a string keeps its quotes and any L prefix; an End token may
        // say what it ends
    FileName file;
    int line = 0;
    int codePage = 0; // the code page its string text is written in

    bool is(TokenKind k, std::string_view spelling) const { return kind == k && text == spelling; }
    bool isPunct(std::string_view spelling) const { return is(TokenKind::Punct, spelling); }
    // Keywords of the script are not case-sensitive.
    bool isKeyword(std::string_view keyword) const;
};

// How a token reads in an error message: 'BEGIN', "text", end of file.
std::string Describe(const Token& token);

[[noreturn]] void Fail(const Token& at, const std::string& message);

// Splits one line of source into tokens. Strings follow the script's rules: "" inside a string is
// one quote, and a backslash escapes the character after it.
std::vector<Token> Tokenize(std::string_view line, const FileName& file, int lineNumber, int codePage);

struct NumberValue {
    uint32_t value = 0;
    bool isLong = false; // written with an L suffix
};

// Decimal or 0x hexadecimal, with optional U and L suffixes; values wrap to 32 bits as the
// Windows tools do.
NumberValue ParseNumber(const Token& token);

struct StringLiteral {
    bool wide = false;
    std::string bytes; // the bytes after escapes, for narrow strings
    std::u16string text; // the text in UTF-16
};

StringLiteral DecodeString(const Token& token);

} // namespace rc
