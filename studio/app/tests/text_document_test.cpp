// Editing a text document: the caret and selection, replacing, deleting, undo, bookmarks and
// saving to disk.
#include "studio/app/TextDocument.h"

#include "kodrin_test.h"
#include "kodrin_test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

using kodrin::test::FolderEntries;
using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(TextDocument, ReplacingTheSelectionLeavesTheCaretAfterTheText)
{
    struct Case {
        TextPosition anchor, caret;
        const char* text;
        const char* result;
        TextPosition after;
    };
    const Case cases[] = {
        {{0, 2}, {0, 2}, "XY", "abXYcdef\r\nghi", {0, 4}}, // at the caret
        {{0, 1}, {0, 4}, "-", "a-ef\r\nghi", {0, 2}}, // over a selection
        {{1, 1}, {0, 4}, "", "abcdhi", {0, 4}}, // selection made upwards, across lines
        {{0, 0}, {0, 0}, "1\r\n2\r\n", "1\r\n2\r\nabcdef\r\nghi", {2, 0}},
    };
    for (const Case& c : cases) {
        CTextDocument document("/t", "abcdef\r\nghi");
        document.Select(c.anchor, c.caret);
        document.ReplaceSelection(c.text);
        EXPECT_EQ(document.Buffer().Save(), c.result) << c.text;
        EXPECT_EQ(document.Caret(), c.after) << c.text;
        EXPECT_FALSE(document.HasSelection());
        EXPECT_TRUE(document.IsModified());
    }
}

TEST(TextDocument, BackspaceAndDeleteJoinLinesAtTheirEnds)
{
    CTextDocument document("/t", "ab\ncd\n");
    document.SetCaret({1, 0});
    document.DeleteBackward();
    EXPECT_EQ(document.Buffer().Save(), "abcd\n");
    EXPECT_EQ(document.Caret(), (TextPosition {0, 2}));
    document.SetCaret({0, 4});
    document.DeleteForward();
    EXPECT_EQ(document.Buffer().Save(), "abcd");
    // At the very start and end there is nothing to take.
    document.SetCaret({0, 0});
    document.DeleteBackward();
    document.SetCaret({0, 4});
    document.DeleteForward();
    EXPECT_EQ(document.Buffer().Save(), "abcd");
}

// Under UTF-8 Backspace and Delete take a whole character, a caret set inside one goes to its
// start, and a typed character of several bytes is typing like any other.
TEST(TextDocument, Utf8IsDeletedByCharacter)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    CTextDocument document("/t", "a\xC3\xA9\xE2\x82\xAC\xFF\xE2\x82z\n");
    document.SetCaret({0, 4});
    EXPECT_EQ(document.Caret(), (TextPosition {0, 3}));
    document.Select({0, 2}, {0, 5});
    EXPECT_EQ(document.SelectionStart(), (TextPosition {0, 1}));
    EXPECT_EQ(document.SelectionEnd(), (TextPosition {0, 3}));
    document.SetCaret({0, 6});
    document.DeleteBackward();
    EXPECT_EQ(document.Buffer().Save(), "a\xC3\xA9\xFF\xE2\x82z\n");
    document.DeleteBackward();
    EXPECT_EQ(document.Buffer().Save(), "a\xFF\xE2\x82z\n");
    document.DeleteForward();
    EXPECT_EQ(document.Buffer().Save(), "a\xE2\x82z\n");
    document.DeleteForward();
    EXPECT_EQ(document.Buffer().Save(), "az\n");
    // Two characters typed one after the other undo as one word.
    document.ReplaceSelection("\xC3\xBC");
    document.ReplaceSelection("\xE2\x82\xAC");
    EXPECT_EQ(document.Buffer().Save(), "a\xC3\xBC\xE2\x82\xACz\n");
    document.Undo();
    EXPECT_EQ(document.Buffer().Save(), "az\n");
}

TEST(TextDocument, UndoTakesBackTypedWordsAndEditsInTurn)
{
    CTextDocument document("/t", "x\n");
    for (char c : std::string("abc"))
        document.ReplaceSelection(std::string(1, c));
    document.ReplaceSelection("\n");
    document.SelectLine(0);
    document.ReplaceSelection("whole");
    EXPECT_EQ(document.Buffer().Save(), "wholex\n");

    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.Buffer().Save(), "abc\nx\n");
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.Buffer().Save(), "abcx\n");
    ASSERT_TRUE(document.Undo()); // the three typed letters go together
    EXPECT_EQ(document.Buffer().Save(), "x\n");
    EXPECT_FALSE(document.Undo());
    ASSERT_TRUE(document.Redo());
    ASSERT_TRUE(document.Redo());
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(document.Buffer().Save(), "wholex\n");
    EXPECT_FALSE(document.Redo());
    // A new edit ends what could be redone.
    document.Undo();
    document.ReplaceSelection("!");
    EXPECT_FALSE(document.CanRedo());
}

TEST(TextDocument, UndoGivesBackErasedTextByteForByte)
{
    // Mixed line ends, a lone CR inside a line and bytes of no encoding: what an erase took comes
    // back as it was, not as the document's usual line end.
    const std::string text = "a\nb\r\nx\ry\xFF\n\r\nlast";
    const TextPosition spans[][2] = {{{0, 0}, {4, 4}}, {{0, 1}, {2, 3}}, {{2, 0}, {3, 0}}, {{1, 1}, {4, 0}}};
    for (const auto& span : spans) {
        CTextDocument document("/t", text);
        document.Select(span[0], span[1]);
        document.DeleteBackward();
        document.ReplaceSelection("typed\r\nover");
        EXPECT_TRUE(document.Undo());
        EXPECT_TRUE(document.Undo());
        EXPECT_EQ(document.Buffer().Save(), text) << span[0].line << ":" << span[0].column;
        EXPECT_TRUE(document.Redo());
        EXPECT_TRUE(document.Redo());
        EXPECT_TRUE(document.Undo());
        EXPECT_TRUE(document.Undo());
        EXPECT_EQ(document.Buffer().Save(), text) << span[0].line << ":" << span[0].column;
    }
}

TEST(TextDocument, SelectLineTakesItsLineEndExceptOnTheLastLine)
{
    CTextDocument document("/t", "one\ntwo");
    document.SelectLine(0);
    EXPECT_EQ(document.SelectedText(), "one\r\n");
    document.SelectLine(1);
    EXPECT_EQ(document.SelectedText(), "two");
    document.SelectAll();
    EXPECT_EQ(document.SelectedText(), "one\r\ntwo");
}

TEST(TextDocument, BookmarkWalksWrapAndStayPutWithoutAny)
{
    CTextDocument document("/t", std::string(10, '\n'));
    document.SetCaret({4, 0});
    EXPECT_FALSE(document.GoToNextBookmark());
    EXPECT_FALSE(document.GoToPreviousBookmark());
    EXPECT_EQ(document.Caret(), (TextPosition {4, 0}));
    document.ToggleBookmark(2);
    document.ToggleBookmark(7);
    ASSERT_TRUE(document.GoToNextBookmark());
    EXPECT_EQ(document.Caret().line, 7);
    ASSERT_TRUE(document.GoToNextBookmark());
    EXPECT_EQ(document.Caret().line, 2);
    ASSERT_TRUE(document.GoToPreviousBookmark());
    EXPECT_EQ(document.Caret().line, 7);
    document.ToggleBookmark(7);
    EXPECT_FALSE(document.HasBookmark(7));
}

TEST(TextDocument, SaveWritesTheBytesAndKeepsThePermissions)
{
    TempDir dir;
    std::string path = dir.file("kept.cpp");
    WriteFileBytes(path, "one\r\ntwo\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    CTextDocument document(path, ReadFileBytes(path));
    document.SetCaret({1, 3});
    document.ReplaceSelection("!");
    ASSERT_FALSE(document.Save()) << "saving failed";
    EXPECT_EQ(ReadFileBytes(path), "one\r\ntwo!\n");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_FALSE(document.IsModified());
    // No temporary file is left beside it.
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string> {"kept.cpp"}));
}

TEST(TextDocument, SaveFollowsALinkAndKeepsIt)
{
    TempDir dir;
    std::string target = dir.file("target.h");
    std::string link = dir.file("link.h");
    WriteFileBytes(target, "old");
    ASSERT_EQ(symlink("target.h", link.c_str()), 0);
    CTextDocument document(link, "old");
    document.SelectAll();
    document.ReplaceSelection("new");
    ASSERT_FALSE(document.Save());
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes(target), "new");
}

TEST(TextDocument, AFailedSaveKeepsTheFileAndTheTextInMemory)
{
    TempDir dir;
    std::string readOnly = dir.file("locked.cpp");
    WriteFileBytes(readOnly, "on disk");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    CTextDocument locked(readOnly, "on disk");
    EXPECT_TRUE(locked.IsReadOnly());
    locked.SetCaret({0, 7});
    locked.ReplaceSelection(" and more");
    studio::FileError error = locked.Save();
    EXPECT_EQ(error.code, EACCES);
    EXPECT_NE(error.message.find("locked.cpp"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(readOnly), "on disk");
    EXPECT_EQ(ModeOf(readOnly), 0444u);
    EXPECT_TRUE(locked.IsModified());
    EXPECT_EQ(locked.Buffer().Save(), "on disk and more");

    // A folder that went away: the write itself fails.
    std::string gone = dir.path() + "/gone";
    ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
    CTextDocument orphan(gone + "/a.cpp", "text");
    orphan.ReplaceSelection("more ");
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    EXPECT_TRUE(static_cast<bool>(orphan.Save()));
    EXPECT_TRUE(orphan.IsModified());
    EXPECT_EQ(orphan.Path(), gone + "/a.cpp");

    // Opened read-only, even a writable file is not written over.
    std::string writable = dir.file("open-read-only.cpp");
    WriteFileBytes(writable, "x");
    CTextDocument asked(writable, "x");
    asked.SetOpenedReadOnly(true);
    asked.ReplaceSelection("y");
    EXPECT_EQ(asked.Save().code, EACCES);
    EXPECT_EQ(ReadFileBytes(writable), "x");
}

TEST(TextDocument, SavingANewDocumentGivesItItsFile)
{
    TempDir dir;
    CTextDocument document("Text1");
    EXPECT_EQ(document.Name(), "Text1");
    EXPECT_TRUE(static_cast<bool>(document.Save())); // no file name yet
    document.ReplaceSelection("hello\n");
    ASSERT_FALSE(document.Save(dir.file("hello.txt")));
    EXPECT_EQ(document.Name(), "hello.txt");
    EXPECT_EQ(document.Path(), dir.file("hello.txt"));
    EXPECT_EQ(ReadFileBytes(dir.file("hello.txt")), "hello\r\n");
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(ModeOf(dir.file("hello.txt")), 0666u & ~mask);
}

} // namespace
