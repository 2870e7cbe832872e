// A bookmark save killed at any instant leaves the old bookmark file or the new one, never a torn one.
#include "bookmark_test_support.h"

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace addintest {
namespace {

using kodrin::test::RandomSeed;
using kodrin::test::ReadFileBytes;
using kodrin::test::SeedNote;

constexpr int kIterations = 300;

// Two bookmark lists of different lengths, saved in turn, so that every save changes the file.
const std::vector<int> kFew = {4};
const std::vector<int> kMany = {2, 5, 9, 14, 20, 27, 33, 38};

void SetBookmarks(CFakeDocument* document, const std::vector<int>& lines)
{
    document->m_buffer.ClearAllBookmarks();
    for (int line : lines)
        document->m_buffer.SetBookmark(line);
}

TEST_F(CommandRunTest, AKilledBookmarkSaveLeavesTheOldOrTheNewFile)
{
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("Main.cpp", NumberedLines(40)));
    const std::string bookmarkFile = m_dir.file("BookMarks/Main.cpp.bmk");
    const std::string few = BookmarkArchive(kFew), many = BookmarkArchive(kMany);
    SetBookmarks(document, kFew);
    ASSERT_EQ(RunCommand(ClickInOutline(BMKSAVE)), S_OK);
    ASSERT_EQ(ReadFileBytes(bookmarkFile), few);

    // How long a whole run takes in a child, so that the kills spread from before its save to after
    // it. Only the spread depends on it; no result does.
    SetBookmarks(document, kMany);
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunInChild([&] { return RunCommand(ClickInOutline(BMKSAVE)) == S_OK ? 0 : 1; }), 0);
    auto runTime
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(ReadFileBytes(bookmarkFile), many);

    const unsigned seed = RandomSeed();
    SCOPED_TRACE(SeedNote(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delayMicroseconds(0, runTime.count() * 6 / 5 + 100);

    bool holdsMany = true;
    int finished = 0;
    for (int i = 1; i <= kIterations; ++i) {
        SetBookmarks(document, holdsMany ? kFew : kMany);
        const std::string& next = holdsMany ? few : many;
        fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            _exit(RunCommand(ClickInOutline(BMKSAVE)) == S_OK ? 0 : 1);
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);

        const std::string found = ReadFileBytes(bookmarkFile);
        ASSERT_TRUE(found == few || found == many) << "iteration " << i << ": " << found.size() << " bytes";
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "iteration " << i;
            ASSERT_EQ(found, next) << "a save that finished is on disk, iteration " << i;
            ++finished;
        }
        holdsMany = found == many;
    }
    // The file the last kill left loads into a document whole.
    CFakeDocument* fresh = m_app->OpenTextDocument(m_dir.file("Main.cpp"));
    ASSERT_EQ(RunCommand(ClickInOutline(BMKLOAD)), S_OK);
    EXPECT_EQ(fresh->m_buffer.Bookmarks(), holdsMany ? kMany : kFew);
    RecordProperty("run_time_us", static_cast<int>(runTime.count()));
    RecordProperty("saves_that_finished", finished);
}

} // namespace
} // namespace addintest
