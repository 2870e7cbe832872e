// ShellExecute hands its target to the first xdg-open on PATH, as one argument and never through a
// shell. Each test puts a stand-in opener first on PATH that records what it was given.
#include <winbase.h>
#include <winuser.h>

#include <shellapi.h>

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

INT_PTR Code(HINSTANCE result)
{
    return reinterpret_cast<INT_PTR>(result);
}

class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* path = getenv("PATH");
        m_oldPath = path ? path : "";
        setenv("RECORD_DIR", m_record.path().c_str(), 1);
        UsePath(m_bin.path() + ":" + m_oldPath);
    }
    void TearDown() override { setenv("PATH", m_oldPath.c_str(), 1); }

    void UsePath(const std::string& path) { setenv("PATH", path.c_str(), 1); }

    // A stand-in opener in `dir`: a shell script with `body` after the lines that record its
    // argument count, its first argument and its working directory.
    static void WriteOpener(const std::string& dir, const std::string& body, mode_t mode = 0700)
    {
        std::string path = dir + "/xdg-open";
        WriteFileBytes(path,
            "#!/bin/sh\n"
            "printf '%s' \"$#\" > \"$RECORD_DIR/count\"\n"
            "printf '%s' \"$1\" > \"$RECORD_DIR/arg\"\n"
            "pwd > \"$RECORD_DIR/cwd\"\n"
                + body);
        chmod(path.c_str(), mode);
    }

    bool OpenerRan() const { return Exists(m_record.file("count")); }
    std::string Recorded(const char* name) const
    {
        std::string path = m_record.file(name);
        return Exists(path) ? ReadFileBytes(path) : std::string();
    }

    TempDir m_bin;
    TempDir m_record;
    std::string m_oldPath;
};

TEST_F(ShellExecuteTest, TheTargetReachesTheOpenerAsOneArgumentUninterpreted)
{
    WriteOpener(m_bin.path(), "exit 0\n");
    TempDir work;
    const char* targets[] = {
        "https://example.com/a page with spaces",
        "mailto:someone@example.com?subject=Hello&body=two words",
        "it's a \"quoted\" name",
        "a; touch semicolon-ran",
        "$(touch substitution-ran)",
        "`touch backquote-ran`",
        "* ? [a] ~ | > out & \\ \t tab",
        "C:\\Program Files\\Kodrin\\readme.txt",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        EXPECT_GT(
            Code(ShellExecuteA(nullptr, "open", target, nullptr, work.path().c_str(), SW_SHOWNORMAL)), 32);
        EXPECT_EQ(Recorded("count"), "1");
        EXPECT_EQ(Recorded("arg"), target);
    }
    EXPECT_FALSE(Exists(work.file("semicolon-ran")));
    EXPECT_FALSE(Exists(work.file("substitution-ran")));
    EXPECT_FALSE(Exists(work.file("backquote-ran")));
    EXPECT_FALSE(Exists(work.file("out")));
}

TEST_F(ShellExecuteTest, ATargetBeginningWithADashIsNeverAnOptionOfTheOpener)
{
    WriteOpener(m_bin.path(), "exit 0\n");
    TempDir work;
    const std::pair<const char*, const char*> cases[] = {
        {"--help", "./--help"},
        {"-x file.txt", "./-x file.txt"},
        {"a-b.txt", "a-b.txt"},
    };
    for (const auto& [target, handed] : cases) {
        SCOPED_TRACE(target);
        EXPECT_GT(
            Code(ShellExecuteA(nullptr, "open", target, nullptr, work.path().c_str(), SW_SHOWNORMAL)), 32);
        EXPECT_EQ(Recorded("count"), "1");
        EXPECT_EQ(Recorded("arg"), handed);
    }
}

TEST_F(ShellExecuteTest, RunsInTheGivenDirectoryOrRefusesOneThatIsNot)
{
    WriteOpener(m_bin.path(), "exit 0\n");
    TempDir work;
    ASSERT_GT(
        Code(ShellExecuteA(nullptr, "open", "notes.txt", nullptr, work.path().c_str(), SW_SHOWNORMAL)), 32);
    char real[4096];
    ASSERT_TRUE(realpath(work.path().c_str(), real));
    EXPECT_EQ(Recorded("cwd"), std::string(real) + "\n");

    unlink(m_record.file("count").c_str());
    EXPECT_EQ(Code(ShellExecuteA(
                  nullptr, "open", "notes.txt", nullptr, work.file("missing").c_str(), SW_SHOWNORMAL)),
        SE_ERR_PNF);
    EXPECT_FALSE(OpenerRan());
}

TEST_F(ShellExecuteTest, OpenIsTheOnlyVerb)
{
    WriteOpener(m_bin.path(), "exit 0\n");
    struct Case {
        const char* verb;
        bool opens;
    } cases[] = {{nullptr, true}, {"", true}, {"open", true}, {"OPEN", true}, {"edit", false},
        {"print", false}, {"explore", false}, {"opener", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb ? c.verb : "(null)");
        unlink(m_record.file("count").c_str());
        INT_PTR result
            = Code(ShellExecuteA(nullptr, c.verb, "https://example.com/", nullptr, nullptr, SW_SHOWNORMAL));
        if (c.opens) {
            EXPECT_GT(result, 32);
        } else {
            EXPECT_EQ(result, SE_ERR_NOASSOC);
        }
        EXPECT_EQ(OpenerRan(), c.opens);
    }
}

TEST_F(ShellExecuteTest, AnEmptyTargetIsNotHandedOn)
{
    WriteOpener(m_bin.path(), "exit 0\n");
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOWNORMAL)), SE_ERR_FNF);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, SW_SHOWNORMAL)), SE_ERR_FNF);
    EXPECT_FALSE(OpenerRan());
}

TEST_F(ShellExecuteTest, AMissingOpenerIsFileNotFound)
{
    TempDir empty;
    UsePath(empty.path());
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "https://example.com/", nullptr, nullptr, SW_SHOWNORMAL)),
        SE_ERR_FNF);
}

TEST_F(ShellExecuteTest, AnOpenerThatCannotRunIsAnError)
{
    // Not executable at all; executable but no program (no #! line, not a binary).
    WriteOpener(m_bin.path(), "exit 0\n", 0600);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "https://example.com/", nullptr, nullptr, SW_SHOWNORMAL)),
        SE_ERR_ACCESSDENIED);
    EXPECT_FALSE(OpenerRan());

    std::string path = m_bin.file("xdg-open");
    WriteFileBytes(path, "printf '%s' ran > \"$RECORD_DIR/count\"\n");
    chmod(path.c_str(), 0700);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "https://example.com/", nullptr, nullptr, SW_SHOWNORMAL)),
        ERROR_BAD_FORMAT);
    EXPECT_FALSE(OpenerRan());
}

TEST_F(ShellExecuteTest, AnOpenerThatMayNotRunIsPassedOverForALaterOne)
{
    TempDir later;
    WriteOpener(m_bin.path(), "exit 7\n", 0600);
    WriteOpener(later.path(), "exit 0\n");
    UsePath(m_bin.path() + ":" + later.path());
    EXPECT_GT(
        Code(ShellExecuteA(nullptr, "open", "https://example.com/", nullptr, nullptr, SW_SHOWNORMAL)), 32);
    EXPECT_EQ(Recorded("arg"), "https://example.com/");
}

TEST_F(ShellExecuteTest, AFailingOpenerIsAnError)
{
    struct Case {
        const char* body;
        INT_PTR result;
    } cases[] = {
        {"exit 1\n", SE_ERR_NOASSOC}, // xdg-open: bad arguments
        {"exit 2\n", SE_ERR_FNF}, // the file does not exist
        {"exit 3\n", SE_ERR_NOASSOC}, // no program for it
        {"exit 4\n", SE_ERR_NOASSOC}, // the program failed
        {"kill -9 $$\n", SE_ERR_NOASSOC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        WriteOpener(m_bin.path(), c.body);
        EXPECT_EQ(
            Code(ShellExecuteA(nullptr, "open", "/no/such/file", nullptr, nullptr, SW_SHOWNORMAL)), c.result);
        EXPECT_EQ(Recorded("arg"), "/no/such/file");
    }
}

TEST_F(ShellExecuteTest, AnOpenerStillRunningHasStartedAndIsReapedWhenItEnds)
{
    // Some openers stay until the program they start ends; the caller must not wait for that.
    WriteOpener(m_bin.path(), "printf '%s' $$ > \"$RECORD_DIR/pid\"\nexec /bin/sleep 600\n");
    ASSERT_GT(
        Code(ShellExecuteA(nullptr, "open", "https://example.com/", nullptr, nullptr, SW_SHOWNORMAL)), 32);

    // The pid is written before the opener sleeps; wait until it is there.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Recorded("pid").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pid_t pid = static_cast<pid_t>(std::stol("0" + Recorded("pid")));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, 0), 0) << "the opener should still be running";

    // Once it ends, something must collect it: a zombie still answers kill(pid, 0).
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
