// kodrin-lsp from a real editor: headless Neovim and its built-in client, configured by the Lua
// committed beside this test (the configuration docs/EDITORS.md shows).
#include "ServerProcess.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

std::vector<std::string> Values(const std::string& results, const std::string& key)
{
    std::vector<std::string> values;
    size_t at = 0;
    while (at < results.size()) {
        size_t end = results.find('\n', at);
        std::string line = results.substr(at, end - at);
        at = end == std::string::npos ? results.size() : end + 1;
        if (line.rfind(key + "\t", 0) == 0)
            values.push_back(line.substr(key.size() + 1));
    }
    return values;
}

// Runs `script` of the Lua beside this test in a headless Neovim in `work`, with the server
// configured, `environment` added to its environment and `arguments` after its own. Gives nvim's
// exit status, and in `said` what the script wrote to its results file; nvim's own output is in
// nvim.log.
int RunNeovim(const TempDir& work, const std::string& environment, const std::string& script,
    const std::string& arguments, std::string& said)
{
    std::string results = work.file("results.txt");
    std::string command = "cd '" + work.path() + "' && KODRIN_LSP='" + ServerPath() + "' KODRIN_CONFIG='"
        + KODRIN_NEOVIM_DIR "/kodrin.lua' KODRIN_RESULT='" + results + "'" + environment
        + " timeout 120 nvim --headless --clean -n -i NONE -c 'luafile " KODRIN_NEOVIM_DIR "/" + script + "'"
        + arguments + " > nvim.log 2>&1";
    int status = system(command.c_str());
    said = ReadFileBytes(results);
    return status;
}

// .ci/run installs Neovim where it is missing; only a run by hand may lack it.
#define REQUIRE_NEOVIM()                                                                                     \
    do {                                                                                                     \
        if (system("command -v nvim >/dev/null 2>&1") != 0) {                                                \
            if (getenv("CI"))                                                                                \
                FAIL() << "nvim is missing (Debian: neovim)";                                                \
            GTEST_SKIP() << "no nvim on this machine (Debian: neovim)";                                      \
        }                                                                                                    \
    } while (0)

TEST(LspNeovim, SymbolsCommentCompanionAndLens)
{
    REQUIRE_NEOVIM();
    TempDir work;
    WriteFileBytes(work.file("Dialog.cpp"),
        "#include \"stdafx.h\"\n"
        "#include \"Dialog.h\"\n"
        "\n"
        "BEGIN_MESSAGE_MAP(CMyDlg, CDialog)\n"
        "END_MESSAGE_MAP()\n"
        "\n"
        "void CMyDlg::OnOK()\n"
        "{\n"
        "}\n"
        "\n"
        "int Count(int n)\n"
        "{\n"
        "    return n; // the count\n"
        "}\n");
    WriteFileBytes(work.file("dialog.h"), "class CMyDlg : public CDialog\n{\n};\n");
    WriteFileBytes(work.file("stdafx.h"), "#pragma once\n");
    std::string said;
    int status = RunNeovim(work, "", "session.lua", " Dialog.cpp", said);
    ASSERT_EQ(status, 0) << ReadFileBytes(work.file("nvim.log")) << said;
    EXPECT_TRUE(Values(said, "error").empty()) << said;
    EXPECT_EQ(Values(said, "started"), std::vector<std::string> {"true"}) << said;
    EXPECT_EQ(Values(said, "symbol"),
        (std::vector<std::string> {
            "3 3 BEGIN_MESSAGE_MAP(CMyDlg, CDialog)", "6 12 void CMyDlg::OnOK()", "10 12 int Count(int n)"}))
        << said;
    EXPECT_EQ(Values(said, "lens"), std::vector<std::string> {"0 15 lines, 11 program lines"}) << said;
    EXPECT_EQ(Values(said, "comment_error"), std::vector<std::string> {"none"}) << said;
    const std::string rule(77, '/');
    std::vector<std::string> buffer = Values(said, "buffer");
    std::vector<std::string> expected
        = {"#include \"stdafx.h\"", "#include \"Dialog.h\"", "", "BEGIN_MESSAGE_MAP(CMyDlg, CDialog)",
            "END_MESSAGE_MAP()", "", rule, "// void CMyDlg::OnOK", "", "void CMyDlg::OnOK()", "{", "}", "",
            rule, "// int Count", "", "int Count(int n)", "{", "    return n; // the count", "}"};
    EXPECT_EQ(buffer, expected) << said;
    EXPECT_EQ(Values(said, "after_undo"), std::vector<std::string> {"true"}) << said;
    EXPECT_EQ(Values(said, "companion"), std::vector<std::string> {"dialog.h"}) << said;
    EXPECT_EQ(Values(said, "header_symbol"), std::vector<std::string> {"class CMyDlg : public CDialog"})
        << said;
    EXPECT_EQ(Values(said, "stopped"), std::vector<std::string> {"true"}) << said;
}

// A byte of 0x80 or above in a Windows-1252 file is one character: its symbol's range counts it
// once, the header names the function with it, and the file keeps its bytes.
TEST(LspNeovim, Windows1252FileKeepsItsBytes)
{
    REQUIRE_NEOVIM();
    TempDir work;
    const std::string source = "void Caf\xE9(int \x80)\n{\n}\n";
    WriteFileBytes(work.file("menu.cpp"), source);
    std::string said;
    int status = RunNeovim(work, " KODRIN_FILE='" + work.file("menu.cpp") + "'", "windows1252.lua", "", said);
    ASSERT_EQ(status, 0) << ReadFileBytes(work.file("nvim.log")) << said;
    EXPECT_TRUE(Values(said, "error").empty()) << said;
    EXPECT_EQ(Values(said, "symbol"), std::vector<std::string> {"void Caf\xC3\xA9(int \xE2\x82\xAC) 16"})
        << said;
    EXPECT_EQ(Values(said, "applied"), std::vector<std::string> {"true"}) << said;
    EXPECT_EQ(ReadFileBytes(work.file("menu.cpp")), std::string(77, '/') + "\n// void Caf\xE9\n\n" + source);
}

} // namespace
