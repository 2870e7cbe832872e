// The edit control: typing, the caret's keys and the selection, the clipboard, CR LF line ends,
// text of any length, the limit, the notifications and what it asks of a dialog.
#include "dialog_support.h"
#include "dialogs.h"
#include "kodrin_test_env.h"

#include <string>

using namespace usertest;
using namespace kodrin::ui;

namespace {

constexpr int kEditId = 300;
constexpr DWORD kTemplateStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE
    | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;

std::string Text(HWND edit)
{
    std::string s(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
    s.resize(static_cast<size_t>(GetWindowTextA(edit, s.data(), static_cast<int>(s.size()))));
    return s;
}

std::pair<DWORD, DWORD> Selection(HWND edit)
{
    DWORD from = 0, to = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return {from, to};
}

class EditTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_parent = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 500, 400});
        ASSERT_TRUE(m_parent);
    }

    HWND MakeEdit(DWORD style, const char* text = "", RECT r = {10, 10, 310, 160})
    {
        HWND edit = CreateWindowExA(0, "Edit", text, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
            m_parent, reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
        EXPECT_TRUE(edit);
        SetFocus(edit);
        kodrin::ui::ProcessPending();
        Log().Clear();
        return edit;
    }

    int Count(WORD code) const
    {
        int n = 0;
        for (const Logged& e : Log().All(m_parent, WM_COMMAND))
            n += LOWORD(e.wParam) == kEditId && HIWORD(e.wParam) == code;
        return n;
    }

    static void Keys(std::initializer_list<const char*> chords)
    {
        for (const char* c : chords)
            EXPECT_TRUE(kodrin::ui::PressKeys(c)) << c;
        kodrin::ui::ProcessPending();
    }

    HWND m_parent = nullptr;
};

// Under UTF-8 a typed character arrives as one WM_CHAR a byte and goes in whole; the caret and
// Backspace take whole characters, and the text is drawn as its characters.
TEST_F(EditTest, Utf8IsTypedMovedAndDeletedByCharacter)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    HWND edit = MakeEdit(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, "");
    kodrin::ui::TypeText("Caf\xC3\xA9 \xE2\x82\xAC"
                         "5");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Text(edit),
        "Caf\xC3\xA9 \xE2\x82\xAC"
        "5");
    // Each character changed the text once, never half of it.
    EXPECT_EQ(Count(EN_CHANGE), 7);
    Keys({"left", "left"});
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD> {6, 6}));
    Keys({"backspace"});
    EXPECT_EQ(Text(edit),
        "Caf\xC3\xA9\xE2\x82\xAC"
        "5");
    Keys({"left", "delete"});
    EXPECT_EQ(Text(edit),
        "Caf\xE2\x82\xAC"
        "5");
    Keys({"shift+right"});
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD> {3, 6}));

    // A lead byte that nothing completes is not typed.
    SendMessageA(edit, WM_CHAR, 0xC3, 0);
    SendMessageA(edit, WM_CHAR, 'x', 0);
    EXPECT_EQ(Text(edit), "Cafx5");

    // A selection set inside a character takes the whole character.
    SetWindowTextA(edit, "\xE2\x82\xAC\xE2\x82\xAC");
    SendMessageA(edit, EM_SETSEL, 1, 4);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD> {0, 3}));
}

TEST_F(EditTest, TypingInsertsAtTheCaretAndTellsTheParent)
{
    HWND edit = MakeEdit(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, "");
    kodrin::ui::TypeText("Caf\xe9 au lait");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Text(edit), "Caf\xe9 au lait");
    EXPECT_EQ(Count(EN_UPDATE), 12);
    EXPECT_EQ(Count(EN_CHANGE), 12);
    EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
    Keys({"home", "right", "right", "right"});
    kodrin::ui::TypeText("e");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Text(edit), "Cafe\xe9 au lait");
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD> {4, 4}));
    // A single line takes no line break, however Enter is pressed.
    Keys({"end", "enter"});
    EXPECT_EQ(Text(edit), "Cafe\xe9 au lait");

    // Typing in a row is undone as one change, and undoing again brings it back.
    kodrin::ui::TypeText(" chaud");
    kodrin::ui::ProcessPending();
    EXPECT_TRUE(SendMessageA(edit, EM_CANUNDO, 0, 0));
    Keys({"ctrl+z"});
    EXPECT_EQ(Text(edit), "Cafe\xe9 au lait");
    SendMessageA(edit, WM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), "Cafe\xe9 au lait chaud");
    SetWindowTextA(edit, "new");
    EXPECT_FALSE(SendMessageA(edit, EM_CANUNDO, 0, 0));
}

TEST_F(EditTest, EnterTypesCrLfInAMultiLineEdit)
{
    HWND edit = MakeEdit(kTemplateStyle);
    kodrin::ui::TypeText("one\ntwo\n\nfour");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Text(edit), "one\r\ntwo\r\n\r\nfour");
    struct Case {
        UINT msg;
        WPARAM wParam;
        LRESULT result;
    } cases[] = {
        {EM_GETLINECOUNT, 0, 4}, {EM_LINEINDEX, 1, 5}, {EM_LINEINDEX, 3, 12}, {EM_LINEINDEX, 4, -1},
        {EM_LINELENGTH, 5, 3}, {EM_LINELENGTH, 10, 0}, {EM_LINEFROMCHAR, 6, 1}, {EM_LINEFROMCHAR, 15, 3},
        {EM_LINEINDEX, static_cast<WPARAM>(-1), 12}, // the caret's line
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(edit, c.msg, c.wParam, 0), c.result) << c.msg << " " << c.wParam;
    char line[16] = {};
    *reinterpret_cast<WORD*>(line) = sizeof line;
    EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 3, reinterpret_cast<LPARAM>(line)), 4);
    EXPECT_EQ(std::string(line, 4), "four");

    // Backspace at a line start takes the whole CR LF.
    SendMessageA(edit, EM_SETSEL, 12, 12);
    Keys({"backspace"});
    EXPECT_EQ(Text(edit), "one\r\ntwo\r\nfour");
    Keys({"delete"});
    EXPECT_EQ(Text(edit), "one\r\ntwo\r\nour");

    // Deleting a selection is one change to undo, and what comes back is selected.
    SendMessageA(edit, EM_SETSEL, 0, 3);
    Keys({"delete"});
    EXPECT_EQ(Text(edit), "\r\ntwo\r\nour");
    Keys({"ctrl+z"});
    EXPECT_EQ(Text(edit), "one\r\ntwo\r\nour");
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD> {0, 3}));
}

TEST_F(EditTest, TextSetWithLfAloneStaysOnOneLine)
{
    HWND edit = MakeEdit(kTemplateStyle);
    struct Case {
        const char* text;
        LRESULT lines;
    } cases[] = {{"a\nb\nc", 1}, {"a\r\nb\r\nc", 3}, {"a\rb", 1}, {"", 1}, {"\r\n", 2}};
    for (const Case& c : cases) {
        SetWindowTextA(edit, c.text);
        EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), c.lines) << c.text;
        EXPECT_EQ(Text(edit), c.text);
    }
    // A multi-line edit does not announce WM_SETTEXT; a single-line one does.
    EXPECT_EQ(Count(EN_CHANGE), 0);
    HWND single = MakeEdit(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, "", {10, 200, 200, 224});
    SetWindowTextA(single, "x");
    EXPECT_EQ(Count(EN_CHANGE), 1);
    EXPECT_FALSE(SendMessageA(single, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, TheCaretKeysMoveAndShiftSelects)
{
    // One letter throughout, so that a column is as wide on every line.
    HWND edit = MakeEdit(kTemplateStyle, "aaaaa aaaa\r\naaaaa\r\naaaaa aaaaaaa");
    //                                    0123456789 0 1234567 8 9012345678901
    using Sel = std::pair<DWORD, DWORD>;
    struct Case {
        DWORD start;
        std::initializer_list<const char*> keys;
        Sel selection;
    } cases[] = {
        {0, {"right", "right"}, {2, 2}},
        {2, {"shift+right", "shift+right"}, {2, 4}},
        {4, {"shift+left", "shift+left", "shift+left"}, {1, 4}},
        {0, {"ctrl+right"}, {6, 6}},
        {8, {"ctrl+left"}, {6, 6}},
        {0, {"shift+ctrl+right", "shift+ctrl+right"}, {0, 10}},
        {3, {"down"}, {15, 15}},
        {3, {"down", "down"}, {22, 22}},
        {22, {"up", "up"}, {3, 3}},
        {13, {"shift+down"}, {13, 20}},
        {14, {"end"}, {17, 17}},
        {14, {"home"}, {12, 12}},
        {14, {"ctrl+end"}, {32, 32}},
        {30, {"ctrl+home"}, {0, 0}},
        {14, {"shift+end", "shift+home"}, {12, 14}},
        {5, {"ctrl+a"}, {0, 32}},
        {8, {"shift+right", "left"}, {8, 8}},
        {6, {"shift+end", "left"}, {9, 9}}, // a plain arrow goes from the caret, and the selection goes
        {14, {"shift+home", "right"}, {13, 13}},
    };
    for (const Case& c : cases) {
        SendMessageA(edit, EM_SETSEL, c.start, c.start);
        for (const char* k : c.keys)
            kodrin::ui::PressKeys(k);
        kodrin::ui::ProcessPending();
        EXPECT_EQ(Selection(edit), c.selection) << "from " << c.start << " by " << *c.keys.begin();
    }
    EXPECT_EQ(Text(edit), "aaaaa aaaa\r\naaaaa\r\naaaaa aaaaaaa"); // moving changed nothing
    EXPECT_EQ(Count(EN_CHANGE), 0);
}

TEST_F(EditTest, TheMouseSelects)
{
    HWND edit = MakeEdit(kTemplateStyle, "alpha beta\r\ngamma");
    auto at = [&](DWORD pos) {
        LRESULT xy = SendMessageA(edit, EM_POSFROMCHAR, pos, 0);
        return ClientPoint(edit, static_cast<short>(LOWORD(xy)) + 1, static_cast<short>(HIWORD(xy)) + 4);
    };
    kodrin::ui::ClickAt(at(3));
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD> {3, 3}));
    kodrin::ui::Drag(at(1), at(14));
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD> {1, 14}));
    kodrin::ui::AdvanceInputTime(1000);
    kodrin::ui::ClickAt(at(7));
    kodrin::ui::ClickAt(at(7)); // soon enough to be a double click
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD> {6, 10})); // the word under the mouse
}

TEST_F(EditTest, CutCopyAndPasteGoThroughTheClipboard)
{
    HWND edit = MakeEdit(kTemplateStyle, "one two\r\nthree");
    SendMessageA(edit, EM_SETSEL, 4, 14);
    Keys({"ctrl+c"});
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(data);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "two\r\nthree");
    GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(Text(edit), "one two\r\nthree");

    Keys({"ctrl+x"});
    EXPECT_EQ(Text(edit), "one ");
    Keys({"ctrl+home", "ctrl+v"});
    EXPECT_EQ(Text(edit), "two\r\nthreeone ");
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD> {10, 10}));

    // The messages do the same; a single line takes only what comes before a line break.
    HWND single = MakeEdit(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, "<>", {10, 200, 200, 224});
    SendMessageA(single, EM_SETSEL, 1, 1);
    SendMessageA(single, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(single), "<two>");
    SendMessageA(single, EM_SETSEL, 0, 1);
    SendMessageA(single, WM_CUT, 0, 0);
    EXPECT_EQ(Text(single), "two>");

    // Read-only: the text can be copied but neither cut nor pasted into, nor typed into.
    SetFocus(edit);
    SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    SendMessageA(edit, EM_SETSEL, 0, 3);
    SendMessageA(edit, WM_CUT, 0, 0);
    SendMessageA(edit, WM_PASTE, 0, 0);
    kodrin::ui::TypeText("x");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Text(edit), "two\r\nthreeone ");
    SendMessageA(edit, WM_COPY, 0, 0);
    OpenClipboard(nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "two");
    GlobalUnlock(GetClipboardData(CF_TEXT));
    CloseClipboard();
}

TEST_F(EditTest, TextOfAnyLengthAndAnyByteComesBackWhole)
{
    HWND edit = MakeEdit(kTemplateStyle);
    // Every byte but NUL, with a CR LF every 66 bytes to make lines.
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = i % 66 == 64 ? '\r' : i % 66 == 65 ? '\n' : static_cast<char>(1 + i % 255);
    ASSERT_TRUE(SetWindowTextA(edit, big.c_str()));
    EXPECT_EQ(GetWindowTextLengthA(edit), static_cast<int>(big.size()));
    std::string back(big.size() + 1, '\0');
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, back.size(), reinterpret_cast<LPARAM>(back.data())),
        static_cast<LRESULT>(big.size()));
    back.resize(big.size());
    EXPECT_TRUE(back == big);

    // A short buffer gets what fits and the NUL.
    char small[6];
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 5);
    EXPECT_EQ(std::string(small), big.substr(0, 5));
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(small)), 0);

    // Typing at the end of it still works, and is seen at the end.
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    Keys({"ctrl+end"});
    kodrin::ui::TypeText("!");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(GetWindowTextLengthA(edit), static_cast<int>(big.size()) + 1);
    int first = static_cast<int>(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    int last = static_cast<int>(SendMessageA(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
    EXPECT_GT(first, 0);
    EXPECT_GE(last, first);
}

TEST_F(EditTest, TheLimitHoldsForTheUserButNotForSetText)
{
    HWND edit = MakeEdit(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 32767);
    SendMessageA(edit, EM_LIMITTEXT, 5, 0);
    kodrin::ui::TypeText("abcdefg");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Text(edit), "abcde");
    EXPECT_EQ(Count(EN_MAXTEXT), 2);
    SendMessageA(edit, EM_SETSEL, 1, 1);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XYZ"));
    EXPECT_EQ(Text(edit), "abcde");
    SetWindowTextA(edit, "longer than five");
    EXPECT_EQ(Text(edit), "longer than five");
    SendMessageA(edit, EM_SETSEL, 0, 6);
    kodrin::ui::TypeText("short");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(Text(edit), " than five"); // replacing a selection with too much leaves it removed
}

TEST_F(EditTest, ScrollingKeepsTheCaretInViewAndTheBarsFollow)
{
    HWND edit = MakeEdit(kTemplateStyle, "", {10, 10, 210, 90});
    for (int i = 0; i < 30; ++i)
        kodrin::ui::TypeText("a long line that runs past the right edge of the edit control\n");
    kodrin::ui::ProcessPending();
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 31);
    int first = static_cast<int>(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_GT(first, 20);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), first);
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE};
    GetScrollInfo(edit, SB_VERT, &si);
    EXPECT_EQ(si.nMax, 30);
    EXPECT_EQ(first + static_cast<int>(si.nPage), 31); // the caret's line is the last one shown

    POINT caret = {};
    GetCaretPos(&caret);
    RECT client;
    GetClientRect(edit, &client);
    EXPECT_TRUE(PtInRect(&client, caret));

    Keys({"up", "end"}); // the end of a long line scrolls sideways
    EXPECT_GT(GetScrollPos(edit, SB_HORZ), 0);
    GetCaretPos(&caret);
    EXPECT_TRUE(PtInRect(&client, caret));
    Keys({"ctrl+home"});
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(GetScrollPos(edit, SB_HORZ), 0);

    SendMessageA(edit, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD> {0, 0})); // the bar moves the view, not the caret
}

TEST_F(EditTest, ItTellsTheDialogWhichKeysItWants)
{
    MSG enter = {nullptr, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    MSG tab = {nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    struct Case {
        DWORD style;
        MSG* msg;
        LRESULT code;
    } cases[] = {
        {kTemplateStyle, &enter, base | DLGC_WANTMESSAGE},
        {kTemplateStyle, &tab, base},
        {kTemplateStyle & ~static_cast<DWORD>(ES_WANTRETURN), &enter, base},
        {WS_CHILD | ES_AUTOHSCROLL, &enter, base},
        {kTemplateStyle, nullptr, base},
    };
    for (const Case& c : cases) {
        HWND edit = MakeEdit(c.style);
        EXPECT_EQ(
            SendMessageA(edit, WM_GETDLGCODE, c.msg ? c.msg->wParam : 0, reinterpret_cast<LPARAM>(c.msg)),
            c.code);
        DestroyWindow(edit);
    }
}

TEST_F(EditTest, FocusIsToldAndShowsTheCaret)
{
    HWND edit = MakeEdit(kTemplateStyle, "text");
    SetFocus(m_parent);
    SetFocus(edit);
    EXPECT_EQ(Count(EN_KILLFOCUS), 1);
    EXPECT_EQ(Count(EN_SETFOCUS), 1);
    SendMessageA(edit, EM_SETSEL, 2, 2);
    POINT before = {}, after = {};
    GetCaretPos(&before);
    SendMessageA(edit, EM_SETSEL, 4, 4);
    GetCaretPos(&after);
    EXPECT_GT(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}

// ---- In a dialog of the test module -------------------------------------------------------

class EditInDialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks() = DialogHooks {};
        m_dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_EDITS), nullptr, TestDialogProc, 0);
        ASSERT_TRUE(m_dlg);
        m_name = GetDlgItem(m_dlg, IDC_NAME);
        m_notes = GetDlgItem(m_dlg, IDC_NOTES);
        ShowWindow(m_dlg, SW_SHOW);
        ProcessPending();
    }

    // Runs the dialog's own keyboard handling, as a modal loop would.
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(m_dlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        ProcessPending();
    }

    int Commands(WORD id, WORD code) const
    {
        int n = 0;
        for (const Logged& e : Log().All(m_dlg, WM_COMMAND))
            n += e.wParam == MAKEWPARAM(id, code);
        return n;
    }

    HWND m_dlg = nullptr;
    HWND m_name = nullptr;
    HWND m_notes = nullptr;
};

TEST_F(EditInDialogTest, EnterBreaksTheLineOnlyWhereTheControlWantsReturns)
{
    SetFocus(m_notes);
    Log().Clear();
    TypeText("one\ntwo");
    Pump();
    EXPECT_EQ(Text(m_notes), "one\r\ntwo");
    EXPECT_EQ(Commands(IDOK, BN_CLICKED), 0) << "ES_WANTRETURN keeps Enter";

    // Without ES_WANTRETURN, and in a single-line control, Enter presses the default button.
    for (HWND edit : {GetDlgItem(m_dlg, IDC_STATUS), m_name}) {
        Log().Clear();
        SetFocus(edit);
        PressKeys("enter");
        Pump();
        EXPECT_EQ(Commands(IDOK, BN_CLICKED), 1);
        EXPECT_EQ(Text(edit).find('\r'), std::string::npos);
    }
}

TEST_F(EditInDialogTest, ADialogTakesTabAndEscapeFromAMultiLineControl)
{
    SetFocus(m_notes);
    Log().Clear();
    PressKeys("tab");
    Pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(m_dlg, IDC_STATUS));
    EXPECT_EQ(Text(m_notes), "");
    PressKeys("esc");
    Pump();
    EXPECT_EQ(Commands(IDCANCEL, BN_CLICKED), 1);
}

TEST_F(EditInDialogTest, TheCaretShowsWhereTheTextGoesAndLeavesWithTheFocus)
{
    SetFocus(m_name);
    Pump();
    POINT caret;
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(ClientPixel(m_name, caret.x, caret.y + 2), RGB(0, 0, 0)) << "the caret inverts the white field";
    SetFocus(m_notes);
    Pump();
    EXPECT_EQ(ClientPixel(m_name, caret.x, caret.y + 2), RGB(255, 255, 255));

    // A read-only edit is grey, as a static on the dialog's face.
    SendMessageA(m_name, EM_SETREADONLY, TRUE, 0);
    EXPECT_EQ(ClientPixel(m_name, 50, 3), GetSysColor(COLOR_3DFACE));
    SendMessageA(m_name, EM_SETREADONLY, FALSE, 0);
    EXPECT_EQ(ClientPixel(m_name, 50, 3), GetSysColor(COLOR_WINDOW));
}

} // namespace
