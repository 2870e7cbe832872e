// The clipboard and the primary selection on an X server: text put there is read by xclip, text
// xclip puts there is read here, large texts go in parts (INCR) both ways, and another program
// taking the clipboard takes it from this one. Skipped without an X server; .ci/run gives one.
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <kodrin_display.h>
#include <kodrin_selection.h>
#include <kodrin_ui.h>

#include <gtest/gtest.h>

#include "kodrin_x11_selection.h"
#include "kodrin_xclip.h"

#include <cstring>
#include <string>

namespace {

using kodrin::test::XclipPeer;
using Selection = kodrin::Display::Selection;

// Text of every line length up to a few thousand lines: far more than one request holds.
std::string LargeText(size_t bytes)
{
    std::string text;
    for (int line = 0; text.size() < bytes; ++line)
        text += "line " + std::to_string(line) + " " + std::string(static_cast<size_t>(line % 97), 'x')
            + "\r\n";
    text.resize(bytes);
    return text;
}

class SystemClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_display = kodrin::test::UseX11Display(240, 160, error);
        if (!m_display)
            GTEST_SKIP() << error;
        m_window = CreateWindowExA(0, "Static", "clipboard", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        kodrin::ui::ProcessPending();
    }
    void TearDown() override
    {
        if (m_window)
            DestroyWindow(m_window);
        kodrin::SetDisplay(nullptr);
    }

    void Put(const std::string& ansi)
    {
        ASSERT_TRUE(OpenClipboard(m_window));
        ASSERT_TRUE(EmptyClipboard());
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
        memcpy(GlobalLock(block), ansi.c_str(), ansi.size() + 1);
        GlobalUnlock(block);
        ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
        ASSERT_TRUE(CloseClipboard());
    }
    bool Get(std::string& ansi)
    {
        if (!OpenClipboard(m_window))
            return false;
        HANDLE block = GetClipboardData(CF_TEXT);
        if (block) {
            const char* bytes = static_cast<const char*>(GlobalLock(block));
            ansi.assign(bytes, strnlen(bytes, GlobalSize(block)));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return block != nullptr;
    }
    // Waits until xclip, putting text there, owns the selection.
    bool TakenByPeer(Selection which) { return kodrin::test::TakenByPeer(*m_display, which); }

    kodrin::Display* m_display = nullptr;
    HWND m_window = nullptr;
};

TEST_F(SystemClipboard, TextCopiedHereIsPastedThereAsUtf8)
{
    const std::string ansi = "int caf\xe9 = 1;\r\nreturn caf\xe9;";
    Put(ansi);
    EXPECT_EQ(GetClipboardOwner(), m_window);
    std::string read;
    XclipPeer peer({"-o", "-selection", "clipboard"}, "");
    ASSERT_TRUE(peer.Started()) << "xclip is not installed";
    ASSERT_TRUE(peer.Finish(kodrin::ui::ProcessPending, &read));
    // The test main's code page is Windows-1252, where 0xE9 is U+00E9.
    EXPECT_EQ(read, "int caf\xc3\xa9 = 1;\r\nreturn caf\xc3\xa9;");

    XclipPeer targets({"-o", "-selection", "clipboard", "-t", "TARGETS"}, "");
    ASSERT_TRUE(targets.Finish(kodrin::ui::ProcessPending, &read));
    for (const char* target : {"UTF8_STRING", "TEXT", "STRING", "TARGETS"})
        EXPECT_NE(read.find(target), std::string::npos) << target << " in " << read;
    // This process reads what it put there without asking the server.
    std::string back;
    ASSERT_TRUE(Get(back));
    EXPECT_EQ(back, ansi);
}

TEST_F(SystemClipboard, TextCopiedThereIsPastedHereAndTheClipboardIsTheirs)
{
    Put("ours");
    const std::string utf8 = "na\xc3\xafve text\nsecond line";
    XclipPeer peer({"-i", "-selection", "clipboard", "-quiet", "-loops", "1"}, utf8);
    ASSERT_TRUE(peer.Started()) << "xclip is not installed";
    ASSERT_TRUE(TakenByPeer(Selection::Clipboard));
    EXPECT_EQ(GetClipboardOwner(), nullptr) << "another program has it now";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    std::string pasted;
    ASSERT_TRUE(Get(pasted));
    EXPECT_EQ(pasted, "na\xefve text\nsecond line");
    EXPECT_TRUE(peer.Finish(kodrin::ui::ProcessPending)) << "xclip served its one request";
}

TEST_F(SystemClipboard, LargeTextsGoInPartsBothWays)
{
    const std::string large = LargeText(3 * 1024 * 1024 + 17);
    Put(large);
    std::string read;
    XclipPeer out({"-o", "-selection", "clipboard"}, "");
    ASSERT_TRUE(out.Started()) << "xclip is not installed";
    ASSERT_TRUE(out.Finish(kodrin::ui::ProcessPending, &read));
    EXPECT_EQ(read.size(), large.size());
    EXPECT_TRUE(read == large) << "the text came through changed";

    const std::string theirs = LargeText(2 * 1024 * 1024 + 5).substr(3);
    XclipPeer in({"-i", "-selection", "clipboard", "-quiet", "-loops", "1"}, theirs);
    ASSERT_TRUE(TakenByPeer(Selection::Clipboard));
    std::string pasted;
    ASSERT_TRUE(Get(pasted));
    EXPECT_EQ(pasted.size(), theirs.size());
    EXPECT_TRUE(pasted == theirs) << "the text came through changed";
    EXPECT_TRUE(in.Finish(kodrin::ui::ProcessPending));
}

TEST_F(SystemClipboard, ThePrimarySelectionBothWays)
{
    kodrin::SetPrimarySelection("selected with the mouse");
    std::string read;
    XclipPeer out({"-o", "-selection", "primary"}, "");
    ASSERT_TRUE(out.Started()) << "xclip is not installed";
    ASSERT_TRUE(out.Finish(kodrin::ui::ProcessPending, &read));
    EXPECT_EQ(read, "selected with the mouse");

    XclipPeer in({"-i", "-selection", "primary", "-quiet", "-loops", "1"}, "theirs");
    ASSERT_TRUE(TakenByPeer(Selection::Primary));
    std::string pasted;
    ASSERT_TRUE(kodrin::GetPrimarySelection(pasted));
    EXPECT_EQ(pasted, "theirs");
    EXPECT_TRUE(in.Finish(kodrin::ui::ProcessPending));
    // The clipboard is another selection: it did not change.
    Put("clip");
    ASSERT_TRUE(Get(read));
    EXPECT_EQ(read, "clip");
}

} // namespace
