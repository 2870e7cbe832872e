// The add-in's dialog templates in the dialog font: every label is shown whole in its control, so
// that no word is cut off or wrapped out of sight.
#include "stdafx.h"

#include "res/resource.h"

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Room the controls keep for themselves beside their text.
const int CHECK_ROOM = 13 + 4; // the box and the gap after it
const int PUSH_ROOM = 4; // the raised edge on both sides
const int GROUP_ROOM = 2 * 8; // the frame running on either side of the label

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

std::string TextOf(HWND hwnd)
{
    char text[256] = "";
    GetWindowTextA(hwnd, text, sizeof(text));
    return text;
}

std::string ClassOf(HWND hwnd)
{
    char name[64] = "";
    GetClassNameA(hwnd, name, sizeof(name));
    return name;
}

// The width the text takes on one line in the control's font; "&" marks a mnemonic unless `prefix`
// is false.
SIZE Extent(HWND control, const std::string& text, bool prefix)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT r = {0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | (prefix ? 0 : DT_NOPREFIX));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {r.right - r.left, r.bottom - r.top};
}

// How much room the control leaves for its text, or -1 when it shows none of its own.
int RoomFor(HWND control, bool& prefix)
{
    DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    RECT client;
    GetClientRect(control, &client);
    std::string kind = ClassOf(control);
    prefix = true;
    if (kind == "Static") {
        DWORD type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP)
            return -1;
        prefix = !(style & SS_NOPREFIX);
        return client.right;
    }
    if (kind == "Button") {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return client.right - CHECK_ROOM;
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return client.right - PUSH_ROOM;
        case BS_GROUPBOX:
            return client.right - GROUP_ROOM;
        default:
            return -1; // owner-drawn: pictures
        }
    }
    return -1;
}

class DialogTextsTest : public ::testing::Test {
protected:
    void SetUp() override { kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(1024, 768)); }
    void TearDown() override { kodrin::SetDisplay(nullptr); }
};

TEST_F(DialogTextsTest, EveryLabelFitsItsControl)
{
    struct Case {
        int dialog;
        bool child; // a property page, made inside a window of its own
        int labels; // controls with a label of their own
    } cases[] = {
        {IDD_KODRIN_OUTLINE, false, 4},
        {IDD_OPTIONS_DISPLAY, true, 15},
        {IDD_OPTIONS_COLORS, true, 0},
        {IDD_OPTIONS_COMMENT, true, 0},
        {IDD_OPTIONS_REVISION, true, 0},
        {IDD_ABOUTBOX, false, 7},
    };
    HINSTANCE module = GetModuleHandleA(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        HWND host = c.child ? CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                        nullptr, nullptr, nullptr)
                            : nullptr;
        HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(c.dialog), host, PlainProc, 0);
        ASSERT_NE(dialog, nullptr);
        int labels = 0;
        for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
            int id = GetDlgCtrlID(control);
            // The line counts stand in for the numbers that replace them.
            if (c.dialog == IDD_KODRIN_OUTLINE && (id == IDC_TOTAL_LINES || id == IDC_PROGRAM_LINES))
                continue;
            bool prefix = true;
            int room = RoomFor(control, prefix);
            std::string text = TextOf(control);
            if (room < 0 || text.empty())
                continue;
            ++labels;
            RECT client;
            GetClientRect(control, &client);
            SIZE extent = Extent(control, text, prefix);
            EXPECT_LE(extent.cx, room) << "\"" << text << "\" (control " << id << ")";
            EXPECT_LE(extent.cy, client.bottom) << "\"" << text << "\" (control " << id << ")";
        }
        EXPECT_EQ(labels, c.labels);
        DestroyWindow(dialog);
        if (host)
            DestroyWindow(host);
    }
}

} // namespace
