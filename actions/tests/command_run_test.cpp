// A run of the Kodrin command against the fake IDE, with the outline dialog on a headless screen:
// the refusals, the read-only question, the save, and each action carried out in the editor.
#include "command_run_fixture.h"

#include "kodrin_test_env.h"
#include "kodrin_test_locale.h"

#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace addintest {
namespace {

TEST_F(CommandRunTest, NoDocumentWindowEndsTheRunQuietly)
{
    EXPECT_EQ(RunCommand([](int) { return false; }), S_OK);
    EXPECT_EQ(m_app->m_log.Calls().back(), "EnableModeless(true)");
}

TEST_F(CommandRunTest, ADocumentOfAnotherKindIsRefusedWithAMessage)
{
    CComObject<fakeide::CFakeOtherDocument>* other = nullptr;
    CComObject<fakeide::CFakeOtherDocument>::CreateInstance(&other);
    other->m_log = &m_app->m_log;
    IDispatch* dispatch = nullptr;
    other->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    m_app->SetActiveDocument(dispatch);
    dispatch->Release();

    std::string message;
    HRESULT result = RunCommand([&](int) {
        HWND box = GetActiveWindow();
        HWND text = FindByText("Sorry your active document is not a text document !", box);
        if (text)
            message = "shown";
        PressKeys("enter");
        return false;
    });
    EXPECT_EQ(result, S_FALSE);
    EXPECT_EQ(message, "shown");
    EXPECT_EQ(m_app->m_log.Calls().back(), "EnableModeless(true)");
}

TEST_F(CommandRunTest, ATextDocumentClaimedWithoutTheInterfaceEndsQuietly)
{
    CComObject<fakeide::CFakeOtherDocument>* other = nullptr;
    CComObject<fakeide::CFakeOtherDocument>::CreateInstance(&other);
    other->m_log = &m_app->m_log;
    other->m_type = "Text";
    IDispatch* dispatch = nullptr;
    other->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    m_app->SetActiveDocument(dispatch);
    dispatch->Release();
    EXPECT_EQ(RunCommand([](int) { return false; }), S_OK);
    EXPECT_EQ(m_app->m_log.Calls().back(), "EnableModeless(true)");
}

TEST_F(CommandRunTest, ANeverSavedDocumentIsRefusedWithoutAMessage)
{
    m_app->OpenTextDocument(m_dir.file("Untitled1"));
    bool windowShown = false;
    EXPECT_EQ(RunCommand([&](int) {
        windowShown = GetActiveWindow() != nullptr;
        return false;
    }),
        S_FALSE);
    EXPECT_FALSE(windowShown);
    EXPECT_EQ(m_app->m_log.Count("Save("), 0);
}

TEST_F(CommandRunTest, AnUnchangedDocumentShowsTheOutlineAtOnce)
{
    m_app->OpenTextDocument(WriteSource("a.cpp", "void f()\n"));
    bool outlineShown = false;
    EXPECT_EQ(RunCommand([&](int) {
        outlineShown = OutlineDialog() != nullptr;
        return false;
    }),
        S_OK);
    EXPECT_TRUE(outlineShown);
    EXPECT_EQ(m_app->m_log.Count("Save("), 0);
}

TEST_F(CommandRunTest, AChangedWritableDocumentIsSavedBeforeTheOutline)
{
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("a.cpp", "int x;\n"));
    document->m_buffer.Insert({1, 0}, "void added()\n");
    std::vector<int> listed;
    RunCommand([&](int) {
        if (HWND dialog = OutlineDialog())
            listed.push_back(static_cast<int>(SendDlgItemMessage(dialog, LIST, LB_GETCOUNT, 0, 0)));
        return false;
    });
    EXPECT_TRUE(m_app->m_log.Has("Save(missing,missing)"));
    // The outline is built from the saved file.
    EXPECT_EQ(listed, (std::vector<int> {1}));
    EXPECT_EQ(kodrin::test::ReadFileBytes(m_dir.file("a.cpp")), "int x;\nvoid added()\n");
}

TEST_F(CommandRunTest, AChangedReadOnlyFileAsksAndNoSavesNothing)
{
    std::string path = WriteSource("ro.cpp", "int x;\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    CFakeDocument* document = m_app->OpenTextDocument(path);
    document->m_buffer.Insert({0, 0}, "// changed\n");
    bool asked = false;
    bool outlineShown = false;
    HRESULT result = RunCommand([&](int wait) {
        if (OutlineDialog())
            outlineShown = true;
        HWND box = GetActiveWindow();
        if (wait == 0 && box && FindByText("&Yes", box) && FindByText("&No", box)
            && FindByText("Cancel", box))
            asked = true;
        // No is the default button.
        PressKeys("enter");
        return false;
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(result, S_FALSE);
    EXPECT_FALSE(outlineShown);
    EXPECT_EQ(m_app->m_log.Count("Save("), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0200, 0u);
}

TEST_F(CommandRunTest, YesClearsTheReadOnlyAttributeAndSaves)
{
    std::string path = WriteSource("ro.cpp", "int x;\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    CFakeDocument* document = m_app->OpenTextDocument(path);
    document->m_buffer.Insert({0, 0}, "// changed\n");
    RunCommand([&](int wait) {
        if (wait == 0)
            PressKeys("alt+y");
        return wait == 0;
    });
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u);
    EXPECT_TRUE(m_app->m_log.Has("Save(missing,missing)"));
    EXPECT_EQ(kodrin::test::ReadFileBytes(path), "// changed\nint x;\n");
}

TEST_F(CommandRunTest, ChoosingAnEntryMovesTheCaretToItsLine)
{
    CFakeDocument* document
        = m_app->OpenTextDocument(WriteSource("a.cpp", "int a;\n\nvoid First()\nint b;\nvoid Second()\n"));
    RunCommand([](int) {
        if (HWND dialog = OutlineDialog()) {
            HWND list = GetDlgItem(dialog, LIST);
            RECT item;
            SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
            POINT center = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
            ClientToScreen(list, &center);
            ClickAt(center);
        }
        return false;
    });
    EXPECT_TRUE(m_app->m_log.Has("GoToLine(5,missing)"));
    EXPECT_TRUE(m_app->m_log.Has("SelectLine()"));
    EXPECT_EQ(document->m_selection->m_caret.line, 4);
}

TEST_F(CommandRunTest, EnterWithNoChoiceAndEscDoNothing)
{
    m_app->OpenTextDocument(WriteSource("a.cpp", "void f()\n"));
    for (const char* key : {"enter", "esc"}) {
        m_app->m_log.Clear();
        EXPECT_EQ(RunCommand([&](int) {
            if (OutlineDialog())
                PressKeys(key);
            return false;
        }),
            S_OK);
        EXPECT_EQ(m_app->m_log.Count("GoToLine"), 0) << key;
        EXPECT_EQ(m_app->m_log.Count("Open("), 0) << key;
        EXPECT_EQ(m_app->m_log.Count("put_Text"), 0) << key;
    }
}

TEST_F(CommandRunTest, CommentPutsAHeaderAboveEveryFunction)
{
    std::string text;
    for (int line = 1; line <= 25; ++line) {
        if (line == 10)
            text += "void CMyDlg::OnOK()\n";
        else if (line == 20)
            text += "int Count(int n)\n";
        else
            text += "x = " + std::to_string(line) + ";\n";
    }
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("dlg.cpp", text));
    RunCommand(ClickInOutline(COMMENT));

    const std::string slashes(77, '/');
    EXPECT_EQ(document->m_buffer.Line(9), slashes);
    EXPECT_EQ(document->m_buffer.Line(10), "// void CMyDlg::OnOK");
    EXPECT_EQ(document->m_buffer.Line(11), "");
    EXPECT_EQ(document->m_buffer.Line(12), "void CMyDlg::OnOK()");
    EXPECT_EQ(document->m_buffer.Line(22), slashes);
    EXPECT_EQ(document->m_buffer.Line(23), "// int Count");
    EXPECT_EQ(document->m_buffer.Line(25), "int Count(int n)");
    EXPECT_TRUE(m_app->m_log.Has("GoToLine(10,missing)"));
    EXPECT_TRUE(m_app->m_log.Has("GoToLine(23,missing)"));
    EXPECT_EQ(m_app->m_log.Count("SetBookmark("), 2);
    EXPECT_TRUE(m_app->m_log.Has("StartOfLine(missing,missing)"));
}

TEST_F(CommandRunTest, RevisionPutsTodaysEntryOnTheFirstLine)
{
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("a.cpp", "int x;\n"));
    RunCommand(ClickInOutline(REVISION));
    ASSERT_GE(document->m_buffer.LineCount(), 9);
    EXPECT_EQ(document->m_buffer.Line(0), "/" + std::string(36, '*'));
    EXPECT_EQ(document->m_buffer.Line(1), " * REVISION LOG ENTRY");
    // In the C locale: month/day/year and a 12-hour time, as English-US Windows writes them.
    std::smatch parts;
    const std::string revised(document->m_buffer.Line(4));
    ASSERT_TRUE(std::regex_match(revised, parts,
        std::regex(R"( \* Revised on: (\d{1,2})/(\d{1,2})/(\d{4}), \d{1,2}:\d{2}:\d{2} [AP]M)")))
        << revised;
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(std::stoi(parts[3]), now.wYear);
    EXPECT_EQ(std::stoi(parts[1]), now.wMonth);
    EXPECT_EQ(document->m_buffer.Line(6), "");
    EXPECT_EQ(document->m_buffer.Line(7), " " + std::string(36, '*') + "/");
    EXPECT_EQ(document->m_buffer.Line(8), "int x;");
}

// The entry's date and time are the user's locale's, written in the code page the file is read in;
// where the code page cannot hold the locale's words, they are its numeric form. Never a "?".
TEST_F(CommandRunTest, RevisionWritesTheDateOfEveryLocale)
{
    kodrin::test::LocaleFolder locales({"de_DE.UTF-8", "en_GB.UTF-8", "ja_JP.UTF-8", "ar_EG.UTF-8"});
    ASSERT_EQ(locales.error(), "");
    kodrin::test::EnvGuard env;
    env.Set("LOCPATH", locales.path().c_str());
    env.Set("LC_TIME", nullptr);
    env.Set("LANG", nullptr);
    struct Case {
        const char* locale;
        const char* codePage; // unset: the locale's own
        std::string date; // with the day, month and year as (\d+) in this order
        std::string time;
        const char* order; // of the date's numbers: d, m, y
    } cases[] = {
        {"C", "1252", R"((\d{1,2})/(\d{1,2})/(\d{4}))", R"(\d{1,2}:\d{2}:\d{2} [AP]M)", "mdy"},
        {"de_DE.UTF-8", nullptr, R"((\d{2})\.(\d{2})\.(\d{4}))", R"(\d{2}:\d{2}:\d{2})", "dmy"},
        {"en_GB.UTF-8", nullptr, R"((\d{2})/(\d{2})/(\d{4}))", R"(\d{2}:\d{2}:\d{2})", "dmy"},
        {"ja_JP.UTF-8", nullptr, "(\\d{4})\xE5\xB9\xB4(\\d{2})\xE6\x9C\x88(\\d{2})\xE6\x97\xA5",
            "\\d{2}\xE6\x99\x82\\d{2}\xE5\x88\x86\\d{2}\xE7\xA7\x92", "ymd"},
        {"ja_JP.UTF-8", "1252", R"((\d{4})/(\d{2})/(\d{2}))", R"(\d{2}:\d{2}:\d{2})", "ymd"},
        // Right to left: the month's name and the hour's half in Arabic letters.
        {"ar_EG.UTF-8", nullptr, "(\\d{2}) (?:[\xD8-\xDB][\x80-\xBF])+, (\\d{4})",
            "\\d{2}:\\d{2}:\\d{2} (?:\xD8\xB5|\xD9\x85)", "dy"},
        {"ar_EG.UTF-8", "1252", R"((\d{2})/(\d{2})/(\d{4}))", R"(\d{2}:\d{2}:\d{2})", "dmy"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.codePage ? std::string(" in ") + c.codePage : std::string()));
        env.Set("LC_ALL", c.locale);
        env.Set("KODRIN_CODEPAGE", c.codePage);
        std::string name = "a" + std::to_string(++run) + ".cpp";
        CFakeDocument* document = m_app->OpenTextDocument(WriteSource(name, "int x;\n"));
        // Read on both sides of the run, so that a run across midnight matches one of them.
        SYSTEMTIME before, after;
        GetLocalTime(&before);
        RunCommand(ClickInOutline(REVISION));
        GetLocalTime(&after);
        ASSERT_GE(document->m_buffer.LineCount(), 9);
        const std::string revised(document->m_buffer.Line(4));
        EXPECT_EQ(revised.find('?'), std::string::npos) << revised;
        std::smatch parts;
        ASSERT_TRUE(
            std::regex_match(revised, parts, std::regex(R"( \* Revised on: )" + c.date + ", " + c.time)))
            << revised;
        auto date = [&](const SYSTEMTIME& t) {
            std::string numbers;
            for (size_t i = 0; c.order[i]; ++i)
                numbers += std::to_string(c.order[i] == 'd' ? t.wDay
                                   : c.order[i] == 'm'      ? t.wMonth
                                                            : t.wYear)
                    + " ";
            return numbers;
        };
        std::string written;
        for (size_t i = 0; c.order[i]; ++i)
            written += std::to_string(std::stoi(parts[i + 1])) + " ";
        EXPECT_TRUE(written == date(before) || written == date(after))
            << written << "is neither " << date(before) << "nor " << date(after);
    }
}

TEST_F(CommandRunTest, BookmarksSaveAsAnArchiveAndLoadIntoADocument)
{
    std::string text;
    for (int line = 1; line <= 10; ++line)
        text += "line " + std::to_string(line) + "\n";
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("Main.cpp", text));
    document->m_buffer.SetBookmark(2);
    document->m_buffer.SetBookmark(6);
    document->m_selection->m_caret = {4, 0};
    RunCommand(ClickInOutline(BMKSAVE));

    const std::string expected("\xFF\xFF\x00\x00\x0B\x00"
                               "CDWordArray"
                               "\x02\x00\x03\x00\x00\x00\x07\x00\x00\x00",
        27);
    EXPECT_EQ(kodrin::test::ReadFileBytes(m_dir.file("BookMarks/Main.cpp.bmk")), expected);
    EXPECT_EQ(document->m_selection->m_caret.line, 4);

    // Loading adds them to the bookmarks a document already has.
    CFakeDocument* fresh = m_app->OpenTextDocument(m_dir.file("Main.cpp"));
    fresh->m_buffer.SetBookmark(8);
    fresh->m_selection->m_caret = {1, 0};
    RunCommand(ClickInOutline(BMKLOAD));
    EXPECT_EQ(fresh->m_buffer.Bookmarks(), (std::vector<int> {2, 6, 8}));
    EXPECT_EQ(fresh->m_selection->m_caret.line, 1);
}

TEST_F(CommandRunTest, DamagedBookmarkFilesSetNothingAndStayAsTheyWere)
{
    const std::string good("\xFF\xFF\x00\x00\x0B\x00"
                           "CDWordArray"
                           "\x02\x00\x03\x00\x00\x00\x07\x00\x00\x00",
        27);
    const std::vector<std::string> damaged = {
        good.substr(0, 10), // cut off in the class name
        good.substr(0, 18), // cut off in the count
        "\xFE\xFF" + good.substr(2), // not the new-class tag
        good.substr(0, 6) + "CObArrayXYZ" + good.substr(17), // another class
        good.substr(0, 2) + std::string("\x01\x00", 2) + good.substr(4), // another schema
        good.substr(0, 17) + std::string("\x09\x00", 2) + good.substr(19), // more lines than it holds
    };
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("Main.cpp", "a\nb\nc\nd\ne\nf\ng\nh\n"));
    ASSERT_EQ(mkdir(m_dir.file("BookMarks").c_str(), 0755), 0);
    for (const std::string& bytes : damaged) {
        kodrin::test::WriteFileBytes(m_dir.file("BookMarks/Main.cpp.bmk"), bytes);
        document->m_selection->m_caret = {3, 0};
        EXPECT_EQ(RunCommand(ClickInOutline(BMKLOAD)), S_OK);
        EXPECT_TRUE(document->m_buffer.Bookmarks().empty());
        EXPECT_EQ(document->m_selection->m_caret.line, 3);
        EXPECT_EQ(kodrin::test::ReadFileBytes(m_dir.file("BookMarks/Main.cpp.bmk")), bytes);
    }
}

TEST_F(CommandRunTest, CompanionAndIncludesOpenFromTheCurrentDirectoryThenTheIncludeTree)
{
    // The IDE's path names Common/Bin in its tree; the include folders lie beside Common.
    std::string tree = m_dir.file("DevStudio");
    for (const char* folder :
        {"", "/Common", "/Common/Bin", "/VC98", "/VC98/Include", "/VC98/MFC", "/VC98/MFC/Include"})
        ASSERT_EQ(mkdir((tree + folder).c_str(), 0755), 0) << folder;
    kodrin::test::WriteFileBytes(tree + "/VC98/MFC/Include/afxwin.h", "// afx\n");
    m_app->m_path = tree + "/Common/Bin";
    WriteSource("dlg.H", "// header\n");
    m_app->OpenTextDocument(
        WriteSource("dlg.cpp", "#include <afxwin.h>\n#include \"missing.h\"\nvoid f()\n"));

    RunCommand(ClickInOutline(CPPH));
    EXPECT_TRUE(m_app->m_log.Has("Open(dlg.H,\"Auto\",0)"));

    m_app->m_log.Clear();
    RunCommand([](int) {
        if (HWND dialog = OutlineDialog()) {
            SetFocus(GetDlgItem(dialog, COMBO));
            PressKeys("down");
        }
        return false;
    });
    // Found in the second include folder; the prefix is cut from the upper-cased IDE path.
    std::string upper = tree;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(m_app->m_log.Has("Open(" + upper + "/VC98\\MFC\\Include\\afxwin.h,\"Auto\",0)"))
        << (m_app->m_log.Calls().empty() ? "" : m_app->m_log.Calls().back());

    // A name found nowhere opens nothing.
    m_app->m_log.Clear();
    RunCommand([](int) {
        if (HWND dialog = OutlineDialog()) {
            SetFocus(GetDlgItem(dialog, COMBO));
            PressKeys("end");
        }
        return false;
    });
    EXPECT_EQ(m_app->m_log.Count("Open("), 0);
}

TEST_F(CommandRunTest, StdAfxIsFoundOnlyInTheCurrentDirectoryOrTheIncludeTree)
{
    std::string project = m_dir.file("project");
    ASSERT_EQ(mkdir(project.c_str(), 0755), 0);
    kodrin::test::WriteFileBytes(project + "/stdafx.h", "// beside the source, not found\n");
    kodrin::test::WriteFileBytes(project + "/a.cpp", "void f()\n");
    m_app->OpenTextDocument(project + "/a.cpp");
    RunCommand(ClickInOutline(STDAFX));
    EXPECT_EQ(m_app->m_log.Count("Open("), 0);

    WriteSource("stdafx.h", "// here\n");
    RunCommand(ClickInOutline(STDAFX));
    EXPECT_TRUE(m_app->m_log.Has("Open(stdafx.h,\"Auto\",0)"));
}

TEST_F(CommandRunTest, ABookmarkNameThatWouldLeaveTheFolderIsRefused)
{
    CFakeDocument* document = m_app->OpenTextDocument(WriteSource("a.cpp", "a\nb\nc\n"));
    document->m_name = "../escaped.cpp";
    document->m_buffer.SetBookmark(1);
    RunCommand(ClickInOutline(BMKSAVE));
    struct stat st;
    EXPECT_NE(stat(m_dir.file("escaped.cpp.bmk").c_str(), &st), 0);
    EXPECT_NE(stat(m_dir.file("BookMarks/../escaped.cpp.bmk").c_str(), &st), 0);
}

} // namespace
} // namespace addintest
