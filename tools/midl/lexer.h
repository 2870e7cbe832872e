// Splits .odl/.idl text into tokens. Comments and preprocessor lines are dropped here: the
// libraries we compile use them only for notes and include guards.
#pragma once

#include "diagnostics.h"

#include <string>
#include <string_view>
#include <vector>

namespace kodrin::midl {

enum class TokenKind {
    End,
    Identifier,
    Number, // digits as written: "12", "0x0409", "1.0"
    String, // the text between the quotes, escapes resolved
    Uuid, // the raw text inside uuid( ... )
    Punct, // one character of [](){};,*=:-.
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    int line = 0;
};

// Tokenises a whole source; throws CompileError on a character or literal that cannot start a token.
std::vector<Token> Tokenize(const std::string& file, std::string_view source);

} // namespace kodrin::midl
