// The outline dialog on a headless screen: what each choice ends it with, the window rectangle kept
// between runs, the list following a resize, and the entries drawn in their rows' colours.
#include "stdafx.h"

#include "outline/dialog/OutlineDialog.h"
#include "res/resource.h"
#include "settings/Settings.h"

#include "kodrin_test.h"
#include "kodrin_test_env.h"

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kodrin::ui;

const char SOURCE[] = "#include \"first.h\"\n"
                      "#include < spaced.h>\n"
                      "\n"
                      "class CThing\n"
                      "{\n"
                      "};\n"
                      "\tvoid Indented(); // no entry: indented\n"
                      "void   CThing::Run()\n"
                      "#define  LIMIT 10\n";

// What a finished run of the dialog gave.
struct Outcome {
    INT_PTR result = 0;
    int action = -1;
    int line = -2;
    std::string selected;
    std::string fileName;
};

std::string Bytes(const CString& text)
{
    return std::string(static_cast<LPCTSTR>(text), text.GetLength());
}

class OutlineDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts without a saved window rectangle.
        m_registry.reset();
        m_registry = std::make_unique<kodrin::test::ScopedRegistryDir>();
        kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(1024, 768));
        m_path = m_dir.file("thing.cpp");
        kodrin::test::WriteFileBytes(m_path, SOURCE);
    }
    void TearDown() override { kodrin::SetDisplay(nullptr); }

    // Runs the dialog; `act` runs once, when the dialog first waits for input. A dialog that is
    // still open after that is closed with Esc and the test fails.
    // `prepare` runs between the build and DoModal.
    Outcome Run(const std::string& documentName,
        std::function<void(HWND dialog, COutlineDialog& outline)> act,
        std::function<void(COutlineDialog& outline)> prepare = nullptr)
    {
        COutlineDialog outline;
        outline.BuildOutline(m_path.c_str());
        outline.SetDocumentName(documentName.c_str());
        if (prepare)
            prepare(outline);
        int idle = 0;
        ScopedIdleHook hook([&] {
            HWND dialog = outline.GetSafeHwnd();
            if (!dialog)
                return;
            if (idle++ == 0) {
                act(dialog, outline);
                return;
            }
            ADD_FAILURE() << "the dialog is still open";
            PressKeys("esc");
        });
        Outcome outcome;
        outcome.result = outline.DoModal();
        outcome.action = outline.m_nAction;
        outcome.line = outline.m_nLine;
        outcome.selected = Bytes(outline.GetSelectedText());
        outcome.fileName = Bytes(outline.GetFileName());
        return outcome;
    }

    static void ClickListItem(HWND dialog, int index)
    {
        HWND list = GetDlgItem(dialog, IDC_OUTLINE_LIST);
        RECT item;
        ASSERT_NE(SendMessage(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)), LB_ERR);
        POINT center = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ClientToScreen(list, &center);
        ClickAt(center);
    }

    std::unique_ptr<kodrin::test::ScopedRegistryDir> m_registry;
    kodrin::test::TempDir m_dir;
    std::string m_path;
};

TEST_F(OutlineDialogTest, AClickOnAnEntryGoesToItsLineWithItsStoredText)
{
    Outcome outcome = Run("thing.cpp", [](HWND dialog, COutlineDialog&) { ClickListItem(dialog, 1); });
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.action, OA_GOTO_LINE);
    EXPECT_EQ(outcome.line, 8);
    // The stored text keeps its blanks; the list shows it trimmed.
    EXPECT_EQ(outcome.selected, "void   CThing::Run()");
}

TEST_F(OutlineDialogTest, AKeyboardMoveInTheListChoosesAtOnce)
{
    Outcome outcome = Run("thing.cpp", [](HWND dialog, COutlineDialog&) {
        SetFocus(GetDlgItem(dialog, IDC_OUTLINE_LIST));
        PressKeys("home");
    });
    EXPECT_EQ(outcome.action, OA_GOTO_LINE);
    EXPECT_EQ(outcome.line, 4);
    EXPECT_EQ(outcome.selected, "class CThing");
}

TEST_F(OutlineDialogTest, ListAndComboShowWhatTheBuildFound)
{
    Run("thing.cpp", [](HWND dialog, COutlineDialog&) {
        HWND list = GetDlgItem(dialog, IDC_OUTLINE_LIST);
        ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
        char text[64] = "";
        SendMessage(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "#define  LIMIT 10");
        HWND combo = GetDlgItem(dialog, IDC_INCLUDE_COMBO);
        ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
        SendMessage(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "*** Include Files ***");
        SendMessage(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "spaced.h");
        char count[16] = "";
        GetDlgItemText(dialog, IDC_TOTAL_LINES, count, sizeof(count));
        EXPECT_STREQ(count, "10");
        GetDlgItemText(dialog, IDC_PROGRAM_LINES, count, sizeof(count));
        EXPECT_STREQ(count, "8");
        char caption[64] = "";
        GetWindowText(dialog, caption, sizeof(caption));
        EXPECT_STREQ(caption, "thing.cpp");
        PressKeys("esc");
    });
}

// Which columns of a count's room hold ink, on the screen and in the same text drawn unclipped in
// the same font and colours.
struct CountInk {
    int room = 0; // the static's client width
    std::vector<bool> onScreen; // one per column of the room
    std::vector<bool> unclipped; // one per column of a far wider room
};

CountInk InkOfCount(HWND control)
{
    CountInk ink;
    RECT client;
    GetClientRect(control, &client);
    ink.room = client.right;
    // The bottom left corner lies below the digits' baseline: the background.
    COLORREF background = ClientPixel(control, 0, client.bottom - 1);
    for (int x = 0; x < client.right; ++x) {
        bool inked = false;
        for (int y = 0; y < client.bottom && !inked; ++y)
            inked = ClientPixel(control, x, y) != background;
        ink.onScreen.push_back(inked);
    }

    char text[32] = "";
    GetWindowTextA(control, text, sizeof text);
    const int wide = 400;
    HDC screen = GetDC(control);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, wide, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldFont
        = SelectObject(memory, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT all {0, 0, wide, client.bottom};
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(memory, &all, fill);
    SetTextColor(memory, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(memory, background);
    DrawTextA(memory, text, -1, &all, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
    for (int x = 0; x < wide; ++x) {
        bool inked = false;
        for (int y = 0; y < client.bottom && !inked; ++y)
            inked = GetPixel(memory, x, y) != background;
        ink.unclipped.push_back(inked);
    }
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(fill);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(control, screen);
    return ink;
}

TEST_F(OutlineDialogTest, SevenDigitCountsAreDrawnWhole)
{
    Run(
        "thing.cpp",
        [](HWND dialog, COutlineDialog&) {
            ProcessPending();
            for (int id : {IDC_TOTAL_LINES, IDC_PROGRAM_LINES}) {
                SCOPED_TRACE(id);
                HWND control = GetDlgItem(dialog, id);
                char text[32] = "";
                GetWindowTextA(control, text, sizeof text);
                EXPECT_STREQ(text, "1234567");
                CountInk ink = InkOfCount(control);
                int last = -1;
                for (int x = 0; x < static_cast<int>(ink.unclipped.size()); ++x)
                    if (ink.unclipped[x])
                        last = x;
                ASSERT_GT(last, 0) << "the digits drew nothing";
                // Every inked column of the whole number lies inside the room, and the screen shows
                // exactly those columns.
                EXPECT_LT(last, ink.room);
                for (int x = 0; x < ink.room; ++x)
                    EXPECT_EQ(ink.onScreen[x], ink.unclipped[x]) << "column " << x;
            }
            PressKeys("esc");
        },
        [](COutlineDialog& outline) {
            outline.m_nTotalLines = 1234567;
            outline.m_nProgramLines = 1234567;
        });
}

TEST_F(OutlineDialogTest, PickingAnIncludeOpensItWithItsNameAsWritten)
{
    Outcome outcome = Run("thing.cpp", [](HWND dialog, COutlineDialog&) {
        HWND combo = GetDlgItem(dialog, IDC_INCLUDE_COMBO);
        SetFocus(combo);
        PressKeys("down");
    });
    EXPECT_EQ(outcome.action, OA_OPEN_FILE);
    EXPECT_EQ(outcome.fileName, "first.h");
    EXPECT_EQ(outcome.line, 1);
}

TEST_F(OutlineDialogTest, ButtonsEndWithTheirActions)
{
    struct Button {
        int id;
        int action;
        const char* fileName;
    };
    const Button buttons[] = {{IDC_CPPH, OA_OPEN_FILE, "thing.H"}, {IDC_STDAFX, OA_OPEN_FILE, "stdafx.h"},
        {IDC_BMKSAVE, OA_SAVE_BOOKMARKS, ""}, {IDC_BMKLOAD, OA_LOAD_BOOKMARKS, ""},
        {IDC_COMMENT, OA_INSERT_COMMENT, ""}, {IDC_REVISION, OA_INSERT_REVISION, ""}};
    for (const Button& button : buttons) {
        Outcome outcome
            = Run("thing.cpp", [&](HWND dialog, COutlineDialog&) { Click(GetDlgItem(dialog, button.id)); });
        EXPECT_EQ(outcome.result, IDOK) << button.id;
        EXPECT_EQ(outcome.action, button.action) << button.id;
        EXPECT_EQ(outcome.fileName, button.fileName) << button.id;
        EXPECT_EQ(outcome.selected, "") << button.id;
    }
}

TEST_F(OutlineDialogTest, CompanionNamesFollowTheFirstExtensionFound)
{
    struct Name {
        const char* document;
        const char* companion; // empty: the dialog stays open
    };
    const Name names[] = {{"Main.Cpp", "Main.H"}, {"view.h", "view.CPP"}, {"view.hpp", "view.CPP"},
        {"x.h.cpp", "x.h.H"}, {"plain.c", ""}, {"noext", ""}};
    for (const Name& name : names) {
        Outcome outcome = Run(name.document, [&](HWND dialog, COutlineDialog&) {
            Click(GetDlgItem(dialog, IDC_CPPH));
            if (!*name.companion && IsWindow(dialog))
                PressKeys("esc");
        });
        EXPECT_EQ(outcome.fileName, name.companion) << name.document;
        EXPECT_EQ(outcome.result, *name.companion ? IDOK : IDCANCEL) << name.document;
    }
}

TEST_F(OutlineDialogTest, EnterEndsWithNoActionAndEscCancels)
{
    // The list has the focus, so Enter is the dialog's default command.
    Outcome enter = Run("thing.cpp", [](HWND, COutlineDialog&) { PressKeys("enter"); });
    EXPECT_EQ(enter.result, IDOK);
    EXPECT_EQ(enter.action, OA_NONE);
    EXPECT_EQ(enter.selected, "");
    EXPECT_EQ(enter.fileName, "");

    Outcome esc = Run("thing.cpp", [](HWND, COutlineDialog&) { PressKeys("esc"); });
    EXPECT_EQ(esc.result, IDCANCEL);
    EXPECT_EQ(esc.action, OA_NONE);
}

TEST_F(OutlineDialogTest, ClosingSavesTheWindowRectangleAndTheNextRunRestoresIt)
{
    RECT shown = {};
    Run("thing.cpp", [&](HWND dialog, COutlineDialog&) {
        MoveWindow(dialog, 40, 50, 600, 400, TRUE);
        GetWindowRect(dialog, &shown);
        PressKeys("esc");
    });
    RECT saved = LoadWindowPos();
    EXPECT_EQ(saved.left, shown.left);
    EXPECT_EQ(saved.top, shown.top);
    EXPECT_EQ(saved.right, shown.right);
    EXPECT_EQ(saved.bottom, shown.bottom);

    Run("thing.cpp", [&](HWND dialog, COutlineDialog&) {
        // Put back where it was, the dialog is still the window the keyboard talks to.
        EXPECT_EQ(GetActiveWindow(), dialog);
        RECT window, list;
        GetWindowRect(dialog, &window);
        EXPECT_EQ(window.left, 40);
        EXPECT_EQ(window.top, 50);
        EXPECT_EQ(window.right, 640);
        EXPECT_EQ(window.bottom, 450);
        HWND listWindow = GetDlgItem(dialog, IDC_OUTLINE_LIST);
        GetWindowRect(listWindow, &list);
        POINT origin = {list.left, list.top};
        ScreenToClient(dialog, &origin);
        EXPECT_EQ(list.right - list.left, 600 - origin.x - 20);
        EXPECT_EQ(list.bottom - list.top, 400 - origin.y - 30);
        PressKeys("esc");
    });
}

TEST_F(OutlineDialogTest, ASavedRectangleOffTheScreenIsIgnored)
{
    RECT templatePlace = {};
    Run("thing.cpp", [&](HWND dialog, COutlineDialog&) {
        GetWindowRect(dialog, &templatePlace);
        PressKeys("esc");
    });
    // Right edge on the screen's width: refused. So are a negative left and an empty rectangle.
    for (RECT bad : {RECT {10, 10, 1024, 300}, RECT {-1, 10, 300, 300}, RECT {50, 50, 50, 300}}) {
        SaveWindowPos(bad);
        Run("thing.cpp", [&](HWND dialog, COutlineDialog&) {
            RECT window;
            GetWindowRect(dialog, &window);
            EXPECT_EQ(window.right - window.left, templatePlace.right - templatePlace.left);
            EXPECT_EQ(window.bottom - window.top, templatePlace.bottom - templatePlace.top);
            PressKeys("esc");
        });
    }
}

TEST_F(OutlineDialogTest, TheListFollowsAResizeByItsMargins)
{
    Run("thing.cpp", [&](HWND dialog, COutlineDialog& outline) {
        MoveWindow(dialog, 20, 20, 700, 500, TRUE);
        ProcessPending();
        RECT client, list;
        GetClientRect(dialog, &client);
        HWND listWindow = GetDlgItem(dialog, IDC_OUTLINE_LIST);
        GetWindowRect(listWindow, &list);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list), 2);
        EXPECT_EQ(list.right, client.right - outline.m_nRightMargin);
        EXPECT_EQ(list.bottom, client.bottom - outline.m_nBottomMargin);
        PressKeys("esc");
    });
}

TEST_F(OutlineDialogTest, EntriesAreDrawnInTheirRowsColours)
{
    Run("thing.cpp", [&](HWND dialog, COutlineDialog&) {
        ProcessPending();
        HWND list = GetDlgItem(dialog, IDC_OUTLINE_LIST);
        const COLORREF colors[] = {0x007F0000, 0x00FF0000, 0x0000007F};
        for (int i = 0; i < 3; ++i) {
            RECT item;
            SendMessage(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
            EXPECT_GT(CountClientPixels(list, colors[i], &item), 5) << "item " << i;
        }
        PressKeys("esc");
    });
}

} // namespace

namespace {

// Source lines are shown as written: a reference parameter's "&" is no mnemonic prefix that would
// hide it and underline the next character.
TEST_F(OutlineDialogTest, AnAmpersandInAnEntryIsShownAsWritten)
{
    kodrin::test::WriteFileBytes(m_path, "#define AMPS &&&&&&&&&&\n");
    Run("thing.cpp", [&](HWND dialog, COutlineDialog&) {
        ProcessPending();
        HWND list = GetDlgItem(dialog, IDC_OUTLINE_LIST);
        RECT item;
        ASSERT_NE(SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)), LB_ERR);
        // Read as prefixes, the ten ampersands would show as five.
        HDC dc = GetDC(list);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0)));
        SIZE halved {}, whole {};
        GetTextExtentPoint32A(dc, "#define AMPS &&&&&", 18, &halved);
        GetTextExtentPoint32A(dc, "#define AMPS &&&&&&&&&&", 23, &whole);
        SelectObject(dc, old);
        ReleaseDC(list, dc);
        const COLORREF defineColor = 0x0000007F;
        RECT beyondHalf = item;
        beyondHalf.left = item.left + halved.cx + 1;
        EXPECT_GT(CountClientPixels(list, defineColor, &beyondHalf), 5);
        RECT beyondWhole = item;
        beyondWhole.left = item.left + whole.cx + 1;
        EXPECT_EQ(CountClientPixels(list, defineColor, &beyondWhole), 0);
        PressKeys("esc");
    });
}

// A UTF-8 source under a UTF-8 code page shows in the list as its characters: the pixels of the same
// names in a Windows-1252 source under Windows-1252.
TEST_F(OutlineDialogTest, AUtf8SourceIsListedAsItsCharacters)
{
    auto listed = [&](const char* codePage, const std::string& source) {
        kodrin::test::EnvGuard env;
        env.Set("KODRIN_CODEPAGE", codePage);
        kodrin::test::WriteFileBytes(m_path, source);
        // Each run in the template's size: none restores the window rectangle of the one before.
        m_registry.reset();
        m_registry = std::make_unique<kodrin::test::ScopedRegistryDir>();
        std::vector<COLORREF> pixels;
        Run("thing.cpp", [&](HWND dialog, COutlineDialog&) {
            ProcessPending();
            HWND list = GetDlgItem(dialog, IDC_OUTLINE_LIST);
            RECT item;
            SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
            for (int y = item.top; y < item.bottom; ++y)
                for (int x = item.left; x < item.right; ++x)
                    pixels.push_back(ClientPixel(list, x, y));
            PressKeys("esc");
        });
        return pixels;
    };
    std::vector<COLORREF> utf8 = listed("65001", "struct Caf\xC3\xA9 \xE2\x82\xAC {\n");
    EXPECT_EQ(utf8, listed("1252", "struct Caf\xE9 \x80 {\n"));
    // Read as Windows-1252 the same bytes are other characters.
    EXPECT_NE(utf8, listed("1252", "struct Caf\xC3\xA9 \xE2\x82\xAC {\n"));
}

} // namespace
