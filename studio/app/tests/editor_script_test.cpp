// The editor driven by scripts, as a person would use it: open, type and save (bytes and
// permissions checked), read-only files, bookmarks, going to a line, a new document, a picture,
// closing with unsaved changes; and scripts whose expectations fail.
#include "studio_process.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;
using studiotest::CountPixels;
using studiotest::ModeOf;
using studiotest::RunScript;
using studiotest::StudioRun;

class EditorScript : public ::testing::Test {
protected:
    StudioRun Run(
        const std::string& script, const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        StudioRun run = RunScript(m_dir.file("script.txt"), script, {}, environment);
        return run;
    }
    std::string File(const std::string& name) const { return m_dir.file(name); }

    TempDir m_dir;
};

std::string Lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST_F(EditorScript, OpenTypeAndSaveKeepsTheBytesAndThePermissions)
{
    WriteFileBytes(File("a.cpp"), "int a;\r\nint b;\r\n");
    ASSERT_EQ(chmod(File("a.cpp").c_str(), 0640), 0);
    StudioRun run = Run("open " + File("a.cpp")
        + "\n"
          "expect document a.cpp\n"
          "expect modified no\n"
          "key down end\n"
          "type \" // b\"\n"
          "key enter\n"
          "type int c;\n"
          "expect modified yes\n"
          "expect caret 3:7\n"
          "expect text #2002 Ln 3, Col 7\n"
          "expect text #2003 Modified\n"
          "key ctrl+s\n"
          "expect modified no\n"
          "expect text #2003\n"
          "quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadFileBytes(File("a.cpp")), "int a;\r\nint b; // b\r\nint c;\r\n");
    EXPECT_EQ(ModeOf(File("a.cpp")), 0640u);
}

// Under a UTF-8 locale a file of every byte value, of broken, overlong and surrogate sequences and
// of every line end, edited in one line and saved, keeps every byte the edit did not touch.
TEST_F(EditorScript, AUtf8FileKeepsEveryByteItsEditDidNotTouch)
{
    std::string rest;
    for (int b = 0; b < 256; ++b) {
        if (b != '\n')
            rest += static_cast<char>(b);
        if (b % 16 == 15)
            rest += '\n';
    }
    rest += "overlong \xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF\r\n"
            "surrogates \xED\xA0\x80\xED\xBF\xBF \xED\xA0\xBD\xED\xB8\x80\n"
            "cut short \xE2\x82 \xF0\x9F\x98 \xC3\r\r\n"
            "beyond \xF4\x90\x80\x80 \xF5\x80 stray \x80\xBF\xFE\xFF\r"
            "\x00\x00\n"
            "valid \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n"
            "no line end \xE2\x82";
    WriteFileBytes(File("bytes.c"), "int caf\xC3\xA9 = 1;\r\n" + rest);
    StudioRun run = Run("open " + File("bytes.c")
            + "\n"
              "key end left left left left left\n"
              "expect caret 1:10\n"
              "expect text #2002 Ln 1, Col 9\n"
              "key backspace\n"
              "type \xC3\xA8\n"
              "expect caret 1:10\n"
              "key ctrl+s\n"
              "expect modified no\n"
              "quit\n",
        {{"LC_ALL", "C.UTF-8"}, {"KODRIN_CODEPAGE", ""}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadFileBytes(File("bytes.c")), "int caf\xC3\xA8 = 1;\r\n" + rest);
}

TEST_F(EditorScript, AReadOnlyFileOpensCanBeEditedAndSaysSo)
{
    WriteFileBytes(File("locked.txt"), "locked\n");
    ASSERT_EQ(chmod(File("locked.txt").c_str(), 0444), 0);
    StudioRun run = Run("open " + File("locked.txt")
        + "\n"
          "expect text #2004 Read only\n"
          "type \"edited \"\n"
          "expect modified yes\n"
          "key ctrl+s\n"
          // The failed save says why in a message box.
          "expect window Kodrin Studio\n"
          "answer OK\n"
          "expect modified yes\n"
          "quit\n"
          "answer No\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadFileBytes(File("locked.txt")), "locked\n");
    EXPECT_EQ(ModeOf(File("locked.txt")), 0444u);
}

TEST_F(EditorScript, BookmarksAreToggledAndVisitedInTurn)
{
    WriteFileBytes(File("marks.txt"), Lines(20));
    StudioRun run = Run("open " + File("marks.txt")
        + "\n"
          "key down down down down ctrl+f2\n"
          "key down down down down down down down ctrl+f2\n"
          "expect caret 12\n"
          "key ctrl+home\n"
          "key f2\n"
          "expect caret 5:1\n"
          "key f2\n"
          "expect caret 12\n"
          "key f2\n"
          "expect caret 5\n"
          "key shift+f2\n"
          "expect caret 12\n"
          // Toggling again takes the bookmark away.
          "key ctrl+f2 ctrl+home f2\n"
          "expect caret 5\n"
          "key f2\n"
          "expect caret 5\n"
          "quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(EditorScript, GoToLineRunsItsDialog)
{
    WriteFileBytes(File("long.txt"), Lines(40));
    StudioRun run = Run("open " + File("long.txt")
        + "\n"
          "key ctrl+g\n"
          "expect window Go To Line\n"
          "expect text #1201 &Line number (1 - 41):\n"
          "type 33\n"
          "key enter\n"
          "expect window Kodrin Studio - long.txt\n"
          "expect caret 33:1\n"
          "key ctrl+g\n"
          "type 2\n"
          "click Cancel\n"
          "expect caret 33\n"
          "key ctrl+end ctrl+g\n"
          "expect text #1200 41\n"
          "key esc\n"
          "quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// Width and height from a PNG's header; 0 by 0 when it is none.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path)
{
    std::string bytes = ReadFileBytes(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

TEST_F(EditorScript, AWindowSnapshotHoldsTheActiveWindowOnly)
{
    WriteFileBytes(File("long.txt"), Lines(40));
    StudioRun run = Run("open " + File("long.txt")
        + "\n"
          "key ctrl+g\n"
          "snapshot window "
        + File("dialog.png")
        + "\n"
          "snapshot "
        + File("screen.png")
        + "\n"
          "key esc\n"
          "quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto [width, height] = PngSize(File("dialog.png"));
    EXPECT_EQ(PngSize(File("screen.png")), (std::pair<uint32_t, uint32_t> {1024, 768}));
    // The Go To Line box is 186 by 62 dialog units, with its frame and caption.
    EXPECT_GT(width, 250u);
    EXPECT_LT(width, 400u);
    EXPECT_GT(height, 90u);
    EXPECT_LT(height, 200u);
    // Its face is the dialog colour nearly all over; the screen behind it is mostly the text's white.
    EXPECT_GT(CountPixels(File("dialog.png"), 0xC0C0C0), static_cast<int>(width * height / 2));
}

TEST_F(EditorScript, TheOpenDialogListsTheFolderAndOpensAFile)
{
    WriteFileBytes(File("b.txt"), "b\n");
    WriteFileBytes(File("c.cpp"), "int c;\n");
    ASSERT_EQ(mkdir(File("sub").c_str(), 0755), 0);
    WriteFileBytes(File("sub/inner.h"), "#pragma once\n");
    // The list holds "../", the folders, then the files: ../, sub/, b.txt, c.cpp, script.txt.
    StudioRun run = Run("open " + File("b.txt")
        + "\n"
          "key ctrl+o\n"
          "expect window Open\n"
          "expect text #1088 "
        + m_dir.path()
        + "\n"
          "select #1120 3\n"
          "expect text #1152 c.cpp\n"
          "click &Open\n"
          "expect document c.cpp\n"
          // A folder's name goes into the folder; a name typed opens the file.
          "key ctrl+o\n"
          "type sub\n"
          "key enter\n"
          "expect text #1088 "
        + File("sub")
        + "\n"
          "type inner.h\n"
          "key enter\n"
          "expect document inner.h\n"
          // The mnemonics: Alt+N to the name, Alt+O to open.
          "key ctrl+o\n"
          "key alt+n\n"
          "type "
        + File("b.txt")
        + "\n"
          "key alt+o\n"
          "expect document b.txt\n"
          "key ctrl+o\n"
          "key esc\n"
          "expect document b.txt\n"
          "quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(EditorScript, ANewDocumentIsNamedWhenSaved)
{
    StudioRun run = Run("new\n"
                        "expect document Text1\n"
                        "type hello\n"
                        "key enter\n"
                        "type world\n"
                        "key ctrl+s\n"
                        "expect window Save As\n"
                        "type "
        + File("hello.txt")
        + "\n"
          "key enter\n"
          "expect document hello.txt\n"
          "expect modified no\n"
          "key ctrl+n\n"
          "expect document Text2\n"
          "key ctrl+tab\n"
          "expect document hello.txt\n"
          "quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadFileBytes(File("hello.txt")), "hello\r\nworld");
}

// A 24-bit BMP of one colour.
std::string SolidBmp(int side, uint8_t r, uint8_t g, uint8_t b)
{
    size_t stride = (static_cast<size_t>(side) * 3 + 3) / 4 * 4;
    std::string pixels;
    for (int y = 0; y < side; ++y) {
        std::string row;
        for (int x = 0; x < side; ++x)
            row += std::string {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
        row.resize(stride, '\0');
        pixels += row;
    }
    std::string file = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(static_cast<uint32_t>(54 + pixels.size())), put32(0), put32(54);
    put32(40), put32(static_cast<uint32_t>(side)), put32(static_cast<uint32_t>(side));
    file += '\1', file += '\0', file += '\x18', file += '\0';
    put32(0), put32(static_cast<uint32_t>(pixels.size())), put32(0), put32(0), put32(0), put32(0);
    return file + pixels;
}

TEST_F(EditorScript, PicturesOpenInAnImageView)
{
    WriteFileBytes(File("red.bmp"), SolidBmp(64, 0xEE, 0x11, 0x22));
    StudioRun run = Run("open " + File("red.bmp")
        + "\n"
          "expect document red.bmp\n"
          "expect text #2002 64 x 64\n"
          "snapshot "
        + File("red.png")
        + "\n"
          "quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountPixels(File("red.png"), 0xEE1122), 64 * 64);
}

TEST_F(EditorScript, ClosingWithUnsavedChangesAsks)
{
    WriteFileBytes(File("keep.txt"), "keep\n");
    WriteFileBytes(File("save.txt"), "save\n");
    StudioRun run = Run("open " + File("keep.txt")
        + "\n"
          "type \"changed \"\n"
          "key ctrl+w\n"
          "expect window Kodrin Studio\n"
          "answer Cancel\n"
          "expect document keep.txt\n"
          "key ctrl+w\n"
          "answer No\n"
          "expect document none\n"
          "open "
        + File("save.txt")
        + "\n"
          "type \"saved \"\n"
          "key ctrl+q\n"
          "answer Yes\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadFileBytes(File("keep.txt")), "keep\n");
    EXPECT_EQ(ReadFileBytes(File("save.txt")), "saved save\n");
}

TEST_F(EditorScript, AFailingLineEndsTheStudioAndIsNamed)
{
    WriteFileBytes(File("x.txt"), "x\n");
    struct Case {
        std::string script;
        std::string says;
    };
    const Case cases[] = {
        {"open " + File("x.txt") + "\nexpect caret 9\n",
            "script.txt:2: expect caret 9: the caret is on line 1"},
        {"new\n# a comment\nclick Nowhere\n", "script.txt:3: click Nowhere: the active window"},
        {"expect document x.txt\n", "script.txt:1: expect document x.txt: the active document is none"},
        {"open " + File("missing.txt") + "\n", "script.txt:1: open"},
        {"key ctrl+nothing\n", "script.txt:1: key ctrl+nothing: no key is called \"ctrl+nothing\""},
        {"new\nfly away\n", "script.txt:2: unknown command \"fly\""},
        {"run NoSuchCommand\n",
            "script.txt:1: run NoSuchCommand: no add-in has added the command NoSuchCommand"},
        {"answer Yes\n", "script.txt:1: answer Yes: no open message box"},
        {"key ctrl+o\nselect #1120 99\n", "script.txt:2: select #1120 99: the list has no item 99"},
        {"key ctrl+o\nselect #1152 1\n",
            "script.txt:2: select #1152 1: control #1152 (Edit) is not a list or combo box"},
        {"new\nkey ctrl+g\nexpect window Open\n",
            "script.txt:3: expect window Open: the active window is \"Go To Line\""},
    };
    for (const Case& c : cases) {
        StudioRun run = Run(c.script);
        EXPECT_EQ(run.exitCode, 1) << c.script << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.script << " said: " << run.output;
    }
}

} // namespace
