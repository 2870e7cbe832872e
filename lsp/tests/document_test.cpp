// What kodrin-lsp answers about a document: its symbols by the outline's rules (agreeing with
// kodrin-outline), after any edit, in either position encoding, with the stored settings.
#include "ServerProcess.h"

#include "kodrin_test.h"
#include "outline/KeywordTable.h"
#include "settings/SettingsKey.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using rapidjson::Document;

struct Symbol {
    std::string name;
    std::string detail;
    int kind;
    int line;
    int rangeEnd;
    int nameStart;
    int nameEnd;

    bool operator==(const Symbol&) const = default;
};

void PrintTo(const Symbol& s, std::ostream* out)
{
    *out << "{\"" << s.name << "\", \"" << s.detail << "\", kind " << s.kind << ", line " << s.line
         << ", end " << s.rangeEnd << ", name " << s.nameStart << "-" << s.nameEnd << "}";
}

std::vector<Symbol> Symbols(CServerProcess& server, const std::string& uri)
{
    Document response;
    std::vector<Symbol> symbols;
    EXPECT_TRUE(server.Call(
        "textDocument/documentSymbol", "{\"textDocument\":{\"uri\":" + JsonQuote(uri) + "}}", response));
    if (!response.HasMember("result") || !response["result"].IsArray()) {
        ADD_FAILURE() << "no symbols for " << uri;
        return symbols;
    }
    for (const auto& s : response["result"].GetArray()) {
        EXPECT_EQ(s["range"]["start"]["line"].GetInt(), s["range"]["end"]["line"].GetInt());
        EXPECT_EQ(s["range"]["start"]["character"].GetInt(), 0);
        symbols.push_back({s["name"].GetString(), s["detail"].GetString(), s["kind"].GetInt(),
            s["range"]["start"]["line"].GetInt(), s["range"]["end"]["character"].GetInt(),
            s["selectionRange"]["start"]["character"].GetInt(),
            s["selectionRange"]["end"]["character"].GetInt()});
    }
    return symbols;
}

TEST(LspSymbols, OnePerOutlineEntryWithItsRow)
{
    const std::string text = "#include \"stdafx.h\"\n"
                             "#define ID_ADD 1001\n"
                             "#pragma once\n"
                             "BEGIN_MESSAGE_MAP(CDlg, CDialog)\n"
                             "class CDlg : public CDialog\n"
                             "{\n"
                             "    public void Run()\n"
                             "};\n"
                             "\tstruct point p;\n"
                             "template <typename T>\n"
                             "void CDlg::OnOK()   \r\n"
                             "    case 5:\n"
                             "  void indented()\n";
    CServerProcess server;
    server.Initialize();
    server.Notify("textDocument/didOpen", OpenParams("file:///t/dlg.cpp", text));
    std::vector<Symbol> expected = {
        {"#define ID_ADD 1001", "#define", 14, 1, 19, 0, 19},
        {"#pragma once", "#pragma", 7, 2, 12, 0, 12},
        {"BEGIN_MESSAGE_MAP(CDlg, CDialog)", "BEGIN_MESSAGE_MAP", 3, 3, 32, 0, 32},
        {"class CDlg : public CDialog", "class", 5, 4, 27, 0, 27},
        {"public void Run()", "public", 6, 6, 21, 4, 21},
        {"struct point p;", "struct", 23, 8, 16, 1, 16},
        {"template <typename T>", "template", 26, 9, 21, 0, 21},
        {"void CDlg::OnOK()", "function definition", 12, 10, 20, 0, 17},
        {"case 5:", "case", 20, 11, 11, 4, 11},
    };
    EXPECT_EQ(Symbols(server, "file:///t/dlg.cpp"), expected);
}

// The stored table is read for every answer: a row switched off in the options sheet is off in
// the next answer, without a restart.
TEST(LspSymbols, StoredSettingsApplyToTheNextAnswer)
{
    CServerProcess server;
    server.Initialize();
    server.Notify("textDocument/didOpen", OpenParams("file:///t/a.cpp", "class A\nstruct B\n"));
    ASSERT_EQ(Symbols(server, "file:///t/a.cpp").size(), 2u);

    KeywordEntry table[KEYWORD_COUNT];
    memcpy(table, g_defaultKeywordTable, sizeof(table));
    table[7].enabled = 0;
    memcpy(table[8].keyword, "enum \0\0", 7);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, KODRIN_VALUE_COLORS, 0, REG_BINARY, reinterpret_cast<const BYTE*>(table),
                  sizeof(table)),
        ERROR_SUCCESS);
    RegCloseKey(key);

    server.Notify("textDocument/didChange",
        "{\"textDocument\":{\"uri\":\"file:///t/a.cpp\",\"version\":2},\"contentChanges\":[{\"text\":"
        "\"class A\\nstruct B\\nenum C\\n\"}]}");
    std::vector<Symbol> symbols = Symbols(server, "file:///t/a.cpp");
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].name, "enum C");
    EXPECT_EQ(symbols[0].detail, "enum");
    EXPECT_EQ(symbols[0].kind, 10);
}

// Characters of more than one byte: UTF-16 counts units, UTF-8 bytes; a byte of 0x80 or above
// in a Windows-1252 file is one character once the editor has read it.
TEST(LspSymbols, PositionsInEitherEncoding)
{
    const std::string text = "\tvoid caf\xC3\xA9(int \xE2\x82\xAC, int \xF0\x9D\x84\x9E) \n"; // é, €, a clef
    // After the tab is gone: "void caf" é "(int " € ", int " clef ") ", the clef two UTF-16 units.
    struct {
        const char* capabilities;
        int nameEnd, lineEnd;
    } cases[] = {
        {"{}", 8 + 1 + 5 + 1 + 6 + 2 + 1, 25},
        {"{\"general\":{\"positionEncodings\":[\"utf-8\"]}}", 8 + 2 + 5 + 3 + 6 + 4 + 1, 30},
    };
    for (const auto& c : cases) {
        CServerProcess server;
        server.Initialize(c.capabilities);
        server.Notify("textDocument/didOpen", OpenParams("file:///t/u.cpp", text));
        std::vector<Symbol> symbols = Symbols(server, "file:///t/u.cpp");
        ASSERT_EQ(symbols.size(), 0u) << "an indented head is no function";
        server.Notify("textDocument/didChange",
            "{\"textDocument\":{\"uri\":\"file:///t/u.cpp\",\"version\":2},\"contentChanges\":[{\"range\":"
            "{\"start\":{\"line\":0,\"character\":0},\"end\":{\"line\":0,\"character\":1}},\"text\":\"\"}]}");
        symbols = Symbols(server, "file:///t/u.cpp");
        ASSERT_EQ(symbols.size(), 1u) << c.capabilities;
        EXPECT_EQ(symbols[0].name, text.substr(1, text.size() - 3));
        EXPECT_EQ(symbols[0].nameStart, 0) << c.capabilities;
        EXPECT_EQ(symbols[0].nameEnd, c.nameEnd) << c.capabilities;
        EXPECT_EQ(symbols[0].rangeEnd, c.lineEnd) << c.capabilities;
        // An edit after the clef, given in the client's units, lands after it.
        int after = c.nameEnd - 1; // before the ")"
        server.Notify("textDocument/didChange",
            "{\"textDocument\":{\"uri\":\"file:///t/u.cpp\",\"version\":3},\"contentChanges\":[{\"range\":"
            "{\"start\":{\"line\":0,\"character\":"
                + std::to_string(after) + "},\"end\":{\"line\":0,\"character\":" + std::to_string(after)
                + "}},\"text\":\"x\"}]}");
        symbols = Symbols(server, "file:///t/u.cpp");
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].name, "void caf\xC3\xA9(int \xE2\x82\xAC, int \xF0\x9D\x84\x9Ex)")
            << c.capabilities;
    }
}

// Incremental edits rebuild only the parts they touch; the answer is the one a fresh open of
// the same text gives, also when an edit opens or closes a block comment far above a part.
TEST(LspSymbols, EditsAgreeWithAFreshOpen)
{
    std::string text;
    for (int i = 0; i < 6000; ++i) {
        text += "int function" + std::to_string(i) + "(int x)\n{\n    return x; // (\n}\n";
        if (i % 97 == 0)
            text += "/* a block\n   class Hidden\n*/\n";
    }
    std::mt19937 random(12345);
    const char* pieces[]
        = {"\n", "/*", "*/", "class X\n", "(", ";", "\r\n", "void f()\n", "", "#define Y\n", "\t"};
    CServerProcess server;
    server.Initialize();
    server.Notify("textDocument/didOpen", OpenParams("file:///t/big.cpp", text));
    ASSERT_FALSE(Symbols(server, "file:///t/big.cpp").empty());
    for (int round = 0; round < 60; ++round) {
        size_t begin = random() % (text.size() + 1);
        size_t end = std::min(text.size(), begin + random() % (round % 10 == 0 ? 200000 : 40));
        std::string insert = pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
        auto position = [&](size_t offset) {
            size_t line = static_cast<size_t>(
                std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
            size_t start = text.rfind('\n', offset == 0 ? std::string::npos : offset - 1);
            size_t character = start == std::string::npos ? offset : offset - start - 1;
            return "{\"line\":" + std::to_string(line) + ",\"character\":" + std::to_string(character) + "}";
        };
        // A position between a CR and its LF is the end of the line to the client: keep clear.
        auto inPair = [&](size_t at) {
            return at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n';
        };
        if (inPair(begin) || inPair(end))
            continue;
        server.Notify("textDocument/didChange",
            "{\"textDocument\":{\"uri\":\"file:///t/big.cpp\",\"version\":" + std::to_string(round + 2)
                + "},\"contentChanges\":[{\"range\":{\"start\":" + position(begin)
                + ",\"end\":" + position(end) + "},\"text\":" + JsonQuote(insert) + "}]}");
        text.replace(begin, end - begin, insert);
        if (round % 6 != 5)
            continue;
        CServerProcess fresh;
        fresh.Initialize();
        fresh.Notify("textDocument/didOpen", OpenParams("file:///t/big.cpp", text));
        ASSERT_EQ(Symbols(server, "file:///t/big.cpp"), Symbols(fresh, "file:///t/big.cpp"))
            << "round " << round;
        Document counts, freshCounts;
        ASSERT_TRUE(
            server.Call("kodrin/lineCounts", "{\"textDocument\":{\"uri\":\"file:///t/big.cpp\"}}", counts));
        ASSERT_TRUE(fresh.Call(
            "kodrin/lineCounts", "{\"textDocument\":{\"uri\":\"file:///t/big.cpp\"}}", freshCounts));
        EXPECT_EQ(counts["result"]["totalLines"].GetInt(), freshCounts["result"]["totalLines"].GetInt());
        EXPECT_EQ(counts["result"]["programLines"].GetInt(), freshCounts["result"]["programLines"].GetInt());
    }
}

// ---- The same outline as kodrin-outline's -----------------------------------------------------

std::string Capture(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char block[1 << 16];
    size_t got;
    while ((got = fread(block, 1, sizeof(block), pipe)) > 0)
        output.append(block, got);
    pclose(pipe);
    return output;
}

bool ValidUtf8(const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// The text an editor holds for a file: its bytes when they are UTF-8, else each byte the
// character it is in Windows-1252 (as the editor is told to read such a file).
std::string EditorText(const std::string& bytes)
{
    if (ValidUtf8(bytes))
        return bytes;
    static const char16_t HIGH[32] = {0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021, 0x2C6,
        0x2030, 0x160, 0x2039, 0x152, 0x8D, 0x17D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
        0x2014, 0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178};
    std::string text;
    for (unsigned char c : bytes) {
        char16_t u = c >= 0x80 && c < 0xA0 ? HIGH[c - 0x80] : c;
        if (u < 0x80) {
            text += static_cast<char>(u);
        } else if (u < 0x800) {
            text += static_cast<char>(0xC0 | (u >> 6));
            text += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (u >> 12));
            text += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return text;
}

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n\v\f");
    size_t last = text.find_last_not_of(" \t\r\n\v\f");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<std::string> SourceFiles()
{
    std::vector<std::string> files = {KODRIN_SOURCE_DIR "/samples/Sample.cpp",
        KODRIN_SOURCE_DIR "/samples/Sample.h", KODRIN_SOURCE_DIR "/samples/stdafx.h"};
    for (const char* folder : {"/usr/include/c++/12", "/usr/include/c++/12/bits", "/usr/include"}) {
        std::vector<std::string> found;
        if (DIR* dir = opendir(folder)) {
            while (dirent* entry = readdir(dir)) {
                std::string path = std::string(folder) + "/" + entry->d_name;
                struct stat info;
                if (entry->d_name[0] != '.' && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                    found.push_back(path);
            }
            closedir(dir);
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    // bench/run adds sqlite3.c, which the tree does not hold.
    if (const char* extra = getenv("KODRIN_LSP_EXTRA_SOURCES")) {
        std::string list = extra;
        for (size_t at = 0; at < list.size();) {
            size_t end = std::min(list.find(':', at), list.size());
            if (end > at)
                files.push_back(list.substr(at, end - at));
            at = end + 1;
        }
    }
    return files;
}

// A TSV field of kodrin-outline as the bytes it stands for: \\, \t, \n, \r and \xHH escape them.
std::string TsvField(const std::string& field)
{
    std::string bytes;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            bytes += field[i];
            continue;
        }
        char next = field[++i];
        if (next == 't')
            bytes += '\t';
        else if (next == 'n')
            bytes += '\n';
        else if (next == 'r')
            bytes += '\r';
        else if (next == 'x' && i + 2 < field.size()) {
            bytes += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            bytes += next;
    }
    return bytes;
}

TEST(LspSymbols, AgreeWithKodrinOutlineOnRealFiles)
{
    std::vector<std::string> files = SourceFiles();
    ASSERT_GT(files.size(), 100u) << "the system's headers are missing";
    CServerProcess server;
    server.Initialize();
    size_t compared = 0;
    for (const std::string& file : files) {
        std::string tsv = Capture(std::string(KODRIN_OUTLINE_PATH) + " --format tsv '" + file + "'");
        std::vector<std::pair<int, std::string>> expected;
        std::string counts;
        size_t at = 0;
        while (at < tsv.size()) {
            size_t end = tsv.find('\n', at);
            std::string record = tsv.substr(at, end - at);
            at = end == std::string::npos ? tsv.size() : end + 1;
            if (record.rfind("lines\t", 0) == 0)
                counts = record;
            if (record.rfind("entry\t", 0) != 0)
                continue;
            size_t a = record.find('\t', 6);
            size_t b = record.find('\t', a + 1);
            expected.emplace_back(
                std::stoi(record.substr(6, a - 6)) - 1, Trim(EditorText(TsvField(record.substr(b + 1)))));
        }
        std::string uri = "file://" + file;
        server.Notify("textDocument/didOpen", OpenParams(uri, EditorText(kodrin::test::ReadFileBytes(file))));
        std::vector<Symbol> symbols = Symbols(server, uri);
        std::vector<std::pair<int, std::string>> got;
        for (const Symbol& symbol : symbols)
            got.emplace_back(symbol.line, symbol.name);
        // Names without white space in them compare as they are; the outline's text shows a
        // tab as three blanks, and so does the symbol.
        EXPECT_EQ(got, expected) << file;
        Document lineCounts;
        ASSERT_TRUE(server.Call(
            "kodrin/lineCounts", "{\"textDocument\":{\"uri\":" + JsonQuote(uri) + "}}", lineCounts));
        EXPECT_EQ(counts,
            "lines\t" + std::to_string(lineCounts["result"]["totalLines"].GetInt()) + "\t"
                + std::to_string(lineCounts["result"]["programLines"].GetInt()))
            << file;
        server.Notify("textDocument/didClose", "{\"textDocument\":{\"uri\":" + JsonQuote(uri) + "}}");
        ++compared;
    }
    EXPECT_EQ(compared, files.size());
}

} // namespace
