// The edit control: typing, CR LF line ends, caret moves and Shift selection, Backspace and Delete,
// the clipboard, the mouse, undo, long texts, and which keys a dialog keeps.
#include "dialog_support.h"
#include "dialogs.h"

using namespace usertest;
using namespace kodrin::ui;

namespace {

class EditInDialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks() = DialogHooks{};
        m_dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_EDITS), nullptr, TestDialogProc, 0);
        ASSERT_TRUE(m_dlg);
        m_name = GetDlgItem(m_dlg, IDC_NAME);
        m_notes = GetDlgItem(m_dlg, IDC_NOTES);
        ShowWindow(m_dlg, SW_SHOW);
        ProcessPending();
    }

    static std::string Text(HWND edit)
    {
        int n = GetWindowTextLengthA(edit);
        std::string s(static_cast<size_t>(n) + 1, '\0');
        GetWindowTextA(edit, s.data(), n + 1);
        s.resize(static_cast<size_t>(n));
        return s;
    }

    static std::pair<DWORD, DWORD> Selection(HWND edit)
    {
        DWORD start = 0, end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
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

TEST_F(EditInDialogTest, TypingInsertsAtTheCaretAndNotifiesEachChange)
{
    SetFocus(m_name);
    Log().Clear();
    TypeText("hello");
    Pump();
    EXPECT_EQ(Text(m_name), "hello");
    EXPECT_EQ(Selection(m_name), std::make_pair(5u, 5u));
    EXPECT_EQ(Commands(IDC_NAME, EN_CHANGE), 5);
    EXPECT_EQ(Commands(IDC_NAME, EN_UPDATE), 5);
    EXPECT_TRUE(SendMessageA(m_name, EM_GETMODIFY, 0, 0));
}

TEST_F(EditInDialogTest, EnterBreaksTheLineWithCrLfOnlyWhereTheControlWantsReturns)
{
    SetFocus(m_notes);
    TypeText("one\ntwo");
    Pump();
    EXPECT_EQ(Text(m_notes), "one\r\ntwo");
    EXPECT_EQ(SendMessageA(m_notes, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(m_notes, EM_LINEINDEX, 1, 0), 5);
    EXPECT_EQ(SendMessageA(m_notes, EM_LINELENGTH, 5, 0), 3);
    EXPECT_EQ(SendMessageA(m_notes, EM_LINEFROMCHAR, 6, 0), 1);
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

TEST_F(EditInDialogTest, CaretMovesAndShiftSelects)
{
    SetWindowTextA(m_name, "hello big world");
    SetFocus(m_name);
    struct Step {
        const char* keys;
        DWORD start, end;
    } steps[] = {
        {"home", 0, 0},         {"shift+right", 0, 1}, {"shift+right", 0, 2},    {"ctrl+right", 6, 6},
        {"shift+end", 6, 15},   {"left", 14, 14},      {"ctrl+left", 10, 10},    {"end", 15, 15},
        {"shift+home", 0, 15},  {"right", 1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        PressKeys(s.keys);
        Pump();
        EXPECT_EQ(Selection(m_name), std::make_pair(s.start, s.end));
    }
}

TEST_F(EditInDialogTest, BackspaceAndDeleteTakeALineBreakAsOne)
{
    SetWindowTextA(m_notes, "ab\r\ncd");
    SetFocus(m_notes);
    SendMessageA(m_notes, EM_SETSEL, 4, 4);
    PressKeys("backspace");
    Pump();
    EXPECT_EQ(Text(m_notes), "abcd");
    PressKeys("left");
    PressKeys("delete");
    Pump();
    EXPECT_EQ(Text(m_notes), "acd");
    SendMessageA(m_notes, EM_SETSEL, 0, 2);
    PressKeys("delete");
    Pump();
    EXPECT_EQ(Text(m_notes), "d");
    PressKeys("ctrl+z");
    Pump();
    EXPECT_EQ(Text(m_notes), "acd") << "one level of undo";
}

TEST_F(EditInDialogTest, CutCopyAndPasteGoThroughTheClipboard)
{
    SetWindowTextA(m_name, "copy me");
    SetFocus(m_name);
    SendMessageA(m_name, EM_SETSEL, 0, 4);
    PressKeys("ctrl+c");
    Pump();
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(h);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "copy");
    GlobalUnlock(h);
    CloseClipboard();

    PressKeys("end");
    PressKeys("ctrl+v");
    Pump();
    EXPECT_EQ(Text(m_name), "copy mecopy");
    SendMessageA(m_name, EM_SETSEL, 0, 5);
    PressKeys("ctrl+x");
    Pump();
    EXPECT_EQ(Text(m_name), "mecopy");

    // A multi-line text pasted into a single line stops at the first break.
    SetWindowTextA(m_notes, "first\r\nsecond");
    SendMessageA(m_notes, EM_SETSEL, 0, -1);
    SendMessageA(m_notes, WM_COPY, 0, 0);
    SetWindowTextA(m_name, "");
    SendMessageA(m_name, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(m_name), "first");
    SendMessageA(m_notes, EM_SETSEL, 14, 14);
    SendMessageA(m_notes, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(m_notes), "first\r\nsecondfirst\r\nsecond");
}

TEST_F(EditInDialogTest, TheMouseSetsTheCaretAndDragsASelection)
{
    SetWindowTextA(m_name, "mouse selection");
    POINT end = ClientPoint(m_name, 200, 5);
    POINT start = ClientPoint(m_name, 1, 5);
    ClickAt(start);
    Pump();
    EXPECT_EQ(GetFocus(), m_name);
    EXPECT_EQ(Selection(m_name), std::make_pair(0u, 0u));
    AdvanceInputTime(1000);
    Drag(start, end);
    Pump();
    EXPECT_EQ(Selection(m_name), std::make_pair(0u, 15u));
    AdvanceInputTime(1000);
    LRESULT pos = SendMessageA(m_name, EM_POSFROMCHAR, 6, 0);
    POINT mid = ClientPoint(m_name, LOWORD(pos) + 2, HIWORD(pos) + 3);
    ClickAt(mid);
    ClickAt(mid);
    Pump();
    EXPECT_EQ(Selection(m_name), std::make_pair(6u, 15u)) << "a double click takes the word";
}

TEST_F(EditInDialogTest, LongTextsKeepEveryCharacterAndScroll)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    text += "last";
    ASSERT_TRUE(SetWindowTextA(m_notes, text.c_str()));
    EXPECT_EQ(Text(m_notes), text);
    EXPECT_EQ(SendMessageA(m_notes, EM_GETLINECOUNT, 0, 0), 5001);
    SCROLLINFO si = {sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(m_notes, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 5000);
    SetFocus(m_notes);
    PressKeys("ctrl+end");
    Pump();
    EXPECT_GT(SendMessageA(m_notes, EM_GETFIRSTVISIBLELINE, 0, 0), 4950);
    EXPECT_EQ(Selection(m_notes).first, static_cast<DWORD>(text.size()));
    PressKeys("ctrl+home");
    Pump();
    EXPECT_EQ(SendMessageA(m_notes, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    char line[32] = {};
    *reinterpret_cast<WORD*>(line) = sizeof line;
    EXPECT_EQ(SendMessageA(m_notes, EM_GETLINE, 4999, reinterpret_cast<LPARAM>(line)), 9);
    EXPECT_STREQ(line, "line 4999");
}

TEST_F(EditInDialogTest, TheCaretShowsWhereTheTextGoes)
{
    SetFocus(m_name);
    Pump();
    POINT caret;
    ASSERT_TRUE(GetCaretPos(&caret));
    COLORREF at = ClientPixel(m_name, caret.x, caret.y + 2);
    EXPECT_EQ(at, RGB(0, 0, 0)) << "the caret inverts the white field";
    SetFocus(m_notes);
    Pump();
    EXPECT_EQ(ClientPixel(m_name, caret.x, caret.y + 2), RGB(255, 255, 255)) << "and leaves with the focus";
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

} // namespace
