// Building the outline from a file: the counts with the final empty read, the comment counting, the
// entries and includes, and what a file error leaves.
#include "stdafx.h"

#include "outline/OutlineText.h"
#include "outline/dialog/OutlineDialog.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Built {
    BOOL ok;
    int total, program;
    std::vector<std::string> texts;
    std::vector<int> lines;
    std::vector<COLORREF> colors;
    std::vector<std::string> includes;
    std::vector<int> includeLines;
};

std::string Bytes(const CString& s)
{
    return std::string(static_cast<LPCTSTR>(s), s.GetLength());
}

Built Build(const std::string& content)
{
    kodrin::test::TempDir dir;
    std::string path = dir.file("source.cpp");
    kodrin::test::WriteFileBytes(path, content);
    COutlineDialog dialog;
    Built built;
    built.ok = dialog.BuildOutline(path.c_str());
    built.total = dialog.m_nTotalLines;
    built.program = dialog.m_nProgramLines;
    for (POSITION p = dialog.m_outlineTexts.GetHeadPosition(); p;)
        built.texts.push_back(Bytes(dialog.m_outlineTexts.GetNext(p)));
    for (POSITION p = dialog.m_outlineLines.GetHeadPosition(); p;)
        built.lines.push_back(dialog.m_outlineLines.GetNext(p));
    for (POSITION p = dialog.m_outlineColors.GetHeadPosition(); p;)
        built.colors.push_back(dialog.m_outlineColors.GetNext(p));
    for (POSITION p = dialog.m_includeNames.GetHeadPosition(); p;)
        built.includes.push_back(Bytes(dialog.m_includeNames.GetNext(p)));
    for (POSITION p = dialog.m_includeLines.GetHeadPosition(); p;)
        built.includeLines.push_back(dialog.m_includeLines.GetNext(p));
    return built;
}

struct CountCase {
    const char* name;
    std::string content;
    int total;
    int program;
};

class OutlineCounts : public testing::TestWithParam<CountCase> { };

TEST_P(OutlineCounts, CountsLinesAsTheDialogShowsThem)
{
    Built built = Build(GetParam().content);
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.total, GetParam().total);
    EXPECT_EQ(built.program, GetParam().program);
}

INSTANTIATE_TEST_SUITE_P(Files, OutlineCounts,
    testing::Values(CountCase {"empty", "", 1, 0}, CountCase {"two_lines_with_end", "a\nb\n", 3, 2},
        CountCase {"two_lines_without_end", "a\nb", 3, 2}, CountCase {"crlf", "a\r\nb\r\n", 3, 2},
        CountCase {"block_in_first_column", "/* one\ntwo\nthree */\nx\n", 5, 1},
        CountCase {"block_indented_opens_nothing", " /* one\ntwo\nthree */\n", 4, 3},
        CountCase {"block_never_closed", "x\n/* open\ny\n\n", 5, 2},
        CountCase {"blanks_are_program_lines", "   \n\t\n\n", 4, 2},
        CountCase {"empty_line_in_block", "/*\n\n*/\n", 4, 0},
        CountCase {"line_comments", "  // a\nx; // b\n", 3, 1},
        CountCase {"complete_block_on_a_code_line", "x = 1; /* set */\n", 2, 0}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST(OutlineBuilder, KeepsEntriesWithLineNumbersAndTabsAsBlanks)
{
    Built built = Build("#include \"a.h\" // <b.h>\n"
                        "#include <c.h> // \"d\"\n"
                        "\n"
                        "class CThing\t{\n"
                        "/*\n"
                        "class Commented\n"
                        "*/\n"
                        "void CThing::Run()\n");
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.includes, (std::vector<std::string> {"a.h", "d"}));
    EXPECT_EQ(built.includeLines, (std::vector<int> {1, 2}));
    // Lines inside a block comment are classified like any other.
    EXPECT_EQ(built.texts,
        (std::vector<std::string> {"class CThing   {", "class Commented", "void CThing::Run()"}));
    EXPECT_EQ(built.lines, (std::vector<int> {4, 6, 8}));
    EXPECT_EQ(built.colors, (std::vector<COLORREF> {0x007F0000, 0x007F0000, 0x00FF0000}));
}

TEST(OutlineBuilder, IncludeWithOneQuoteAddsNothing)
{
    Built built = Build("#include \"broken\n#include <ok>\n");
    EXPECT_EQ(built.includes, (std::vector<std::string> {"ok"}));
}

TEST(OutlineBuilder, AMissingFileIsAFailureWithNothingBuilt)
{
    COutlineDialog dialog;
    EXPECT_FALSE(dialog.BuildOutline("/nonexistent/dir/file.cpp"));
    EXPECT_EQ(dialog.m_nTotalLines, 0);
    EXPECT_TRUE(dialog.m_strSourcePath.IsEmpty());
    EXPECT_EQ(dialog.m_outlineTexts.GetCount(), 0);
}

TEST(OutlineBuilder, ADirectoryFailsOnTheFirstRead)
{
    kodrin::test::TempDir dir;
    COutlineDialog dialog;
    EXPECT_FALSE(dialog.BuildOutline(dir.path().c_str()));
    EXPECT_EQ(dialog.m_nTotalLines, 0);
}

// A FIFO in place of the document's file would hold the build in its first read: it is refused.
TEST(OutlineBuilder, AFifoIsRefusedBeforeAnyRead)
{
    kodrin::test::TempDir dir;
    const std::string fifo = dir.file("fifo.cpp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10); // a build that waits ends the child with SIGALRM
        COutlineDialog dialog;
        _exit(!dialog.BuildOutline(fifo.c_str()) && dialog.m_nTotalLines == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A line longer than the buffer is read through: classified and counted whole, and its entry keeps
// what a window can show of it.
TEST(OutlineBuilder, ReadsALineLongerThanItsBuffer)
{
    std::string line = "class Huge" + std::string(3 * 1024 * 1024, 'x');
    Built built = Build("a\n" + line + "\nb");
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.total, 4);
    ASSERT_EQ(built.texts.size(), 1u);
    EXPECT_EQ(built.texts[0], line.substr(0, MAX_OUTLINE_TEXT));
    EXPECT_EQ(built.lines[0], 2);
}

TEST(OutlineBuilder, BinaryBytesDoNotStopTheBuild)
{
    std::string content("a\0b\nclass X\0;\nvoid f()\0\n", 24);
    Built built = Build(content);
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.total, 4);
    EXPECT_EQ(built.lines, (std::vector<int> {3}));
}

// The command line and the builder draw nothing, so they map none of the drawing libraries.
TEST(OutlineBuilder, BuildingMapsNoDisplayFontOrPictureLibrary)
{
    Built built = Build("#include <x.h>\nclass A {\n};\nint main(int argc)\n");
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.lines, (std::vector<int> {2, 4}));
    std::string maps = kodrin::test::ReadFileBytes("/proc/self/maps");
    for (const char* library :
        {"libX11.so", "libxcb.so", "libfreetype.so", "libfontconfig.so", "libpng16.so"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped";
}

} // namespace
