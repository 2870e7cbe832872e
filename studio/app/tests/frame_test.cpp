// The editor's windows on a headless screen: what the frame shows, the keys and the mouse in a
// text view, the gutter's line numbers and bookmark marks, tabs, the toolbar's buttons with their tooltips and
// status texts, EnableModeless, and the image view.
#include "studio/app/FileDialogs.h"
#include "studio/app/ImageDocument.h"
#include "studio/app/MainFrame.h"
#include "studio/app/TextDocument.h"
#include "studio/app/StudioWindow.h"
#include "studio/app/TextView.h"
#include "studio/app/resource.h"

#include "kodrin_test.h"
#include "kodrin_test_env.h"
#include "unprivileged.h"

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

std::string TextOf(HWND hwnd)
{
    char text[512];
    int length = GetWindowTextA(hwnd, text, sizeof text);
    return std::string(text, static_cast<size_t>(length > 0 ? length : 0));
}

class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(1024, 768));
        m_frame = std::make_unique<CMainFrame>(m_studio);
        ASSERT_TRUE(m_frame->Create(RECT{0, 0, 1024, 768}));
        ShowWindow(m_frame->Hwnd(), SW_SHOW);
        kodrin::ui::ProcessPending();
    }
    void TearDown() override
    {
        m_studio.CloseAll(CStudio::CloseChoice::Discard);
        m_frame.reset();
        kodrin::ui::ProcessPending();
        kodrin::SetDisplay(nullptr);
    }
    CTextDocument& OpenText(const std::string& name, const std::string& bytes)
    {
        WriteFileBytes(m_dir.file(name), bytes);
        std::string error;
        EXPECT_TRUE(m_frame->OpenFile(m_dir.file(name), error)) << error;
        kodrin::ui::ProcessPending();
        return *static_cast<CTextDocument*>(m_studio.Active());
    }
    std::string Pane(UINT id) { return m_frame->StatusBar().Pane(id); }
    void Keys(const char* chords)
    {
        std::string all = chords;
        size_t start = 0;
        while (start < all.size()) {
            size_t space = all.find(' ', start);
            if (space == std::string::npos)
                space = all.size();
            EXPECT_TRUE(kodrin::ui::PressKeys(all.substr(start, space - start))) << all;
            start = space + 1;
        }
        kodrin::ui::ProcessPending();
    }
    // Runs the messages until `done` holds, for what waits on a timer.
    bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 250; ++i) {
            kodrin::ui::ProcessPending();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    TempDir m_dir;
    CStudio m_studio;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(Frame, ShowsToolbarTabsViewAndStatus)
{
    EXPECT_EQ(TextOf(m_frame->Hwnd()), "Kodrin Studio");
    EXPECT_NE(kodrin::ui::FindById(IDC_TOOLBAR, m_frame->Hwnd()), nullptr);
    EXPECT_NE(kodrin::ui::FindById(IDC_TABS, m_frame->Hwnd()), nullptr);
    for (const char* name : {"New", "Open", "Save"})
        EXPECT_NE(kodrin::ui::FindByText(name, m_frame->Hwnd()), nullptr) << name;

    OpenText("main.cpp", "int main()\n{\n    return 0;\n}\n");
    EXPECT_EQ(TextOf(m_frame->Hwnd()), "Kodrin Studio - main.cpp");
    EXPECT_EQ(Pane(IDC_STATUS_POSITION), "Ln 1, Col 1");
    EXPECT_EQ(Pane(IDC_STATUS_MODIFIED), "");
    EXPECT_EQ(Pane(IDC_STATUS_READONLY), "");
    EXPECT_NE(m_frame->ActiveView(), nullptr);
    EXPECT_EQ(GetFocus(), m_frame->ActiveView());
    // The text is on the screen, drawn in the editor's colours: some black, some keyword blue.
    EXPECT_GT(kodrin::ui::CountClientPixels(m_frame->ActiveView(), RGB(0, 0, 255)), 20);
}

TEST_F(Frame, TheKeysPeopleExpect)
{
    CTextDocument& document = OpenText("keys.txt", "alpha beta\n\tgamma\nlast\n");
    struct Case {
        const char* keys;
        TextPosition caret;
        bool selection;
    };
    const Case cases[] = {
        {"right right", {0, 2}, false},
        {"end", {0, 10}, false},
        {"home", {0, 0}, false},
        {"ctrl+right", {0, 6}, false},
        {"down", {1, 3}, false},        // the tab is four columns wide: column 6 is the "m" of "gamma"
        {"up", {0, 6}, false},          // back to the column it came from
        {"down", {1, 3}, false},
        {"home", {1, 1}, false},        // first the text …
        {"home", {1, 0}, false},        // … then the first column
        {"ctrl+end", {3, 0}, false},
        {"ctrl+home", {0, 0}, false},
        {"shift+down shift+right", {1, 1}, true},
        {"left", {0, 0}, false},        // a selection collapses to its start
        {"next", {3, 0}, false},
        {"prior", {0, 0}, false},
    };
    for (const Case& c : cases) {
        Keys(c.keys);
        EXPECT_EQ(document.Caret(), c.caret) << c.keys;
        EXPECT_EQ(document.HasSelection(), c.selection) << c.keys;
    }
    EXPECT_EQ(Pane(IDC_STATUS_POSITION), "Ln 1, Col 1");
    EXPECT_FALSE(document.IsModified());
}

TEST_F(Frame, TypingEnterBackspaceAndDelete)
{
    CTextDocument& document = OpenText("typed.txt", "ab\n");
    Keys("end");
    kodrin::ui::TypeText("cd");
    Keys("enter");
    kodrin::ui::TypeText("\tx");
    Keys("backspace home delete");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(document.Buffer().Save(), "abcd\n\n");
    Keys("ctrl+z");
    EXPECT_EQ(document.Buffer().Save(), "abcd\n\t\n");
    EXPECT_EQ(Pane(IDC_STATUS_MODIFIED), "Modified");
    EXPECT_TRUE(document.IsModified());
}

// Under UTF-8 the view moves, selects, deletes and types by character, counts columns as characters,
// and shows a byte that is no character as the replacement character.
TEST_F(Frame, Utf8TextIsEditedByCharacter)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    // c a f é blank € (a byte that starts nothing) !
    CTextDocument& document = OpenText("utf8.txt", "caf\xC3\xA9 \xE2\x82\xAC\xFF!\nx\xEF\xBF\xBDy\nx\xFFy\n");
    struct Case {
        const char* keys;
        int column;
        const char* status;
    };
    const Case cases[] = {
        {"end", 11, "Ln 1, Col 9"},
        {"left", 10, "Ln 1, Col 8"},
        {"left", 9, "Ln 1, Col 7"},
        {"left", 6, "Ln 1, Col 6"},
        {"backspace", 5, "Ln 1, Col 5"},
        {"backspace", 3, "Ln 1, Col 4"},
        {"delete", 3, "Ln 1, Col 4"},
        {"shift+right", 4, "Ln 1, Col 5"},
    };
    for (const Case& c : cases) {
        Keys(c.keys);
        EXPECT_EQ(document.Caret(), (TextPosition{0, c.column})) << c.keys;
        EXPECT_EQ(Pane(IDC_STATUS_POSITION), c.status) << c.keys;
    }
    kodrin::ui::TypeText("\xC3\xBC");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(document.Buffer().Line(0), "caf\xC3\xBC!");

    // The second line spells U+FFFD, the third has a byte that is no character: they look the same.
    HWND view = m_frame->ActiveView();
    HDC dc = GetDC(view);
    HGDIOBJ old = SelectObject(dc, EditorFont());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(view, dc);
    RECT client;
    GetClientRect(view, &client);
    int height = std::max<int>(metrics.tmHeight, 8);
    // The text begins where the gutter's face colour ends.
    int text = 0;
    while (text < client.right && kodrin::ui::ClientPixel(view, text, 0) != GetSysColor(COLOR_WINDOW))
        ++text;
    ASSERT_LT(text, client.right / 2);
    int inked = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = text; x < client.right; ++x) {
            COLORREF spelled = kodrin::ui::ClientPixel(view, x, height + y);
            EXPECT_EQ(kodrin::ui::ClientPixel(view, x, 2 * height + y), spelled) << x << ", " << y;
            inked += spelled == RGB(0, 0, 0);
        }
    }
    EXPECT_GT(inked, 10);
}

TEST_F(Frame, TheMousePlacesTheCaretAndTheWheelScrolls)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i + 1) + "\n";
    CTextDocument& document = OpenText("mouse.txt", text);
    HWND view = m_frame->ActiveView();
    auto* textView = reinterpret_cast<CTextView*>(GetWindowLongPtrA(view, GWLP_USERDATA));
    ASSERT_NE(textView, nullptr);

    // A click on the second character of line 3: past the gutter, half a character in.
    HDC dc = GetDC(view);
    SelectObject(dc, EditorFont());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SIZE one{};
    GetTextExtentPoint32A(dc, "M", 1, &one);
    ReleaseDC(view, dc);
    RECT client;
    GetClientRect(view, &client);
    int gutter = 14 + 4 * one.cx;  // the mark column and three digits with a blank
    POINT at{gutter + 4 + one.cx + one.cx / 4, 2 * metrics.tmHeight + metrics.tmHeight / 2};
    ClientToScreen(view, &at);
    kodrin::ui::ClickAt(at);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(document.Caret(), (TextPosition{2, 1}));

    EXPECT_EQ(textView->TopLine(), 0);
    kodrin::ui::Wheel(view, -240);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(textView->TopLine(), 6);
    kodrin::ui::Wheel(view, 120);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(textView->TopLine(), 3);
    // The caret moved elsewhere by a key brings its line into view.
    Keys("ctrl+end");
    EXPECT_GT(textView->TopLine() + textView->VisibleLines(), 200);
}

TEST_F(Frame, TheGutterMarksBookmarkedLines)
{
    CTextDocument& document = OpenText("marks.txt", "a\nb\nc\n");
    HWND view = m_frame->ActiveView();
    RECT mark{0, 0, 14, 200};
    EXPECT_EQ(kodrin::ui::CountClientPixels(view, RGB(0, 255, 255), &mark), 0);
    Keys("down ctrl+f2");
    EXPECT_TRUE(document.HasBookmark(1));
    int cyan = kodrin::ui::CountClientPixels(view, RGB(0, 255, 255), &mark);
    EXPECT_GT(cyan, 20);
    // The mark sits on the second line, not the first.
    HDC dc = GetDC(view);
    SelectObject(dc, EditorFont());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(view, dc);
    RECT firstLine{0, 0, 14, metrics.tmHeight};
    EXPECT_EQ(kodrin::ui::CountClientPixels(view, RGB(0, 255, 255), &firstLine), 0);
    // Beside the marks, each line's number in grey; below the last line, none.
    for (int line = 0; line < 4; ++line) {
        RECT number{14, line * metrics.tmHeight, 14 + 3 * metrics.tmAveCharWidth, (line + 1) * metrics.tmHeight};
        EXPECT_GT(kodrin::ui::CountClientPixels(view, GetSysColor(COLOR_3DSHADOW), &number), 3) << line;
    }
    RECT below{14, 5 * metrics.tmHeight, 14 + 3 * metrics.tmAveCharWidth, 8 * metrics.tmHeight};
    EXPECT_EQ(kodrin::ui::CountClientPixels(view, GetSysColor(COLOR_3DSHADOW), &below), 0);
    Keys("ctrl+f2");
    EXPECT_EQ(kodrin::ui::CountClientPixels(view, RGB(0, 255, 255), &mark), 0);
}

TEST_F(Frame, TheDialogsOpenCentredOnTheFrame)
{
    RECT frame;
    GetWindowRect(m_frame->Hwnd(), &frame);
    for (const char* caption : {"Go To Line", "Open"}) {
        RECT shown{};
        bool seen = false;
        kodrin::ui::ScopedIdleHook hook([&] {
            HWND dialog = kodrin::ui::FindByText(caption);
            if (!dialog)
                return;
            seen = GetWindowRect(dialog, &shown);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        if (std::string(caption) == "Open")
            ChooseFile(m_frame->Hwnd(), false, m_dir.path(), std::string());
        else
            ChooseLine(m_frame->Hwnd(), 10, 1);
        ASSERT_TRUE(seen) << caption;
        EXPECT_LE(std::abs((shown.left + shown.right) - (frame.left + frame.right)), 2) << caption;
        EXPECT_LE(std::abs((shown.top + shown.bottom) - (frame.top + frame.bottom)), 2) << caption;
    }
}

TEST_F(Frame, TabsShowEveryDocumentAndActivateOne)
{
    CTextDocument& first = OpenText("first.txt", "1");
    OpenText("second.txt", "2");
    HWND tabs = kodrin::ui::FindById(IDC_TABS, m_frame->Hwnd());
    ASSERT_NE(tabs, nullptr);
    // The first tab starts at the strip's left.
    POINT onFirst{12, 10};
    ClientToScreen(tabs, &onFirst);
    kodrin::ui::ClickAt(onFirst);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(m_studio.Active(), &first);
    EXPECT_EQ(TextOf(m_frame->Hwnd()), "Kodrin Studio - first.txt");
    Keys("ctrl+tab");
    EXPECT_EQ(m_studio.Active()->Name(), "second.txt");
}

TEST_F(Frame, EnableModelessDisablesTheFrameAndGivesTheKeysBack)
{
    CTextDocument& document = OpenText("focus.txt", "a\nb\n");
    m_studio.EnableModeless(false);
    EXPECT_FALSE(IsWindowEnabled(m_frame->Hwnd()));
    // An add-in's window without an owner takes the focus, and goes.
    HWND popup = CreateWindowExA(0, "Button", "Add-in", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    SetActiveWindow(popup);
    SetFocus(popup);
    DestroyWindow(popup);
    m_studio.EnableModeless(true);
    EXPECT_TRUE(IsWindowEnabled(m_frame->Hwnd()));
    EXPECT_EQ(GetActiveWindow(), m_frame->Hwnd());
    EXPECT_EQ(GetFocus(), m_frame->ActiveView());
    Keys("down");
    EXPECT_EQ(document.Caret().line, 1);
}

TEST_F(Frame, AnAddInButtonHasItsTooltipStatusAndCommand)
{
    std::vector<std::string> ran;
    m_frame->SetCommandRunner([&](const std::string& name) {
        ran.push_back(name);
        return S_OK;
    });
    LONG cookie = m_studio.Commands().NewCookie("Test.AddIn");
    ASSERT_TRUE(m_studio.Commands().Add("Probe\nProbe\nRuns the probe\nProbe the studio", "Method", 0, cookie));
    m_studio.AddToolbarButton("Probe");
    kodrin::ui::ProcessPending();

    HWND button = kodrin::ui::FindById(ID_ADDIN_COMMAND_FIRST, m_frame->Hwnd());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(TextOf(button), "Probe");
    RECT r;
    GetWindowRect(button, &r);
    kodrin::ui::MoveMouse(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Pane(IDC_STATUS_MESSAGE), "Runs the probe");
    EXPECT_TRUE(WaitFor([] {
        HWND tip = kodrin::ui::FindByClass("KodrinToolTip");
        return tip && TextOf(tip) == "Probe the studio";
    }));

    kodrin::ui::Click(button);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(ran, (std::vector<std::string>{"Probe"}));

    // Away from the button the status bar says what it said before.
    kodrin::ui::MoveMouse(POINT{500, 500});
    EXPECT_TRUE(WaitFor([&] { return Pane(IDC_STATUS_MESSAGE) == "Ready"; }));
    EXPECT_FALSE(kodrin::ui::FindByClass("KodrinToolTip"));
}

TEST_F(Frame, ThePictureIsDrawnInTheImageView)
{
    // 8 × 8, 24 bits, one colour.
    std::string pixels;
    for (int i = 0; i < 64; ++i)
        pixels += std::string("\x30\x80\x10", 3);
    std::string file = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(54 + 192), put32(0), put32(54), put32(40), put32(8), put32(8);
    file += '\1', file += '\0', file += '\x18', file += '\0';
    put32(0), put32(192), put32(0), put32(0), put32(0), put32(0);
    WriteFileBytes(m_dir.file("tiny.bmp"), file + pixels);
    std::string error;
    ASSERT_TRUE(m_frame->OpenFile(m_dir.file("tiny.bmp"), error)) << error;
    kodrin::ui::ProcessPending();
    EXPECT_EQ(m_studio.Active()->GetKind(), CDocument::Kind::Image);
    EXPECT_EQ(kodrin::ui::CountClientPixels(m_frame->ActiveView(), RGB(0x10, 0x80, 0x30)), 64);
    EXPECT_EQ(Pane(IDC_STATUS_POSITION), "8 x 8");
}

TEST_F(Frame, PageDownAndUpMoveAScreenAtATime)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i + 1) + "\n";
    CTextDocument& document = OpenText("pages.txt", text);
    auto* view = reinterpret_cast<CTextView*>(GetWindowLongPtrA(m_frame->ActiveView(), GWLP_USERDATA));
    ASSERT_NE(view, nullptr);
    const int page = view->VisibleLines();
    ASSERT_GT(page, 5);
    Keys("down next");
    EXPECT_EQ(document.Caret().line, 1 + page);
    EXPECT_EQ(view->TopLine(), page);
    Keys("next");
    EXPECT_EQ(document.Caret().line, 1 + 2 * page);
    EXPECT_EQ(view->TopLine(), 2 * page);
    Keys("prior");
    EXPECT_EQ(document.Caret().line, 1 + page);
    EXPECT_EQ(view->TopLine(), page);
    Keys("up");
    EXPECT_EQ(document.Caret().line, page);
    Keys("prior prior");
    EXPECT_EQ(document.Caret().line, 0);
    EXPECT_EQ(view->TopLine(), 0);
}

TEST_F(Frame, ALargeFileOpensScrollsAndTakesThousandsOfInsertions)
{
    const int lines = 269000;
    std::string text;
    text.reserve(lines * 20);
    for (int i = 0; i < lines; ++i)
        text += "    int value" + std::to_string(i) + ";\n";
    CTextDocument& document = OpenText("large.cpp", text);
    auto* view = reinterpret_cast<CTextView*>(GetWindowLongPtrA(m_frame->ActiveView(), GWLP_USERDATA));
    ASSERT_NE(view, nullptr);
    Keys("ctrl+end");
    EXPECT_EQ(document.Caret().line, lines);
    EXPECT_EQ(Pane(IDC_STATUS_POSITION), "Ln 269001, Col 1");
    EXPECT_GT(view->TopLine() + view->VisibleLines(), lines);
    Keys("prior prior");
    EXPECT_EQ(document.Caret().line, lines - 2 * view->VisibleLines());
    Keys("ctrl+home");
    EXPECT_EQ(document.Caret().line, 0);

    // A header above every 90th line, walking down the file as the add-in's comment command does,
    // the view painting as it goes.
    const int headers = 2980;
    for (int i = 0; i < headers; ++i) {
        document.SetCaret({i * 91, 0});
        document.ReplaceSelection("// header " + std::to_string(i) + "\r\n");
        if (i % 500 == 0)
            kodrin::ui::ProcessPending();
    }
    // And a few typed at the keyboard in the middle.
    document.SetCaret({lines / 2, 0});
    Keys("end enter");
    kodrin::ui::TypeText("typed();");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(document.LineCount(), lines + 1 + headers + 1);
    EXPECT_EQ(document.Buffer().Line(0), "// header 0");
    EXPECT_EQ(document.Buffer().Line(1), "    int value0;");
    EXPECT_EQ(document.Buffer().Line(91 * 1000), "// header 1000");
    EXPECT_EQ(document.Buffer().Line(91 * 1000 + 1), "    int value90000;");
    EXPECT_EQ(document.Buffer().Line(lines / 2 + 1), "typed();");
    EXPECT_EQ(document.Buffer().Line(lines + headers), "    int value268999;");
    Keys("ctrl+end");
    EXPECT_EQ(Pane(IDC_STATUS_POSITION), "Ln " + std::to_string(lines + headers + 2) + ", Col 1");
    EXPECT_EQ(Pane(IDC_STATUS_MODIFIED), "Modified");
}

// Saving a file whose folder takes no new file asks whether to write it in place, saying that the
// folder is the reason; No keeps the file and the changes, Yes writes them over the file.
TEST_F(Frame, ASaveInAFolderThatTakesNoNewFileAsksToWriteInPlace)
{
    const std::string folder = studiotest::UnprivilegedFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/notes.txt";
    int status = studiotest::RunUnprivileged([&] {
        WriteFileBytes(path, "first\n");
        if (chmod(folder.c_str(), 0555) != 0)
            return 2;
        std::string error;
        if (!m_frame->OpenFile(path, error))
            return 3;
        auto& document = *static_cast<CTextDocument*>(m_studio.Active());
        for (const char* answer : {"no", "yes"}) {
            std::string asked, told;
            kodrin::ui::ScopedIdleHook hook([&] {
                HWND box = GetActiveWindow();
                HWND text = box ? GetDlgItem(box, 0xFFFF) : nullptr;
                if (!text)
                    return;
                // The question, then after No the failed save's message.
                if (asked.empty()) {
                    asked = TextOf(text);
                    kodrin::ui::PressKeys(answer[0] == 'y' ? "alt+y" : "alt+n");
                } else {
                    told = TextOf(text);
                    kodrin::ui::PressKeys("enter");
                }
            });
            document.SetCaret({0, 0});
            document.ReplaceSelection(answer);
            m_frame->Command(ID_FILE_SAVE);
            kodrin::ui::ProcessPending();
            if (asked.find("its folder " + folder + " is not writable") == std::string::npos ||
                asked.find("Write over the file in place instead?") == std::string::npos)
                return 4;
            bool yes = answer[0] == 'y';
            if (document.IsModified() == yes || told.empty() == !yes)
                return 5;
            if (ReadFileBytes(path) != (yes ? document.Buffer().Save() : std::string("first\n")))
                return 6;
        }
        return 0;
    });
    chmod(folder.c_str(), 0755);
    kodrin::test::RemoveTree(folder);
    EXPECT_EQ(status, 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// An undo that memory cannot take, asked for with Ctrl+Z: the frame says so in a message box and
// goes on, the document as it was and the undo still there. (Under an address-space limit, which
// the sanitizer's shadow memory does not fit.)
TEST_F(Frame, AKeyThatMemoryCannotServeIsRefusedWithAMessage)
{
    std::string text;
    for (int i = 0; i < 1000000; ++i)
        text += "line " + std::to_string(i) + "\n";
    CTextDocument& document = OpenText("large.txt", text);
    document.SelectAll();
    document.ReplaceSelection("");
    text = std::string();
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FILE* statm = fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        if (!statm || fscanf(statm, "%lu", &pages) != 1)
            _exit(10);
        fclose(statm);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + (4u << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(11);
        std::string told;
        kodrin::ui::ScopedIdleHook hook([&] {
            HWND box = GetActiveWindow();
            if (HWND message = box ? GetDlgItem(box, 0xFFFF) : nullptr) {
                told = TextOf(message);
                kodrin::ui::PressKeys("enter");
            }
        });
        Keys("ctrl+z");
        if (told.find("not enough memory") == std::string::npos)
            _exit(12);
        _exit(document.CanUndo() && document.LineCount() == 1 && !m_studio.Documents().empty() ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

} // namespace
