// Reading a token list one token at a time, with the checks every statement parser needs.
#pragma once

#include "token.h"

#include <string>
#include <vector>

namespace rc {

class TokenCursor {
public:
    // The list ends with an End token.
    explicit TokenCursor(const std::vector<Token>& tokens)
        : m_tokens(tokens)
    {
    }

    const Token& peek(size_t ahead = 0) const;
    const Token& next();
    bool atEnd() const { return peek().kind == TokenKind::End; }

    bool atPunct(std::string_view p) const { return peek().isPunct(p); }
    bool atKeyword(std::string_view k) const { return peek().isKeyword(k); }
    bool acceptPunct(std::string_view p);
    bool acceptKeyword(std::string_view k);
    void expectPunct(std::string_view p);
    void expectComma() { expectPunct(","); }

    // BEGIN and END, or braces.
    bool atBegin() const { return atKeyword("BEGIN") || atPunct("{"); }
    bool atBlockEnd() const { return atKeyword("END") || atPunct("}"); }
    void expectBegin();
    void expectBlockEnd();

    StringLiteral expectString(const std::string& what);

    // Whether the next token can start a numeric expression.
    bool atExpression() const;

    [[noreturn]] void failExpected(const std::string& what) const;

private:
    const std::vector<Token>& m_tokens;
    size_t m_pos = 0;
};

} // namespace rc
