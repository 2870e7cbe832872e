// kodrin-outline's run over many threads prints exactly what one thread prints: the same bytes in
// the same order for every format, whatever the number of threads and the size of the parts a large
// file is cut into, with the errors of unreadable files in their place.
#include "cli/OutlineRun.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Printed {
    int status = -1;
    std::string out;
};

Printed PrintRun(const std::vector<std::string>& paths, OutlineFormat format, int helpers, size_t partSize)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&data, &size);
    Printed printed;
    {
        COutlinePrinter printer(out, format, false, paths.size() > 1);
        COutlineRun run(paths, g_defaultKeywordTable, helpers, partSize);
        printed.status = run.Print(printer);
    }
    fclose(out);
    printed.out.assign(data, size);
    free(data);
    return printed;
}

std::string LargeSource()
{
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += "/* block " + std::to_string(i) + "\n   goes on\n*/\n#include \"part" + std::to_string(i)
            + ".h\"\r\n";
        text += "void CView" + std::to_string(i)
            + "::OnDraw(CDC* pDC)\n{\n\tpDC->TextOut(0, 0, \"x\"); // draw\n}\n\n";
        text += "class CDoc" + std::to_string(i) + " : public CDocument\n{\n};\n#define ID_"
            + std::to_string(i) + " " + std::to_string(i) + "\n";
    }
    return text;
}

class OutlineRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        kodrin::test::WriteFileBytes(m_dir.file("large.cpp"), LargeSource());
        kodrin::test::WriteFileBytes(m_dir.file("small.h"), "#define A 1\nclass B\n{\n};\n");
        kodrin::test::WriteFileBytes(m_dir.file("empty.c"), "");
        kodrin::test::WriteFileBytes(m_dir.file("open.c"), "/* never closed\nvoid f()\n");
    }

    kodrin::test::TempDir m_dir;
};

TEST_F(OutlineRunTest, ThreadsAndPartsPrintWhatOneThreadPrints)
{
    const std::vector<std::string> paths
        = {m_dir.file("large.cpp"), m_dir.file("small.h"), m_dir.file("missing.c"), m_dir.file("empty.c"),
            m_dir.path(), m_dir.file("large.cpp"), m_dir.file("open.c")};
    for (OutlineFormat format : {OutlineFormat::Tsv, OutlineFormat::Json, OutlineFormat::Text}) {
        Printed alone = PrintRun(paths, format, 0, 1 << 20);
        ASSERT_EQ(alone.status, 1);
        ASSERT_NE(alone.out.find("ID_399"), std::string::npos);
        for (int helpers : {1, 3, 7}) {
            for (size_t partSize : {size_t(7), size_t(100), size_t(4096)}) {
                Printed together = PrintRun(paths, format, helpers, partSize);
                EXPECT_EQ(together.status, alone.status) << helpers << " helpers, parts of " << partSize;
                EXPECT_EQ(together.out, alone.out) << helpers << " helpers, parts of " << partSize;
            }
        }
    }
}

// One large file alone: cut into parts when there are helpers, read whole when there are none.
TEST_F(OutlineRunTest, ALargeFileAloneIsTheSameInPartsAsWhole)
{
    const std::vector<std::string> paths = {m_dir.file("large.cpp")};
    Printed alone = PrintRun(paths, OutlineFormat::Tsv, 0, 4096);
    ASSERT_EQ(alone.status, 0);
    ASSERT_EQ(alone.out.rfind("lines\t", 0), 0u);
    for (int helpers : {1, 2, 5})
        EXPECT_EQ(PrintRun(paths, OutlineFormat::Tsv, helpers, 4096).out, alone.out) << helpers << " helpers";
}

// Large files after the one being printed share one window ahead of the printing; the one being
// printed always goes on.
TEST_F(OutlineRunTest, ManyLargeFilesInARowArePrintedInOrder)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        std::string path = m_dir.file("large" + std::to_string(i) + ".cpp");
        kodrin::test::WriteFileBytes(path, "#define FILE_" + std::to_string(i) + "\n" + LargeSource());
        paths.push_back(path);
    }
    Printed alone = PrintRun(paths, OutlineFormat::Tsv, 0, 1 << 20);
    for (int helpers : {1, 4})
        EXPECT_EQ(PrintRun(paths, OutlineFormat::Tsv, helpers, 300).out, alone.out) << helpers << " helpers";
}

TEST_F(OutlineRunTest, EveryFileUnreadableEndsWithStatusOneAndNothingPrinted)
{
    Printed printed = PrintRun({m_dir.file("missing.c"), m_dir.path()}, OutlineFormat::Tsv, 3, 64);
    EXPECT_EQ(printed.status, 1);
    EXPECT_EQ(printed.out, "");
}

} // namespace
