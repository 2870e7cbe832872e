// The bookmark file from outside: where a document's name may put it, and a save that finds no room.
#include "bookmark_test_support.h"

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace addintest {
namespace {

using kodrin::test::ReadFileBytes;

// Whatever the IDE calls the document, its bookmark file is a file of the "BookMarks" folder or none.
TEST_F(CommandRunTest, ABookmarkFileStaysInsideTheBookmarkFolder)
{
    struct Case {
        std::string name;
        std::vector<std::string> bookmarkFiles; // what the folder holds after the save
    };
    const Case cases[] = {
        {"", {}},
        {".", {}},
        {"..", {}},
        {"..\\escaped.cpp", {}},
        {"sub/escaped.cpp", {}},
        {"C:\\escaped.cpp", {}},
        {"/tmp/escaped.cpp", {}},
        {std::string("a\0/../b.cpp", 11), {"a.bmk"}}, // the name the IDE gives ends at a NUL
        {"..a.cpp", {"..a.cpp.bmk"}},
        {"with space.cpp", {"with space.cpp.bmk"}},
    };
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("a.cpp", "a\nb\nc\n"));
    document->m_buffer.SetBookmark(2);
    for (const Case& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        kodrin::test::RemoveTree(m_dir.file("BookMarks"));
        document->m_name = c.name;
        EXPECT_EQ(RunCommand(ClickInOutline(BMKSAVE)), S_OK);
        EXPECT_EQ(DirectoryEntries(m_dir.path()), (std::vector<std::string> {"BookMarks", "a.cpp"}));
        EXPECT_EQ(DirectoryEntries(m_dir.file("BookMarks")), c.bookmarkFiles);
    }
}

// A save past the file size limit fails inside the run, which ends quietly as every failed action
// does; the old bookmark file is untouched and no half-written file is left beside it.
TEST_F(CommandRunTest, ASaveWithNoRoomKeepsTheOldBookmarkFile)
{
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("Main.cpp", NumberedLines(40)));
    const std::string bookmarkFile = m_dir.file("BookMarks/Main.cpp.bmk");
    document->m_buffer.SetBookmark(3);
    ASSERT_EQ(RunCommand(ClickInOutline(BMKSAVE)), S_OK);
    const std::string before = ReadFileBytes(bookmarkFile);
    ASSERT_EQ(before, BookmarkArchive({3}));

    for (int line = 10; line <= 30; ++line)
        document->m_buffer.SetBookmark(line);
    int status = RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit {before.size(), before.size()};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        return RunCommand(ClickInOutline(BMKSAVE)) == S_OK ? 0 : 11;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(bookmarkFile), before);
    EXPECT_EQ(DirectoryEntries(m_dir.file("BookMarks")), (std::vector<std::string> {"Main.cpp.bmk"}));

    // With room again the same save goes through.
    ASSERT_EQ(RunCommand(ClickInOutline(BMKSAVE)), S_OK);
    std::vector<int> all = {3};
    for (int line = 10; line <= 30; ++line)
        all.push_back(line);
    EXPECT_EQ(ReadFileBytes(bookmarkFile), BookmarkArchive(all));
}

} // namespace
} // namespace addintest
