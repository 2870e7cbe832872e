// Menus: building and asking them, MENU and MENUEX resources, the bar under the caption, the menu
// loop by keyboard and by mouse, Esc, grayed items and the accelerators beside them, TrackPopupMenu,
// and the classic look.
#include "ui_fixture.h"

#include <functional>

using namespace usertest;
using namespace kodrin::ui;

namespace {

constexpr UINT ID_OPEN = 101;
constexpr UINT ID_EXIT = 102;
constexpr UINT ID_RECENT = 111;
constexpr UINT ID_WRAP = 201;

HMENU LoadTestMenu(int id)
{
    return LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
}

std::vector<UINT> Commands(HWND w)
{
    std::vector<UINT> ids;
    for (const Logged& e : Log().All(w, WM_COMMAND))
        ids.push_back(LOWORD(e.wParam));
    return ids;
}

std::vector<HWND> OpenPopups()
{
    WindowQuery query;
    query.className = "#32768";
    return FindAll(query);
}

RECT ItemOnScreen(HWND w, HMENU menu, UINT index)
{
    RECT r {};
    EXPECT_TRUE(GetMenuItemRect(w, menu, index, &r)) << "item " << index;
    return r;
}

POINT Middle(const RECT& r)
{
    return POINT {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

int CountScreen(const RECT& r, COLORREF color)
{
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            count += ScreenPixel(x, y) == color;
    }
    return count;
}

class MenuTest : public UiTest {
protected:
    HWND MakeFrame(HMENU menu)
    {
        HWND w = CreateRecorder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 30, 440, 330});
        EXPECT_TRUE(SetMenu(w, menu));
        SetFocus(w);
        ProcessPending();
        Log().Clear();
        return w;
    }

    // Starts something that opens a menu, then runs one step each time the menu loop waits for
    // input. True when the menu was still open after the last step (it is then closed).
    bool Drive(const std::function<void()>& start, std::vector<std::function<void()>> steps)
    {
        size_t next = 0;
        bool leftOpen = false;
        ScopedIdleHook hook([&] {
            if (next < steps.size()) {
                steps[next++]();
                return;
            }
            leftOpen = true;
            EndMenu();
        });
        start();
        ProcessPending();
        EXPECT_EQ(next, steps.size()) << "the menu closed before every step had run";
        return leftOpen;
    }
};

TEST_F(MenuTest, ItemsAreFoundByPositionAndByCommandInsidePopups)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(file, MF_STRING, ID_OPEN, "&Open"));
    ASSERT_TRUE(AppendMenuA(file, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuA(file, MF_STRING | MF_GRAYED, ID_EXIT, "E&xit"));
    ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File"));
    ASSERT_TRUE(InsertMenuA(file, ID_EXIT, MF_BYCOMMAND | MF_STRING, ID_WRAP, "&Wrap"));

    EXPECT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1)) << "a pop-up has no command";
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 2), ID_WRAP) << "inserted before Exit";
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (4 << 8)));
    char text[32];
    EXPECT_EQ(GetMenuStringA(bar, ID_EXIT, text, sizeof text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "E&xit");

    // By command, the bar's pop-ups are searched; each call gives the state before it.
    EXPECT_EQ(CheckMenuItem(bar, ID_WRAP, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(bar, ID_WRAP, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(bar, ID_EXIT, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(bar, ID_EXIT, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));

    // RemoveMenu leaves the pop-up; DeleteMenu destroys it; destroying a menu takes its pop-ups.
    ASSERT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(file));
    ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File"));
    ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File")) << "a dead pop-up";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), -1);
}

TEST_F(MenuTest, StandardAndExtendedTemplatesLoadTheSameMenu)
{
    for (int id : {1, 2}) {
        SCOPED_TRACE(id == 1 ? "MENU" : "MENUEX");
        HMENU bar = LoadTestMenu(id);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(GetMenuItemCount(bar), 2);
        HMENU file = GetSubMenu(bar, 0);
        ASSERT_EQ(GetMenuItemCount(file), 4);
        EXPECT_EQ(GetMenuItemID(file, 0), ID_OPEN);
        char text[32];
        GetMenuStringA(file, 0, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "&Open...\tCtrl+O");
        EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
        HMENU recent = GetSubMenu(file, 2);
        ASSERT_NE(recent, nullptr);
        EXPECT_EQ(GetMenuItemID(recent, 0), ID_RECENT);
        EXPECT_TRUE(GetMenuState(bar, ID_EXIT, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_TRUE(GetMenuState(bar, ID_WRAP, MF_BYCOMMAND) & MF_CHECKED);
        MENUITEMINFOA info {sizeof info, MIIM_FTYPE};
        ASSERT_TRUE(GetMenuItemInfoA(bar, ID_WRAP, FALSE, &info));
        EXPECT_EQ((info.fType & MFT_RADIOCHECK) != 0, id == 2);
        DestroyMenu(bar);
    }
}

TEST_F(MenuTest, TheBarTakesRoomUnderTheCaptionAndAnswersTheHitTest)
{
    HWND w = CreateRecorder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 30, 440, 330});
    RECT before;
    GetClientRect(w, &before);
    HMENU bar = LoadTestMenu(1);
    ASSERT_TRUE(SetMenu(w, bar));
    EXPECT_EQ(GetMenu(w), bar);
    RECT after;
    GetClientRect(w, &after);
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    RECT file = ItemOnScreen(w, bar, 0);
    POINT origin {0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(file.bottom, origin.y) << "the bar sits right on the client area";
    POINT middle = Middle(file);
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)), HTMENU);
    EXPECT_EQ(MenuItemFromPoint(w, bar, middle), 0);

    RECT adjusted {0, 0, 100, 100};
    AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, TRUE);
    RECT plain {0, 0, 100, 100};
    AdjustWindowRect(&plain, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_EQ(plain.top - adjusted.top, GetSystemMetrics(SM_CYMENU));

    // Items that do not fit in one row go to a second; DrawMenuBar makes room for it.
    for (const char* title :
        {"&View", "&Tools", "&Window", "&Help", "&Project", "&Build", "&Debug", "&Layout"})
        AppendMenuA(bar, MF_STRING, 500, title);
    ASSERT_TRUE(DrawMenuBar(w));
    RECT last = ItemOnScreen(w, bar, 9);
    EXPECT_EQ(last.top, ItemOnScreen(w, bar, 0).bottom);
    RECT twoRows;
    GetClientRect(w, &twoRows);
    EXPECT_EQ(after.bottom - twoRows.bottom, GetSystemMetrics(SM_CYMENU));
    // Taking the menu away gives the room back; destroying the window destroys the menu it has.
    ASSERT_TRUE(SetMenu(w, nullptr));
    EXPECT_TRUE(IsMenu(bar));
    SetMenu(w, bar);
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(bar));
}

TEST_F(MenuTest, AltAndALetterOpenThePopupAndEnterRunsTheItem)
{
    HMENU bar = LoadTestMenu(1);
    HWND w = MakeFrame(bar);
    HMENU file = GetSubMenu(bar, 0);
    bool open = Drive([] { PressKeys("alt+f"); }, {[&] {
        ASSERT_EQ(OpenPopups().size(), 1u);
        EXPECT_EQ(Log().All(w, WM_INITMENUPOPUP).at(0).wParam, reinterpret_cast<WPARAM>(file));
        PressKeys("enter");
    }});
    EXPECT_FALSE(open);
    EXPECT_TRUE(OpenPopups().empty());
    EXPECT_EQ(Commands(w), std::vector<UINT> {ID_OPEN});
    EXPECT_TRUE(InOrder(
        Log().Of(
            w, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP, WM_COMMAND}),
        {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP, WM_COMMAND}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Beeps().empty());

    // A letter no item of the bar has is refused with a beep, and opens nothing.
    Log().Clear();
    PressKeys("alt+q");
    ProcessPending();
    EXPECT_EQ(Log().Count(w, WM_ENTERMENULOOP), 0);
    EXPECT_EQ(Beeps().size(), 1u);
}

TEST_F(MenuTest, AltAloneSelectsTheBarAndTheArrowsWalkIt)
{
    HMENU bar = LoadTestMenu(1);
    HWND w = MakeFrame(bar);
    Drive([] { PressKeys("alt"); },
        {[&] {
             EXPECT_TRUE(OpenPopups().empty()) << "Alt alone only selects";
             EXPECT_GT(CountScreen(ItemOnScreen(w, bar, 0), GetSysColor(COLOR_HIGHLIGHT)), 0);
             PressKeys("right");
         },
            [&] {
                EXPECT_GT(CountScreen(ItemOnScreen(w, bar, 1), GetSysColor(COLOR_HIGHLIGHT)), 0);
                PressKeys("down"); // opens Edit
            },
            [&] {
                ASSERT_EQ(OpenPopups().size(), 1u);
                PressKeys("left"); // File, open as Edit was
            },
            [&] {
                ASSERT_EQ(OpenPopups().size(), 1u);
                PressKeys("down"); // from Open over the separator to Recent
            },
            [&] { PressKeys("right"); },
            [&] {
                EXPECT_EQ(OpenPopups().size(), 2u);
                PressKeys("enter");
            }});
    EXPECT_EQ(Commands(w), std::vector<UINT> {ID_RECENT});
}

TEST_F(MenuTest, EscapeClosesOneLevelAtATimeAndAGrayedItemStaysPut)
{
    HMENU bar = LoadTestMenu(1);
    HWND w = MakeFrame(bar);
    bool open = Drive([] { PressKeys("alt+f"); },
        {[] { PressKeys("x"); }, // Exit is grayed: nothing runs, the menu stays
            [&] {
                EXPECT_EQ(OpenPopups().size(), 1u);
                PressKeys("esc");
            },
            [&] {
                EXPECT_TRUE(OpenPopups().empty()) << "the pop-up closes";
                EXPECT_EQ(Log().Count(w, WM_EXITMENULOOP), 0) << "but the bar stays selected";
                PressKeys("esc");
            }});
    EXPECT_FALSE(open);
    EXPECT_EQ(Log().Count(w, WM_EXITMENULOOP), 1);
    EXPECT_TRUE(Commands(w).empty());
    // The view under the menu never saw the keys.
    EXPECT_EQ(Log().Count(w, WM_KEYDOWN), 0);
    EXPECT_EQ(Log().Count(w, WM_CHAR), 0);
}

TEST_F(MenuTest, TheMouseOpensABarPopupAndClicksAnItem)
{
    HMENU bar = LoadTestMenu(1);
    HWND w = MakeFrame(bar);
    HMENU file = GetSubMenu(bar, 0);
    Drive([&] { ClickAt(Middle(ItemOnScreen(w, bar, 0))); },
        {[&] {
             ASSERT_EQ(OpenPopups().size(), 1u);
             ClickAt(Middle(ItemOnScreen(w, file, 3))); // Exit, grayed
         },
            [&] {
                EXPECT_EQ(OpenPopups().size(), 1u);
                EXPECT_TRUE(Commands(w).empty());
                ClickAt(Middle(ItemOnScreen(w, file, 0)));
            }});
    EXPECT_EQ(Commands(w), std::vector<UINT> {ID_OPEN});

    // Pointing at the next title while a pop-up is open opens that one; a click elsewhere ends it.
    Log().Clear();
    bool open = Drive([&] { ClickAt(Middle(ItemOnScreen(w, bar, 0))); },
        {[&] { MoveMouse(Middle(ItemOnScreen(w, bar, 1))); },
            [&] {
                ASSERT_EQ(OpenPopups().size(), 1u);
                RECT wrap {};
                EXPECT_TRUE(GetMenuItemRect(w, GetSubMenu(bar, 1), 0, &wrap)) << "Edit shows";
                ClickAt(ClientPoint(w, 300, 250));
            }});
    EXPECT_FALSE(open);
    EXPECT_TRUE(Commands(w).empty());
    EXPECT_TRUE(OpenPopups().empty());
}

TEST_F(MenuTest, AGrayedCommandRunsNeitherFromTheMenuNorFromItsAccelerator)
{
    HMENU bar = LoadTestMenu(1);
    HWND w = MakeFrame(bar);
    ACCEL keys[] = {{FVIRTKEY, VK_F5, ID_OPEN}, {FVIRTKEY, VK_F6, ID_EXIT}, {FVIRTKEY, VK_F7, 999}};
    HACCEL table = CreateAcceleratorTableA(keys, 3);
    auto press = [&](const char* key) {
        PressKeys(key);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!TranslateAcceleratorA(w, table, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    };
    press("f6");
    EXPECT_TRUE(Commands(w).empty()) << "Exit is grayed";
    EXPECT_EQ(Log().Count(w, WM_INITMENU), 1) << "asked as if the menu opened";
    EXPECT_EQ(Log().All(w, WM_INITMENUPOPUP).at(0).wParam, reinterpret_cast<WPARAM>(GetSubMenu(bar, 0)));
    EXPECT_EQ(Log().Count(w, WM_KEYDOWN), 0) << "the key is taken";
    press("f5");
    press("f7"); // in no menu: sent as it is
    ASSERT_EQ(Commands(w), (std::vector<UINT> {ID_OPEN, 999}));
    EXPECT_EQ(HIWORD(Log().All(w, WM_COMMAND).at(0).wParam), 1) << "from an accelerator";

    // The window grays Open as its pop-up is asked about: the accelerator then runs nothing.
    SetHandler([&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
        if (msg == WM_INITMENUPOPUP)
            EnableMenuItem(reinterpret_cast<HMENU>(wParam), ID_OPEN, MF_BYCOMMAND | MF_GRAYED);
        return false;
    });
    Log().Clear();
    press("f5");
    EXPECT_TRUE(Commands(w).empty());
    DestroyAcceleratorTable(table);
}

TEST_F(MenuTest, TrackPopupMenuReturnsTheChosenCommandOrNothing)
{
    HWND w = MakeFrame(nullptr);
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 11, "&One");
    AppendMenuA(popup, MF_STRING, 12, "&Two");
    AppendMenuA(popup, MF_STRING, 13, "T&hree");
    POINT at = ClientPoint(w, 50, 50);
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;
        BOOL result;
    };
    Case cases[] = {
        {"keys", {[] { PressKeys("down"); }, [] { PressKeys("down"); }, [] { PressKeys("enter"); }}, 12},
        {"mnemonic", {[] { PressKeys("h"); }}, 13},
        {"mouse", {[&] { ClickAt(Middle(ItemOnScreen(w, popup, 0))); }}, 11},
        {"esc", {[] { PressKeys("esc"); }}, 0},
        {"click outside", {[&] { ClickAt(ClientPoint(w, 300, 250)); }}, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log().Clear();
        BOOL result = -1;
        Drive([&] { result = TrackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, w, nullptr); }, c.steps);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(Commands(w).empty()) << "TPM_RETURNCMD posts nothing";
        EXPECT_TRUE(OpenPopups().empty());
    }
    // Without TPM_RETURNCMD the choice is posted; the pop-up's top left is where it was asked for.
    Log().Clear();
    Drive([&] { TrackPopupMenu(popup, 0, at.x, at.y, 0, w, nullptr); }, {[&] {
        RECT frame;
        GetWindowRect(OpenPopups().at(0), &frame);
        EXPECT_EQ(frame.left, at.x);
        EXPECT_EQ(frame.top, at.y);
        PressKeys("t"); // Two, the only item with "t" as its mnemonic
    }});
    EXPECT_EQ(Commands(w), std::vector<UINT> {12});
    DestroyMenu(popup);
}

TEST_F(MenuTest, PaintsTheClassicLook)
{
    HMENU bar = LoadTestMenu(1);
    HWND w = MakeFrame(bar);
    HMENU file = GetSubMenu(bar, 0);
    HMENU edit = GetSubMenu(bar, 1);
    // The bar is the menu colour, its titles in the menu text colour.
    RECT title = ItemOnScreen(w, bar, 0);
    EXPECT_GT(CountScreen(title, GetSysColor(COLOR_MENU)), 0);
    EXPECT_GT(CountScreen(title, GetSysColor(COLOR_MENUTEXT)), 0);
    EXPECT_EQ(CountScreen(title, GetSysColor(COLOR_HIGHLIGHT)), 0);
    Drive([] { PressKeys("alt+f"); },
        {[&] {
             // The first item is selected: the selection colour with its text colour.
             RECT open = ItemOnScreen(w, file, 0);
             EXPECT_GT(CountScreen(open, GetSysColor(COLOR_HIGHLIGHT)), (open.right - open.left) * 8);
             EXPECT_GT(CountScreen(open, GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
             // The separator is an etched line; Exit is grayed, embossed in shadow and highlight.
             RECT separator = ItemOnScreen(w, file, 1);
             EXPECT_GT(
                 CountScreen(separator, GetSysColor(COLOR_3DSHADOW)), (separator.right - separator.left) / 2);
             RECT exit = ItemOnScreen(w, file, 3);
             EXPECT_GT(CountScreen(exit, GetSysColor(COLOR_3DSHADOW)), 0);
             EXPECT_GT(CountScreen(exit, GetSysColor(COLOR_3DHILIGHT)), 0);
             EXPECT_EQ(CountScreen(exit, GetSysColor(COLOR_MENUTEXT)), 0);
             // Recent has the arrow of a sub-menu at its right end.
             RECT recent = ItemOnScreen(w, file, 2);
             RECT arrow {recent.right - 16, recent.top, recent.right, recent.bottom};
             EXPECT_GT(CountScreen(arrow, GetSysColor(COLOR_MENUTEXT)), 4);
             PressKeys("right");
         },
            [&] {
                // Wrap is checked: a tick in the column before its text.
                RECT wrap = ItemOnScreen(w, edit, 0);
                RECT column {wrap.left, wrap.top, wrap.left + 16, wrap.bottom};
                EXPECT_GT(CountScreen(column, GetSysColor(COLOR_HIGHLIGHTTEXT)), 10);
                PressKeys("esc");
            },
            [] { PressKeys("esc"); }});
}

} // namespace
