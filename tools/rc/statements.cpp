#include "statements.h"

#include "expression.h"

#include <cctype>

namespace rc {

namespace {

constexpr std::string_view kMemoryFlags[]
    = {"MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL", "DISCARDABLE", "SHARED", "NONSHARED"};

} // namespace

std::string UpperCase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

ResourceId ParseResourceName(TokenCursor& cursor, const std::string& what)
{
    const Token& t = cursor.peek();
    if (t.kind == TokenKind::String) {
        StringLiteral s = DecodeString(t);
        std::string name = s.bytes;
        if (s.wide) {
            for (char16_t c : s.text)
                name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        if (name.empty() || name.find('\0') != std::string::npos)
            cursor.failExpected(what);
        cursor.next();
        return ResourceId::Named(UpperCase(name));
    }
    if (t.kind == TokenKind::Identifier) {
        cursor.next();
        return ResourceId::Named(UpperCase(t.text));
    }
    if (!cursor.atExpression())
        cursor.failExpected(what);
    return ResourceId::Number(static_cast<uint16_t>(ParseBounded(cursor, what, 0, 0xFFFF)));
}

uint16_t ParseLanguageArguments(TokenCursor& cursor)
{
    auto primary = ParseBounded(cursor, "language", 0, 0x3FF);
    cursor.expectComma();
    auto sub = ParseBounded(cursor, "sublanguage", 0, 0x3F);
    return static_cast<uint16_t>((sub << 10) | primary);
}

void SkipMemoryFlags(TokenCursor& cursor)
{
    for (;;) {
        bool skipped = false;
        for (std::string_view flag : kMemoryFlags) {
            if (cursor.acceptKeyword(flag)) {
                skipped = true;
                break;
            }
        }
        if (!skipped)
            return;
    }
}

void ParseResourceOptions(TokenCursor& cursor, uint16_t& language)
{
    SkipMemoryFlags(cursor);
    for (;;) {
        if (cursor.acceptKeyword("LANGUAGE"))
            language = ParseLanguageArguments(cursor);
        else if (cursor.acceptKeyword("CHARACTERISTICS") || cursor.acceptKeyword("VERSION"))
            ParseValue(cursor, "number");
        else
            return;
    }
}

const FlagKeyword* AcceptFlagKeyword(
    TokenCursor& cursor, std::span<const FlagKeyword> keywords, const std::string& what)
{
    bool comma = cursor.acceptPunct(",");
    for (const FlagKeyword& option : keywords) {
        if (cursor.atKeyword(option.keyword)) {
            cursor.next();
            return &option;
        }
    }
    if (comma)
        cursor.failExpected(what);
    return nullptr;
}

int64_t ParseBounded(TokenCursor& cursor, const std::string& what, int64_t min, int64_t max)
{
    Token at = cursor.peek();
    ExpressionParser parser(cursor, ExpressionMode::Statement);
    // Values are 32-bit as in the Windows tools: -1 and 0xFFFFFFFF are the same number.
    auto value = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(parser.parse(what))));
    if (value < min && min >= 0 && value < 0)
        value += int64_t(1) << 32;
    if (value < min || value > max)
        Fail(at,
            what + " " + std::to_string(value) + " is out of range (" + std::to_string(min) + " to "
                + std::to_string(max) + ")");
    return value;
}

} // namespace rc
