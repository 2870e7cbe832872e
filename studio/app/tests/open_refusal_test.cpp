// What the studio will not open, and how it says so: a FIFO or a device in place of a file (on the
// command line, from a script and from the Open dialog) is refused before anything waits on it,
// and so is a file that does not fit in the memory there is, the other documents kept.
#include "studio_process.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;
using studiotest::RunScript;
using studiotest::StudioRun;

class OpenRefusal : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mkfifo(m_fifo.c_str(), 0600), 0); }

    TempDir m_dir;
    std::string m_fifo = m_dir.file("pipe.cpp");
};

TEST_F(OpenRefusal, AFifoOnTheCommandLineIsRefusedAndTheOthersOpen)
{
    WriteFileBytes(m_dir.file("a.cpp"), "int a;\n");
    StudioRun run
        = RunScript(m_dir.file("script.txt"), "expect document a.cpp\nquit\n", {m_fifo, m_dir.file("a.cpp")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Cannot open " + m_fifo + ": it is a FIFO, not a file"), std::string::npos)
        << run.output;
}

TEST_F(OpenRefusal, AScriptThatOpensAFifoFailsWithTheReason)
{
    StudioRun run = RunScript(m_dir.file("script.txt"), "open " + m_fifo + "\nquit\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("script.txt:1: open " + m_fifo), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("it is a FIFO, not a file"), std::string::npos) << run.output;

    StudioRun device = RunScript(m_dir.file("script.txt"), "open /dev/zero\nquit\n");
    EXPECT_EQ(device.exitCode, 1);
    EXPECT_NE(device.output.find("Cannot open /dev/zero: it is a device, not a file"), std::string::npos)
        << device.output;
}

TEST_F(OpenRefusal, TheOpenDialogSaysAFifoIsNoFile)
{
    StudioRun run = RunScript(m_dir.file("script.txt"),
        "key ctrl+o\n"
        "expect window Open\n"
        "type "
            + m_fifo
            + "\n"
              "key enter\n"
              "expect window Kodrin Studio\n"
              "answer OK\n"
              "expect document none\n"
              "quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

#if !defined(__SANITIZE_ADDRESS__)
// A file of line feeds costs the studio tens of bytes a byte. Under a limit on its address space
// (which the sanitizer's shadow memory does not fit under), it is refused from the command line and
// from the Open dialog with a message, and the studio goes on with the document it has.
TEST_F(OpenRefusal, AFileTooLargeForMemoryIsRefusedAndTheOthersStay)
{
    const std::string feeds = m_dir.file("feeds.txt");
    WriteFileBytes(feeds, std::string(32 << 20, '\n'));
    WriteFileBytes(m_dir.file("a.cpp"), "int a;\n");
    WriteFileBytes(m_dir.file("script.txt"),
        "expect document a.cpp\n"
        "type x\n"
        "key ctrl+o\n"
        "type "
            + feeds
            + "\n"
              "key enter\n"
              "expect window Kodrin Studio\n"
              "answer OK\n"
              "expect document a.cpp\n"
              "expect modified yes\n"
              "quit\n"
              "answer No\n");
    StudioRun run = studiotest::RunStudio(
        {"--script", m_dir.file("script.txt"), m_dir.file("a.cpp"), feeds}, {}, "", 256ull << 20);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(
        run.output.find("Cannot open " + feeds + ": there is not enough memory for it"), std::string::npos)
        << run.output;
}
#endif

} // namespace
