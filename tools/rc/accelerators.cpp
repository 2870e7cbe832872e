#include "accelerators.h"

#include "byte_writer.h"
#include "expression.h"
#include "statements.h"

namespace rc {

namespace {

constexpr uint16_t FVIRTKEY = 0x01;
constexpr uint16_t kLastEntry = 0x80;

constexpr FlagKeyword kOptions[] = {
    {"VIRTKEY", FVIRTKEY},
    {"ASCII", 0},
    {"NOINVERT", 0x02},
    {"SHIFT", 0x04},
    {"CONTROL", 0x08},
    {"ALT", 0x10},
};

struct Entry {
    uint16_t flags = 0;
    uint16_t key = 0;
    uint16_t id = 0;
};

// The key of a string event: one character, or "^" and a letter for that letter with Ctrl. A
// virtual key is named by its upper-case letter or its digit.
uint16_t KeyOfString(const Token& at, bool virtualKey)
{
    StringLiteral s = DecodeString(at);
    std::u16string text = s.text;
    // A narrow string's character is its byte, as the program's WM_CHAR gives it.
    auto code = [&](size_t i) -> uint16_t { return s.wide ? text[i] : static_cast<uint8_t>(s.bytes[i]); };
    size_t length = s.wide ? text.size() : s.bytes.size();
    if (length == 2 && code(0) == '^') {
        uint16_t letter = code(1);
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<uint16_t>(letter - 'a' + 'A');
        if (virtualKey || letter < 'A' || letter > 'Z')
            Fail(at, "\"^\" goes before a letter, in an ASCII accelerator");
        return static_cast<uint16_t>(letter - 'A' + 1);
    }
    if (length != 1)
        Fail(at, "an accelerator's key is one character");
    uint16_t key = code(0);
    // A lower-case letter's code is another key's (0x61 is VK_NUMPAD1).
    if (virtualKey && key >= 'a' && key <= 'z')
        Fail(at, "a virtual key's letter is written in upper case");
    return key;
}

} // namespace

std::vector<uint8_t> ParseAccelerators(TokenCursor& cursor, uint16_t& language)
{
    ParseResourceOptions(cursor, language);
    std::vector<Entry> entries;
    cursor.expectBegin();
    while (!cursor.atBlockEnd()) {
        if (cursor.atEnd())
            cursor.failExpected("END");
        Token event = cursor.peek();
        bool isString = event.kind == TokenKind::String;
        uint32_t number = 0;
        if (isString)
            cursor.next();
        else if (cursor.atExpression())
            number = static_cast<uint32_t>(ParseBounded(cursor, "accelerator key", 0, 0xFFFF));
        else
            cursor.failExpected("accelerator key");
        cursor.expectComma();
        Entry entry;
        entry.id = static_cast<uint16_t>(ParseBounded(cursor, "command id", -32768, 0xFFFF));
        bool ascii = false;
        while (const FlagKeyword* found = AcceptFlagKeyword(cursor, kOptions, "accelerator option")) {
            ascii = ascii || found->keyword == "ASCII";
            entry.flags |= found->flag;
        }
        if (ascii && (entry.flags & FVIRTKEY))
            Fail(event, "an accelerator is either ASCII or VIRTKEY");
        entry.key = isString ? KeyOfString(event, entry.flags & FVIRTKEY) : static_cast<uint16_t>(number);
        entries.push_back(entry);
        if (entries.size() > 0xFFFF)
            Fail(event, "too many accelerators in one table");
    }
    if (entries.empty())
        Fail(cursor.peek(), "the accelerator table has no entries");
    cursor.expectBlockEnd();

    ByteWriter out;
    for (size_t i = 0; i < entries.size(); ++i) {
        out.u16(static_cast<uint16_t>(entries[i].flags | (i + 1 == entries.size() ? kLastEntry : 0)));
        out.u16(entries[i].key);
        out.u16(entries[i].id);
        out.u16(0);
    }
    return std::move(out.data());
}

} // namespace rc
