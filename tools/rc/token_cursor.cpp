#include "token_cursor.h"

namespace rc {

const Token& TokenCursor::peek(size_t ahead) const
{
    size_t index = m_pos + ahead;
    return index < m_tokens.size() ? m_tokens[index] : m_tokens.back();
}

const Token& TokenCursor::next()
{
    const Token& token = peek();
    if (m_pos < m_tokens.size() - 1)
        ++m_pos;
    return token;
}

bool TokenCursor::acceptPunct(std::string_view p)
{
    if (!atPunct(p))
        return false;
    next();
    return true;
}

bool TokenCursor::acceptKeyword(std::string_view k)
{
    if (!atKeyword(k))
        return false;
    next();
    return true;
}

void TokenCursor::expectPunct(std::string_view p)
{
    if (!acceptPunct(p))
        failExpected("'" + std::string(p) + "'");
}

void TokenCursor::expectBegin()
{
    if (!atBegin())
        failExpected("BEGIN");
    next();
}

void TokenCursor::expectBlockEnd()
{
    if (!atBlockEnd())
        failExpected("END");
    next();
}

StringLiteral TokenCursor::expectString(const std::string& what)
{
    if (peek().kind != TokenKind::String)
        failExpected(what);
    return DecodeString(next());
}

bool TokenCursor::atExpression() const
{
    const Token& t = peek();
    return t.kind == TokenKind::Number || t.kind == TokenKind::Identifier || t.isPunct("(") || t.isPunct("-")
        || t.isPunct("~") || t.isPunct("+");
}

void TokenCursor::failExpected(const std::string& what) const
{
    Fail(peek(), "expected " + what + ", found " + Describe(peek()));
}

} // namespace rc
