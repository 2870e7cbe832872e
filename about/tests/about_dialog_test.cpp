// The About box on a headless screen: its pictures and texts, the links drawn as links, and clicks
// that open their targets with the desktop's opener (a stand-in that records what it was given).
#include "stdafx.h"

#include "about/AboutDialog.h"
#include "outline/dialog/OutlineDialog.h"
#include "res/resource.h"

#include "kodrin_test.h"

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace kodrin::ui;
using kodrin::test::SnapshotPath;

const COLORREF BLUE = RGB(0, 0, 255);
const COLORREF PURPLE = RGB(128, 0, 128);
const COLORREF FACE = RGB(192, 192, 192);

// The pixels of a control that are not the dialog's face colour: what a picture put there.
int PicturePixels(HWND control)
{
    RECT r;
    GetClientRect(control, &r);
    return r.right * r.bottom - CountClientPixels(control, FACE);
}

// The most pixels of `color` in one row of the control.
int LongestRow(HWND control, COLORREF color)
{
    RECT client;
    GetClientRect(control, &client);
    int most = 0;
    for (int y = 0; y < client.bottom; ++y) {
        RECT row = {0, y, client.right, y + 1};
        most = std::max(most, CountClientPixels(control, color, &row));
    }
    return most;
}

// The width of the control's text in the font the control is drawn with.
int TextWidth(HWND control)
{
    char text[256] = "";
    GetWindowTextA(control, text, sizeof(text));
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

// The dialog's statics without an id of their own, in template order.
std::vector<HWND> UnnamedStatics(HWND box)
{
    std::vector<HWND> found;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = "";
        GetClassNameA(child, name, sizeof(name));
        if (GetDlgCtrlID(child) == static_cast<int>(static_cast<WORD>(IDC_STATIC))
            && strcmp(name, "Static") == 0)
            found.push_back(child);
    }
    return found;
}

class AboutDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(800, 600));
        m_record = m_dir.file("opened.txt");
        const char* path = getenv("PATH");
        m_oldPath = path ? path : "";
        setenv("PATH", (m_dir.path() + ":" + m_oldPath).c_str(), 1);
        InstallOpener(0);
    }
    void TearDown() override
    {
        setenv("PATH", m_oldPath.c_str(), 1);
        kodrin::SetDisplay(nullptr);
    }

    // A stand-in for xdg-open that writes its one argument to a file and exits with `status`.
    void InstallOpener(int status)
    {
        std::string script = m_dir.file("xdg-open");
        kodrin::test::WriteFileBytes(script,
            "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_record + "'\nexit " + std::to_string(status) + "\n");
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    }

    std::string Opened()
    {
        struct stat st;
        return stat(m_record.c_str(), &st) == 0 ? kodrin::test::ReadFileBytes(m_record) : std::string();
    }

    // Shows the box; `act` runs at every wait with its number until it returns false, then Esc.
    INT_PTR Show(std::function<bool(HWND box, int wait)> act)
    {
        CAboutDialog about;
        int wait = 0;
        bool acting = true;
        ScopedIdleHook hook([&] {
            HWND box = about.GetSafeHwnd();
            if (!box)
                return;
            if (acting) {
                acting = act(box, wait++);
                return;
            }
            PressKeys("esc");
        });
        return about.DoModal();
    }

    kodrin::test::TempDir m_dir;
    kodrin::test::TempDir m_empty; // a folder with no opener in it
    std::string m_record;
    std::string m_oldPath;
};

TEST_F(AboutDialogTest, ShowsItsPicturesTextsAndLinks)
{
    INT_PTR result = Show([&](HWND box, int) -> bool {
        ProcessPending();
        char caption[64] = "";
        GetWindowTextA(box, caption, sizeof(caption));
        EXPECT_STREQ(caption, "About Kodrin");
        EXPECT_NE(FindByText("Developer Studio Kodrin, V 1.0", box), nullptr);
        EXPECT_NE(FindByText(KODRIN_MAKER_WEB, box), nullptr);
        EXPECT_NE(FindByText(KODRIN_MAKER_MAIL, box), nullptr);
        EXPECT_NE(SendMessage(GetDlgItem(box, IDC_WEB_ICON_LINK), STM_GETICON, 0, 0), 0);
        EXPECT_NE(SendMessage(GetDlgItem(box, IDC_MAIL_ICON_LINK), STM_GETICON, 0, 0), 0);
        // The text links are drawn underlined in the link colour; the links ask for clicks from
        // their first paint.
        for (int id : {IDC_WEB_LINK, IDC_MAIL_LINK}) {
            HWND link = GetDlgItem(box, id);
            EXPECT_GT(CountClientPixels(link, BLUE), 10) << id;
            EXPECT_GE(LongestRow(link, BLUE), TextWidth(link) - 1)
                << id << ": the underline runs under the whole text";
            EXPECT_NE(GetWindowLongA(link, GWL_STYLE) & SS_NOTIFY, 0) << id;
        }
        EXPECT_NE(GetWindowLongA(GetDlgItem(box, IDC_WEB_ICON_LINK), GWL_STYLE) & SS_NOTIFY, 0);
        // A plain static with no link is no link colour.
        EXPECT_EQ(CountClientPixels(FindByText("Velmora", box), BLUE), 0);
        // The product's icon, the two link icons and the maker's logo are drawn.
        std::vector<HWND> statics = UnnamedStatics(box);
        EXPECT_GE(statics.size(), 5u);
        if (statics.size() < 5)
            return false;
        HWND productIcon = statics[0], logo = statics[4];
        EXPECT_NE(SendMessage(productIcon, STM_GETICON, 0, 0), 0);
        EXPECT_NE(SendMessage(logo, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        EXPECT_GT(PicturePixels(productIcon), 100);
        EXPECT_GT(PicturePixels(GetDlgItem(box, IDC_WEB_ICON_LINK)), 100);
        EXPECT_GT(PicturePixels(GetDlgItem(box, IDC_MAIL_ICON_LINK)), 100);
        EXPECT_GT(PicturePixels(logo), 5000);
        std::string error;
        EXPECT_TRUE(SaveWindowPng(box, SnapshotPath(m_dir, "about_box.png"), &error)) << error;
        return false;
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(AboutDialogTest, ATextLinkOpensItsTargetAndTurnsPurple)
{
    Show([&](HWND box, int wait) {
        HWND link = GetDlgItem(box, IDC_WEB_LINK);
        if (wait == 0) {
            Click(link);
            return true;
        }
        ProcessPending();
        EXPECT_GT(CountClientPixels(link, PURPLE), 10);
        EXPECT_EQ(CountClientPixels(link, BLUE), 0);
        return false;
    });
    EXPECT_EQ(Opened(), std::string(KODRIN_MAKER_WEB) + "\n");

    // A new showing starts blue again.
    Show([](HWND box, int) {
        ProcessPending();
        EXPECT_GT(CountClientPixels(GetDlgItem(box, IDC_WEB_LINK), BLUE), 10);
        return false;
    });
}

TEST_F(AboutDialogTest, TheIconsOpenWhatTheTextBesideThemOpens)
{
    Show([](HWND box, int wait) {
        if (wait == 0)
            Click(GetDlgItem(box, IDC_MAIL_ICON_LINK));
        if (wait == 1)
            Click(GetDlgItem(box, IDC_WEB_ICON_LINK));
        return wait < 2;
    });
    EXPECT_EQ(Opened(), std::string(KODRIN_MAKER_MAIL) + "\n" + KODRIN_MAKER_WEB + "\n");
}

TEST_F(AboutDialogTest, AnOpenerThatFailsOrIsMissingOnlyBeeps)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
    } cases[] = {
        {"an opener that fails", [&] { InstallOpener(3); }},
        {"no opener on the path", [&] { setenv("PATH", m_empty.path().c_str(), 1); }},
        {"an opener that may not run",
            [&] {
                InstallOpener(0);
                chmod(m_dir.file("xdg-open").c_str(), 0644);
                setenv("PATH", m_dir.path().c_str(), 1);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        ClearBeeps();
        int blue = 0, purple = -1;
        Show([&](HWND box, int wait) {
            HWND link = GetDlgItem(box, IDC_MAIL_LINK);
            if (wait == 0) {
                Click(link);
                return true;
            }
            ProcessPending();
            blue = CountClientPixels(link, BLUE);
            purple = CountClientPixels(link, PURPLE);
            return false;
        });
        EXPECT_EQ(Beeps(), std::vector<UINT> {MB_OK});
        EXPECT_GT(blue, 10) << "the link stays unvisited";
        EXPECT_EQ(purple, 0);
        setenv("PATH", (m_dir.path() + ":" + m_oldPath).c_str(), 1);
    }
    EXPECT_EQ(Opened(), std::string(KODRIN_MAKER_MAIL) + "\n") << "only the failing opener ran";
}

TEST_F(AboutDialogTest, TheOutlinesButtonShowsItAndTheOutlineStaysAsItWas)
{
    kodrin::test::WriteFileBytes(m_dir.file("thing.cpp"), "class CThing\nvoid CThing::Run()\n");
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "the close box" : "Esc");
        COutlineDialog outline;
        outline.BuildOutline(m_dir.file("thing.cpp").c_str());
        outline.SetDocumentName("thing.cpp");
        int step = 0, countAfter = -1;
        std::string aboutCaption;
        ScopedIdleHook hook([&] {
            HWND dialog = outline.GetSafeHwnd();
            if (!dialog)
                return;
            HWND active = GetActiveWindow();
            switch (step++) {
            case 0:
                Click(GetDlgItem(dialog, IDC_ABOUT));
                return;
            case 1: {
                char caption[64] = "";
                GetWindowTextA(active, caption, sizeof(caption));
                aboutCaption = caption;
                if (closeBox)
                    SendMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
                else
                    PressKeys("esc");
                return;
            }
            case 2:
                EXPECT_EQ(active, dialog) << "the outline is in front again";
                countAfter
                    = static_cast<int>(SendDlgItemMessage(dialog, IDC_OUTLINE_LIST, LB_GETCOUNT, 0, 0));
                PressKeys("esc");
                return;
            default:
                PressKeys("esc");
            }
        });
        EXPECT_EQ(outline.DoModal(), IDCANCEL);
        EXPECT_EQ(aboutCaption, "About Kodrin");
        EXPECT_EQ(countAfter, 2);
        EXPECT_EQ(outline.m_nAction, OA_NONE);
    }
}

TEST_F(AboutDialogTest, EscAndTheCloseBoxEndIt)
{
    EXPECT_EQ(Show([](HWND, int) {
        PressKeys("esc");
        return false;
    }),
        IDCANCEL);
    EXPECT_EQ(Show([](HWND box, int) {
        SendMessage(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        return false;
    }),
        IDCANCEL);
}

} // namespace
