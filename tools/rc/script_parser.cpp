#include "script_parser.h"

#include "accelerators.h"
#include "byte_writer.h"
#include "dialog.h"
#include "expression.h"
#include "image_files.h"
#include "menu.h"
#include "statements.h"
#include "version_info.h"

namespace rc {

namespace {

// Resource kinds a Windows script may hold that nothing here uses.
constexpr std::string_view kUnsupportedTypes[] = {
    "CURSOR",
    "FONT",
    "FONTDIR",
    "DESIGNINFO",
    "TOOLBAR",
    "DLGINIT",
    "ANICURSOR",
    "ANIICON",
    "DLGINCLUDE",
    "PLUGPLAY",
    "VXD",
};

struct RawType {
    std::string_view keyword;
    uint16_t id;
};

constexpr RawType kRawTypes[] = {
    {"RCDATA", kTypeRcData},
    {"MESSAGETABLE", kTypeMessageTable},
    {"HTML", kTypeHtml},
    {"MANIFEST", kTypeManifest},
};

std::string DescribeLanguage(uint16_t language)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 12; shift >= 0; shift -= 4)
        s.push_back(kHex[(language >> shift) & 0xF]);
    return s;
}

} // namespace

ScriptParser::ScriptParser(const std::vector<Token>& tokens, ScriptContext& context)
    : m_cursor(tokens)
    , m_context(context)
{
}

std::vector<Resource> ScriptParser::parse()
{
    while (!m_cursor.atEnd())
        statement();
    addStringBlocks();
    return std::move(m_resources);
}

void ScriptParser::statement()
{
    if (m_cursor.acceptKeyword("LANGUAGE")) {
        m_language = ParseLanguageArguments(m_cursor);
        return;
    }
    if (m_cursor.atKeyword("STRINGTABLE")) {
        stringTable();
        return;
    }
    Token at = m_cursor.peek();
    ResourceId name = ParseResourceName(m_cursor, "resource name or statement");
    const Token& typeToken = m_cursor.peek();
    if (typeToken.kind == TokenKind::Identifier) {
        Token keyword = m_cursor.next();
        if (keyword.isKeyword("DIALOG") || keyword.isKeyword("DIALOGEX")) {
            uint16_t language = m_language;
            std::vector<uint8_t> data = ParseDialog(m_cursor, keyword.isKeyword("DIALOGEX"), language);
            add({ResourceId::Number(kTypeDialog), name, language, std::move(data)}, at);
            return;
        }
        if (keyword.isKeyword("MENU") || keyword.isKeyword("MENUEX")) {
            uint16_t language = m_language;
            std::vector<uint8_t> data = ParseMenu(m_cursor, keyword.isKeyword("MENUEX"), language);
            add({ResourceId::Number(kTypeMenu), name, language, std::move(data)}, at);
            return;
        }
        if (keyword.isKeyword("ACCELERATORS")) {
            uint16_t language = m_language;
            std::vector<uint8_t> data = ParseAccelerators(m_cursor, language);
            add({ResourceId::Number(kTypeAccelerator), name, language, std::move(data)}, at);
            return;
        }
        if (keyword.isKeyword("VERSIONINFO")) {
            add({ResourceId::Number(kTypeVersion), name, m_language, ParseVersionInfo(m_cursor)}, at);
            return;
        }
        if (keyword.isKeyword("BITMAP")) {
            fileResource(ResourceId::Number(kTypeBitmap), name, at);
            return;
        }
        if (keyword.isKeyword("ICON")) {
            iconResource(name, at);
            return;
        }
        for (std::string_view unsupported : kUnsupportedTypes) {
            if (keyword.isKeyword(unsupported))
                Fail(keyword, UpperCase(keyword.text) + " resources are not supported");
        }
        for (const RawType& raw : kRawTypes) {
            if (keyword.isKeyword(raw.keyword)) {
                rawResource(ResourceId::Number(raw.id), name, at);
                return;
            }
        }
        rawResource(ResourceId::Named(UpperCase(keyword.text)), name, at);
        return;
    }
    if (typeToken.kind == TokenKind::String || m_cursor.atExpression()) {
        ResourceId type = ParseResourceName(m_cursor, "resource type");
        rawResource(type, name, at);
        return;
    }
    m_cursor.failExpected("resource type");
}

void ScriptParser::stringTable()
{
    m_cursor.next();
    uint16_t language = m_language;
    ParseResourceOptions(m_cursor, language);
    m_cursor.expectBegin();
    while (!m_cursor.atBlockEnd()) {
        if (m_cursor.atEnd())
            m_cursor.failExpected("END");
        Token at = m_cursor.peek();
        auto id = static_cast<uint16_t>(ParseBounded(m_cursor, "string id", 0, 0xFFFF));
        m_cursor.acceptPunct(",");
        std::u16string text = m_cursor.expectString("string text").text;
        if (text.size() > 0xFFFF)
            Fail(at, "string " + std::to_string(id) + " is longer than 65535 characters");
        std::optional<std::u16string>& slot
            = m_strings[{static_cast<uint16_t>(id / 16 + 1), language}][id % 16];
        if (slot)
            Fail(at,
                "string " + std::to_string(id) + " is defined twice for language "
                    + DescribeLanguage(language));
        slot = std::move(text);
    }
    m_cursor.expectBlockEnd();
}

LoadedFile ScriptParser::loadFile(const Token& at)
{
    if (at.kind != TokenKind::String)
        m_cursor.failExpected("file name");
    StringLiteral literal = DecodeString(at);
    std::string name = NormalizePath(literal.bytes);
    if (name.empty())
        Fail(at, "empty file name");
    std::vector<std::string> candidates;
    if (name[0] == '/') {
        candidates.push_back(name);
    } else {
        candidates.push_back(JoinPath(m_context.scriptDirectory, name));
        std::string here = DirectoryOf(*at.file);
        if (here != m_context.scriptDirectory)
            candidates.push_back(JoinPath(here, name));
        for (const std::string& dir : m_context.includeDirs)
            candidates.push_back(JoinPath(NormalizePath(dir), name));
    }
    for (const std::string& candidate : candidates) {
        if (std::optional<LoadedFile> file = m_context.files.read(candidate)) {
            m_context.filesRead.push_back(file->path);
            return std::move(*file);
        }
    }
    Fail(at, "cannot open file '" + name + "'");
}

void ScriptParser::fileResource(ResourceId type, ResourceId name, const Token& at)
{
    SkipMemoryFlags(m_cursor);
    Token fileToken = m_cursor.peek();
    LoadedFile file = loadFile(fileToken);
    m_cursor.next();
    add({type, name, m_language, BitmapResourceData(file, fileToken)}, at);
}

void ScriptParser::iconResource(ResourceId name, const Token& at)
{
    SkipMemoryFlags(m_cursor);
    Token fileToken = m_cursor.peek();
    LoadedFile file = loadFile(fileToken);
    m_cursor.next();
    std::vector<IconImage> images = IconImages(file, fileToken);
    if (m_nextIconId + images.size() > 0x10000)
        Fail(fileToken, "too many icon images in one module");
    auto firstId = static_cast<uint16_t>(m_nextIconId);
    std::vector<uint8_t> group = IconGroupData(images, firstId);
    for (IconImage& image : images)
        add({ResourceId::Number(kTypeIcon), ResourceId::Number(static_cast<uint16_t>(m_nextIconId++)),
                m_language, std::move(image.data)},
            at);
    add({ResourceId::Number(kTypeGroupIcon), name, m_language, std::move(group)}, at);
}

void ScriptParser::rawResource(ResourceId type, ResourceId name, const Token& at)
{
    uint16_t language = m_language;
    ParseResourceOptions(m_cursor, language);
    if (m_cursor.atBegin()) {
        add({type, name, language, rawData()}, at);
        return;
    }
    if (m_cursor.peek().kind != TokenKind::String)
        m_cursor.failExpected("file name or BEGIN");
    Token fileToken = m_cursor.peek();
    LoadedFile file = loadFile(fileToken);
    m_cursor.next();
    add({type, name, language, std::vector<uint8_t>(file.bytes.begin(), file.bytes.end())}, at);
}

// Numbers are 16-bit items, 32-bit with an L suffix; strings give their characters without a NUL.
std::vector<uint8_t> ScriptParser::rawData()
{
    ByteWriter out;
    m_cursor.expectBegin();
    while (!m_cursor.atBlockEnd()) {
        if (m_cursor.atEnd())
            m_cursor.failExpected("END");
        if (m_cursor.peek().kind == TokenKind::String) {
            StringLiteral s = DecodeString(m_cursor.next());
            if (s.wide)
                out.text(s.text, false);
            else
                out.bytes(s.bytes);
        } else if (m_cursor.atExpression()) {
            ExpressionParser parser(m_cursor, ExpressionMode::Statement);
            auto value = static_cast<uint32_t>(parser.parse("data item"));
            if (parser.sawLong())
                out.u32(value);
            else
                out.u16(static_cast<uint16_t>(value));
        } else {
            m_cursor.failExpected("number, string or END");
        }
        m_cursor.acceptPunct(",");
    }
    m_cursor.expectBlockEnd();
    return std::move(out.data());
}

void ScriptParser::add(Resource resource, const Token& at)
{
    for (const Resource& r : m_resources) {
        if (r.type == resource.type && r.name == resource.name && r.language == resource.language)
            Fail(at,
                "resource " + resource.name.describe() + " of type " + resource.type.describe()
                    + " is defined twice for language " + DescribeLanguage(resource.language));
    }
    if (resource.data.size() > 0xFFFFFFFFu)
        Fail(at, "resource too large");
    m_resources.push_back(std::move(resource));
}

// Strings go in blocks of 16: block n holds ids (n - 1) * 16 to n * 16 - 1, each as a length and
// its UTF-16 characters, with no terminator; a missing string is an empty one.
void ScriptParser::addStringBlocks()
{
    for (const auto& [key, block] : m_strings) {
        ByteWriter out;
        for (const std::optional<std::u16string>& s : block) {
            out.u16(s ? static_cast<uint16_t>(s->size()) : 0);
            if (s)
                out.text(*s, false);
        }
        m_resources.push_back({ResourceId::Number(kTypeString), ResourceId::Number(key.first), key.second,
            std::move(out.data())});
    }
}

} // namespace rc
