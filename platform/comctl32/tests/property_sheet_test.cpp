// Property sheets: tabs labelled by the page templates' captions, page windows made when their tab
// is first shown, OK, Cancel and Apply and the notifications each sends, the title, and the keyboard.
#include "sheet_fixture.h"

#include <kodrin_ui.h>

#include <sys/stat.h>

using namespace sheettest;

namespace {

using kodrin::ui::PressKeys;

HWND Focused()
{
    return GetFocus();
}

// The last case starts at page 7 of a three page sheet and expects page 0: a start page out of
// range falls back to the first.
TEST_F(SheetTest, TabsCarryThePageCaptionsAndOnlyTheStartPageIsMade)
{
    struct Case {
        UINT start;
        int shown;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Sheet s(PSH_MODELESS);
        s.header.nStartPage = c.start;
        HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
        ASSERT_TRUE(IsWindow(sheet));
        HWND tab = PropSheet_GetTabControl(sheet);
        ASSERT_EQ(TabCtrl_GetItemCount(tab), kPageCount);
        const char* labels[kPageCount] = {"One", "Second page", "Three"};
        for (int i = 0; i < kPageCount; ++i) {
            char text[64] = "";
            TCITEMA item = {};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            ASSERT_TRUE(TabCtrl_GetItem(tab, i, &item));
            EXPECT_STREQ(text, labels[i]);
            // Holds in both directions: the shown page has a window and each of the others has
            // none yet.
            EXPECT_EQ(PageWindow(sheet, i) != nullptr, i == c.shown) << "page " << i;
        }
        EXPECT_EQ(TabCtrl_GetCurSel(tab), c.shown);
        EXPECT_EQ(CurrentIndex(sheet), c.shown);
        EXPECT_TRUE(IsWindowVisible(PageWindow(sheet, c.shown)));
        EXPECT_EQ(PagesThatGot(PSN_SETACTIVE), std::vector<int> {c.shown});
        // A page is a control child: no caption of its own.
        EXPECT_FALSE(GetWindowLongA(PageWindow(sheet, c.shown), GWL_STYLE) & WS_CAPTION);
        EXPECT_EQ(GetParent(PageWindow(sheet, c.shown)), sheet);
        DestroyWindow(sheet);
        // The record is shared by all the cases, so it is emptied for the next one after the
        // window is gone.
        Events().clear();
    }
}

// Goes from page 0 to 2 and back. Page 1 is skipped on purpose, to show that passing over a tab
// does not create its page.
TEST_F(SheetTest, ATabClickMakesItsPageOnceAndMovesBetweenPages)
{
    Sheet s(PSH_MODELESS);
    HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
    ASSERT_TRUE(IsWindow(sheet));
    HWND first = PageWindow(sheet, 0);

    ClickTab(sheet, 2);
    kodrin::ui::ProcessPending();
    HWND third = PageWindow(sheet, 2);
    ASSERT_TRUE(third);
    EXPECT_EQ(CurrentIndex(sheet), 2);
    EXPECT_TRUE(IsWindowVisible(third));
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_EQ(PageWindow(sheet, 1), nullptr);
    // The order matters: the old page must agree to be left before the new one is activated.
    EXPECT_EQ(Events(),
        (std::vector<Event> {{0, PSN_SETACTIVE, 0}, {0, PSN_KILLACTIVE, 0}, {2, PSN_SETACTIVE, 0}}));
    // The tab control takes the focus from the click.
    EXPECT_EQ(Focused(), PropSheet_GetTabControl(sheet));

    ClickTab(sheet, 0);
    kodrin::ui::ProcessPending();
    // The same handle as before the first click shows that the page was hidden and shown again,
    // not destroyed and made anew.
    EXPECT_EQ(PageWindow(sheet, 0), first) << "a page is made once";
    EXPECT_EQ(PageWindow(sheet, 2), third);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_FALSE(IsWindowVisible(third));
    DestroyWindow(sheet);
}

// Covers both ways of leaving a page, a click on a tab and PropSheet_SetCurSel. After a refusal
// the tab control and the sheet must still agree on page 0, and the page asked for must not have
// been made.
TEST_F(SheetTest, APageThatRefusesToBeLeftKeepsItsTab)
{
    Behaviour().refuseKillActive[0] = true;
    Sheet s(PSH_MODELESS);
    HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
    ClickTab(sheet, 1);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(CurrentIndex(sheet), 0);
    EXPECT_EQ(TabCtrl_GetCurSel(PropSheet_GetTabControl(sheet)), 0);
    EXPECT_EQ(PageWindow(sheet, 1), nullptr);
    EXPECT_FALSE(PropSheet_SetCurSel(sheet, nullptr, 2));
    EXPECT_EQ(CurrentIndex(sheet), 0);

    // Once the page agrees, the same call succeeds and the selected tab follows the page.
    Behaviour().refuseKillActive[0] = false;
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, nullptr, 2));
    EXPECT_EQ(CurrentIndex(sheet), 2);
    EXPECT_EQ(TabCtrl_GetCurSel(PropSheet_GetTabControl(sheet)), 2);
    DestroyWindow(sheet);
}

// The steps run while PropertySheetA is still busy with the sheet. Each one first notes the page
// that the previous step's keys led to, then presses the next keys, so the first entry is the
// start page.
TEST_F(SheetTest, CtrlTabMovesToTheNextPageAndCtrlShiftTabBack)
{
    std::vector<int> seen;
    auto note = [&] { seen.push_back(CurrentIndex(Current())); };
    Sheet s;
    Script script({
        [&] {
            note();
            PressKeys("ctrl+tab");
        },
        [&] {
            note();
            PressKeys("ctrl+tab");
        },
        [&] {
            note();
            PressKeys("ctrl+tab");
        },
        [&] {
            note();
            PressKeys("ctrl+shift+tab");
        },
        [&] {
            note();
            PressKeys("ctrl+pagedown");
        },
        [&] {
            note();
            PressKeys("esc");
        },
    });
    PropertySheetA(&s.header);
    // Ctrl+Tab goes 0, 1, 2 and wraps to 0; Ctrl+Shift+Tab wraps back to 2; Ctrl+PageDown moves
    // forward like Ctrl+Tab and wraps to 0 again.
    EXPECT_EQ(seen, (std::vector<int> {0, 1, 2, 0, 2, 0}));
    EXPECT_EQ(PagesThatGot(PSN_SETACTIVE), (std::vector<int> {0, 1, 2, 0, 2, 0}));
}

// Each step notes the control that has the focus before it presses a key. Six Tabs make a full
// round from the tabs back to the tabs, then two Shift+Tabs go backwards to Cancel and OK.
TEST_F(SheetTest, TabGoesThroughThePageAndTheButtonsAndBackToTheTabs)
{
    std::vector<int> ids;
    auto note = [&] { ids.push_back(GetDlgCtrlID(Focused())); };
    // The control id that GetDlgCtrlID gives when the tab control itself has the focus.
    const int tabs = 0x3020;
    Sheet s;
    Script script({
        [&] {
            note();
            PressKeys("tab");
        },
        [&] {
            note();
            PressKeys("tab");
        },
        [&] {
            note();
            PressKeys("tab");
        },
        [&] {
            note();
            PressKeys("tab");
        },
        [&] {
            note();
            PressKeys("tab");
        },
        [&] {
            note();
            PressKeys("tab");
        },
        [&] {
            note();
            PressKeys("shift+tab");
        },
        [&] {
            note();
            PressKeys("shift+tab");
        },
        [&] {
            note();
            PressKeys("esc");
        },
    });
    PropertySheetA(&s.header);
    // Apply is disabled while nothing changed, so Tab passes it by.
    EXPECT_EQ(ids,
        (std::vector<int> {
            tabs, IDC_ONE_FIRST, IDC_ONE_SECOND, IDC_ONE_BUTTON, IDOK, IDCANCEL, tabs, IDCANCEL, IDOK}));
}

// Page 0 is shown at the start and page 2 by the click. Page 1 never gets a window, so it has
// nothing to apply and must not be asked.
TEST_F(SheetTest, OkAppliesEveryPageThatWasShownAndOnlyThose)
{
    Sheet s;
    Script script({
        [&] { ClickTab(Current(), 2); },
        [&] { ClickButton(Current(), IDOK); },
    });
    INT_PTR result = PropertySheetA(&s.header);
    EXPECT_GT(result, 0);
    EXPECT_EQ(PagesThatGot(PSN_APPLY), (std::vector<int> {0, 2}));
    EXPECT_TRUE(PagesThatGot(PSN_RESET).empty());
    for (const Event& e : Events()) {
        // The lParam of PSN_APPLY tells OK from Apply: TRUE here, FALSE in the Apply button's test
        // below.
        if (e.code == PSN_APPLY) {
            EXPECT_EQ(e.lParam, TRUE) << "OK applies to close";
        }
    }
    // A modal sheet destroys its own window before PropertySheetA returns.
    EXPECT_FALSE(IsWindow(Current()));
}

// Every case first visits page 1, so that two pages exist, and then ends the sheet in its own way.
// Endings that apply must return 1 and send just PSN_APPLY to both pages; the others return 0 and
// send just PSN_RESET.
TEST_F(SheetTest, EachWayOfEndingTellsThePagesWhatHappened)
{
    struct Case {
        const char* how;
        std::function<void()> end;
        bool applies;
    } cases[] = {
        {"OK button", [] { ClickButton(Current(), IDOK); }, true},
        {"Enter", [] { PressKeys("enter"); }, true},
        {"Enter in a page",
            [] {
                SetFocus(GetDlgItem(PageWindow(Current(), 0), IDC_ONE_SECOND));
                PressKeys("enter");
            },
            true},
        {"Cancel button", [] { ClickButton(Current(), IDCANCEL); }, false},
        {"Esc", [] { PressKeys("esc"); }, false},
        {"close box", [] { PostMessageA(Current(), WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
        {"PSM_PRESSBUTTON OK", [] { PropSheet_PressButton(Current(), PSBTN_OK); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Events().clear();
        Sheet s;
        Script script({[&] { ClickTab(Current(), 1); }, c.end});
        INT_PTR result = PropertySheetA(&s.header);
        // Fails if the sheet ended before the closing step had its turn, in which case the checks
        // below would be about something else.
        EXPECT_TRUE(script.Finished());
        if (c.applies) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(PagesThatGot(PSN_APPLY), (std::vector<int> {0, 1}));
            EXPECT_TRUE(PagesThatGot(PSN_RESET).empty());
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(PagesThatGot(PSN_APPLY).empty());
            EXPECT_EQ(PagesThatGot(PSN_RESET), (std::vector<int> {0, 1}));
        }
    }
}

// All three pages are shown before OK, and page 2 is current when it is pressed. Page 1 refuses,
// so page 2 is not asked and the sheet turns back to page 1.
TEST_F(SheetTest, AnInvalidPageKeepsTheSheetOpenOnThatPage)
{
    Behaviour().applyAnswer[1] = PSNRET_INVALID;
    Sheet s;
    // No page has this index, so a script that stops short cannot pass for a right answer.
    int shownAfterOk = -1;
    Script script({
        [&] { ClickTab(Current(), 1); },
        [&] { ClickTab(Current(), 2); },
        [&] { ClickButton(Current(), IDOK); },
        [&] {
            shownAfterOk = CurrentIndex(Current());
            // With the refusal lifted, the second OK starts over from page 0, which therefore
            // applies twice.
            Behaviour().applyAnswer[1] = PSNRET_NOERROR;
            ClickButton(Current(), IDOK);
        },
    });
    EXPECT_EQ(PropertySheetA(&s.header), 1);
    EXPECT_EQ(shownAfterOk, 1);
    // The first OK stopped at page 1; the second applied all three.
    EXPECT_EQ(PagesThatGot(PSN_APPLY), (std::vector<int> {0, 1, 0, 1, 2}));
}

// The button's state is noted six times: at the start, after changing tabs, after ticking the box,
// after Apply, after PropSheet_Changed and after PropSheet_UnChanged. Changing tabs alone must not
// enable it.
TEST_F(SheetTest, ApplyIsDisabledUntilAPageSaysItChanged)
{
    Behaviour().checkMarksChanged = true;
    Sheet s;
    std::vector<bool> enabled;
    auto note = [&] { enabled.push_back(IsWindowEnabled(GetDlgItem(Current(), kApplyButton)) != FALSE); };
    Script script({
        [&] {
            note();
            ClickTab(Current(), 1);
        },
        [&] {
            note();
            kodrin::ui::Click(GetDlgItem(PageWindow(Current(), 1), IDC_TWO_CHECK));
        },
        [&] {
            note();
            ClickButton(Current(), kApplyButton);
        },
        [&] {
            note();
            // Apply goes to both pages that were shown, although only page 1 reported a change.
            EXPECT_EQ(PagesThatGot(PSN_APPLY), (std::vector<int> {0, 1}));
            EXPECT_TRUE(IsWindowVisible(Current())) << "Apply keeps the sheet open";
            // These macros send their messages, so the button has its new state by the time note
            // reads it.
            PropSheet_Changed(Current(), PageWindow(Current(), 0));
            note();
            PropSheet_UnChanged(Current(), PageWindow(Current(), 0));
            note();
            ClickButton(Current(), IDCANCEL);
        },
    });
    // Cancel after a successful Apply still reports that something was applied.
    EXPECT_EQ(PropertySheetA(&s.header), 1);
    EXPECT_EQ(enabled, (std::vector<bool> {false, false, true, false, true, false}));
    for (const Event& e : Events()) {
        if (e.code == PSN_APPLY) {
            EXPECT_EQ(e.lParam, FALSE) << "Apply does not close";
        }
    }
    // Cancel still tells both pages to reset, even though an Apply came before it.
    EXPECT_EQ(PagesThatGot(PSN_RESET), (std::vector<int> {0, 1}));
}

TEST_F(SheetTest, NoApplyNowLeavesTheButtonOut)
{
    Sheet s(PSH_MODELESS | PSH_NOAPPLYNOW);
    HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
    EXPECT_TRUE(GetDlgItem(sheet, IDOK));
    EXPECT_TRUE(GetDlgItem(sheet, IDCANCEL));
    EXPECT_FALSE(GetDlgItem(sheet, kApplyButton));
    DestroyWindow(sheet);
}

// Captions are given both as strings and as resource ids, each with and without the flag. The
// prefix must depend on the flag alone, not on where the text came from.
TEST_F(SheetTest, PropTitleShowsThePropertiesPrefix)
{
    struct Case {
        DWORD flags;
        LPCSTR caption;
        const char* title;
    } cases[] = {
        {PSH_PROPTITLE, "Kodrin", "Properties for Kodrin"},
        {0, "Kodrin", "Kodrin"},
        {PSH_PROPTITLE, MAKEINTRESOURCEA(IDS_SHEET_CAPTION), "Properties for Test Sheet"},
        {0, MAKEINTRESOURCEA(IDS_SHEET_CAPTION), "Test Sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Sheet s(PSH_MODELESS | c.flags, c.caption);
        HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
        EXPECT_EQ(WindowText(sheet), c.title);
        DestroyWindow(sheet);
    }
    // PropSheet_SetTitle follows the same rule on an open sheet, and a later call without the flag
    // removes the prefix.
    Sheet s(PSH_MODELESS);
    HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
    PropSheet_SetTitle(sheet, PSH_PROPTITLE, "Kodrin");
    EXPECT_EQ(WindowText(sheet), "Properties for Kodrin");
    PropSheet_SetTitle(sheet, 0, "Plain");
    EXPECT_EQ(WindowText(sheet), "Plain");
    DestroyWindow(sheet);
}

// Cancel does not destroy a modeless sheet. It makes the current page handle null, which is the
// sign for the caller's message loop to destroy the window.
TEST_F(SheetTest, AModelessSheetEndsByForgettingItsPage)
{
    Sheet s(PSH_MODELESS);
    HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
    ASSERT_TRUE(PropSheet_GetCurrentPageHwnd(sheet));
    // Sent directly, so the sheet has handled the button by the next line without a message loop.
    SendMessageA(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
        reinterpret_cast<LPARAM>(GetDlgItem(sheet, IDCANCEL)));
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), nullptr);
    EXPECT_TRUE(IsWindow(sheet)) << "the caller destroys a modeless sheet";
    EXPECT_EQ(PropSheet_GetResult(sheet), 0);
    DestroyWindow(sheet);
}

TEST_F(SheetTest, EveryPageFillsTheAreaOfTheLargestTemplate)
{
    Sheet s(PSH_MODELESS);
    HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
    // Pages get their windows when first shown, so 1 and 2 are visited here; page 0 was made at
    // the start.
    for (int i : {1, 2})
        ASSERT_TRUE(PropSheet_SetCurSel(sheet, nullptr, i));
    // The second template, 183 x 94 dialog units, is the largest.
    RECT largest = {0, 0, 183, 94};
    // Turns dialog units into pixels using the sheet's own font, so the expected size holds for
    // any font.
    MapDialogRect(sheet, &largest);
    HWND tab = PropSheet_GetTabControl(sheet);
    RECT display;
    GetWindowRect(tab, &display);
    // The rect is in screen coordinates, which works because TCM_ADJUSTRECT only shifts its edges.
    // The result can be compared directly with the pages' window rects.
    TabCtrl_AdjustRect(tab, FALSE, &display);
    for (int i = 0; i < kPageCount; ++i) {
        RECT r;
        GetWindowRect(PageWindow(sheet, i), &r);
        EXPECT_TRUE(EqualRect(&r, &display)) << "page " << i;
        EXPECT_GE(r.right - r.left, largest.right);
        EXPECT_GE(r.bottom - r.top, largest.bottom);
    }
    // The buttons sit below the tab control, inside the sheet.
    RECT tabRect, ok, client;
    GetWindowRect(tab, &tabRect);
    GetWindowRect(GetDlgItem(sheet, IDOK), &ok);
    GetClientRect(sheet, &client);
    // The client rect is mapped to the screen as two corner points, to match the other two rects.
    MapWindowPoints(sheet, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_GT(ok.top, tabRect.bottom);
    EXPECT_LE(ok.bottom, client.bottom);
    EXPECT_LE(tabRect.right, client.right);
    DestroyWindow(sheet);
}

TEST_F(SheetTest, APageTakenAwayByItsCallbackIsNotShown)
{
    // Static because the callback is a plain function and cannot capture a local variable.
    static bool refuse = false;
    struct Refuser {
        static UINT CALLBACK Callback(HWND, UINT msg, PROPSHEETPAGEA*)
        {
            // Zero refuses the page, and only for PSPCB_CREATE while refuse is set; other messages
            // get 1.
            return msg == PSPCB_CREATE && refuse ? 0 : 1;
        }
    };
    Sheet s(PSH_MODELESS);
    s.pages[1].dwFlags |= PSP_USECALLBACK;
    s.pages[1].pfnCallback = Refuser::Callback;
    HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
    // Set after the sheet has opened on page 0. Page 1 has no window yet, so its creation is still
    // ahead and can be refused.
    refuse = true;
    EXPECT_FALSE(PropSheet_SetCurSel(sheet, nullptr, 1));
    EXPECT_EQ(CurrentIndex(sheet), 0);
    EXPECT_EQ(PageWindow(sheet, 1), nullptr);
    // The refusal is not remembered: the next attempt calls the callback again and makes the page.
    refuse = false;
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, nullptr, 1));
    EXPECT_TRUE(PageWindow(sheet, 1));
    DestroyWindow(sheet);
}

// Page 2 also gets a title from a string resource, which must replace its template's caption on
// the tab.
TEST_F(SheetTest, PagesFromHandlesAndTitlesFromResources)
{
    Sheet s(PSH_MODELESS);
    s.pages[2].dwFlags |= PSP_USETITLE;
    s.pages[2].pszTitle = MAKEINTRESOURCEA(IDS_TAB_TITLE);
    HPROPSHEETPAGE handles[kPageCount];
    for (int i = 0; i < kPageCount; ++i)
        handles[i] = CreatePropertySheetPageA(&s.pages[i]);
    // Without this flag the header's page array is read as handles instead of PROPSHEETPAGE
    // structures, so it must be cleared before phpage is used.
    s.header.dwFlags &= ~static_cast<DWORD>(PSH_PROPSHEETPAGE);
    s.header.phpage = handles;
    HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
    ASSERT_TRUE(IsWindow(sheet));
    char text[32] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    TabCtrl_GetItem(PropSheet_GetTabControl(sheet), 2, &item);
    EXPECT_STREQ(text, "Titled");
    // The handle and the index disagree here, and the handle must win: the sheet goes to page 2,
    // not 0.
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, handles[2], 0));
    EXPECT_EQ(CurrentIndex(sheet), 2);
    DestroyWindow(sheet);
}

// Every failure must come back as -1 from PropertySheetA itself, for modal and modeless sheets
// alike.
TEST_F(SheetTest, BadHeadersAndTemplatesFail)
{
    Sheet wrongSize(0);
    wrongSize.header.dwSize = 12;
    EXPECT_EQ(PropertySheetA(&wrongSize.header), -1);

    Sheet missing(PSH_MODELESS);
    // Page 1 is not the start page, so this also shows that templates are looked up when the sheet
    // opens and not when a page is first shown.
    missing.pages[1].pszTemplate = MAKEINTRESOURCEA(999);
    EXPECT_EQ(PropertySheetA(&missing.header), -1);

    Sheet none(PSH_MODELESS);
    none.header.nPages = 0;
    EXPECT_EQ(PropertySheetA(&none.header), -1);

    // A template whose controls run past its end is refused before any window is made. Only a
    // resource has a size to check against: an indirect template is read as far as it says.
    Sheet broken(PSH_MODELESS);
    broken.pages[0].pszTemplate = MAKEINTRESOURCEA(IDD_PAGE_TRUNCATED);
    EXPECT_EQ(PropertySheetA(&broken.header), -1);
    EXPECT_EQ(PropertySheetA(nullptr), -1);
}

TEST_F(SheetTest, TheOwnerIsDisabledWhileTheSheetRuns)
{
    HWND owner = usertest::CreateRecorder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 300});
    Sheet s;
    s.header.hwndParent = owner;
    // Starts as true, so the check after the sheet fails if the step never ran.
    bool ownerEnabled = true;
    Script script({[&] {
        // Has to be read from inside the script, as the owner is enabled again by the time
        // PropertySheetA returns.
        ownerEnabled = IsWindowEnabled(owner) != FALSE;
        EXPECT_EQ(GetWindow(Current(), GW_OWNER), owner);
        PressKeys("esc");
    }});
    PropertySheetA(&s.header);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(SheetTest, SnapshotShowsTheSelectedTabJoinedToItsBody)
{
    Sheet s(PSH_MODELESS | PSH_PROPTITLE, "Kodrin");
    HWND sheet = reinterpret_cast<HWND>(PropertySheetA(&s.header));
    PropSheet_SetCurSel(sheet, nullptr, 1);
    kodrin::ui::ProcessPending();
    HWND tab = PropSheet_GetTabControl(sheet);
    RECT selected, other;
    TabCtrl_GetItemRect(tab, 1, &selected);
    TabCtrl_GetItemRect(tab, 2, &other);
    // The body's light top edge runs under an unselected tab and stops under the selected one.
    int edge = selected.bottom;
    int x1 = (selected.left + selected.right) / 2;
    int x2 = (other.left + other.right) / 2;
    EXPECT_EQ(kodrin::ui::ClientPixel(tab, x2, edge), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(kodrin::ui::ClientPixel(tab, x1, edge), GetSysColor(COLOR_3DFACE));
    // The selected tab rises above the others.
    EXPECT_EQ(kodrin::ui::ClientPixel(tab, x1, selected.top - 2), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(kodrin::ui::ClientPixel(tab, x2, other.top - 2), GetSysColor(COLOR_3DFACE));
    // When the directory already exists mkdir fails and changes nothing, and the picture is saved
    // into it all the same.
    mkdir("snapshots", 0755);
    std::string error;
    EXPECT_TRUE(kodrin::ui::SaveWindowPng(sheet, "snapshots/property_sheet.png", &error)) << error;
    DestroyWindow(sheet);
}

} // namespace
