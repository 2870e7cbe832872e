// The options sheet as the outline dialog opens it: the rules switched on and off, the templates
// edited, each page's value written on OK, nothing on Cancel, and the outline rebuilt after OK.
#include "stdafx.h"

#include "outline/KeywordTable.h"
#include "outline/OutlineDialog.h"
#include "res/resource.h"
#include "settings/Settings.h"

#include "kodrin_test.h"

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kodrin::ui;

const char SOURCE[] = "class CThing\n"
                      "void CThing::Run()\n"
                      "#define LIMIT 1\n";

std::string Bytes(const CString& text) { return std::string(static_cast<LPCTSTR>(text), text.GetLength()); }

// The value as stored, or "<missing>".
std::string StoredValue(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return "<missing>";
    }
    std::string data(size, '\0');
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    return data;
}

void StoreValue(const char* name, DWORD type, const std::string& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

class OptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memcpy(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable));
        kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(1024, 768));
        m_path = m_dir.file("thing.cpp");
        kodrin::test::WriteFileBytes(m_path, SOURCE);
    }
    void TearDown() override { kodrin::SetDisplay(nullptr); }

    static HWND Sheet() { return FindByText("Properties for Kodrin"); }

    // Runs the outline dialog, opens the options from it and calls `act` at each wait while the
    // sheet is up (with the wait's number) until it returns false; the outline's list texts after
    // the sheet has closed are returned.
    std::vector<std::string> RunWithOptions(std::function<bool(HWND sheet, int wait)> act)
    {
        COutlineDialog outline;
        outline.BuildOutline(m_path.c_str());
        outline.SetDocumentName("thing.cpp");
        int wait = 0;
        bool opened = false;
        std::vector<std::string> listed;
        ScopedIdleHook hook([&] {
            HWND dialog = outline.GetSafeHwnd();
            if (!dialog)
                return;
            HWND sheet = Sheet();
            if (!opened) {
                opened = true;
                Click(GetDlgItem(dialog, IDC_OPTIONS));
                return;
            }
            if (sheet) {
                if (!act(sheet, wait++))
                    PressKeys("esc");
                return;
            }
            HWND list = GetDlgItem(dialog, IDC_OUTLINE_LIST);
            int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char text[256] = "";
                SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                listed.push_back(text);
            }
            PressKeys("esc");
        });
        outline.DoModal();
        EXPECT_TRUE(opened);
        return listed;
    }

    // The page window in front, found by a control of its own.
    static HWND PageWith(HWND sheet, int controlId)
    {
        for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (IsWindowVisible(child) && GetDlgItem(child, controlId))
                return child;
        }
        return nullptr;
    }

    kodrin::test::ScopedRegistryDir m_registry;
    kodrin::test::TempDir m_dir;
    std::string m_path;
};

TEST_F(OptionsSheetTest, ClearingClassRemovesItsLinesAndStoresTheFlag)
{
    std::vector<std::string> listed = RunWithOptions([](HWND sheet, int wait) {
        HWND page = PageWith(sheet, IDC_SHOW_CLASS);
        if (!page)
            return true;
        if (wait <= 1) {
            EXPECT_EQ(SendDlgItemMessage(page, IDC_SHOW_CLASS, BM_GETCHECK, 0, 0), BST_CHECKED);
            Click(GetDlgItem(page, IDC_SHOW_CLASS));
            Click(GetDlgItem(sheet, IDOK));
        }
        return true;
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"void CThing::Run()", "#define LIMIT 1"}));
    std::string colors = StoredValue(KODRIN_VALUE_COLORS);
    ASSERT_EQ(colors.size(), 640u);
    KeywordEntry rows[KEYWORD_COUNT];
    memcpy(rows, colors.data(), sizeof(rows));
    EXPECT_EQ(rows[7].enabled, 0);
    EXPECT_EQ(rows[0].enabled, 1);
    // Only page 1 was opened: the templates are not written.
    EXPECT_EQ(StoredValue(KODRIN_VALUE_COMMENT), "<missing>");
    EXPECT_EQ(StoredValue(KODRIN_VALUE_REVISION), "<missing>");
}

TEST_F(OptionsSheetTest, ClearingEveryBoxLeavesTheFunctionRule)
{
    RunWithOptions([](HWND sheet, int wait) {
        HWND page = PageWith(sheet, IDC_SHOW_DEFINE);
        if (!page)
            return true;
        if (wait <= 1) {
            for (int id = IDC_SHOW_DEFINE; id <= IDC_SHOW_PRIVATE; ++id)
                Click(GetDlgItem(page, id));
            Click(GetDlgItem(sheet, IDOK));
        }
        return true;
    });
    std::string colors = StoredValue(KODRIN_VALUE_COLORS);
    ASSERT_EQ(colors.size(), 640u);
    KeywordEntry rows[KEYWORD_COUNT];
    memcpy(rows, colors.data(), sizeof(rows));
    for (int row = 0; row < KEYWORD_COUNT; ++row)
        EXPECT_EQ(rows[row].enabled, row == ROW_FUNCTION ? 1 : 0) << "row " << row;
}

TEST_F(OptionsSheetTest, CancelWritesNothingAndKeepsTheOutline)
{
    std::vector<std::string> listed = RunWithOptions([](HWND sheet, int wait) {
        HWND page = PageWith(sheet, IDC_SHOW_CLASS);
        if (!page)
            return true;
        if (wait <= 1) {
            Click(GetDlgItem(page, IDC_SHOW_CLASS));
            Click(GetDlgItem(sheet, IDCANCEL));
        }
        return true;
    });
    EXPECT_EQ(listed.size(), 3u);
    EXPECT_EQ(StoredValue(KODRIN_VALUE_COLORS), "<missing>");
}

TEST_F(OptionsSheetTest, AnEmptyStoredCommentShowsTheDefaultAndAnEditIsStoredExactly)
{
    StoreValue(KODRIN_VALUE_COMMENT, REG_SZ, std::string("\0", 1));
    const std::string edited = "// header without a final line break\r\n// Function name";
    std::string shown;
    RunWithOptions([&](HWND sheet, int wait) {
        if (wait == 0) {
            SendMessage(sheet, PSM_SETCURSEL, 2, 0);
            return true;
        }
        HWND page = PageWith(sheet, IDC_TEMPLATE_EDIT);
        if (!page)
            return true;
        if (shown.empty()) {
            char text[512] = "";
            GetDlgItemTextA(page, IDC_TEMPLATE_EDIT, text, sizeof(text));
            shown = text;
            SetDlgItemTextA(page, IDC_TEMPLATE_EDIT, edited.c_str());
            Click(GetDlgItem(sheet, IDOK));
        }
        return true;
    });
    EXPECT_EQ(shown, Bytes(DefaultCommentTemplate()));
    EXPECT_EQ(StoredValue(KODRIN_VALUE_COMMENT), edited + std::string("\0", 1));
    EXPECT_EQ(Bytes(CommentTemplate), edited);
}

TEST_F(OptionsSheetTest, AnEmptyRevisionTemplateShowsAnEmptyPage)
{
    StoreValue(KODRIN_VALUE_REVISION, REG_SZ, std::string("\0", 1));
    std::string shown = "untouched";
    RunWithOptions([&](HWND sheet, int wait) {
        if (wait == 0) {
            SendMessage(sheet, PSM_SETCURSEL, 3, 0);
            return true;
        }
        HWND page = PageWith(sheet, IDC_TEMPLATE_EDIT);
        if (!page)
            return true;
        char text[512] = "x";
        GetDlgItemTextA(page, IDC_TEMPLATE_EDIT, text, sizeof(text));
        shown = text;
        return false;
    });
    EXPECT_EQ(shown, "");
}

} // namespace
