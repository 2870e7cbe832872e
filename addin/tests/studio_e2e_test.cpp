// Kodrin in the real studio, as a person uses it: each case registers Kodrin.so, starts the studio
// headless in a folder of its own with one script, and then looks at what is on disk.
#include "studio_process.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;
using studiotest::ModeOf;
using studiotest::RunStudio;
using studiotest::StudioRun;

// Ten lines that the outline ignores, for the cases about the caret and the bookmarks.
const char PLAIN_TEXT[] = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n";

// Two functions on lines 10 and 20, with nothing else that the outline takes.
const char TWO_FUNCTIONS[] = "// Dialog and counter\n"
                             "#include \"stdafx.h\"\n"
                             "\n"
                             "static int s_total;\n"
                             "\n"
                             "class CMyDlg;\n"
                             "\n"
                             "// OK ends the dialog.\n"
                             "\n"
                             "void CMyDlg::OnOK()\n"
                             "{\n"
                             "    s_total = 0;\n"
                             "    EndDialog(IDOK);\n"
                             "}\n"
                             "\n"
                             "// Count gives n back.\n"
                             "// Nothing else.\n"
                             "// Really.\n"
                             "\n"
                             "int Count(int n)\n"
                             "{\n"
                             "    return n;\n"
                             "}\n";

// Includes found in the current folder, in the studio's three include folders, and one that lies
// only beside a source file in another folder.
const char WITH_INCLUDES[] = "#include \"local.h\"\n"
                             "#include <stdio.h>\n"
                             "#include <afxwin.h>\n"
                             "#include <atlbase.h>\n"
                             "\n"
                             "class CShape\n"
                             "{\n"
                             "};\n"
                             "\n"
                             "int Area(int w, int h)\n"
                             "{\n"
                             "    return w * h;\n"
                             "}\n";

std::string Slashes()
{
    return std::string(77, '/');
}

std::string BookmarkFile(std::initializer_list<uint32_t> lines)
{
    std::string bytes("\xFF\xFF\x00\x00\x0B\x00", 6);
    bytes += "CDWordArray";
    bytes += static_cast<char>(lines.size() & 0xFF);
    bytes += static_cast<char>(lines.size() >> 8);
    for (uint32_t line : lines)
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((line >> (8 * i)) & 0xFF);
    return bytes;
}

// A load that must set nothing: the caret back on line 5, and no bookmark for f2 to find.
const char NO_BOOKMARK_AFTER_LOAD[] = "open marks.cpp\n"
                                      "key down down down down\n"
                                      "run KodrinCommand\n"
                                      "click BmkLoad\n"
                                      "expect window Kodrin Studio - marks.cpp\n"
                                      "expect caret 5:1\n"
                                      "key ctrl+home f2\n"
                                      "expect caret 1:1\n";

std::string ForeignClass()
{
    std::string bytes = BookmarkFile({3, 7});
    bytes[6 + 10] = 'x'; // "CDWordArrax"
    return bytes;
}

std::string TinyBmp()
{
    std::string b = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(58), put32(0), put32(54), put32(40), put32(1), put32(1);
    b += '\1', b += '\0', b += '\x18', b += '\0';
    put32(0), put32(4), put32(0), put32(0), put32(0), put32(0);
    return b + std::string("\x10\x20\x30\0", 4);
}

struct FileBefore {
    std::string name;
    std::string bytes;
    unsigned mode = 0644;
};

struct FileAfter {
    std::string name;
    std::string bytes;
    unsigned mode = 0; // 0: not looked at
};

struct StudioCase {
    const char* name;
    std::vector<FileBefore> files;
    std::string script;
    std::vector<FileAfter> expected; // what these files hold afterwards
    std::vector<std::string> untouched; // files that were neither changed nor saved over
    std::vector<std::string> absent; // files that must not have been made
};

std::string WithHeaders()
{
    std::string text = TWO_FUNCTIONS;
    const std::string first = Slashes() + "\n// void CMyDlg::OnOK\n\n";
    const std::string second = Slashes() + "\n// int Count\n\n";
    text.insert(text.find("int Count("), second);
    text.insert(text.find("void CMyDlg::OnOK()"), first);
    return text;
}

const char LOCKED_QUESTION[]
    = "Text buffer has been modified !\\nKodrin needs to save the file,\\n"
      "but it may be read only !\\n\\nDo you want to change the ReadOnly attribute ?";

std::vector<StudioCase> Cases()
{
    const std::string lockedQuestion
        = std::string("expect window Kodrin\nexpect text #65535 ") + LOCKED_QUESTION + "\n";
    return {
        {"TheCommandOpensTheOutlineOfATextDocument", {{"sample.cpp", WITH_INCLUDES}},
            "open sample.cpp\n"
            "run KodrinCommand\n"
            "expect window sample.cpp\n"
            "expect text #1022 14\n"
            "expect text #1023 11\n"
            "key esc\n"
            "expect window Kodrin Studio - sample.cpp\n",
            {}, {"sample.cpp"}},
        {"ChoosingAnEntryGoesToItsLineAndSelectsIt", {{"sample.cpp", WITH_INCLUDES}},
            "open sample.cpp\n"
            "run KodrinCommand\n"
            "select #1000 1\n"
            "expect window Kodrin Studio - sample.cpp\n"
            // Line 10 is selected whole, the caret at its start and the selection's end after it.
            "expect caret 10:1\n"
            "key right\n"
            "expect caret 11:1\n"
            "expect modified no\n",
            {}, {"sample.cpp"}},
        {"AnImageIsNotATextDocument", {{"picture.bmp", TinyBmp()}},
            "open picture.bmp\n"
            "run KodrinCommand\n"
            "expect window Kodrin\n"
            "expect text #65535 Sorry your active document is not a text document !\n"
            "answer OK\n"
            "expect window Kodrin Studio - picture.bmp\n",
            {}, {"picture.bmp"}},
        {"ANewDocumentIsRefusedWithoutAWord", {},
            "new\n"
            "type int x;\n"
            "run KodrinCommand\n"
            "expect window Kodrin Studio - Text1\n"
            "expect modified yes\n",
            {}, {}, {"Text1"}},
        {"AReadOnlyFileIsMadeWritableAndSavedOnYes", {{"locked.cpp", PLAIN_TEXT, 0444}},
            "open locked.cpp\n"
            "type // ok\n"
            "run KodrinCommand\n"
                + lockedQuestion
                + "answer Yes\n"
                  "expect window locked.cpp\n"
                  "expect modified no\n"
                  "key esc\n",
            {{"locked.cpp", std::string("// ok") + PLAIN_TEXT, 0644}}},
        {"AReadOnlyFileStaysUnsavedOnNo", {{"locked.cpp", PLAIN_TEXT, 0444}},
            "open locked.cpp\n"
            "type // no\n"
            "run KodrinCommand\n"
                + lockedQuestion
                + "answer No\n"
                  "expect window Kodrin Studio - locked.cpp\n"
                  "expect modified yes\n"
                  "quit\n"
                  "answer No\n",
            {{"locked.cpp", PLAIN_TEXT, 0444}}, {"locked.cpp"}},
        {"AReadOnlyFileStaysUnsavedOnCancel", {{"locked.cpp", PLAIN_TEXT, 0444}},
            "open locked.cpp\n"
            "type // cancel\n"
            "run KodrinCommand\n"
                + lockedQuestion
                + "answer Cancel\n"
                  "expect window Kodrin Studio - locked.cpp\n"
                  "expect modified yes\n"
                  "quit\n"
                  "answer No\n",
            {{"locked.cpp", PLAIN_TEXT, 0444}}, {"locked.cpp"}},
        {"AnUnchangedDocumentIsNotSavedAgain", {{"plain.cpp", PLAIN_TEXT}},
            "open plain.cpp\n"
            "run KodrinCommand\n"
            "expect window plain.cpp\n"
            "expect text #1022 11\n"
            "key esc\n",
            {}, {"plain.cpp"}},
        {"AChangedDocumentIsSavedBeforeTheOutlineIsBuilt", {{"plain.cpp", PLAIN_TEXT}},
            "open plain.cpp\n"
            "type zero\n"
            "key enter\n"
            "expect modified yes\n"
            "run KodrinCommand\n"
            "expect window plain.cpp\n"
            "expect modified no\n"
            // The outline counts the line the save wrote.
            "expect text #1022 12\n"
            "key esc\n",
            {{"plain.cpp", std::string("zero\n") + PLAIN_TEXT}}},
        {"CommentPutsAHeaderAboveEveryFunction", {{"dialog.cpp", TWO_FUNCTIONS}},
            "open dialog.cpp\n"
            "run KodrinCommand\n"
            "click Comment\n"
            "expect modified yes\n"
            // Each headed function carries a bookmark, which moved down with it.
            "key ctrl+home f2\n"
            "expect caret 13:1\n"
            "key f2\n"
            "expect caret 26:1\n"
            "key f2\n"
            "expect caret 13:1\n"
            "key ctrl+s\n",
            {{"dialog.cpp", WithHeaders()}}},
        {"BmkSaveWritesTheBookmarksAndLeavesTheCaret", {{"marks.cpp", PLAIN_TEXT}},
            "open marks.cpp\n"
            "key down down ctrl+f2 down down down down ctrl+f2 up up\n"
            "expect caret 5:1\n"
            "run KodrinCommand\n"
            "click BmkSave\n"
            "expect window Kodrin Studio - marks.cpp\n"
            "expect caret 5:1\n",
            {{"BookMarks/marks.cpp.bmk", BookmarkFile({3, 7})}}, {"marks.cpp"}},
        {"BmkLoadAddsTheSavedBookmarks",
            {{"marks.cpp", PLAIN_TEXT}, {"BookMarks/marks.cpp.bmk", BookmarkFile({3, 7})}},
            "open marks.cpp\n"
            // One of its own on line 9 stays.
            "key down down down down down down down down ctrl+f2 up up up up\n"
            "run KodrinCommand\n"
            "click BmkLoad\n"
            "expect caret 5:1\n"
            "key ctrl+home f2\n"
            "expect caret 3:1\n"
            "key f2\n"
            "expect caret 7:1\n"
            "key f2\n"
            "expect caret 9:1\n"
            "key f2\n"
            "expect caret 3:1\n"
            "expect modified no\n",
            {}, {"marks.cpp", "BookMarks/marks.cpp.bmk"}},
        {"BmkLoadOfAFileOfAnotherClassSetsNoBookmark",
            {{"marks.cpp", PLAIN_TEXT}, {"BookMarks/marks.cpp.bmk", ForeignClass()}}, NO_BOOKMARK_AFTER_LOAD,
            {}, {"marks.cpp", "BookMarks/marks.cpp.bmk"}},
        {"BmkLoadOfAFileClaimingMoreLinesThanItHoldsSetsNoBookmark",
            {{"marks.cpp", PLAIN_TEXT},
                {"BookMarks/marks.cpp.bmk", BookmarkFile({3, 7}).replace(17, 1, "\x03")}},
            NO_BOOKMARK_AFTER_LOAD, {}, {"marks.cpp", "BookMarks/marks.cpp.bmk"}},
        {"CppHOpensTheHeader", {{"shape.cpp", WITH_INCLUDES}, {"shape.h", "class CShape;\n"}},
            "open shape.cpp\n"
            "run KodrinCommand\n"
            "click CppH\n"
            "expect window Kodrin Studio - shape.h\n"
            "expect document shape.h\n",
            {}, {"shape.cpp", "shape.h"}},
        {"StdAfxOpensTheOneInTheCurrentFolder",
            {{"src/shape.cpp", WITH_INCLUDES}, {"src/stdafx.h", "// not this one\n"},
                {"stdafx.h", "// this one\n"}},
            "open src/shape.cpp\n"
            "run KodrinCommand\n"
            "click StdAfx\n"
            "expect document stdafx.h\n"
            "type x\n"
            "key ctrl+s\n",
            {{"stdafx.h", "x// this one\n"}, {"src/stdafx.h", "// not this one\n"}}},
        {"AnIncludeOpensFromTheCurrentFolder", {{"sample.cpp", WITH_INCLUDES}, {"local.h", "// local\n"}},
            "open sample.cpp\n"
            "run KodrinCommand\n"
            "select #1001 1\n"
            "expect document local.h\n",
            {}, {"sample.cpp", "local.h"}},
        {"ASystemIncludeOpensFromTheStudiosIncludeFolder", {{"sample.cpp", WITH_INCLUDES}},
            "open sample.cpp\n"
            "run KodrinCommand\n"
            "select #1001 2\n"
            "expect document stdio.h\n",
            {}, {"sample.cpp"}},
        {"AnMfcIncludeOpensFromTheStudiosMfcFolder", {{"sample.cpp", WITH_INCLUDES}},
            "open sample.cpp\n"
            "run KodrinCommand\n"
            "select #1001 3\n"
            "expect document afxwin.h\n",
            {}, {"sample.cpp"}},
        {"AnAtlIncludeOpensFromTheStudiosAtlFolder", {{"sample.cpp", WITH_INCLUDES}},
            "open sample.cpp\n"
            "run KodrinCommand\n"
            "select #1001 4\n"
            "expect document atlbase.h\n",
            {}, {"sample.cpp"}},
        {"AnIncludeBesideTheSourceOnlyIsNotFound",
            {{"src/sample.cpp", WITH_INCLUDES}, {"src/local.h", "// beside\n"}},
            "open src/sample.cpp\n"
            "run KodrinCommand\n"
            "select #1001 1\n"
            "expect window Kodrin Studio - sample.cpp\n"
            "expect document sample.cpp\n",
            {}, {"src/sample.cpp", "src/local.h"}},
        {"EscapeDoesNothing", {{"plain.cpp", PLAIN_TEXT}},
            "open plain.cpp\n"
            "key down down right\n"
            "run KodrinCommand\n"
            "key esc\n"
            "expect window Kodrin Studio - plain.cpp\n"
            "expect caret 3:2\n"
            "expect modified no\n",
            {}, {"plain.cpp"}, {"BookMarks"}},
        {"EnterWithoutAChoiceDoesNothing", {{"plain.cpp", PLAIN_TEXT}},
            "open plain.cpp\n"
            "key down down right\n"
            "run KodrinCommand\n"
            "key enter\n"
            "expect window Kodrin Studio - plain.cpp\n"
            "expect caret 3:2\n"
            "expect modified no\n",
            {}, {"plain.cpp"}, {"BookMarks"}},
    };
}

ino_t InodeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void PrintTo(const StudioCase& c, std::ostream* out)
{
    *out << c.name;
}

class KodrinInStudio : public ::testing::Test {
protected:
    void Put(const FileBefore& file)
    {
        std::string path = m_dir.file(file.name);
        for (size_t slash = file.name.find('/'); slash != std::string::npos;
             slash = file.name.find('/', slash + 1))
            mkdir(m_dir.file(file.name.substr(0, slash)).c_str(), 0755);
        WriteFileBytes(path, file.bytes);
        ASSERT_EQ(chmod(path.c_str(), file.mode), 0) << path;
    }

    // Kodrin registered by the studio itself and enabled for this start, the case's folder the
    // current one, the C locale for dates.
    StudioRun Run(const std::string& script)
    {
        return RunWith(script, {"--register", KODRIN_MODULE_PATH, "--addin", "Kodrin.DSAddIn.1"});
    }
    StudioRun RunWith(const std::string& script, std::vector<std::string> arguments)
    {
        WriteFileBytes(m_dir.file("script.txt"), script);
        arguments.insert(arguments.begin(), {"--script", m_dir.file("script.txt")});
        return RunStudio(arguments, {{"LC_ALL", "C"}}, m_dir.path());
    }

    TempDir m_dir;
};

class KodrinScript : public KodrinInStudio, public ::testing::WithParamInterface<StudioCase> { };

TEST_P(KodrinScript, DoesWhatThePersonAsked)
{
    const StudioCase& c = GetParam();
    for (const FileBefore& file : c.files)
        Put(file);
    std::vector<std::pair<std::string, ino_t>> inodes;
    for (const std::string& name : c.untouched)
        inodes.emplace_back(name, InodeOf(m_dir.file(name)));

    StudioRun run = Run(c.script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    for (const FileAfter& file : c.expected) {
        EXPECT_EQ(ReadFileBytes(m_dir.file(file.name)), file.bytes) << file.name;
        if (file.mode) {
            EXPECT_EQ(ModeOf(m_dir.file(file.name)), file.mode) << file.name;
        }
    }
    for (const auto& [name, inode] : inodes) {
        // Saving writes a new file and renames it over the old one: the same inode means no save.
        EXPECT_EQ(InodeOf(m_dir.file(name)), inode) << name << " was saved";
        for (const FileBefore& file : c.files) {
            if (file.name == name) {
                EXPECT_EQ(ReadFileBytes(m_dir.file(name)), file.bytes) << name;
            }
        }
    }
    for (const std::string& name : c.absent)
        EXPECT_FALSE(Exists(m_dir.file(name))) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, KodrinScript, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<StudioCase>& info) { return std::string(info.param.name); });

TEST_F(KodrinInStudio, RegsvrRegistersItAndTheStudioRemembersItOnceEnabled)
{
    Put({"plain.cpp", PLAIN_TEXT});
    ASSERT_EQ(std::system((std::string(REGSVR_PATH) + " /s " + KODRIN_MODULE_PATH).c_str()), 0);
    StudioRun enabled
        = RunWith("expect text #58368 KodrinCommand dialog\nquit\n", {"--addin", "Kodrin.DSAddIn.1"});
    ASSERT_EQ(enabled.exitCode, 0) << enabled.output;
    // The next start is told nothing: the button is there and runs the command.
    StudioRun later = RunWith("click #58368\n"
                              "expect window plain.cpp\n"
                              "key esc\n"
                              "expect window Kodrin Studio - plain.cpp\n",
        {"plain.cpp"});
    EXPECT_EQ(later.exitCode, 0) << later.output;
}

// The C locale's forms, as English-US Windows writes them: "12/22/2026", "4:05:09 AM".
std::string DateText(const std::tm& t)
{
    return std::to_string(t.tm_mon + 1) + "/" + std::to_string(t.tm_mday) + "/"
        + std::to_string(t.tm_year + 1900);
}

std::string TimeText(const std::tm& t)
{
    char text[32];
    int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    std::snprintf(
        text, sizeof text, "%d:%02d:%02d %s", hour12, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
    return text;
}

std::string RevisionEntry(const std::tm& t)
{
    const std::string stars(36, '*');
    return "/" + stars + "\n * REVISION LOG ENTRY\n * Company:\n * Revision By:\n * Revised on: "
        + DateText(t) + ", " + TimeText(t) + "\n * Comments: \n\n " + stars + "/\n";
}

TEST_F(KodrinInStudio, RevisionPutsTodaysEntryOnTheFirstLine)
{
    Put({"plain.cpp", PLAIN_TEXT});
    std::time_t before = std::time(nullptr);
    StudioRun run = Run("open plain.cpp\n"
                        "key down down down\n"
                        "run KodrinCommand\n"
                        "click Revision\n"
                        "expect modified yes\n"
                        "key ctrl+s\n");
    std::time_t after = std::time(nullptr);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The entry holds one instant between the start and the end of the run.
    std::string text = ReadFileBytes(m_dir.file("plain.cpp"));
    std::vector<std::string> candidates;
    for (std::time_t at = before; at <= after; ++at) {
        std::tm local {};
        localtime_r(&at, &local);
        candidates.push_back(RevisionEntry(local) + PLAIN_TEXT);
    }
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), text), candidates.end())
        << text << "\nwanted, for example:\n"
        << candidates.front();
}

} // namespace
