// kodrin-lsp's actions: the edits it asks the editor to apply, the bookmark files it writes, the
// files it links and opens; and nothing written by a request that failed.
#include "ServerProcess.h"

#include "kodrin_test.h"
#include "kodrin_test_env.h"
#include "kodrin_test_locale.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;
using rapidjson::Document;

struct Insertion {
    int line;
    std::string text;
    bool operator==(const Insertion&) const = default;
};

void PrintTo(const Insertion& i, std::ostream* out)
{
    *out << i.line << ": \"" << i.text << "\"";
}

// The insertions of the server's next workspace/applyEdit for the document.
std::vector<Insertion> AppliedEdit(CServerProcess& server, const std::string& uri)
{
    Document request;
    std::vector<Insertion> insertions;
    if (!server.ServerMessage("workspace/applyEdit", request)) {
        ADD_FAILURE() << "no workspace/applyEdit";
        return insertions;
    }
    const auto& edit = request["params"]["edit"];
    const rapidjson::Value* edits = nullptr;
    if (edit.HasMember("documentChanges")) {
        EXPECT_STREQ(edit["documentChanges"][0]["textDocument"]["uri"].GetString(), uri.c_str());
        edits = &edit["documentChanges"][0]["edits"];
    } else {
        edits = &edit["changes"][uri.c_str()];
    }
    for (const auto& e : edits->GetArray()) {
        EXPECT_EQ(e["range"]["start"]["line"].GetInt(), e["range"]["end"]["line"].GetInt());
        EXPECT_EQ(e["range"]["start"]["character"].GetInt(), 0);
        EXPECT_EQ(e["range"]["end"]["character"].GetInt(), 0);
        insertions.push_back({e["range"]["start"]["line"].GetInt(), e["newText"].GetString()});
    }
    return insertions;
}

std::string Execute(const std::string& command, const std::string& arguments)
{
    return "{\"command\":\"" + command + "\",\"arguments\":" + arguments + "}";
}

int ErrorCode(const Document& response)
{
    return response.HasMember("error") ? response["error"]["code"].GetInt() : 0;
}

const std::string RULE(77, '/');

// Above every entry of the function colour (function heads, and "public "/"private " lines with
// a parenthesis), named by its text before the "(", as the add-in places it; line ends as the
// document has them.
TEST(LspActions, FunctionCommentsAboveEveryFunction)
{
    struct {
        const char* name;
        std::string text;
        const char* end;
    } cases[] = {
        {"unix", "void CMyDlg::OnOK()\n{\n}\nclass A\n\tint\tCount(int n)\n    public void Run()\n", "\n"},
        {"dos",
            "void CMyDlg::OnOK()\r\n{\r\n}\r\nclass A\r\n\tint\tCount(int n)\r\n    public void Run()\r\n",
            "\r\n"},
    };
    for (const auto& c : cases) {
        CServerProcess server;
        server.Initialize("{\"workspace\":{\"workspaceEdit\":{\"documentChanges\":true}}}");
        std::string uri = "file:///t/dlg.cpp";
        server.Notify("textDocument/didOpen", OpenParams(uri, c.text));
        Document response;
        ASSERT_TRUE(server.Call("workspace/executeCommand",
            Execute("kodrin.insertFunctionComments", "[\"" + uri + "\"]"), response));
        std::string e = c.end;
        std::vector<Insertion> expected = {
            {0, RULE + e + "// void CMyDlg::OnOK" + e + e},
            {5, RULE + e + "//     public void Run" + e + e},
        };
        EXPECT_EQ(AppliedEdit(server, uri), expected) << c.name;
        EXPECT_EQ(response["result"]["headers"].GetInt(), 2) << c.name;
    }
}

TEST(LspActions, RevisionEntryInTheUsersLocale)
{
    setenv("LC_ALL", "C", 1);
    CServerProcess server;
    unsetenv("LC_ALL");
    server.Initialize();
    std::string uri = "file:///t/a.cpp";
    server.Notify("textDocument/didOpen", OpenParams(uri, "int a;\nint b;\nint c;\n"));
    Document response;
    ASSERT_TRUE(server.Call("workspace/executeCommand",
        Execute("kodrin.insertRevision", "[\"" + uri + "\",{\"line\":2,\"character\":3}]"), response));
    std::vector<Insertion> edit = AppliedEdit(server, uri);
    ASSERT_EQ(edit.size(), 1u);
    EXPECT_EQ(edit[0].line, 2);
    const std::string& entry = edit[0].text;
    EXPECT_EQ(entry.find('\r'), std::string::npos);
    EXPECT_EQ(entry.rfind("/" + std::string(36, '*') + "\n * REVISION LOG ENTRY\n", 0), 0u) << entry;
    EXPECT_EQ(entry.find("***date***"), std::string::npos);
    EXPECT_EQ(entry.find("***time***"), std::string::npos);
    // The C locale writes the English-US forms: 1/3/2027, 4:53:46 PM.
    size_t on = entry.find(" * Revised on: ");
    ASSERT_NE(on, std::string::npos);
    std::string stamp = entry.substr(on + 15, entry.find('\n', on) - on - 15);
    EXPECT_NE(stamp.find('/'), std::string::npos) << stamp;
    EXPECT_NE(stamp.find(", "), std::string::npos) << stamp;
    EXPECT_TRUE(stamp.find(" AM") != std::string::npos || stamp.find(" PM") != std::string::npos) << stamp;

    // Without a position the entry goes to the top, as the add-in puts it.
    ASSERT_TRUE(server.Call(
        "workspace/executeCommand", Execute("kodrin.insertRevision", "[\"" + uri + "\"]"), response));
    EXPECT_EQ(AppliedEdit(server, uri).at(0).line, 0);
    ASSERT_TRUE(server.Call("workspace/executeCommand",
        Execute("kodrin.insertRevision", "[\"" + uri + "\",{\"line\":9,\"character\":0}]"), response));
    EXPECT_EQ(ErrorCode(response), -32602);
}

// The date and time of the user's locale reach the editor as UTF-8 in either code page: in the
// locale's own words under UTF-8, in its numeric form where Windows-1252 cannot hold them.
TEST(LspActions, RevisionDateOfEachLocaleInEitherCodePage)
{
    kodrin::test::LocaleFolder locales({"de_DE.UTF-8", "ja_JP.UTF-8"});
    ASSERT_EQ(locales.error(), "");
    kodrin::test::EnvGuard env;
    env.Set("LOCPATH", locales.path().c_str());
    env.Set("LC_TIME", nullptr);
    env.Set("LANG", nullptr);
    struct Case {
        const char* locale;
        const char* codePage; // unset: the locale's own
        const char* stamp;
    } cases[] = {
        {"de_DE.UTF-8", nullptr, R"(\d{2}\.\d{2}\.\d{4}, \d{2}:\d{2}:\d{2})"},
        {"ja_JP.UTF-8", nullptr,
            "\\d{4}\xE5\xB9\xB4\\d{2}\xE6\x9C\x88\\d{2}\xE6\x97\xA5, "
            "\\d{2}\xE6\x99\x82\\d{2}\xE5\x88\x86\\d{2}\xE7\xA7\x92"},
        {"ja_JP.UTF-8", "1252", R"(\d{4}/\d{2}/\d{2}, \d{2}:\d{2}:\d{2})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.codePage ? std::string(" in ") + c.codePage : std::string()));
        env.Set("LC_ALL", c.locale);
        env.Set("KODRIN_CODEPAGE", c.codePage);
        CServerProcess server;
        server.Initialize();
        const std::string uri = "file:///t/a.cpp";
        server.Notify("textDocument/didOpen", OpenParams(uri, "int a;\n"));
        Document response;
        ASSERT_TRUE(server.Call(
            "workspace/executeCommand", Execute("kodrin.insertRevision", "[\"" + uri + "\"]"), response));
        std::vector<Insertion> edit = AppliedEdit(server, uri);
        ASSERT_EQ(edit.size(), 1u);
        const std::string& entry = edit[0].text;
        size_t on = entry.find(" * Revised on: ");
        ASSERT_NE(on, std::string::npos) << entry;
        std::string stamp = entry.substr(on + 15, entry.find('\n', on) - on - 15);
        EXPECT_TRUE(std::regex_match(stamp, std::regex(c.stamp))) << stamp;
    }
}

std::string BookmarkBytes(const std::vector<uint32_t>& lines)
{
    std::string bytes("\xFF\xFF\x00\x00\x0B\x00", 6);
    bytes += "CDWordArray";
    auto word = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    if (lines.size() < 0xFFFF) {
        word(static_cast<uint32_t>(lines.size()), 2);
    } else {
        word(0xFFFF, 2);
        word(static_cast<uint32_t>(lines.size()), 4);
    }
    for (uint32_t line : lines)
        word(line, 4);
    return bytes;
}

std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat info;
            stat((folder + "/" + name).c_str(), &info);
            names.push_back(
                name + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_nsec));
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LspActions, BookmarkFilesAsTheAddInWritesThem)
{
    TempDir work;
    CServerProcess server({}, work.path());
    server.Initialize();
    std::string lines;
    for (int i = 0; i < 70000; ++i)
        lines += "x\n";
    std::string uri = "file:///elsewhere/src/Main.cpp";
    server.Notify("textDocument/didOpen", OpenParams(uri, lines));
    Document response;
    ASSERT_TRUE(server.Call(
        "workspace/executeCommand", Execute("kodrin.saveBookmarks", "[\"" + uri + "\",[7,3,3]]"), response));
    ASSERT_TRUE(response["result"].IsArray());
    EXPECT_EQ(response["result"].Size(), 2u);
    EXPECT_EQ(ReadFileBytes(work.file("BookMarks/Main.cpp.bmk")), BookmarkBytes({3, 7}));
    ASSERT_TRUE(server.Call(
        "workspace/executeCommand", Execute("kodrin.loadBookmarks", "[\"" + uri + "\"]"), response));
    ASSERT_EQ(response["result"].Size(), 2u);
    EXPECT_EQ(response["result"][0].GetInt(), 3);
    EXPECT_EQ(response["result"][1].GetInt(), 7);

    // A list of 0xFFFF lines or more has its count in four more bytes.
    std::string many = "[";
    std::vector<uint32_t> expected;
    for (uint32_t line = 1; line <= 0x10000; ++line) {
        many += (line > 1 ? "," : "") + std::to_string(line);
        expected.push_back(line);
    }
    many += "]";
    ASSERT_TRUE(server.Call("workspace/executeCommand",
        Execute("kodrin.saveBookmarks", "[\"" + uri + "\"," + many + "]"), response));
    EXPECT_EQ(ReadFileBytes(work.file("BookMarks/Main.cpp.bmk")), BookmarkBytes(expected));
    ASSERT_TRUE(server.Call(
        "workspace/executeCommand", Execute("kodrin.saveBookmarks", "[\"" + uri + "\",[]]"), response));
    EXPECT_EQ(ReadFileBytes(work.file("BookMarks/Main.cpp.bmk")), BookmarkBytes({}));

    // A file that is no archive of a CDWordArray is refused whole.
    WriteFileBytes(
        work.file("BookMarks/Main.cpp.bmk"), std::string("\xFF\xFF\x00\x00\x07\x00", 6) + "CObList" + "\x01");
    ASSERT_TRUE(server.Call(
        "workspace/executeCommand", Execute("kodrin.loadBookmarks", "[\"" + uri + "\"]"), response));
    EXPECT_EQ(ErrorCode(response), -32803);
    // No file: no bookmarks.
    std::string other = "file:///elsewhere/Other.cpp";
    server.Notify("textDocument/didOpen", OpenParams(other, "x\n"));
    ASSERT_TRUE(server.Call(
        "workspace/executeCommand", Execute("kodrin.loadBookmarks", "[\"" + other + "\"]"), response));
    EXPECT_EQ(response["result"].Size(), 0u);
}

// A request that fails writes no bookmark file, no folder and nothing in the registry.
TEST(LspActions, FailedRequestsWriteNothing)
{
    TempDir work;
    const char* registry = getenv("KODRIN_REGISTRY_DIR");
    ASSERT_NE(registry, nullptr);
    std::vector<std::string> registryBefore = Listing(registry);
    CServerProcess server({}, work.path());
    server.Initialize();
    std::string uri = "file:///t/Main.cpp";
    server.Notify("textDocument/didOpen", OpenParams(uri, "a\nb\nc\n"));
    const std::string failing[] = {
        Execute("kodrin.saveBookmarks", "[\"" + uri + "\",[0]]"),
        Execute("kodrin.saveBookmarks", "[\"" + uri + "\",[5]]"),
        Execute("kodrin.saveBookmarks", "[\"" + uri + "\",[1,-2]]"),
        Execute("kodrin.saveBookmarks", "[\"" + uri + "\",[1.5]]"),
        Execute("kodrin.saveBookmarks", "[\"" + uri + "\",[4294967296]]"),
        Execute("kodrin.saveBookmarks", "[\"" + uri + "\",\"1,2\"]"),
        Execute("kodrin.saveBookmarks", "[\"" + uri + "\"]"),
        Execute("kodrin.saveBookmarks", "[\"file:///t/Closed.cpp\",[1]]"),
        Execute("kodrin.saveBookmarks", "[\"untitled:Untitled-1\",[1]]"),
        Execute("kodrin.saveBookmarks", "[5,[1]]"),
        Execute("kodrin.insertRevision", "[\"" + uri + "\",{\"line\":\"x\"}]"),
        Execute("kodrin.insertFunctionComments", "[]"),
    };
    server.Notify("textDocument/didOpen", OpenParams("untitled:Untitled-1", "a\n"));
    for (const std::string& params : failing) {
        Document response;
        ASSERT_TRUE(server.Call("workspace/executeCommand", params, response)) << params;
        EXPECT_NE(ErrorCode(response), 0) << params;
    }
    EXPECT_TRUE(Listing(work.path()).empty());
    EXPECT_EQ(Listing(registry), registryBefore);
}

TEST(LspActions, IncludeLinksFoundAsTheIncludeListFindsThem)
{
    TempDir work;
    mkdir(work.file("src").c_str(), 0700);
    mkdir(work.file("inc").c_str(), 0700);
    WriteFileBytes(work.file("src/local.h"), "");
    WriteFileBytes(work.file("inc/Other.h"), "");
    CServerProcess server;
    server.Initialize("{}", "{\"includePath\":[" + JsonQuote(work.file("inc")) + "]}");
    std::string uri = "file://" + work.file("src/main.cpp");
    server.Notify("textDocument/didOpen",
        OpenParams(uri,
            "#include \"local.h\"\n  #include <OTHER.H>\n#include <vector>\n#include \"missing.h\"\n"
            "// #include <string>\n"));
    Document response;
    ASSERT_TRUE(server.Call(
        "textDocument/documentLink", "{\"textDocument\":{\"uri\":" + JsonQuote(uri) + "}}", response));
    const auto& links = response["result"];
    ASSERT_EQ(links.Size(), 4u);
    EXPECT_STREQ(links[0]["target"].GetString(), ("file://" + work.file("src/local.h")).c_str());
    EXPECT_EQ(links[0]["range"]["start"]["character"].GetInt(), 10);
    EXPECT_EQ(links[0]["range"]["end"]["character"].GetInt(), 17);
    EXPECT_STREQ(links[1]["target"].GetString(), ("file://" + work.file("inc/Other.h")).c_str());
    EXPECT_EQ(links[1]["range"]["start"]["line"].GetInt(), 1);
    std::string vector = links[2]["target"].GetString();
    EXPECT_EQ(vector.rfind("file:///usr/include/c++/", 0), 0u) << vector;
    EXPECT_FALSE(links[3].HasMember("target"));
}

TEST(LspActions, CompanionAndStdAfx)
{
    TempDir work;
    WriteFileBytes(work.file("Dialog.cpp"), "");
    WriteFileBytes(work.file("dialog.h"), "");
    WriteFileBytes(work.file("Lone.c"), "");
    WriteFileBytes(work.file("StdAfx.h"), "");
    CServerProcess server;
    server.Initialize("{\"window\":{\"showDocument\":{\"support\":true}}}");
    std::string source = "file://" + work.file("Dialog.cpp");
    std::string header = "file://" + work.file("dialog.h");
    std::string lone = "file://" + work.file("Lone.c");
    for (const std::string& uri : {source, header, lone})
        server.Notify("textDocument/didOpen", OpenParams(uri, "\n"));
    struct {
        std::string request;
        std::string expected; // empty: null
    } cases[] = {
        {"{\"uri\":" + JsonQuote(source) + "}", header},
        {"{\"uri\":" + JsonQuote(header) + "}", source},
        {"{\"uri\":" + JsonQuote(lone) + "}", ""},
    };
    for (const auto& c : cases) {
        Document response;
        ASSERT_TRUE(server.Call("textDocument/switchSourceHeader", c.request, response));
        if (c.expected.empty())
            EXPECT_TRUE(response["result"].IsNull()) << c.request;
        else
            EXPECT_STREQ(response["result"].GetString(), c.expected.c_str()) << c.request;
    }
    Document response;
    ASSERT_TRUE(server.Call("workspace/executeCommand",
        Execute("kodrin.switchSourceHeader", "[" + JsonQuote(source) + "]"), response));
    EXPECT_STREQ(response["result"].GetString(), header.c_str());
    // An editor that can be asked to show a document is asked to.
    Document show;
    ASSERT_TRUE(server.ServerMessage("window/showDocument", show));
    EXPECT_STREQ(show["params"]["uri"].GetString(), header.c_str());
    ASSERT_TRUE(server.Call(
        "workspace/executeCommand", Execute("kodrin.openStdAfx", "[" + JsonQuote(lone) + "]"), response));
    EXPECT_STREQ(response["result"].GetString(), ("file://" + work.file("StdAfx.h")).c_str());
}

TEST(LspActions, LineCountLensAndCodeActions)
{
    CServerProcess server;
    server.Initialize("{\"workspace\":{\"codeLens\":{\"refreshSupport\":true}}}");
    std::string uri = "file:///t/a.cpp";
    server.Notify("textDocument/didOpen", OpenParams(uri, "// note\n\nint f(void)\n{\n}\n"));
    Document response;
    ASSERT_TRUE(server.Call(
        "textDocument/codeLens", "{\"textDocument\":{\"uri\":" + JsonQuote(uri) + "}}", response));
    ASSERT_EQ(response["result"].Size(), 1u);
    EXPECT_STREQ(response["result"][0]["command"]["title"].GetString(), "6 lines, 3 program lines");
    EXPECT_EQ(response["result"][0]["range"]["start"]["line"].GetInt(), 0);
    // Always current: the next answer counts the text as it is now.
    server.Notify("textDocument/didChange",
        "{\"textDocument\":{\"uri\":" + JsonQuote(uri)
            + ",\"version\":2},\"contentChanges\":[{\"range\":{\"start\":{\"line\":1,\"character\":0},"
              "\"end\":{"
              "\"line\":1,\"character\":0}},\"text\":\"int x;\\nint y;\"}]}");
    // A client that can be told to ask again is told after every change.
    Document refresh;
    ASSERT_TRUE(server.ServerMessage("workspace/codeLens/refresh", refresh));
    EXPECT_TRUE(refresh.HasMember("id"));
    ASSERT_TRUE(server.Call(
        "textDocument/codeLens", "{\"textDocument\":{\"uri\":" + JsonQuote(uri) + "}}", response));
    EXPECT_STREQ(response["result"][0]["command"]["title"].GetString(), "7 lines, 5 program lines");

    ASSERT_TRUE(server.Call("textDocument/codeAction",
        "{\"textDocument\":{\"uri\":" + JsonQuote(uri)
            + "},\"range\":{\"start\":{\"line\":2,\"character\":1},\"end\":{\"line\":2,\"character\":1}},"
              "\"context\":{\"diagnostics\":[]}}",
        response));
    std::vector<std::string> commands;
    for (const auto& action : response["result"].GetArray())
        commands.push_back(action["command"]["command"].GetString());
    EXPECT_EQ(commands,
        (std::vector<std::string> {"kodrin.insertFunctionComments", "kodrin.insertRevision",
            "kodrin.switchSourceHeader", "kodrin.openStdAfx"}));
    EXPECT_EQ(response["result"][1]["command"]["arguments"][1]["line"].GetInt(), 2);
}

} // namespace
