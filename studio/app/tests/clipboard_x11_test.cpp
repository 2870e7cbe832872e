// The studio's clipboard on an X server: Copy and Cut in the studio are pasted by xclip, xclip's
// text is pasted in the studio, and a selection made with the mouse is the primary selection
// that a middle click pastes. Skipped without an X server; .ci/run gives one.
#include "studio/app/MainFrame.h"
#include "studio/app/TextDocument.h"
#include "studio/app/resource.h"

#include "kodrin_test.h"
#include "kodrin_x11_selection.h"
#include "kodrin_xclip.h"

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <gtest/gtest.h>

namespace {

using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;
using kodrin::test::XclipPeer;
using Selection = kodrin::Display::Selection;

class StudioClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_display = kodrin::test::UseX11Display(800, 600, error);
        if (!m_display)
            GTEST_SKIP() << error;
        m_frame = std::make_unique<CMainFrame>(m_studio);
        ASSERT_TRUE(m_frame->Create(RECT {0, 0, 800, 600}));
        ShowWindow(m_frame->Hwnd(), SW_SHOW);
        WriteFileBytes(m_dir.file("clip.txt"), "first line\nsecond line\n");
        std::string why;
        ASSERT_TRUE(m_frame->OpenFile(m_dir.file("clip.txt"), why)) << why;
        kodrin::ui::ProcessPending();
        m_document = static_cast<CTextDocument*>(m_studio.Active());
    }
    void TearDown() override
    {
        if (!m_display)
            return;
        m_studio.CloseAll(CStudio::CloseChoice::Discard);
        m_frame.reset();
        kodrin::SetDisplay(nullptr);
    }
    void Command(UINT id)
    {
        SendMessageA(m_frame->Hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        kodrin::ui::ProcessPending();
    }
    // Waits until xclip, putting text there, owns the selection.
    bool TakenByPeer(Selection which) { return kodrin::test::TakenByPeer(*m_display, which); }
    // Where a click on the first line puts the caret at `column`, found by clicking along it.
    LPARAM PointAtColumn(int column)
    {
        HWND view = m_frame->ActiveView();
        for (int x = 0; x < 400; ++x) {
            SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 4));
            SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(x, 4));
            if (m_document->Caret() == TextPosition {0, column})
                return MAKELPARAM(x, 4);
        }
        return 0;
    }

    TempDir m_dir;
    CStudio m_studio;
    std::unique_ptr<CMainFrame> m_frame;
    kodrin::Display* m_display = nullptr;
    CTextDocument* m_document = nullptr;
};

TEST_F(StudioClipboard, CopyAndCutAreXclipsToPaste)
{
    m_document->Select({0, 6}, {1, 6});
    Command(ID_EDIT_COPY);
    std::string read;
    XclipPeer copied({"-o", "-selection", "clipboard"}, "");
    ASSERT_TRUE(copied.Started()) << "xclip is not installed";
    ASSERT_TRUE(copied.Finish(kodrin::ui::ProcessPending, &read));
    EXPECT_EQ(read, "line\r\nsecond");

    m_document->Select({1, 0}, {1, 6});
    Command(ID_EDIT_CUT);
    EXPECT_EQ(m_document->Buffer().Save(), "first line\n line\n");
    XclipPeer cut({"-o", "-selection", "clipboard"}, "");
    ASSERT_TRUE(cut.Finish(kodrin::ui::ProcessPending, &read));
    EXPECT_EQ(read, "second");
}

TEST_F(StudioClipboard, XclipsTextIsPastedInTheStudio)
{
    XclipPeer peer({"-i", "-selection", "clipboard", "-quiet", "-loops", "1"}, "from xclip\n");
    ASSERT_TRUE(peer.Started()) << "xclip is not installed";
    ASSERT_TRUE(TakenByPeer(Selection::Clipboard));
    m_document->SetCaret({1, 0});
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(m_document->Buffer().Save(), "first line\nfrom xclip\nsecond line\n");
    EXPECT_TRUE(peer.Finish(kodrin::ui::ProcessPending));
}

TEST_F(StudioClipboard, AMouseSelectionIsThePrimaryAndTheMiddleButtonPastesIt)
{
    HWND view = m_frame->ActiveView();
    LPARAM start = PointAtColumn(0);
    LPARAM end = PointAtColumn(5);
    ASSERT_NE(end, 0);
    // Dragged from the start of "first" to its end.
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, start);
    SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, end);
    SendMessageA(view, WM_LBUTTONUP, 0, end);
    ASSERT_EQ(m_document->SelectedText(), "first");
    std::string read;
    XclipPeer primary({"-o", "-selection", "primary"}, "");
    ASSERT_TRUE(primary.Started()) << "xclip is not installed";
    ASSERT_TRUE(primary.Finish(kodrin::ui::ProcessPending, &read));
    EXPECT_EQ(read, "first");

    XclipPeer theirs({"-i", "-selection", "primary", "-quiet", "-loops", "1"}, "elsewhere ");
    ASSERT_TRUE(TakenByPeer(Selection::Primary));
    SendMessageA(view, WM_MBUTTONDOWN, MK_MBUTTON, start);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(m_document->Buffer().Save(), "elsewhere first line\nsecond line\n");
    EXPECT_TRUE(theirs.Finish(kodrin::ui::ProcessPending));
}

} // namespace
