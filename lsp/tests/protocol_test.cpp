// kodrin-lsp on the wire: the lifecycle, the framing, and every kind of bad input, each answered
// with an error or a clean end, never a crash or a hang.
#include "ServerProcess.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using rapidjson::Document;

int ErrorCode(const Document& response)
{
    if (!response.IsObject() || !response.HasMember("error"))
        return 0;
    return response["error"]["code"].GetInt();
}

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof(block), pipe)) > 0)
        output.append(block, got);
    pclose(pipe);
    return output;
}

TEST(LspLifecycle, InitializeGivesCapabilitiesAndVersion)
{
    CServerProcess server;
    Document response;
    ASSERT_TRUE(server.Call("initialize", "{\"processId\":null,\"capabilities\":{}}", response));
    const auto& result = response["result"];
    EXPECT_STREQ(result["serverInfo"]["name"].GetString(), "kodrin-lsp");
    EXPECT_STREQ(result["serverInfo"]["version"].GetString(), KODRIN_VERSION);
    EXPECT_STREQ(result["capabilities"]["positionEncoding"].GetString(), "utf-16");
    EXPECT_EQ(result["capabilities"]["textDocumentSync"]["change"].GetInt(), 2);
    EXPECT_TRUE(result["capabilities"]["documentSymbolProvider"].GetBool());
    std::vector<std::string> commands;
    for (const auto& command : result["capabilities"]["executeCommandProvider"]["commands"].GetArray())
        commands.push_back(command.GetString());
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ(commands,
        (std::vector<std::string> {"kodrin.insertFunctionComments", "kodrin.insertRevision",
            "kodrin.lineCounts", "kodrin.loadBookmarks", "kodrin.openStdAfx", "kodrin.saveBookmarks",
            "kodrin.switchSourceHeader"}));
    ASSERT_TRUE(server.Call("shutdown", "null", response));
    EXPECT_TRUE(response["result"].IsNull());
    server.Notify("exit", "null");
    EXPECT_EQ(server.Wait(), 0);
}

TEST(LspLifecycle, VersionOnTheCommandLine)
{
    EXPECT_EQ(RunCommand(std::string(ServerPath()) + " --version"),
        std::string("kodrin-lsp ") + KODRIN_VERSION + "\n");
    EXPECT_NE(system((std::string(ServerPath()) + " --no-such-option 2>/dev/null").c_str()), 0);
}

TEST(LspLifecycle, Utf8WhenTheClientOffersIt)
{
    CServerProcess server;
    Document response;
    ASSERT_TRUE(server.Call("initialize",
        "{\"capabilities\":{\"general\":{\"positionEncodings\":[\"utf-32\",\"utf-8\",\"utf-16\"]}}}",
        response));
    EXPECT_STREQ(response["result"]["capabilities"]["positionEncoding"].GetString(), "utf-8");
}

// However the session ends, the status says whether shutdown came first.
TEST(LspLifecycle, ExitStatus)
{
    {
        CServerProcess server;
        server.Initialize();
        server.Notify("exit", "null");
        EXPECT_EQ(server.Wait(), 1) << "exit without shutdown";
    }
    {
        CServerProcess server;
        server.Initialize();
        server.CloseInput();
        EXPECT_EQ(server.Wait(), 1) << "a client that never sends shutdown";
    }
    {
        CServerProcess server;
        server.Initialize();
        Document response;
        ASSERT_TRUE(server.Call("shutdown", "null", response));
        server.CloseInput();
        EXPECT_EQ(server.Wait(), 0) << "shutdown, then the input ends";
    }
}

TEST(LspLifecycle, RequestsOutOfTurn)
{
    CServerProcess server;
    Document response;
    ASSERT_TRUE(
        server.Call("textDocument/documentSymbol", "{\"textDocument\":{\"uri\":\"file:///a.c\"}}", response));
    EXPECT_EQ(ErrorCode(response), -32002);
    server.Initialize();
    ASSERT_TRUE(server.Call("initialize", "{\"capabilities\":{}}", response));
    EXPECT_EQ(ErrorCode(response), -32600);
    ASSERT_TRUE(server.Call("shutdown", "null", response));
    ASSERT_TRUE(server.Call("kodrin/lineCounts", "{\"textDocument\":{\"uri\":\"file:///a.c\"}}", response));
    EXPECT_EQ(ErrorCode(response), -32600);
    server.Notify("exit", "null");
    EXPECT_EQ(server.Wait(), 0);
}

// Every request is answered before the next message is read, so a cancellation always comes too
// late: it gets no answer and changes nothing. didSave needs nothing either.
TEST(LspLifecycle, CancelAndSaveNeedNoAnswer)
{
    CServerProcess server;
    server.Initialize();
    server.Notify("textDocument/didOpen", OpenParams("file:///t/a.c", "int f(void)\n"));
    server.Notify("$/cancelRequest", "{\"id\":5}");
    server.Notify("$/cancelRequest", "{\"id\":\"never\"}");
    server.Notify("textDocument/didSave", "{\"textDocument\":{\"uri\":\"file:///t/a.c\"}}");
    server.Notify("$/setTrace", "{\"value\":\"off\"}");
    Document response;
    ASSERT_TRUE(server.Call("kodrin/lineCounts", "{\"textDocument\":{\"uri\":\"file:///t/a.c\"}}", response));
    EXPECT_EQ(response["result"]["totalLines"].GetInt(), 2);
    // Nothing else came before that answer.
    server.CloseInput();
    EXPECT_FALSE(server.Read(response, 5));
    EXPECT_EQ(server.Wait(), 1);
}

struct BadMessage {
    const char* name;
    std::string body;
    int code;
};

// Each bad message gets its error, and the server goes on to answer the next one.
TEST(LspBadInput, EveryMessageGetsItsError)
{
    const BadMessage cases[] = {
        {"malformed", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":", -32700},
        {"trailing", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"shutdown\"} x", -32700},
        {"invalid_utf8", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"\xff\xfe\"}", -32700},
        {"deep", std::string(100000, '[') + std::string(100000, ']'), -32600},
        {"array", "[1,2]", -32600},
        {"number", "42", -32600},
        {"no_version", "{\"id\":1,\"method\":\"shutdown\"}", -32600},
        {"no_method", "{\"jsonrpc\":\"2.0\",\"id\":1}", -32600},
        {"method_not_text", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":7}", -32600},
        {"id_object", "{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}", -32600},
        {"params_string", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"shutdown\",\"params\":\"x\"}", -32600},
        {"unknown_method", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"textDocument/hover\",\"params\":{}}",
            -32601},
        {"symbols_without_document",
            "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"textDocument/documentSymbol\",\"params\":{}}",
            -32602},
        {"symbols_uri_number",
            "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"textDocument/"
            "documentSymbol\",\"params\":{\"textDocument\":{\"uri\":5}}}",
            -32602},
        {"unknown_command",
            "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"workspace/"
            "executeCommand\",\"params\":{\"command\":\"rm\"}}",
            -32602},
        {"command_without_uri",
            "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"workspace/executeCommand\",\"params\":{\"command\":"
            "\"kodrin.loadBookmarks\",\"arguments\":[]}}",
            -32602},
        {"not_open",
            "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"textDocument/"
            "documentSymbol\",\"params\":{\"textDocument\":{\"uri\":"
            "\"file:///nowhere/x.c\"}}}",
            -32803},
        {"not_open_command",
            "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"workspace/executeCommand\",\"params\":{\"command\":"
            "\"kodrin.insertFunctionComments\",\"arguments\":[\"file:///nowhere/x.c\"]}}",
            -32803},
    };
    CServerProcess server;
    server.Initialize();
    for (const BadMessage& c : cases) {
        server.Send(c.body);
        Document response;
        ASSERT_TRUE(server.Read(response)) << c.name;
        EXPECT_EQ(ErrorCode(response), c.code) << c.name;
        ASSERT_TRUE(server.Call(
            "kodrin/lineCounts", "{\"textDocument\":{\"uri\":\"file:///nowhere/x.c\"}}", response))
            << c.name << ": the server stopped answering";
    }
    Document response;
    ASSERT_TRUE(server.Call("shutdown", "null", response));
    server.Notify("exit", "null");
    EXPECT_EQ(server.Wait(), 0);
}

TEST(LspBadInput, LengthOverTheLimitIsSkipped)
{
    CServerProcess server({"--max-message-size", "1000"});
    server.Initialize();
    std::string big = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"shutdown\",\"params\":{\"pad\":\""
        + std::string(2000, 'x') + "\"}}";
    server.Send(big);
    Document response;
    ASSERT_TRUE(server.Read(response));
    EXPECT_EQ(ErrorCode(response), -32600);
    EXPECT_NE(std::string(response["error"]["message"].GetString()).find("limit"), std::string::npos);
    // The skipped body was not taken for the next header.
    ASSERT_TRUE(server.Call("kodrin/lineCounts", "{\"textDocument\":{\"uri\":\"file:///x.c\"}}", response));
    EXPECT_EQ(ErrorCode(response), -32803);
}

TEST(LspBadInput, LengthThatLiesShort)
{
    CServerProcess server;
    server.Initialize();
    std::string body = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"shutdown\"}";
    server.WriteRaw("Content-Length: 20\r\n\r\n" + body);
    Document response;
    ASSERT_TRUE(server.Read(response));
    EXPECT_EQ(ErrorCode(response), -32700);
    // The rest of the body stands before the next header; the server finds that header.
    ASSERT_TRUE(server.Call("kodrin/lineCounts", "{\"textDocument\":{\"uri\":\"file:///x.c\"}}", response));
    EXPECT_EQ(ErrorCode(response), -32803);
}

TEST(LspBadInput, HeaderWithoutLength)
{
    CServerProcess server;
    server.Initialize();
    server.WriteRaw("Content-Type: application/json\r\n\r\n");
    server.WriteRaw("Content-Length: twelve\r\n\r\n");
    Document response;
    ASSERT_TRUE(server.Read(response));
    EXPECT_EQ(ErrorCode(response), -32700);
    ASSERT_TRUE(server.Read(response));
    EXPECT_EQ(ErrorCode(response), -32700);
    ASSERT_TRUE(server.Call("kodrin/lineCounts", "{\"textDocument\":{\"uri\":\"file:///x.c\"}}", response));
    EXPECT_EQ(ErrorCode(response), -32803);
}

// Input that ends inside a message, wherever: a clean end with status 1.
TEST(LspBadInput, InputEndsInsideAMessage)
{
    const char* endings[] = {
        "Content-Len",
        "Content-Length: 100\r\n",
        "Content-Length: 100\r\n\r\n{\"jsonrpc\"",
        "Content-Length: 99999999999\r\n\r\n{}",
    };
    for (const char* ending : endings) {
        CServerProcess server;
        server.Initialize();
        server.WriteRaw(ending);
        server.CloseInput();
        EXPECT_EQ(server.Wait(), 1) << ending;
        EXPECT_EQ(server.Errors().find("Sanitizer"), std::string::npos) << server.Errors();
    }
}

// Changes that name positions past the end land at the end, as the protocol asks; a range that
// ends before it starts changes nothing and is reported.
TEST(LspBadInput, PositionsPastTheEnd)
{
    CServerProcess server;
    server.Initialize();
    server.Notify("textDocument/didOpen", OpenParams("file:///t/a.c", "int f(void)\n"));
    server.Notify("textDocument/didChange",
        "{\"textDocument\":{\"uri\":\"file:///t/"
        "a.c\",\"version\":2},\"contentChanges\":[{\"range\":{\"start\":"
        "{\"line\":0,\"character\":500},\"end\":{\"line\":0,\"character\":900}},\"text\":\" "
        "{}\"},{\"range\":{"
        "\"start\":{\"line\":40,\"character\":0},\"end\":{\"line\":99,\"character\":3}},\"text\":\"void "
        "g(int)\"}]}");
    Document response;
    ASSERT_TRUE(server.Call(
        "textDocument/documentSymbol", "{\"textDocument\":{\"uri\":\"file:///t/a.c\"}}", response));
    ASSERT_TRUE(response["result"].IsArray());
    ASSERT_EQ(response["result"].Size(), 2u);
    EXPECT_STREQ(response["result"][0]["name"].GetString(), "int f(void) {}");
    EXPECT_STREQ(response["result"][1]["name"].GetString(), "void g(int)");

    server.Notify("textDocument/didChange",
        "{\"textDocument\":{\"uri\":\"file:///t/"
        "a.c\",\"version\":3},\"contentChanges\":[{\"range\":{\"start\":"
        "{\"line\":1,\"character\":4},\"end\":{\"line\":0,\"character\":1}},\"text\":\"x\"}]}");
    Document log;
    ASSERT_TRUE(server.ServerMessage("window/logMessage", log));
    EXPECT_EQ(log["params"]["type"].GetInt(), 1);
    ASSERT_TRUE(server.Call(
        "textDocument/documentSymbol", "{\"textDocument\":{\"uri\":\"file:///t/a.c\"}}", response));
    EXPECT_EQ(response["result"].Size(), 2u);
}

// The server maps the registry and the C++ library, never a window module.
TEST(LspModules, NoWindowModuleIsLoaded)
{
    CServerProcess server;
    server.Initialize();
    server.Notify("textDocument/didOpen", OpenParams("file:///t/a.c", "int f(void)\n"));
    Document response;
    ASSERT_TRUE(server.Call("workspace/executeCommand",
        "{\"command\":\"kodrin.insertRevision\",\"arguments\":[\"file:///t/a.c\"]}", response));
    std::string maps = kodrin::test::ReadFileBytes("/proc/" + std::to_string(server.Pid()) + "/maps");
    ASSERT_NE(maps.find("libkernel32"), std::string::npos);
    for (const char* module : {"libuser32", "libgdi32", "libcomctl32", "libcomdlg32", "libshell32", "libmfc"})
        EXPECT_EQ(maps.find(module), std::string::npos) << module;
}

} // namespace
