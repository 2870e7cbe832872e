// Find and Replace: modeless dialogs that tell their owner, through the registered FINDMSGSTRING
// message, what the user asked for; what the flags hide and gray; and the requests they refuse.
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <commdlg.h>

#include "dlgs.h"
#include "ui_fixture.h"

#include <kodrin_ui.h>

#include <cstring>
#include <vector>

using namespace usertest;
using kodrin::ui::Click;
using kodrin::ui::ProcessPending;

namespace {

struct Told {
    DWORD flags;
    std::string what;
    std::string with;
};

class FindDialog : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_owner = CreateRecorder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {20, 20, 620, 420});
        m_message = RegisterWindowMessageA(FINDMSGSTRING);
        ASSERT_NE(m_message, 0u);
        SetHandler([this](HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
            if (hwnd == m_owner && msg == m_message) {
                auto* fr = reinterpret_cast<LPFINDREPLACEA>(lParam);
                EXPECT_EQ(fr, &m_request) << "the owner gets the caller's own structure";
                m_told.push_back(
                    {fr->Flags, fr->lpstrFindWhat, fr->lpstrReplaceWith ? fr->lpstrReplaceWith : ""});
            }
            return false;
        });
        m_request.lStructSize = sizeof m_request;
        m_request.hwndOwner = m_owner;
        m_request.lpstrFindWhat = m_what;
        m_request.wFindWhatLen = sizeof m_what;
        m_request.lpstrReplaceWith = m_with;
        m_request.wReplaceWithLen = sizeof m_with;
    }

    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    void Type(int id, const char* text)
    {
        SetFocus(Item(id));
        SendMessageA(Item(id), EM_SETSEL, 0, -1);
        kodrin::ui::TypeText(text);
        Pump();
    }
    // The owner's loop, passing the dialog its keys.
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (IsWindow(m_dialog) && IsDialogMessageA(m_dialog, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        ProcessPending();
    }

    HWND m_owner = nullptr;
    HWND m_dialog = nullptr;
    UINT m_message = 0;
    FINDREPLACEA m_request {};
    char m_what[16] = "";
    char m_with[16] = "";
    std::vector<Told> m_told;
};

TEST_F(FindDialog, FindNextTellsTheOwnerTheTextAndTheOptions)
{
    strcpy(m_what, "count");
    m_request.Flags = FR_DOWN | FR_MATCHCASE;
    m_dialog = FindTextA(&m_request);
    ASSERT_NE(m_dialog, nullptr);
    ProcessPending();
    EXPECT_TRUE(IsWindowVisible(m_dialog));
    EXPECT_EQ(GetWindow(m_dialog, GW_OWNER), m_owner);
    // The dialog shows what the request holds.
    char text[32];
    GetDlgItemTextA(m_dialog, edt1, text, sizeof text);
    EXPECT_STREQ(text, "count");
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, chx2), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, chx1), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, rad2), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(m_told.empty()) << "nothing is asked until a button is pressed";

    Click(Item(chx1));
    Click(Item(chx2));
    Click(Item(rad1));
    Pump();
    Type(edt1, "total");
    Click(Item(IDOK));
    Pump();
    ASSERT_EQ(m_told.size(), 1u);
    EXPECT_EQ(m_told[0].what, "total");
    EXPECT_EQ(m_told[0].flags & (FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM),
        static_cast<DWORD>(FR_FINDNEXT));
    EXPECT_EQ(m_told[0].flags & (FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD), static_cast<DWORD>(FR_WHOLEWORD))
        << "up";
    EXPECT_TRUE(IsWindow(m_dialog)) << "modeless: it stays for the next search";

    // Enter in the field is Find Next again; the text is cut to the buffer's size.
    Type(edt1, "a rather longer text");
    GetDlgItemTextA(m_dialog, edt1, text, sizeof text);
    EXPECT_EQ(strlen(text), sizeof m_what - 1) << "the field takes no more than the buffer holds";
    kodrin::ui::PressKeys("enter");
    Pump();
    ASSERT_EQ(m_told.size(), 2u);
    EXPECT_EQ(m_told[1].what, std::string("a rather longer text").substr(0, sizeof m_what - 1));

    // Esc closes it: the owner hears so while the dialog is still there, then it is gone.
    kodrin::ui::PressKeys("esc");
    Pump();
    ASSERT_EQ(m_told.size(), 3u);
    EXPECT_EQ(m_told[2].flags & (FR_FINDNEXT | FR_DIALOGTERM), static_cast<DWORD>(FR_DIALOGTERM));
    EXPECT_FALSE(IsWindow(m_dialog));
}

TEST_F(FindDialog, FindNextWaitsForSomethingToFind)
{
    m_dialog = FindTextA(&m_request);
    ASSERT_NE(m_dialog, nullptr);
    ProcessPending();
    EXPECT_FALSE(IsWindowEnabled(Item(IDOK)));
    Type(edt1, "x");
    EXPECT_TRUE(IsWindowEnabled(Item(IDOK)));
    Type(edt1, "\b");
    EXPECT_FALSE(IsWindowEnabled(Item(IDOK)));
    Click(Item(IDCANCEL));
    Pump();
    ASSERT_EQ(m_told.size(), 1u);
    EXPECT_EQ(m_told[0].flags & FR_DIALOGTERM, static_cast<DWORD>(FR_DIALOGTERM));
}

TEST_F(FindDialog, ReplaceAndReplaceAllCarryBothTextsAndSearchDown)
{
    m_request.Flags = FR_WHOLEWORD;
    m_dialog = ReplaceTextA(&m_request);
    ASSERT_NE(m_dialog, nullptr);
    ProcessPending();
    EXPECT_EQ(Item(rad1), nullptr) << "Replace has no direction";
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, chx1), static_cast<UINT>(BST_CHECKED));
    Type(edt1, "old");
    Type(edt2, "new");
    struct Step {
        int button;
        DWORD action;
    };
    for (Step step : {Step {IDOK, FR_FINDNEXT}, Step {psh1, FR_REPLACE}, Step {psh2, FR_REPLACEALL}}) {
        m_told.clear();
        Click(Item(step.button));
        Pump();
        ASSERT_EQ(m_told.size(), 1u) << step.button;
        EXPECT_EQ(m_told[0].flags & (FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM), step.action);
        EXPECT_TRUE(m_told[0].flags & FR_DOWN);
        EXPECT_TRUE(m_told[0].flags & FR_WHOLEWORD);
        EXPECT_EQ(m_told[0].what, "old");
        EXPECT_EQ(m_told[0].with, "new");
    }
    DestroyWindow(m_dialog);
}

TEST_F(FindDialog, TheFlagsHideOrGrayTheOptions)
{
    m_request.Flags = FR_HIDEUPDOWN | FR_NOMATCHCASE | FR_HIDEWHOLEWORD;
    m_dialog = FindTextA(&m_request);
    ASSERT_NE(m_dialog, nullptr);
    ProcessPending();
    EXPECT_FALSE(IsWindowVisible(Item(rad1)));
    EXPECT_FALSE(IsWindowVisible(Item(grp1)));
    EXPECT_FALSE(IsWindowVisible(Item(chx1)));
    EXPECT_TRUE(IsWindowVisible(Item(chx2)));
    EXPECT_FALSE(IsWindowEnabled(Item(chx2)));
    DestroyWindow(m_dialog);
}

TEST_F(FindDialog, RefusedRequestsSayWhy)
{
    struct Case {
        const char* what;
        void (*spoil)(FINDREPLACEA&);
        bool replace;
        DWORD error;
    };
    const Case cases[] = {
        {"size", [](FINDREPLACEA& fr) { fr.lStructSize = 12; }, false, CDERR_STRUCTSIZE},
        {"no owner", [](FINDREPLACEA& fr) { fr.hwndOwner = nullptr; }, false, CDERR_DIALOGFAILURE},
        {"no find buffer", [](FINDREPLACEA& fr) { fr.wFindWhatLen = 0; }, false, FRERR_BUFFERLENGTHZERO},
        {"no replace buffer", [](FINDREPLACEA& fr) { fr.lpstrReplaceWith = nullptr; }, true,
            FRERR_BUFFERLENGTHZERO},
        {"hook missing", [](FINDREPLACEA& fr) { fr.Flags = FR_ENABLEHOOK; }, false, CDERR_NOHOOK},
        {"template", [](FINDREPLACEA& fr) { fr.Flags = FR_ENABLETEMPLATE; }, false, CDERR_NOTEMPLATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FINDREPLACEA fr = m_request;
        c.spoil(fr);
        EXPECT_EQ(c.replace ? ReplaceTextA(&fr) : FindTextA(&fr), nullptr);
        EXPECT_EQ(CommDlgExtendedError(), c.error);
    }
    EXPECT_EQ(FindTextA(nullptr), nullptr);
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
    // A request that works clears the last error.
    HWND dialog = FindTextA(&m_request);
    EXPECT_NE(dialog, nullptr);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    DestroyWindow(dialog);
}

} // namespace
