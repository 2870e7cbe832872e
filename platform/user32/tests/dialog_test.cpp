// Dialogs from the test module's templates: dialog units from the font, WM_INITDIALOG's focus rule,
// Tab order, Enter, Esc, the close box, mnemonics, nested modal loops and the control-colour requests.
#include "dialog_support.h"
#include "dialogs.h"

#include "../src/dialog_template.h"

#include <cstring>
#include <vector>

using namespace usertest;
using kodrin::ui::PressKeys;

namespace {

class DialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks() = DialogHooks {};
    }
};

int MulDivForTest(int a, int b, int c)
{
    return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c);
}

void ProcessPendingForTest()
{
    kodrin::ui::ProcessPending();
}

SIZE FontBaseUnits()
{
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, font);
    SIZE extent;
    GetTextExtentPoint32A(hdc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
    TEXTMETRICA tm;
    GetTextMetricsA(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    DeleteObject(font);
    return {(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

TEST_F(DialogTest, DialogUnitsComeFromTheDialogFont)
{
    HWND dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_SIZED), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dlg);
    SIZE units = FontBaseUnits();
    ASSERT_GT(units.cx, 3);
    ASSERT_GT(units.cy, 8);

    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, MulDivForTest(200, units.cx, 4));
    EXPECT_EQ(client.bottom, MulDivForTest(100, units.cy, 8));
    POINT origin = {0, 0};
    ClientToScreen(dlg, &origin);
    EXPECT_EQ(origin.x, MulDivForTest(10, units.cx, 4));
    EXPECT_EQ(origin.y, MulDivForTest(20, units.cy, 8));

    HWND button = GetDlgItem(dlg, IDC_FIRST);
    RECT r;
    GetWindowRect(button, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    RECT want = {50, 40, 110, 54};
    ASSERT_TRUE(MapDialogRect(dlg, &want));
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    EXPECT_EQ(r.right, want.right);
    EXPECT_EQ(r.bottom, want.bottom);
    EXPECT_EQ(want.left, MulDivForTest(50, units.cx, 4));

    HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
    ASSERT_TRUE(dialogFont);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)), dialogFont);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, InitDialogReturningTrueFocusesTheFirstTabStop)
{
    struct Case {
        INT_PTR result;
        int focusedByApp; // 0: the procedure sets no focus
        int expected;
    } cases[] = {
        {TRUE, 0, IDC_FIRST},
        {TRUE, IDC_OPT, IDC_FIRST},
        {FALSE, IDC_OPT, IDC_OPT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " app focus " << c.focusedByApp);
        Hooks().initResult = c.result;
        HWND wParamFocus = nullptr;
        Hooks().onInit = [&](HWND dlg) {
            wParamFocus = reinterpret_cast<HWND>(Log().All(dlg, WM_INITDIALOG).back().wParam);
            if (c.focusedByApp)
                SetFocus(GetDlgItem(dlg, c.focusedByApp));
        };
        HWND dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_KEYS), nullptr, TestDialogProc, 0);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(wParamFocus, GetDlgItem(dlg, IDC_FIRST)) << "WM_INITDIALOG names the first tab stop";
        ShowWindow(dlg, SW_SHOW);
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, c.expected));
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, TabAndShiftTabWalkTheTabStopsInTemplateOrder)
{
    // Presses of the keys, and the control that has the focus after each.
    struct Step {
        const char* key;
        int focus;
    } steps[] = {{"tab", IDC_THIRD}, {"tab", IDC_OPT}, {"tab", IDOK}, {"tab", IDCANCEL}, {"tab", IDC_FIRST},
        {"shift+tab", IDCANCEL}, {"shift+tab", IDOK}, {"shift+tab", IDC_OPT}};
    std::vector<int> seen;
    Script script;
    for (const Step& s : steps)
        script.Then([&seen, s] {
            seen.push_back(GetDlgCtrlID(GetFocus()));
            PressKeys(s.key);
        });
    script.Then([&] {
        seen.push_back(GetDlgCtrlID(GetFocus()));
        PressKeys("esc");
    });
    script.Install();
    INT_PTR r = DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(IDD_KEYS), nullptr, TestDialogProc, 0);
    EXPECT_EQ(r, IDCANCEL);
    // The label and the button without WS_TABSTOP are passed over.
    std::vector<int> want = {IDC_FIRST};
    for (const Step& s : steps)
        want.push_back(s.focus);
    EXPECT_EQ(seen, want);
}

TEST_F(DialogTest, TabStopsInOrder)
{
    HWND dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_KEYS), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dlg);
    std::vector<int> order;
    HWND c = nullptr;
    for (int i = 0; i < 6; ++i) {
        c = GetNextDlgTabItem(dlg, c, FALSE);
        order.push_back(GetDlgCtrlID(c));
    }
    EXPECT_EQ(order, (std::vector<int> {IDC_FIRST, IDC_THIRD, IDC_OPT, IDOK, IDCANCEL, IDC_FIRST}));
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDC_FIRST), TRUE)), IDCANCEL);
    EnableWindow(GetDlgItem(dlg, IDC_THIRD), FALSE);
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDC_FIRST), FALSE)), IDC_OPT)
        << "a disabled control is no tab stop";
    DestroyWindow(dlg);
}

struct EndCase {
    const char* name;
    std::function<void(HWND)> act;
    INT_PTR result;
};

class DialogEnding : public DialogTest, public testing::WithParamInterface<EndCase> { };

TEST_P(DialogEnding, EndsWithTheRightResult)
{
    Script script;
    script.Then([] {
        HWND dlg = DialogWithCaption("Keys");
        ASSERT_TRUE(dlg);
        GetParam().act(dlg);
    });
    script.Install();
    INT_PTR r = DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(IDD_KEYS), nullptr, TestDialogProc, 0);
    EXPECT_EQ(r, GetParam().result);
    EXPECT_TRUE(script.Finished());
}

void ClickCloseBox(HWND dlg)
{
    RECT r;
    GetWindowRect(dlg, &r);
    int inset = GetSystemMetrics(SM_CXDLGFRAME) + 2;
    POINT p = {r.right - inset - 7, r.top + inset + 7};
    EXPECT_EQ(SendMessageA(dlg, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCLOSE);
    kodrin::ui::ClickAt(p);
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogEnding,
    testing::Values(EndCase {"EnterOnACheckBoxPressesTheDefault",
                        [](HWND dlg) {
                            SetFocus(GetDlgItem(dlg, IDC_THIRD));
                            PressKeys("enter");
                        },
                        IDOK},
        EndCase {"EnterOnAPushButtonPressesThatButton",
            [](HWND dlg) {
                SetFocus(GetDlgItem(dlg, IDC_OPT));
                PressKeys("enter");
            },
            IDC_OPT},
        EndCase {"EscapeCancels", [](HWND) { PressKeys("esc"); }, IDCANCEL},
        EndCase {"TheCloseBoxCancels", ClickCloseBox, IDCANCEL},
        EndCase {"AltAndTheMnemonicPressesTheButton", [](HWND) { PressKeys("alt+o"); }, IDC_OPT},
        EndCase {"TheMnemonicAlonePressesTheButtonWhenTheFocusTakesNoCharacters",
            [](HWND) { PressKeys("o"); }, IDC_OPT},
        EndCase {
            "ClickingTheButton", [](HWND dlg) { kodrin::ui::Click(GetDlgItem(dlg, IDC_OPT)); }, IDC_OPT}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, ALabelsMnemonicMovesTheFocusToTheControlAfterIt)
{
    int before = 0, after = 0;
    Script script;
    script.Then([&] {
        before = GetDlgCtrlID(GetFocus());
        PressKeys("alt+l");
    });
    script.Then([&] {
        after = GetDlgCtrlID(GetFocus());
        PressKeys("esc");
    });
    script.Install();
    DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(IDD_KEYS), nullptr, TestDialogProc, 0);
    EXPECT_EQ(before, IDC_FIRST);
    EXPECT_EQ(after, IDC_THIRD);
    EXPECT_TRUE(kodrin::ui::Beeps().empty());
}

TEST_F(DialogTest, TheDefaultButtonFollowsTheFocus)
{
    HWND dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_KEYS), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dlg);
    ShowWindow(dlg, SW_SHOW);
    auto isDefault = [&](int id) {
        return (GetWindowLongA(GetDlgItem(dlg, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    };
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_OPT)), TRUE);
    EXPECT_TRUE(isDefault(IDC_OPT));
    EXPECT_FALSE(isDefault(IDOK));
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_THIRD)), TRUE);
    EXPECT_FALSE(isDefault(IDC_OPT));
    EXPECT_TRUE(isDefault(IDOK)) << "back to the dialog's default when the focus leaves the buttons";
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ANestedModalDialogReturnsToItsParentsLoop)
{
    HWND main = CreateRecorder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 300});
    ASSERT_EQ(GetActiveWindow(), main);
    struct Seen {
        bool mainEnabled, outerEnabled, innerActive;
    } duringInner {}, afterInner {};
    INT_PTR innerResult = 0;
    HWND outer = nullptr;
    Hooks().onInit = [&](HWND dlg) {
        if (!outer)
            outer = dlg;
    };
    Hooks().onCommand = [&](HWND dlg, WORD id, WORD) {
        if (dlg != outer || id != IDC_FIRST)
            return false;
        innerResult = DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(IDD_INNER), dlg, TestDialogProc, 0);
        afterInner = {IsWindowEnabled(main) != 0, IsWindowEnabled(outer) != 0, false};
        return true;
    };
    Script script;
    script.Then([&] {
        EXPECT_FALSE(IsWindowEnabled(main)) << "the owner is disabled for the loop";
        kodrin::ui::Click(GetDlgItem(outer, IDC_FIRST));
    });
    script.Then([&] {
        HWND inner = DialogWithCaption("Inner");
        ASSERT_TRUE(inner);
        duringInner = {IsWindowEnabled(main) != 0, IsWindowEnabled(outer) != 0, GetActiveWindow() == inner};
        PressKeys("esc");
    });
    script.Then([&] {
        EXPECT_EQ(GetActiveWindow(), outer) << "the outer dialog is active again";
        EXPECT_EQ(GetFocus(), GetDlgItem(outer, IDC_FIRST)) << "with the focus where it was";
        PressKeys("esc");
    });
    script.Install();
    INT_PTR r = DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(IDD_KEYS), main, TestDialogProc, 0);
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_FALSE(duringInner.mainEnabled);
    EXPECT_FALSE(duringInner.outerEnabled);
    EXPECT_TRUE(duringInner.innerActive);
    EXPECT_FALSE(afterInner.mainEnabled) << "the main window stays disabled while the outer loop runs";
    EXPECT_TRUE(afterInner.outerEnabled);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_FALSE(IsWindow(outer));
}

TEST_F(DialogTest, AResizableToolDialogFollowsAFrameDragAndARestoredRectangle)
{
    HWND dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_TOOL), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dlg);
    ShowWindow(dlg, SW_SHOW);
    ProcessPendingForTest();
    RECT saved = {40, 50, 440, 350};
    SetWindowPos(dlg, nullptr, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top,
        SWP_NOZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    RECT r;
    GetWindowRect(dlg, &r);
    EXPECT_TRUE(EqualRect(&r, &saved));

    Log().Clear();
    POINT edge = {r.right - 2, (r.top + r.bottom) / 2};
    ASSERT_EQ(SendMessageA(dlg, WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), HTRIGHT);
    kodrin::ui::Drag(edge, {edge.x + 50, edge.y});
    ProcessPendingForTest();
    RECT client;
    GetClientRect(dlg, &client);
    auto sizes = Log().All(dlg, WM_SIZE);
    ASSERT_FALSE(sizes.empty()) << "WM_SIZE reaches the dialog procedure";
    EXPECT_EQ(sizes.back().lParam, MAKELPARAM(client.right, client.bottom));
    GetWindowRect(dlg, &r);
    EXPECT_EQ(r.right, saved.right + 50);
    EXPECT_EQ(r.bottom, saved.bottom);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ArrowsMoveWithinAGroupAndCheckRadioButtons)
{
    HWND dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_RADIO), nullptr, TestDialogProc, 0);
    ASSERT_TRUE(dlg);
    ShowWindow(dlg, SW_SHOW);
    CheckRadioButton(dlg, IDC_RADIO1, IDC_RADIO3, IDC_RADIO1);
    ASSERT_EQ(GetFocus(), GetDlgItem(dlg, IDC_RADIO1));
    struct Step {
        const char* key;
        int focus;
    } steps[] = {{"down", IDC_RADIO2}, {"down", IDC_RADIO3}, {"down", IDC_RADIO1}, {"up", IDC_RADIO3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        PressKeys(s.key);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(dlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), s.focus) << "the group wraps, and OK is not in it";
        for (int id : {IDC_RADIO1, IDC_RADIO2, IDC_RADIO3})
            EXPECT_EQ(IsDlgButtonChecked(dlg, id), id == s.focus ? 1u : 0u) << id;
    }
    DestroyWindow(dlg);
}

INT_PTR CALLBACK AnsweringProc(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_USER + 7) {
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 1234);
        return TRUE;
    }
    if (msg == WM_CTLCOLORDLG)
        return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH)); // returned as it is
    return msg == WM_INITDIALOG;
}

TEST_F(DialogTest, AnswersGoThroughDwlpMsgResultAndColoursDirectly)
{
    HWND dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_SIZED), nullptr, AnsweringProc, 0);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(SendMessageA(dlg, WM_USER + 7, 0, 0), 1234);
    EXPECT_EQ(SendMessageA(dlg, WM_USER + 8, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrA(dlg, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(AnsweringProc));
    ShowWindow(dlg, SW_SHOW);
    ProcessPendingForTest();
    EXPECT_EQ(kodrin::ui::ClientPixel(dlg, 150, 5), RGB(0, 0, 0))
        << "the dialog erased with its WM_CTLCOLORDLG brush";
    DestroyWindow(dlg);
}

// The control-colour requests that reach the dialog: the message and the control that sent it.
std::vector<std::pair<UINT, int>> g_colourRequests;

COLORREF ColourAnsweredFor(UINT msg)
{
    switch (msg) {
    case WM_CTLCOLOREDIT:
        return RGB(255, 255, 0);
    case WM_CTLCOLORLISTBOX:
        return RGB(0, 255, 255);
    case WM_CTLCOLORBTN:
        return RGB(255, 0, 0);
    default:
        return RGB(255, 0, 255);
    }
}

INT_PTR CALLBACK ColouringProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    static HBRUSH brushes[4];
    if (msg < WM_CTLCOLORMSGBOX || msg > WM_CTLCOLORSTATIC || msg == WM_CTLCOLORDLG)
        return msg == WM_INITDIALOG;
    g_colourRequests.push_back({msg, GetDlgCtrlID(reinterpret_cast<HWND>(lParam))});
    SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    HBRUSH& brush = brushes[msg == WM_CTLCOLOREDIT ? 0
            : msg == WM_CTLCOLORLISTBOX            ? 1
            : msg == WM_CTLCOLORBTN                ? 2
                                                   : 3];
    if (!brush)
        brush = CreateSolidBrush(ColourAnsweredFor(msg));
    return reinterpret_cast<INT_PTR>(brush);
}

TEST_F(DialogTest, EachKindOfControlAsksTheDialogForItsColoursWithItsOwnMessage)
{
    const struct {
        const char* what;
        int dialog;
        int control;
        bool disable;
        UINT message;
        bool brushShows;
    } cases[] = {
        {"edit", IDD_EDITS, IDC_NAME, false, WM_CTLCOLOREDIT, true},
        {"disabled edit", IDD_EDITS, IDC_NAME, true, WM_CTLCOLORSTATIC, true},
        {"multi-line edit", IDD_EDITS, IDC_NOTES, false, WM_CTLCOLOREDIT, true},
        {"list box", IDD_LISTS, IDC_LIST, false, WM_CTLCOLORLISTBOX, true},
        {"static", IDD_LINK, IDC_LABEL, false, WM_CTLCOLORSTATIC, true},
        {"check box", IDD_LINK, IDC_THIRD, false, WM_CTLCOLORSTATIC, true},
        {"push button", IDD_LINK, IDOK, false, WM_CTLCOLORBTN, false}, // keeps the system colours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(c.dialog), nullptr, ColouringProc, 0);
        ASSERT_TRUE(dlg);
        HWND control = GetDlgItem(dlg, c.control);
        ASSERT_TRUE(control);
        if (c.disable)
            EnableWindow(control, FALSE);
        ShowWindow(dlg, SW_SHOW);
        ProcessPendingForTest();
        g_colourRequests.clear();
        InvalidateRect(control, nullptr, TRUE);
        UpdateWindow(control);
        ProcessPendingForTest();
        std::vector<UINT> asked;
        for (const auto& [msg, id] : g_colourRequests)
            if (id == c.control)
                asked.push_back(msg);
        ASSERT_FALSE(asked.empty()) << "the control never asked";
        for (UINT msg : asked)
            EXPECT_EQ(msg, c.message);
        RECT client;
        GetClientRect(control, &client);
        int painted = kodrin::ui::CountClientPixels(control, ColourAnsweredFor(c.message));
        if (c.brushShows)
            EXPECT_GT(painted, client.right * client.bottom / 3) << "the answered brush fills the background";
        else
            EXPECT_EQ(painted, 0);
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, AnUnknownControlClassFailsTheDialogWithoutLeavingWindows)
{
    SetLastError(0);
    HWND dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_BADCLASS), nullptr, TestDialogProc, 0);
    EXPECT_EQ(dlg, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(IDD_BADCLASS), nullptr, TestDialogProc, 0), -1);
    EXPECT_EQ(DialogWithCaption("Bad"), nullptr);
    EXPECT_EQ(GetTopWindow(nullptr), nullptr);
    EXPECT_EQ(DialogBoxParamA(TestModule(), MAKEINTRESOURCEA(999), nullptr, TestDialogProc, 0), -1);
}

TEST(DialogTemplate, EveryCutOfATemplateIsRefusedAndTheWholeOneRead)
{
    HRSRC res = FindResourceA(TestModule(), MAKEINTRESOURCEA(IDD_TOOL), RT_DIALOG);
    ASSERT_TRUE(res);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(TestModule(), res)));
    DWORD size = SizeofResource(TestModule(), res);
    user32::DialogTemplate t;
    std::string error;
    ASSERT_TRUE(user32::ParseDialogTemplate(data, size, &t, &error)) << error;
    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.caption.name, "Tool");
    EXPECT_EQ(t.face, "MS Sans Serif");
    ASSERT_EQ(t.items.size(), 1u);
    EXPECT_EQ(t.items[0].title.name, "&Opt...");
    EXPECT_EQ(t.items[0].className.ordinal, 0x0080);
    // Copies, so that a read past the end would land outside the copy.
    size_t whole = 0;
    for (size_t cut = 0; cut < size; ++cut) {
        std::vector<BYTE> part(data, data + cut);
        if (user32::ParseDialogTemplate(part.data(), part.size(), &t, &error))
            whole = cut;
        else
            EXPECT_FALSE(error.empty());
    }
    EXPECT_LE(whole + 4, size) << "only the padding after the last control may be missing";
}

} // namespace
