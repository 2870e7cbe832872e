// Integer expressions: the full C set in #if lines, and the smaller set of resource statements
// (| & + - * / ~ and parentheses, with rc's NOT inside style lists).
#pragma once

#include "token_cursor.h"

#include <cstdint>
#include <string>

namespace rc {

enum class ExpressionMode {
    Conditional, // #if: names left after macro expansion count as 0
    Statement, // resource statements: a name left after expansion is an undefined symbol
};

class ExpressionParser {
public:
    ExpressionParser(TokenCursor& cursor, ExpressionMode mode)
        : m_cursor(cursor)
        , m_mode(mode)
    {
    }

    // Reads one expression; `what` names it in the error when none is there.
    int64_t parse(const std::string& what);
    // Reads an expression that stops before '|', for the terms of a style list.
    int64_t parseTerm(const std::string& what);
    // Whether a number written with an L suffix took part (it makes a 32-bit item in raw data).
    bool sawLong() const { return m_sawLong; }

private:
    int64_t parseBinary(int minPrecedence);
    int64_t parseConditional();
    int64_t parseUnary();
    int64_t parsePrimary();
    int precedence(const Token& token) const;

    TokenCursor& m_cursor;
    ExpressionMode m_mode;
    int m_depth = 0;
    bool m_sawLong = false;
    std::string m_what;
};

// A style list: each term is OR-ed into `base`, and each "NOT term" clears its bits.
uint32_t ParseStyle(TokenCursor& cursor, uint32_t base, const std::string& what);

// A 32-bit value of a resource statement.
uint32_t ParseValue(TokenCursor& cursor, const std::string& what);

} // namespace rc
