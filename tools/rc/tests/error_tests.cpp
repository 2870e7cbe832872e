// What a broken script reports: the file, the line and what was expected.
#include "rc_test_support.h"

namespace rc::test {
namespace {

struct ErrorCase {
    const char* script;
    const char* message; // the whole first line of the error
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << Summary(c.script);
}

class SyntaxErrors : public ::testing::TestWithParam<ErrorCase> { };

TEST_P(SyntaxErrors, NameFileLineAndWhatWasExpected)
{
    EXPECT_EQ(ErrorOf(GetParam().script), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Scripts, SyntaxErrors,
    ::testing::Values(
        ErrorCase {"1 DIALOG 0, 0, 10 10\nBEGIN\nEND", "test.rc:1: error: expected ',', found '10'"},
        ErrorCase {"STRINGTABLE\nBEGIN\n    1 2\nEND", "test.rc:3: error: expected string text, found '2'"},
        ErrorCase {"STRINGTABLE\nBEGIN\n    1 \"a\"\n", "test.rc:3: error: expected END, found end of file"},
        ErrorCase {"1 DIALOG 0,0,1,1\nBEGIN\n    FOO \"x\",1,0,0,1,1\nEND",
            "test.rc:3: error: expected control statement or END, found 'FOO'"},
        ErrorCase {"1 DIALOG 0,0,1,1\nBEGIN\n    LTEXT \"x\",IDC_NOPE,0,0,1,1\nEND",
            "test.rc:3: error: undefined symbol 'IDC_NOPE'"},
        ErrorCase {"1 DIALOG 0,0,1,1\nSTYLE WS_CHILD |\nBEGIN\nEND",
            "test.rc:3: error: expected style, found 'BEGIN'"},
        ErrorCase {"1 DIALOG 0,0,1,1\nBEGIN\n    CONTROL \"\",1,Bogus,0,0,0,1,1\nEND",
            "test.rc:3: error: expected control class, found 'Bogus'"},
        ErrorCase {"1 DIALOG 0,0,1,1\nSTYLE DS_SETFONT\nBEGIN\nEND",
            "test.rc:1: error: the dialog's style has DS_SETFONT but it has no FONT statement"},
        ErrorCase {"1 DIALOG 0,0,40000,1\nBEGIN\nEND",
            "test.rc:1: error: width 40000 is out of range (-32768 to 32767)"},
        ErrorCase {"70000 RCDATA BEGIN END",
            "test.rc:1: error: resource name or statement 70000 is out of range (0 to 65535)"},
        ErrorCase {"1 RCDATA BEGIN 1/0 END", "test.rc:1: error: division by zero"},
        ErrorCase {"1 VERSIONINFO\nBEGIN\n    VALUE \"K\", \"t\", 1\nEND",
            "test.rc:3: error: a VALUE holds either text or numbers, not both"},
        ErrorCase {"1 VERSIONINFO\nBEGIN\n    KEY \"K\"\nEND",
            "test.rc:3: error: expected BLOCK, VALUE or END, found 'KEY'"},
        ErrorCase {"IDR_MENU MENU\nBEGIN\nEND", "test.rc:3: error: the menu has no items"},
        ErrorCase {
            "IDR_ACC ACCELERATORS\nBEGIN\nEND", "test.rc:3: error: the accelerator table has no entries"},
        ErrorCase {"1 BITMAP \"missing.bmp\"", "test.rc:1: error: cannot open file 'missing.bmp'"},
        ErrorCase {"1 TYPELIB 5", "test.rc:1: error: expected file name or BEGIN, found '5'"},
        ErrorCase {"\nSTRINGTABLE BEGIN 1 \"a\" END\nSTRINGTABLE BEGIN 1 \"b\" END",
            "test.rc:3: error: string 1 is defined twice for language 0x0409"},
        ErrorCase {"1 RCDATA BEGIN END\n1 RCDATA BEGIN END",
            "test.rc:2: error: resource 1 of type 10 is defined twice for language 0x0409"},
        ErrorCase {"1 RCDATA BEGIN \"open END", "test.rc:1: error: unterminated string"},
        ErrorCase {"/* never closed\n\n", "test.rc:1: error: unterminated comment"},
        ErrorCase {"#include \"nothere.h\"", "test.rc:1: error: cannot open include file 'nothere.h'"},
        ErrorCase {"#include <nothere.h>", "test.rc:1: error: cannot open include file 'nothere.h'"},
        ErrorCase {"#include nothere.h", "test.rc:1: error: expected \"file\" or <file> after #include"},
        ErrorCase {"\n#if 1\n", "test.rc:2: error: unterminated conditional (#if without #endif)"},
        ErrorCase {"#if 1\n#else\n#else\n#endif", "test.rc:3: error: #else after #else"},
        ErrorCase {"#endif", "test.rc:1: error: #endif without #if"},
        ErrorCase {"#if 1 +\n#endif", "test.rc:1: error: expected expression, found end of line"},
        ErrorCase {"#frobnicate", "test.rc:1: error: unknown directive '#frobnicate'"},
        ErrorCase {"#error stop here", "test.rc:1: error: #error stop here"},
        ErrorCase {
            "#pragma code_page(437)", "test.rc:1: error: unsupported code page 437 (1252 and 65001 are)"},
        ErrorCase {"#define F(a) a\n1 RCDATA BEGIN F(1, 2) END",
            "test.rc:2: error: macro 'F' takes 1 arguments, given 2"},
        ErrorCase {"#define A A + 1\n1 RCDATA BEGIN A END", "test.rc:2: error: undefined symbol 'A'"},
        ErrorCase {"LANGUAGE 0x400, 1", "test.rc:1: error: language 1024 is out of range (0 to 1023)"}));

TEST(Errors, ErrorsInAnIncludedFileNameThatFile)
{
    MemoryFiles files;
    files.add("resource.h", "#define IDD_A 100\n#if IDD_A >\n#endif\n");
    EXPECT_EQ(ErrorOf("#include \"resource.h\"\n", files),
        "resource.h:2: error: expected expression, found end of line");
    files.add("broken.h", "#define X\n\"unterminated\n");
    EXPECT_EQ(ErrorOf("#include \"broken.h\"\n", files), "broken.h:2: error: unterminated string");
}

TEST(Errors, MissingScript)
{
    MemoryFiles files;
    try {
        CompileScript(files, "gone.rc", {});
        FAIL() << "compiled a script that does not exist";
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "error: cannot open resource script 'gone.rc'");
    }
}

// A script cut or damaged anywhere compiles or fails with a CompileError; nothing else escapes,
// nothing crashes.
TEST(Errors, DamagedScriptsFailCleanly)
{
    const std::string script = R"(#include "resource.h"
#define IDD_X 129
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
IDD_X DIALOGEX 0, 0, 348, 192, 5
STYLE WS_POPUP | WS_CAPTION | NOT WS_VISIBLE
CAPTION "Out""line\x41"
FONT 8, "MS Sans Serif", 0, 0, 0x1
BEGIN
    LISTBOX 1000,24,18,317,167,LBS_NOTIFY | WS_VSCROLL
    CONTROL "CppH",1007,"Button",BS_OWNERDRAW | WS_TABSTOP,2,19,28,14
    ICON 132,-1,7,7,20,20
END
STRINGTABLE BEGIN 1 "a\tb" END
1 VERSIONINFO FILEVERSION 1,0,0,1
BEGIN BLOCK "StringFileInfo" BEGIN BLOCK "040904B0" BEGIN VALUE "A", "b\0" END END
BLOCK "VarFileInfo" BEGIN VALUE "Translation", 0x409, 1200 END END
2 RCDATA { 1, 2L, "x" }
)";
    MemoryFiles files;
    files.add("resource.h", "#define IDC_A 1\n");
    EXPECT_EQ(Compile(script, files).resources.size(), 4u) << "the whole script compiles";
    auto attempt = [&](const std::string& text) {
        try {
            Compile(text, files);
        } catch (const CompileError&) {
        }
    };
    for (size_t n = 0; n < script.size(); ++n) {
        attempt(script.substr(0, n));
        // Without one character, or with a quote in its place: the usual ways a script goes wrong.
        attempt(script.substr(0, n) + script.substr(n + 1));
        attempt(script.substr(0, n) + '"' + script.substr(n + 1));
    }
}

} // namespace
} // namespace rc::test
