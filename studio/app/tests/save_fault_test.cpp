// Saving a text document when things go wrong: the saving process killed at any instant leaves the
// old file or the new one and nothing in between; a full disk fails the save with the text and its
// modified flag kept and the file as it was; and the studio itself, past its file size limit, says
// so and goes on with the document still unsaved.
#include "studio/app/TextDocument.h"
#include "studio_process.h"

#include "kodrin_test.h"
#include "kodrin_test_filesystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kodrin::test::FolderEntries;
using kodrin::test::RandomSeed;
using kodrin::test::ReadFileBytes;
using kodrin::test::RemoveTree;
using kodrin::test::RunInChild;
using kodrin::test::SeedNote;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

// Kills of a saving process; each lands at a random instant from before its save to after it.
constexpr int kKills = 400;

std::string Source(const char* word, int lines)
{
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += "int " + std::string(word) + std::to_string(i) + " = " + std::to_string(i * 7) + ";\n";
    return text;
}

TEST(SaveFaults, ASaveKilledAtAnyInstantLeavesTheOldOrTheNewFile)
{
    TempDir dir;
    const std::string path = dir.file("main.cpp");
    // Two versions of different lengths, saved in turn, so that every save changes the file.
    const std::string shorter = Source("short", 1500), longer = Source("longer_name", 6000);
    WriteFileBytes(path, shorter);
    CTextDocument holdsShorter(path, shorter), holdsLonger(path, longer);
    ASSERT_EQ(holdsShorter.Buffer().Save(), shorter);
    ASSERT_EQ(holdsLonger.Buffer().Save(), longer);

    // How long a whole save takes in a child, so that the kills spread over all of it. Only the
    // spread depends on it; no result does.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunInChild([&] { return holdsLonger.Save() ? 1 : 0; }), 0);
    auto runTime
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(ReadFileBytes(path), longer);

    const unsigned seed = RandomSeed();
    SCOPED_TRACE(SeedNote(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delayMicroseconds(0, runTime.count() * 6 / 5 + 100);

    bool onDiskIsLonger = true;
    int finished = 0, killedWhileWriting = 0;
    for (int i = 1; i <= kKills; ++i) {
        CTextDocument& saving = onDiskIsLonger ? holdsShorter : holdsLonger;
        const std::string& next = onDiskIsLonger ? shorter : longer;
        fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            _exit(saving.Save() ? 1 : 0);
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);

        const std::string found = ReadFileBytes(path);
        ASSERT_TRUE(found == shorter || found == longer) << "kill " << i << ": " << found.size() << " bytes";
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "kill " << i;
            ASSERT_EQ(found, next) << "a save that finished is on disk, kill " << i;
            ++finished;
        }
        onDiskIsLonger = found == longer;
        // A killed save may leave its temporary beside the file, never anything else.
        for (const std::string& name : FolderEntries(dir.path())) {
            if (name == "main.cpp")
                continue;
            ASSERT_EQ(name.rfind(".main.cpp.", 0), 0u) << "kill " << i << " left " << name;
            RemoveTree(dir.file(name));
            ++killedWhileWriting;
        }
    }
    // The file the last kill left opens as a document of either version whole.
    CTextDocument reopened(path, ReadFileBytes(path));
    EXPECT_EQ(reopened.Buffer().Save(), onDiskIsLonger ? longer : shorter);
    RecordProperty("save_time_us", static_cast<int>(runTime.count()));
    RecordProperty("saves_that_finished", finished);
    RecordProperty("kills_while_writing", killedWhileWriting);
}

constexpr int kNoNamespace = 77;

// In a child: a document saved on a small file system, which then fills up. Returns 0 when the
// failing save kept everything and the save went through once there was room.
int SaveOnAFullFileSystem(const std::string& mountPoint)
{
    if (!kodrin::test::EnterPrivateMountNamespace()
        || !kodrin::test::MountSmallFileSystem(mountPoint, 256 * 1024))
        return kNoNamespace;
    const std::string path = mountPoint + "/main.cpp";
    const std::string before = Source("kept", 200);
    WriteFileBytes(path, before);
    CTextDocument document(path, before);
    document.SetCaret({200, 0});
    const std::string added = Source("added", 2000);
    document.ReplaceSelection(added);
    const std::string edited = document.Buffer().Save();
    if (edited != before + added)
        return 10;
    const std::string filler = mountPoint + "/filler";
    if (!kodrin::test::FillFileSystem(filler))
        return 11;

    studio::FileError error = document.Save();
    if (error.code != ENOSPC || error.message.find("main.cpp") == std::string::npos)
        return 12;
    if (!document.IsModified() || document.Buffer().Save() != edited || document.Path() != path)
        return 13;
    if (ReadFileBytes(path) != before)
        return 14;
    std::vector<std::string> entries = FolderEntries(mountPoint);
    if (entries.size() != 2)
        return 15; // the file and the filler: the temporary is gone

    // Once there is room, the same save goes through.
    unlink(filler.c_str());
    if (document.Save())
        return 16;
    return !document.IsModified() && ReadFileBytes(path) == edited ? 0 : 17;
}

TEST(SaveFaults, AFullDiskFailsTheSaveAndKeepsTheTextAndTheFile)
{
    TempDir base;
    const std::string mountPoint = base.file("small");
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
    int status = RunInChild([&] {
        try {
            return SaveOnAFullFileSystem(mountPoint);
        } catch (const std::exception&) {
            return 30; // a file the test reads or writes itself
        }
    });
    if (status == kNoNamespace)
        GTEST_SKIP() << "no mount namespace for a small file system here";
    EXPECT_EQ(status, 0);
}

// The studio itself, with a file size limit below what the save needs: a write past the limit
// must fail the save (the limit's signal ends a process that does not ignore it), and the studio
// goes on with the text unsaved.
TEST(SaveFaults, TheStudioPastItsFileSizeLimitKeepsTheDocumentUnsaved)
{
    TempDir dir;
    const std::string path = dir.file("limited.txt");
    // Large beside the studio's own hives, which it writes under the same limit.
    const std::string before = Source("limit", 4000);
    WriteFileBytes(path, before);
    const std::string more(3000, 'x');
    const std::string script = "open " + path
        + "\n"
          "key ctrl+end\n"
          "type "
        + more
        + "\n"
          "expect modified yes\n"
          "key ctrl+s\n"
          "expect window Kodrin Studio\n"
          "answer OK\n"
          "expect modified yes\n"
          "expect caret 4001:3001\n"
          "quit\n"
          "answer No\n";
    const std::string scriptPath = dir.file("script.txt");
    WriteFileBytes(scriptPath, script);

    // The limit holds for the studio the test starts, not for the test: only the soft limit is
    // lowered, and raised again afterwards.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit lowered {before.size() + 1000, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    studiotest::StudioRun run = studiotest::RunStudio({"--script", scriptPath});
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(FolderEntries(dir.path()).size(), 2u) << "the file and the script: no temporary is left";
}

} // namespace
