// kodrin-outline over several files and over outlines larger than the buffer that holds a file's
// records until its counts are printed: what it prints must be what the dialog lists.
#include "stdafx.h"

#include "cli/Spool.h"
#include "outline/dialog/OutlineDialog.h"

#include "kodrin_test.h"
#include "outline_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

struct SeveralCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string expected;
};

class OutlineSeveralFiles : public testing::TestWithParam<SeveralCase> { };

TEST_P(OutlineSeveralFiles, SaysWhichFileEachBlockIs)
{
    kodrin::test::TempDir dir;
    kodrin::test::WriteFileBytes(dir.file("last.c"), "int last(void)");
    kodrin::test::WriteFileBytes(dir.file("-empty.c"), "");
    kodrin::test::WriteFileBytes(dir.file("inc.c"), "#include <a.h>\nclass A\n");
    OutlineRun run = RunOutline(GetParam().arguments, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().expected);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Files, OutlineSeveralFiles,
    testing::Values(SeveralCase {"text", {"last.c", "inc.c"},
                        "==> last.c <==\n"
                        "Total lines: 2   Program lines: 1\n"
                        "      1  int last(void)\n"
                        "==> inc.c <==\n"
                        "Total lines: 3   Program lines: 2\n"
                        "  #include a.h\n"
                        "      2  class A\n"},
        SeveralCase {"tsv", {"--format", "tsv", "inc.c", "last.c"},
            "file\tinc.c\nlines\t3\t2\nentry\t2\t0x007F0000\tclass A\ninclude\t1\ta.h\n"
            "file\tlast.c\nlines\t2\t1\nentry\t1\t0x00FF0000\tint last(void)\n"},
        SeveralCase {"json", {"--format", "json", "--", "-empty.c", "inc.c"},
            "{\"path\":\"-empty.c\",\"totalLines\":1,\"programLines\":0,\"entries\":[],\"includes\":[]}\n"
            "{\"path\":\"inc.c\",\"totalLines\":3,\"programLines\":2,\"entries\":["
            "{\"line\":2,\"color\":\"#00007F\",\"text\":\"class A\"}],\"includes\":[{\"line\":1,\"name\":\"a.h\"}]}\n"}),
    [](const testing::TestParamInfo<SeveralCase>& info) { return std::string(info.param.name); });

std::string Bytes(const CString& text)
{
    return std::string(static_cast<LPCTSTR>(text), text.GetLength());
}

// Far more records than the spool's buffer holds, entries and includes interleaved: what goes out
// through the temporary file must be what the dialog lists, in its order.
TEST(OutlineProgram, AnOutlineLargerThanItsBufferMatchesTheDialogs)
{
    kodrin::test::TempDir dir;
    std::string source;
    for (int i = 0; i < 30000; ++i) {
        if (i % 3 == 0)
            source += "#include <a_header_with_a_longer_name_" + std::to_string(i) + ".h>\n";
        else if (i % 3 == 1)
            source += "int function_with_a_longer_name_" + std::to_string(i) + "(int a,\tint b)\r\n";
        else
            source += "    return a + b;\n";
    }
    kodrin::test::WriteFileBytes(dir.file("large.c"), source);

    COutlineDialog dialog;
    ASSERT_TRUE(dialog.BuildOutline(dir.file("large.c").c_str()));
    std::string entries, includes;
    POSITION text = dialog.m_outlineTexts.GetHeadPosition();
    POSITION line = dialog.m_outlineLines.GetHeadPosition();
    POSITION color = dialog.m_outlineColors.GetHeadPosition();
    while (text && line && color) {
        char head[64];
        snprintf(head, sizeof(head), "entry\t%d\t0x%08X\t", dialog.m_outlineLines.GetNext(line),
            static_cast<unsigned>(dialog.m_outlineColors.GetNext(color)));
        entries += head + Bytes(dialog.m_outlineTexts.GetNext(text)) + "\n";
    }
    POSITION name = dialog.m_includeNames.GetHeadPosition();
    line = dialog.m_includeLines.GetHeadPosition();
    while (name && line) {
        includes += "include\t" + std::to_string(dialog.m_includeLines.GetNext(line)) + "\t"
            + Bytes(dialog.m_includeNames.GetNext(name)) + "\n";
    }
    std::string expected = "lines\t" + std::to_string(dialog.m_nTotalLines) + "\t"
        + std::to_string(dialog.m_nProgramLines) + "\n" + entries + includes;
    ASSERT_GT(entries.size(), static_cast<size_t>(CSpool::BUFFER_SIZE));
    ASSERT_GT(includes.size(), static_cast<size_t>(CSpool::BUFFER_SIZE));

    // Twice over, so the second file reuses the spool the first one filled.
    OutlineRun run = RunOutline({"--format", "tsv", "large.c", "large.c"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::string file = "file\tlarge.c\n";
    EXPECT_TRUE(run.out == file + expected + file + expected) << "the outline differs from the dialog's";
}

// A file that cannot be read prints nothing of itself, not even what was read before the failure,
// and the files after it are still printed.
TEST(OutlineProgram, AFileThatCannotBeReadLeavesTheOthers)
{
    kodrin::test::TempDir dir;
    kodrin::test::WriteFileBytes(dir.file("last.c"), "int last(void)");
    mkdir(dir.file("folder").c_str(), 0755);
    OutlineRun run = RunOutline({"--format", "tsv", "folder", "last.c"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "file\tlast.c\nlines\t2\t1\nentry\t1\t0x00FF0000\tint last(void)\n");
    EXPECT_EQ(run.err, "kodrin-outline: folder: Is a directory\n");
}

} // namespace
