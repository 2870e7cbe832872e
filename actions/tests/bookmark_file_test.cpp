// The bookmark file from outside: where a document's name may put it, and a save that finds no room.
#include "bookmark_test_support.h"

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace addintest {
namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::WriteFileBytes;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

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
        EXPECT_EQ(FolderEntries(m_dir.path()), (std::vector<std::string> {"BookMarks", "a.cpp"}));
        EXPECT_EQ(FolderEntries(m_dir.file("BookMarks")), c.bookmarkFiles);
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
        HRESULT result = E_FAIL;
        std::vector<std::string> messages = RunCollectingMessages(BMKSAVE, &result);
        if (result != S_OK)
            return 11;
        // The user is told, with the file and the reason: the bookmarks were not saved.
        if (messages.size() != 1 || !Contains(messages[0], bookmarkFile)
            || !Contains(messages[0], "not enough space on the disk"))
            return 12;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(bookmarkFile), before);
    EXPECT_EQ(FolderEntries(m_dir.file("BookMarks")), (std::vector<std::string> {"Main.cpp.bmk"}));

    // With room again the same save goes through.
    ASSERT_EQ(RunCommand(ClickInOutline(BMKSAVE)), S_OK);
    std::vector<int> all = {3};
    for (int line = 10; line <= 30; ++line)
        all.push_back(line);
    EXPECT_EQ(ReadFileBytes(bookmarkFile), BookmarkArchive(all));
}

// A project may hold a link where the save puts its temporary (git keeps links, so a clone plants
// one): the save never writes through it, wherever it points, and the bookmark file is written.
TEST_F(CommandRunTest, ALinkPlantedAsTheTemporaryIsNotWrittenThrough)
{
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("Main.cpp", NumberedLines(10)));
    document->m_buffer.SetBookmark(4);
    const std::string victim = m_dir.file("victim.txt");
    const std::string unmade = m_dir.file("unmade.txt");
    ASSERT_EQ(mkdir(m_dir.file("BookMarks").c_str(), 0755), 0);
    for (const std::string& target : {victim, unmade}) {
        SCOPED_TRACE(target);
        WriteFileBytes(victim, "precious");
        unlink(m_dir.file("BookMarks/Main.cpp.bmk.new").c_str());
        ASSERT_EQ(symlink(target.c_str(), m_dir.file("BookMarks/Main.cpp.bmk.new").c_str()), 0);
        EXPECT_TRUE(RunCollectingMessages(BMKSAVE).empty());
        EXPECT_EQ(ReadFileBytes(victim), "precious");
        EXPECT_NE(access(unmade.c_str(), F_OK), 0);
        EXPECT_EQ(ReadFileBytes(m_dir.file("BookMarks/Main.cpp.bmk")), BookmarkArchive({4}));
        EXPECT_EQ(FolderEntries(m_dir.file("BookMarks")), (std::vector<std::string> {"Main.cpp.bmk"}));
    }
}

// A "BookMarks" that is a link could send the files anywhere the link's author chose: the save
// refuses it and says so, and writes nothing there.
TEST_F(CommandRunTest, ABookmarkFolderThatIsALinkIsRefusedWithAMessage)
{
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("Main.cpp", NumberedLines(10)));
    document->m_buffer.SetBookmark(4);
    const std::string elsewhere = m_dir.file("elsewhere");
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), m_dir.file("BookMarks").c_str()), 0);
    std::vector<std::string> messages = RunCollectingMessages(BMKSAVE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Contains(messages[0], "Main.cpp.bmk")) << messages[0];
    EXPECT_TRUE(Contains(messages[0], "symbolic link")) << messages[0];
    EXPECT_TRUE(FolderEntries(elsewhere).empty());
    EXPECT_EQ(document->m_selection->m_caret.line, 0);
}

// Whatever keeps the save from writing, the user hears of it, with the file and the reason, and
// the old bookmark file stays as it was.
TEST_F(CommandRunTest, ASaveThatCannotWriteSaysWhy)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> block;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder in place of the temporary",
            [](const std::string& dir) {
                ASSERT_EQ(mkdir((dir + "/BookMarks/Main.cpp.bmk.new").c_str(), 0755), 0);
            },
            "Main.cpp.bmk.new"},
        {"a folder in place of the bookmark file",
            [](const std::string& dir) {
                unlink((dir + "/BookMarks/Main.cpp.bmk").c_str());
                ASSERT_EQ(mkdir((dir + "/BookMarks/Main.cpp.bmk").c_str(), 0755), 0);
            },
            "Access is denied"},
        {"a file in place of the folder",
            [](const std::string& dir) {
                kodrin::test::RemoveTree(dir + "/BookMarks");
                WriteFileBytes(dir + "/BookMarks", "");
            },
            "not a folder"},
    };
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("Main.cpp", NumberedLines(10)));
    const std::string bookmarkFile = m_dir.file("BookMarks/Main.cpp.bmk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kodrin::test::RemoveTree(m_dir.file("BookMarks"));
        document->m_buffer.SetBookmark(2);
        ASSERT_TRUE(RunCollectingMessages(BMKSAVE).empty());
        const std::string before = ReadFileBytes(bookmarkFile);
        document->m_buffer.SetBookmark(6);
        c.block(m_dir.path());
        HRESULT result = E_FAIL;
        std::vector<std::string> messages = RunCollectingMessages(BMKSAVE, &result);
        EXPECT_EQ(result, S_OK);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(Contains(messages[0], bookmarkFile)) << messages[0];
        EXPECT_TRUE(Contains(messages[0], c.reason)) << messages[0];
        struct stat st;
        if (stat(bookmarkFile.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            EXPECT_EQ(ReadFileBytes(bookmarkFile), before);
        }
        document->m_buffer.ClearAllBookmarks();
        kodrin::test::RemoveTree(m_dir.file("BookMarks"));
    }
}

// A FIFO in place of the bookmark file would hold the load in its first read until someone wrote
// to it: it is refused with a message. A missing file is still passed over in silence.
TEST_F(CommandRunTest, LoadingAFifoIsRefusedWithAMessage)
{
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("Main.cpp", NumberedLines(10)));
    ASSERT_EQ(mkdir(m_dir.file("BookMarks").c_str(), 0755), 0);
    EXPECT_TRUE(RunCollectingMessages(BMKLOAD).empty());

    ASSERT_EQ(mkfifo(m_dir.file("BookMarks/Main.cpp.bmk").c_str(), 0600), 0);
    int status = RunInChild([&] {
        alarm(20); // a load that waits on the FIFO ends the child with SIGALRM
        std::vector<std::string> messages = RunCollectingMessages(BMKLOAD);
        if (messages.size() != 1 || !Contains(messages[0], m_dir.file("BookMarks/Main.cpp.bmk"))
            || !Contains(messages[0], "not a file"))
            return 1;
        return document->m_buffer.Bookmarks().empty() ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace addintest
