// The statements of a preprocessed script, each compiled into resources.
#pragma once

#include "file_system.h"
#include "resource_model.h"
#include "token_cursor.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rc {

// files and filesRead are references, so what they refer to must outlive the context; the
// directories are held by value.
struct ScriptContext {
    FileSystem& files;
    std::string scriptDirectory;
    std::vector<std::string> includeDirs;
    std::vector<std::string>& filesRead;
};

class ScriptParser {
public:
    ScriptParser(const std::vector<Token>& tokens, ScriptContext& context);
    std::vector<Resource> parse();

private:
    using StringBlock = std::array<std::optional<std::u16string>, 16>;

    void statement();
    void stringTable();
    void fileResource(ResourceId type, ResourceId name, const Token& at);
    void iconResource(ResourceId name, const Token& at);
    void rawResource(ResourceId type, ResourceId name, const Token& at);
    std::vector<uint8_t> rawData();
    LoadedFile loadFile(const Token& at);
    void add(Resource resource, const Token& at);
    void addStringBlocks();

    TokenCursor m_cursor;
    // A reference too, so the context must live at least as long as the parser.
    ScriptContext& m_context;
    uint16_t m_language = kDefaultLanguage;
    uint32_t m_nextIconId = 1;
    // An optional per slot keeps a string never given apart from an empty one, and the ordered key
    // walks the map by block first, then by language.
    std::map<std::pair<uint16_t, uint16_t>, StringBlock> m_strings; // (block, language)
    std::vector<Resource> m_resources;
};

} // namespace rc
