/*
 * Evaluates integer expressions while reading them, by precedence climbing and without building a
 * tree. Control goes from parseBinary to parseUnary to parsePrimary, and a parenthesis leads back
 * to the top. The mode decides which operators exist and what a leftover name means. Values are
 * 64-bit throughout, and ParseStyle and ParseValue cut them to 32 bits at the end.
 */
#include "expression.h"

namespace rc {

namespace {

// Bounds the recursion that nested parentheses and chains of unary operators cause, so such input
// gives an error and not a stack overflow.
constexpr int kMaxDepth = 256;
constexpr int kOrPrecedence = 3;

int64_t Wrap(uint64_t v)
{
    return static_cast<int64_t>(v);
}

} // namespace

int64_t ExpressionParser::parse(const std::string& what)
{
    m_what = what;
    if (!m_cursor.atExpression() && !m_cursor.atPunct("!"))
        m_cursor.failExpected(what);
    return m_mode == ExpressionMode::Conditional ? parseConditional() : parseBinary(0);
}

// Starting one level above '|' leaves that operator unread for ParseStyle, which must see each
// term apart to apply NOT to it. A '|' inside parentheses still belongs to the term.
int64_t ExpressionParser::parseTerm(const std::string& what)
{
    m_what = what;
    if (!m_cursor.atExpression())
        m_cursor.failExpected(what);
    return parseBinary(kOrPrecedence + 1);
}

// A higher number binds tighter. The result -1 lies below every minimum parseBinary is given, so a
// comma, a closing parenthesis or an operator foreign to the mode simply ends the expression.
int ExpressionParser::precedence(const Token& t) const
{
    if (t.kind != TokenKind::Punct)
        return -1;
    const std::string& p = t.text;
    if (p == "|")
        return kOrPrecedence;
    if (p == "&")
        return 5;
    if (p == "+" || p == "-")
        return 9;
    if (p == "*" || p == "/" || p == "%")
        return 10;
    if (m_mode == ExpressionMode::Statement)
        return -1;
    if (p == "||")
        return 1;
    if (p == "&&")
        return 2;
    if (p == "^")
        return 4;
    if (p == "==" || p == "!=")
        return 6;
    if (p == "<" || p == ">" || p == "<=" || p == ">=")
        return 7;
    if (p == "<<" || p == ">>")
        return 8;
    return -1;
}

int64_t ExpressionParser::parseConditional()
{
    int64_t condition = parseBinary(0);
    if (!m_cursor.acceptPunct("?"))
        return condition;
    int64_t yes = parseConditional();
    m_cursor.expectPunct(":");
    int64_t no = parseConditional();
    return condition ? yes : no;
}

int64_t ExpressionParser::parseBinary(int minPrecedence)
{
    int64_t left = parseUnary();
    for (;;) {
        const Token& op = m_cursor.peek();
        int prec = precedence(op);
        if (prec < minPrecedence)
            return left;
        Token opToken = m_cursor.next();
        // Asking for a higher precedence on the right makes equal operators group to the left: 10
        // - 4 - 3 is 6 - 3, not 10 - 1. A tighter operator is still taken in, so 1 + 2 * 3 gives
        // 7.
        int64_t right = parseBinary(prec + 1);
        // Signed overflow is undefined in C++, so arithmetic runs on unsigned copies and wraps. A
        // negative shift count turns into a huge one and falls under the r >= 64 cases: 1 << -1
        // gives 0.
        auto l = static_cast<uint64_t>(left), r = static_cast<uint64_t>(right);
        const std::string& p = opToken.text;
        if (p == "|")
            left = Wrap(l | r);
        else if (p == "&")
            left = Wrap(l & r);
        else if (p == "^")
            left = Wrap(l ^ r);
        else if (p == "+")
            left = Wrap(l + r);
        else if (p == "-")
            left = Wrap(l - r);
        else if (p == "*")
            left = Wrap(l * r);
        else if (p == "/" || p == "%") {
            if (right == 0)
                Fail(opToken, "division by zero");
            // This one quotient does not fit in 64 bits and the division can trap, so the wrapped
            // result is given directly: INT64_MIN for '/', 0 for '%'.
            if (left == INT64_MIN && right == -1)
                left = p == "/" ? left : 0;
            else
                left = p == "/" ? left / right : left % right;
        } else if (p == "||")
            left = (left || right) ? 1 : 0;
        else if (p == "&&")
            left = (left && right) ? 1 : 0;
        else if (p == "==")
            left = left == right;
        else if (p == "!=")
            left = left != right;
        else if (p == "<")
            left = left < right;
        else if (p == ">")
            left = left > right;
        else if (p == "<=")
            left = left <= right;
        else if (p == ">=")
            left = left >= right;
        else if (p == "<<")
            left = Wrap(r >= 64 ? 0 : l << r);
        else if (p == ">>")
            left = r >= 64 ? (left < 0 ? -1 : 0) : left >> r;
    }
}

int64_t ExpressionParser::parseUnary()
{
    if (++m_depth > kMaxDepth)
        Fail(m_cursor.peek(), "expression nested too deeply");
    int64_t value;
    if (m_cursor.acceptPunct("-"))
        value = Wrap(0 - static_cast<uint64_t>(parseUnary()));
    else if (m_cursor.acceptPunct("+"))
        value = parseUnary();
    else if (m_cursor.acceptPunct("~"))
        value = ~parseUnary();
    else if (m_mode == ExpressionMode::Conditional && m_cursor.acceptPunct("!"))
        value = !parseUnary();
    else
        value = parsePrimary();
    --m_depth;
    return value;
}

int64_t ExpressionParser::parsePrimary()
{
    const Token& t = m_cursor.peek();
    if (t.kind == TokenKind::Number) {
        NumberValue n = ParseNumber(m_cursor.next());
        // Once set, the flag stays set for the life of the parser, so a caller that asks per item
        // needs a new parser for each.
        m_sawLong = m_sawLong || n.isLong;
        return n.value;
    }
    if (t.isPunct("(")) {
        m_cursor.next();
        int64_t value = m_mode == ExpressionMode::Conditional ? parseConditional() : parseBinary(0);
        m_cursor.expectPunct(")");
        return value;
    }
    if (t.kind == TokenKind::Identifier) {
        if (m_mode == ExpressionMode::Conditional) {
            m_cursor.next();
            return 0;
        }
        // A block keyword means the expression is missing, not misspelt.
        if (t.isKeyword("BEGIN") || t.isKeyword("END"))
            m_cursor.failExpected(m_what);
        Fail(t, "undefined symbol '" + t.text + "'");
    }
    m_cursor.failExpected("expression");
}

uint32_t ParseStyle(TokenCursor& cursor, uint32_t base, const std::string& what)
{
    uint32_t style = base;
    ExpressionParser parser(cursor, ExpressionMode::Statement);
    do {
        // Terms apply from left to right, so a later one can set again what NOT cleared. From base
        // 0x50010000, "NOT 0x10000 | 0x2" gives 0x50000000 and then 0x50000002.
        if (cursor.acceptKeyword("NOT"))
            style &= ~static_cast<uint32_t>(parser.parseTerm("style after NOT"));
        else
            style |= static_cast<uint32_t>(parser.parseTerm(what));
    } while (cursor.acceptPunct("|"));
    return style;
}

uint32_t ParseValue(TokenCursor& cursor, const std::string& what)
{
    ExpressionParser parser(cursor, ExpressionMode::Statement);
    // Keeps the low 32 bits, so -1 becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(parser.parse(what));
}

} // namespace rc
