// The preprocessor, observed through the values it leaves in RCDATA resources.
#include "rc_test_support.h"

namespace rc::test {
namespace {

// The 16-bit items of RCDATA resource 1.
std::vector<uint16_t> Items(const CompileResult& result)
{
    std::vector<uint8_t> d = DataOf(result, 10, 1);
    std::vector<uint16_t> items;
    for (size_t i = 0; i + 1 < d.size(); i += 2)
        items.push_back(ReadU16(d, i));
    return items;
}

std::vector<uint16_t> ItemsOf(const std::string& script, MemoryFiles files = {})
{
    return Items(Compile(script, std::move(files)));
}

TEST(Preprocessor, DefinesAndExpressions)
{
    struct Case {
        const char* script;
        std::vector<uint16_t> items;
    };
    const Case cases[] = {
        {"#define A 5\n#define B (A + 1)\n#define C B*2|1\n1 RCDATA BEGIN A, B, C END", {5, 6, 13}},
        {"#define A 5\n#undef A\n#ifdef A\n1 RCDATA BEGIN 1 END\n#else\n1 RCDATA BEGIN 2 END\n#endif", {2}},
        {"#define X 0x10L\n1 RCDATA BEGIN X - 1, ~X & 0xFF, -1 END", {15, 0, 0xEF, 0, 0xFFFF}},
        {"#define ADD(a, b) ((a) + (b))\n#define TWO 2\n1 RCDATA BEGIN ADD(TWO, 3) END", {5}},
        {"#define LONG_LINE 1 + \\\n 2\n1 RCDATA BEGIN LONG_LINE END", {3}},
        {"1 RCDATA BEGIN IDOK, IDCANCEL, IDC_STATIC, RC_INVOKED END", {1, 2, 0xFFFF, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemsOf(c.script), c.items) << c.script;
}

TEST(Preprocessor, Conditionals)
{
    struct Case {
        const char* condition;
        bool taken;
    };
    const Case cases[] = {
        {"#if 1", true},
        {"#if 0", false},
        {"#if defined(ONE) && !defined(NONE)", true},
        {"#if defined ONE || defined NONE", true},
        {"#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_ENU)", true},
        {"#if ONE == 1 && UNKNOWN == 0", true},
        {"#if (ONE << 4) > 15 ? 1 : 0", true},
        {"#if ONE - 1", false},
        {"#ifdef _WIN32", true},
        {"#ifndef APSTUDIO_INVOKED", true},
        {"#ifdef APSTUDIO_INVOKED", false},
    };
    for (const Case& c : cases) {
        std::string script = std::string("#define ONE 1\n") + c.condition
            + "\n1 RCDATA BEGIN 1 END\n#else\n1 RCDATA BEGIN 2 END\n#endif\n";
        EXPECT_EQ(ItemsOf(script), std::vector<uint16_t> {static_cast<uint16_t>(c.taken ? 1 : 2)})
            << c.condition;
    }
}

TEST(Preprocessor, ElifChainsAndNesting)
{
    const char* script = R"(
#define V 2
#if V == 1
1 RCDATA BEGIN 1 END
#elif V == 2
#if 0
1 RCDATA BEGIN 99 END
#elif 1
1 RCDATA BEGIN 2 END
#endif
#elif V == 2
1 RCDATA BEGIN 3 END
#else
1 RCDATA BEGIN 4 END
#endif
)";
    EXPECT_EQ(ItemsOf(script), std::vector<uint16_t> {2});
}

TEST(Preprocessor, SkippedRegionsIgnoreWhatTheyHold)
{
    // Visual C++'s own sections: never compiled, and full of things this compiler rejects.
    const char* script = R"(
#ifdef APSTUDIO_INVOKED
1 TEXTINCLUDE DISCARDABLE
BEGIN
    "resource.h\0"
END
GUIDELINES DESIGNINFO DISCARDABLE
BEGIN
END
#unknown directive
it's prose with an "unterminated string
#endif
1 RCDATA BEGIN 1 END
)";
    EXPECT_EQ(ItemsOf(script), std::vector<uint16_t> {1});
}

TEST(Preprocessor, Comments)
{
    const char* script = "1 RCDATA // one\nBEGIN /* two\n three */ 4, /**/ 5 // six\nEND\n"
                         "2 RCDATA BEGIN \"http://x/*y*/\" END";
    CompileResult result = Compile(script);
    EXPECT_EQ(Items(result), (std::vector<uint16_t> {4, 5}));
    std::vector<uint8_t> text = DataOf(result, 10, 2);
    EXPECT_EQ(std::string(text.begin(), text.end()), "http://x/*y*/");
}

TEST(Preprocessor, IncludesRelativeToTheIncluderThenIncludeDirectories)
{
    MemoryFiles files;
    files.add("res/resource.h", "#define FROM_RES 1\n#include \"sub/inner.h\"\n");
    files.add("res/sub/inner.h", "#define FROM_INNER 2\n#include <shared.h>\n");
    files.add("common/shared.h", "#define FROM_SHARED 3\n");
    files.add("project/shared.h", "#define FROM_SHARED 4\n");
    files.add("res/main.rc",
        "#include \"resource.h\"\n#include <windows.h>\n#include \"afxres.h\"\n"
        "1 RCDATA BEGIN FROM_RES, FROM_INNER, FROM_SHARED END\n");
    CompileOptions options;
    options.includeDirs = {"common", "project"};
    CompileResult result = CompileScript(files, "res/main.rc", options);
    EXPECT_EQ(Items(result), (std::vector<uint16_t> {1, 2, 3}));
    EXPECT_EQ(result.dependencies,
        (std::vector<std::string> {"res/main.rc", "res/resource.h", "res/sub/inner.h", "common/shared.h"}));
}

TEST(Preprocessor, PragmaOnceAndCommandLineDefines)
{
    MemoryFiles files;
    files.add("once.h", "#pragma once\n#define COUNT_ONCE (COUNT_ONCE_BASE + 1)\n1 RCDATA BEGIN LEVEL END\n");
    files.add("test.rc", "#include \"once.h\"\n#include \"once.h\"\n");
    CompileOptions options;
    options.defines = {{"LEVEL", "7"}};
    CompileResult result = CompileScript(files, "test.rc", options);
    EXPECT_EQ(Items(result), std::vector<uint16_t> {7}) << "a second include would define resource 1 twice";
}

} // namespace
} // namespace rc::test
