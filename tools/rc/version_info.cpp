#include "version_info.h"

#include "byte_writer.h"
#include "expression.h"
#include "statements.h"

#include <string>

namespace rc {

namespace {

constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t kFixedInfoVersion = 0x00010000;
constexpr uint16_t kFixedInfoSize = 13 * 4;
constexpr int kMaxBlockDepth = 16;

// One node of the tree: a block with children, or a value.
struct Node {
    std::u16string key;
    bool isText = true;
    uint16_t valueLength = 0; // in characters for text, in bytes for binary values
    std::vector<uint8_t> value;
    std::vector<Node> children;
};

struct FixedInfo {
    uint32_t fileVersion[2] = {0, 0};
    uint32_t productVersion[2] = {0, 0};
    uint32_t flagsMask = 0;
    uint32_t flags = 0;
    uint32_t os = 0;
    uint32_t type = 0;
    uint32_t subtype = 0;
};

// "a, b, c, d": the high and low words of two DWORDs; missing parts are 0.
void ParseVersionNumber(TokenCursor& cursor, uint32_t (&out)[2])
{
    uint32_t parts[4] = {0, 0, 0, 0};
    parts[0] = static_cast<uint32_t>(ParseBounded(cursor, "version number", 0, 0xFFFF));
    for (int i = 1; i < 4 && cursor.acceptPunct(","); ++i)
        parts[i] = static_cast<uint32_t>(ParseBounded(cursor, "version number", 0, 0xFFFF));
    out[0] = (parts[0] << 16) | parts[1];
    out[1] = (parts[2] << 16) | parts[3];
}

Node ParseValueStatement(TokenCursor& cursor)
{
    Node node;
    node.key = cursor.expectString("value name").text;
    std::u16string text;
    ByteWriter binary;
    bool hasText = false, hasNumbers = false;
    while (cursor.acceptPunct(",")) {
        const Token& t = cursor.peek();
        if (t.kind == TokenKind::String) {
            text += DecodeString(cursor.next()).text;
            hasText = true;
        } else {
            ExpressionParser parser(cursor, ExpressionMode::Statement);
            auto v = static_cast<uint32_t>(parser.parse("value"));
            if (parser.sawLong())
                binary.u32(v);
            else
                binary.u16(static_cast<uint16_t>(v));
            hasNumbers = true;
        }
        if (hasText && hasNumbers)
            Fail(t, "a VALUE holds either text or numbers, not both");
    }
    if (hasNumbers) {
        node.isText = false;
        node.value = std::move(binary.data());
        node.valueLength = static_cast<uint16_t>(node.value.size());
        return node;
    }
    if (!hasText)
        return node;
    // Older scripts end each text with an explicit "\0"; one terminator is enough.
    if (text.empty() || text.back() != u'\0')
        text.push_back(u'\0');
    ByteWriter out;
    out.text(text, false);
    node.value = std::move(out.data());
    if (text.size() > 0xFFFF)
        Fail(cursor.peek(), "version text too long");
    node.valueLength = static_cast<uint16_t>(text.size());
    return node;
}

std::vector<Node> ParseBlockBody(TokenCursor& cursor, int depth)
{
    if (depth > kMaxBlockDepth)
        Fail(cursor.peek(), "version blocks nested too deeply");
    std::vector<Node> children;
    cursor.expectBegin();
    while (!cursor.atBlockEnd()) {
        if (cursor.atEnd())
            cursor.failExpected("END");
        if (cursor.acceptKeyword("BLOCK")) {
            Node block;
            block.key = cursor.expectString("block name").text;
            block.children = ParseBlockBody(cursor, depth + 1);
            children.push_back(std::move(block));
        } else if (cursor.acceptKeyword("VALUE")) {
            children.push_back(ParseValueStatement(cursor));
        } else {
            cursor.failExpected("BLOCK, VALUE or END");
        }
    }
    cursor.expectBlockEnd();
    return children;
}

// Each node: wLength, wValueLength, wType, the key, padding, the value, then each child on a
// 32-bit boundary. wLength stops at the node's last byte, before any padding that follows it.
void WriteNode(ByteWriter& out, const Node& node, const Token& at)
{
    size_t start = out.size();
    out.u16(0);
    out.u16(node.valueLength);
    out.u16(node.isText ? 1 : 0);
    out.text(node.key);
    if (!node.value.empty()) {
        out.align4();
        out.bytes(node.value);
    }
    for (const Node& child : node.children) {
        out.align4();
        WriteNode(out, child, at);
    }
    size_t length = out.size() - start;
    if (length > 0xFFFF)
        Fail(at, "version information too long");
    out.patchU16(start, static_cast<uint16_t>(length));
}

} // namespace

std::vector<uint8_t> ParseVersionInfo(TokenCursor& cursor)
{
    Token at = cursor.peek();
    SkipMemoryFlags(cursor);
    FixedInfo fixed;
    for (;;) {
        if (cursor.acceptKeyword("FILEVERSION"))
            ParseVersionNumber(cursor, fixed.fileVersion);
        else if (cursor.acceptKeyword("PRODUCTVERSION"))
            ParseVersionNumber(cursor, fixed.productVersion);
        else if (cursor.acceptKeyword("FILEFLAGSMASK"))
            fixed.flagsMask = ParseValue(cursor, "file flags mask");
        else if (cursor.acceptKeyword("FILEFLAGS"))
            fixed.flags = ParseValue(cursor, "file flags");
        else if (cursor.acceptKeyword("FILEOS"))
            fixed.os = ParseValue(cursor, "file OS");
        else if (cursor.acceptKeyword("FILETYPE"))
            fixed.type = ParseValue(cursor, "file type");
        else if (cursor.acceptKeyword("FILESUBTYPE"))
            fixed.subtype = ParseValue(cursor, "file subtype");
        else
            break;
    }

    Node root;
    root.key = u"VS_VERSION_INFO";
    root.isText = false;
    root.valueLength = kFixedInfoSize;
    ByteWriter value;
    for (uint32_t v : {kFixedInfoSignature, kFixedInfoVersion, fixed.fileVersion[0], fixed.fileVersion[1],
             fixed.productVersion[0], fixed.productVersion[1], fixed.flagsMask, fixed.flags, fixed.os,
             fixed.type, fixed.subtype, 0u, 0u})
        value.u32(v);
    root.value = std::move(value.data());
    root.children = ParseBlockBody(cursor, 1);

    ByteWriter out;
    WriteNode(out, root, at);
    return std::move(out.data());
}

} // namespace rc
