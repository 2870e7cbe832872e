// Saving where the usual way does not go: the longest legal file name, a path that became a folder,
// a folder the user may not write (the file can still be written in place), and the temporaries
// that saves killed part way left behind.
#include "studio/app/SaveTemporaries.h"
#include "studio/app/Studio.h"
#include "studio/app/TextDocument.h"

#include "kodrin_test.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kodrin::test::FolderEntries;
using kodrin::test::ReadFileBytes;
using kodrin::test::RemoveTree;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

TEST(SaveFile, TheLongestLegalNamesSave)
{
    TempDir dir;
    for (size_t length : {size_t(200), size_t(252), size_t(NAME_MAX)}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        const std::string path = dir.file(name);
        CTextDocument fresh("Text1");
        fresh.ReplaceSelection("new file\n");
        ASSERT_FALSE(fresh.Save(path)) << "a new file";
        WriteFileBytes(path, "old");
        CTextDocument existing(path, "old");
        existing.SelectAll();
        existing.ReplaceSelection("replaced");
        studio::FileError error = existing.Save();
        EXPECT_FALSE(error) << error.message;
        EXPECT_EQ(ReadFileBytes(path), "replaced");
        EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string> {name}));
        RemoveTree(path);
    }
}

TEST(SaveFile, APathThatBecameAFolderIsSaidToBeOne)
{
    TempDir dir;
    const std::string path = dir.file("was-a-file.cpp");
    WriteFileBytes(path, "old");
    CTextDocument document(path, "old");
    document.ReplaceSelection("new ");
    RemoveTree(path);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    studio::FileError error = document.Save();
    EXPECT_EQ(error.code, EISDIR);
    EXPECT_EQ(error.message, "Cannot save " + path + ": it is a folder now");
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(error.message.find("Invalid argument"), std::string::npos);
}

// A writable file in a folder the user may not write: no file can be made beside it, so the save
// says that the folder is the reason, offers the save in place, and that keeps the file itself (its
// inode, its mode) with the new text.
TEST(SaveFile, AFileInAFolderThatTakesNoNewFileCanBeWrittenInPlace)
{
    const std::string folder = studiotest::UnprivilegedFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/kept.cpp";
    int status = studiotest::RunUnprivileged([&] {
        WriteFileBytes(path, "old text that is longer than the new\n");
        if (chmod(path.c_str(), 0640) != 0 || chmod(folder.c_str(), 0555) != 0)
            return 2;
        struct stat before;
        stat(path.c_str(), &before);
        CStudio studio;
        std::string openError;
        auto opened = studio.Open(path, CStudio::OpenAs::Text, false, openError);
        if (!opened)
            return 3;
        auto& document = static_cast<CTextDocument&>(*opened);
        document.SelectAll();
        document.ReplaceSelection("new\n");

        // Without an answer, no: the save fails and says why.
        studio::FileError refused = studio.Save(document);
        if (refused.code != EACCES || !refused.inPlacePossible
            || refused.message
                != "Cannot save " + path + ": its folder " + folder
                    + " is not writable, so no new file can be written there to replace it")
            return 4;
        if (ReadFileBytes(path) != "old text that is longer than the new\n" || !document.IsModified())
            return 5;
        std::string asked;
        studio.SetInPlaceQuestion([&](CDocument&, const std::string& why) {
            asked = why;
            return true;
        });
        if (studio.Save(document) || asked != refused.message)
            return 6;
        struct stat after;
        stat(path.c_str(), &after);
        if (ReadFileBytes(path) != document.Buffer().Save() || document.IsModified())
            return 7;
        if (after.st_ino != before.st_ino || (after.st_mode & 07777) != 0640)
            return 9;
        return FolderEntries(folder) == std::vector<std::string> {"kept.cpp"} ? 0 : 8;
    });
    chmod(folder.c_str(), 0755);
    RemoveTree(folder);
    EXPECT_EQ(status, 0);
}

// The temporary of a save that was killed carries its process's number: the next save or open in
// that folder removes it once that process is gone, and leaves everything else.
TEST(SaveFile, TemporariesOfSavesThatDiedAreRemovedFromTheirFolder)
{
    TempDir dir;
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    pid_t alive = fork();
    if (alive == 0) {
        pause();
        _exit(0);
    }
    const std::string dead = ".main.cpp.kodrin-save-" + std::to_string(gone) + "-a1B2c3";
    const std::string living = ".main.cpp.kodrin-save-" + std::to_string(alive) + "-d4E5f6";
    const std::vector<std::string> others = {
        ".main.cpp.kodrin-save-" + std::to_string(gone) + "-a1B2", // not the unique part's length
        ".main.cpp.kodrin-save-x" + std::to_string(gone) + "-a1B2c3", // not a number
        "main.cpp.kodrin-save-" + std::to_string(gone) + "-a1B2c3", // not hidden
    };
    const std::string deadFolder = ".other.kodrin-save-" + std::to_string(gone) + "-g7H8i9";
    for (const std::string& name : others)
        WriteFileBytes(dir.file(name), "keep");
    ASSERT_EQ(mkdir(dir.file(deadFolder).c_str(), 0755), 0);
    WriteFileBytes(dir.file("main.cpp"), "text");

    auto leftAfter = [&](const std::function<void()>& act) {
        WriteFileBytes(dir.file(dead), "abandoned");
        WriteFileBytes(dir.file(living), "in use");
        act();
        return FolderEntries(dir.path());
    };
    std::vector<std::string> expected = others;
    expected.push_back(deadFolder);
    expected.push_back(living);
    expected.push_back("main.cpp");
    std::sort(expected.begin(), expected.end());

    EXPECT_EQ(leftAfter([&] {
        CTextDocument document(dir.file("main.cpp"), "text");
        document.ReplaceSelection("more ");
        EXPECT_FALSE(document.Save());
    }),
        expected);
    EXPECT_EQ(leftAfter([&] {
        CStudio studio;
        std::string error;
        EXPECT_TRUE(studio.Open(dir.file("main.cpp"), CStudio::OpenAs::Text, false, error)) << error;
    }),
        expected);
    EXPECT_EQ(studio::SaveTemporaryOwner(living), alive);
    EXPECT_EQ(studio::SaveTemporaryOwner("main.cpp"), 0);
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
}

} // namespace
