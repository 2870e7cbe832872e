// The options sheet as the outline dialog opens it: the rules switched on and off, the colours
// chosen through the colour dialog, the templates edited, each page's value written on OK and
// nothing on Cancel, the outline rebuilt after OK, and a settings key that cannot be opened.
#include "stdafx.h"

#include "outline/KeywordTable.h"
#include "outline/dialog/OutlineDialog.h"
#include "res/resource.h"
#include "options/OptionPropertySheet.h"
#include "settings/Settings.h"

#include "kodrin_test.h"
#include "kodrin_test_env.h"

#include <colordlg.h>
#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace kodrin::ui;
using kodrin::test::SnapshotPath;

const char SOURCE[] = "class CThing\n"
                      "void CThing::Run()\n"
                      "#define LIMIT 1\n"
                      "    public Size()\n"
                      "    private Grow()\n";

const int WHITE_BOX = 47, RED_BOX = 8; // of the colour dialog's 48 basic colours
const COLORREF ALMOST_WHITE = RGB(254, 254, 254), RED = RGB(255, 0, 0);

std::string Bytes(const CString& text)
{
    return std::string(static_cast<LPCTSTR>(text), text.GetLength());
}
std::string WithNul(const std::string& text)
{
    return text + '\0';
}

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
    RegSetValueExA(
        key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

std::string TableImage(const KeywordEntry* table)
{
    return std::string(reinterpret_cast<const char*>(table), sizeof(KeywordEntry) * KEYWORD_COUNT);
}

// The rows of a stored "Colors".
std::vector<KeywordEntry> StoredRows()
{
    std::string colors = StoredValue(KODRIN_VALUE_COLORS);
    if (colors.size() != sizeof(KeywordEntry) * KEYWORD_COUNT)
        return {};
    std::vector<KeywordEntry> rows(KEYWORD_COUNT);
    memcpy(rows.data(), colors.data(), colors.size());
    return rows;
}

std::string WindowText(HWND hwnd)
{
    std::string text(static_cast<size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// ---- The sheet, its pages and the colour dialog, as a user finds them ----------------------------------

HWND Sheet()
{
    return FindByText("Properties for Kodrin");
}

// The page in front, found by a control of its own.
HWND PageWith(HWND sheet, int controlId)
{
    for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) && GetDlgItem(child, controlId))
            return child;
    }
    return nullptr;
}

HWND ShowPage(HWND sheet, int index, int controlId)
{
    SendMessage(sheet, PSM_SETCURSEL, index, 0);
    return PageWith(sheet, controlId);
}

HWND ColorDialog()
{
    HWND active = GetActiveWindow();
    return active && GetDlgItem(active, COLOR_BOX1) ? active : nullptr;
}

RECT ItemRect(HWND list, int index)
{
    RECT r = {};
    SendMessage(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    return r;
}

// Clicks an item of a list, scrolled into view first.
void ClickItem(HWND list, int index)
{
    SendMessage(list, LB_SETTOPINDEX, index, 0);
    RECT r = ItemRect(list, index);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    ClickAt(p);
}

int ItemPixels(HWND list, int index, COLORREF color)
{
    RECT r = ItemRect(list, index);
    return CountClientPixels(list, color, &r);
}

void ClickBasicColor(HWND dialog, int index)
{
    HWND boxes = GetDlgItem(dialog, COLOR_BOX1);
    RECT r;
    GetClientRect(boxes, &r);
    int w = r.right / 8, h = r.bottom / 6;
    POINT p = {(index % 8) * w + w / 2, (index / 8) * h + h / 2};
    ClientToScreen(boxes, &p);
    ClickAt(p);
}

COLORREF FieldsColor(HWND dialog)
{
    BOOL ok = FALSE;
    return RGB(GetDlgItemInt(dialog, COLOR_RED, &ok, FALSE), GetDlgItemInt(dialog, COLOR_GREEN, &ok, FALSE),
        GetDlgItemInt(dialog, COLOR_BLUE, &ok, FALSE));
}

// The outline list's item that shows `text`, or -1.
int OutlineItem(HWND outline, const char* text)
{
    return static_cast<int>(SendMessage(
        GetDlgItem(outline, IDC_OUTLINE_LIST), LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(text)));
}

// One action at each wait of the program while the sheet is up.
using Step = std::function<void(HWND sheet)>;

class OptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memcpy(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable));
        kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(1024, 768));
        m_path = m_dir.file("thing.cpp");
        kodrin::test::WriteFileBytes(m_path, SOURCE);
    }
    void TearDown() override
    {
        memcpy(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable));
        kodrin::SetDisplay(nullptr);
    }

    // Runs the outline dialog, presses its options button and plays the steps while the sheet is
    // up; when they are done, Esc closes what is still open. `seen` looks at the outline dialog
    // once the sheet has gone. The outline's list texts are returned.
    std::vector<std::string> RunWithOptions(
        std::vector<Step> steps, std::function<void(HWND outline)> seen = nullptr)
    {
        COutlineDialog outline;
        outline.BuildOutline(m_path.c_str());
        outline.SetDocumentName("thing.cpp");
        bool opened = false, looked = false;
        size_t next = 0;
        std::vector<std::string> listed;
        ScopedIdleHook hook([&] {
            HWND dialog = outline.GetSafeHwnd();
            if (!dialog)
                return;
            if (!opened) {
                opened = true;
                Click(GetDlgItem(dialog, IDC_OPTIONS));
                return;
            }
            if (HWND sheet = Sheet()) {
                if (next < steps.size())
                    steps[next++](sheet);
                else
                    PressKeys("esc");
                return;
            }
            if (!looked) {
                looked = true;
                HWND list = GetDlgItem(dialog, IDC_OUTLINE_LIST);
                int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
                for (int i = 0; i < count; ++i) {
                    char text[256] = "";
                    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                    listed.push_back(text);
                }
                if (seen)
                    seen(dialog);
            }
            PressKeys("esc");
        });
        outline.DoModal();
        EXPECT_TRUE(opened);
        EXPECT_EQ(next, steps.size()) << "the sheet closed before every step was played";
        return listed;
    }

    // The colour of the outline entry for `text` that a new build (the next run of the command) gives.
    COLORREF NextRunsColor(const char* text)
    {
        COutlineDialog outline;
        outline.BuildOutline(m_path.c_str());
        POSITION color = outline.m_outlineColors.GetHeadPosition();
        for (POSITION pos = outline.m_outlineTexts.GetHeadPosition(); pos && color;) {
            COLORREF c = outline.m_outlineColors.GetNext(color);
            if (outline.m_outlineTexts.GetNext(pos) == text)
                return c;
        }
        return NO_MATCH_COLOR;
    }

    std::string HivePath() const { return m_registry.path() + "/HKEY_CURRENT_USER.reg"; }

    kodrin::test::ScopedRegistryDir m_registry;
    kodrin::test::TempDir m_dir;
    std::string m_path;
};

const std::vector<std::string> ALL_LINES
    = {"class CThing", "void CThing::Run()", "#define LIMIT 1", "public Size()", "private Grow()"};

std::vector<std::string> Without(const std::string& line)
{
    std::vector<std::string> lines;
    for (const std::string& l : ALL_LINES) {
        if (l != line)
            lines.push_back(l);
    }
    return lines;
}

// ---- Page 1: the rules in force ------------------------------------------------------------------------

TEST_F(OptionsSheetTest, ClearingABoxRemovesItsRowsLinesAndStoresItsFlag)
{
    struct Case {
        int box;
        int row;
        const char* line;
    } cases[] = {
        {IDC_SHOW_CLASS, ROW_CLASS, "class CThing"},
        {IDC_SHOW_DEFINE, ROW_DEFINE, "#define LIMIT 1"},
        // The last two boxes run against the row order.
        {IDC_SHOW_PUBLIC, ROW_PUBLIC, "public Size()"},
        {IDC_SHOW_PRIVATE, ROW_PRIVATE, "private Grow()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        memcpy(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable));
        RegDeleteKeyA(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY);
        int checked = -1;
        std::vector<std::string> listed = RunWithOptions({[&](HWND sheet) {
            HWND page = PageWith(sheet, c.box);
            checked = static_cast<int>(SendDlgItemMessage(page, c.box, BM_GETCHECK, 0, 0));
            Click(GetDlgItem(page, c.box));
            Click(GetDlgItem(sheet, IDOK));
        }});
        EXPECT_EQ(checked, BST_CHECKED);
        EXPECT_EQ(listed, Without(c.line));
        std::vector<KeywordEntry> rows = StoredRows();
        ASSERT_EQ(rows.size(), size_t(KEYWORD_COUNT));
        for (int row = 0; row < KEYWORD_COUNT; ++row)
            EXPECT_EQ(rows[row].enabled, row == c.row ? 0 : 1) << "row " << row;
        EXPECT_EQ(g_keywordTable[c.row].enabled, 0);
    }
}

TEST_F(OptionsSheetTest, ClearingEveryBoxLeavesRowOnesFlagAsItWas)
{
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        memcpy(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable));
        g_keywordTable[ROW_FUNCTION].enabled = flag;
        RegDeleteKeyA(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY);
        std::vector<std::string> listed = RunWithOptions({[](HWND sheet) {
            HWND page = PageWith(sheet, IDC_SHOW_DEFINE);
            for (int id = IDC_SHOW_DEFINE; id <= IDC_SHOW_PRIVATE; ++id)
                Click(GetDlgItem(page, id));
            Click(GetDlgItem(sheet, IDOK));
        }});
        // Function definitions are found whatever the function row's flag says.
        EXPECT_EQ(listed, (std::vector<std::string> {"void CThing::Run()"}));
        std::vector<KeywordEntry> rows = StoredRows();
        ASSERT_EQ(rows.size(), size_t(KEYWORD_COUNT));
        for (int row = 0; row < KEYWORD_COUNT; ++row)
            EXPECT_EQ(rows[row].enabled, row == ROW_FUNCTION ? flag : 0) << "row " << row;
    }
}

TEST_F(OptionsSheetTest, OkWithOnlyTheFirstPageOpenedWritesOnlyColors)
{
    struct Case {
        const char* what;
        bool templatesStored;
    } cases[] = {{"no templates stored", false}, {"both templates stored", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteKeyA(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY);
        const std::string comment = WithNul("// mine\r\n"), revision = WithNul("/* log */");
        if (c.templatesStored) {
            StoreValue(KODRIN_VALUE_COMMENT, REG_SZ, comment);
            StoreValue(KODRIN_VALUE_REVISION, REG_SZ, revision);
        }
        // A colour changed in memory only goes into the image too.
        g_keywordTable[ROW_CLASS].color = RGB(1, 2, 3);
        RunWithOptions({[](HWND sheet) { Click(GetDlgItem(sheet, IDOK)); }});
        EXPECT_EQ(StoredValue(KODRIN_VALUE_COLORS), TableImage(g_keywordTable));
        EXPECT_EQ(StoredRows().at(ROW_CLASS).color, RGB(1, 2, 3));
        EXPECT_EQ(StoredValue(KODRIN_VALUE_COMMENT), c.templatesStored ? comment : "<missing>");
        EXPECT_EQ(StoredValue(KODRIN_VALUE_REVISION), c.templatesStored ? revision : "<missing>");
    }
}

TEST_F(OptionsSheetTest, CancelWritesNothingAndKeepsTheOutline)
{
    std::vector<std::string> listed = RunWithOptions({[](HWND sheet) {
        Click(GetDlgItem(PageWith(sheet, IDC_SHOW_CLASS), IDC_SHOW_CLASS));
        Click(GetDlgItem(sheet, IDCANCEL));
    }});
    EXPECT_EQ(listed, ALL_LINES);
    EXPECT_EQ(StoredValue(KODRIN_VALUE_COLORS), "<missing>");
    EXPECT_EQ(g_keywordTable[ROW_CLASS].enabled, 1);
}

// ---- Page 2: the colours, through the colour dialog ----------------------------------------------------

TEST_F(OptionsSheetTest, WhiteIsStoredAsAlmostWhiteAndTheOutlineDrawsItSo)
{
    COLORREF firstStart = 0, secondStart = 0;
    int drawnOnPage = 0, selectedAfterOk = 0, selectedAfterCancel = -1;
    int outlineAlmostWhite = 0, outlineOld = -1;
    const COLORREF old = g_keywordTable[ROW_CLASS].color;
    RunWithOptions({
                       [](HWND sheet) {
                           ClickItem(
                               GetDlgItem(ShowPage(sheet, 1, IDC_COLOR_LIST), IDC_COLOR_LIST), ROW_CLASS);
                       },
                       [&](HWND) {
                           firstStart = FieldsColor(ColorDialog());
                           ClickBasicColor(ColorDialog(), WHITE_BOX);
                       },
                       [](HWND) { Click(GetDlgItem(ColorDialog(), IDOK)); },
                       [&](HWND sheet) {
                           HWND list = GetDlgItem(PageWith(sheet, IDC_COLOR_LIST), IDC_COLOR_LIST);
                           drawnOnPage = ItemPixels(list, ROW_CLASS, ALMOST_WHITE);
                           selectedAfterOk = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
                           ClickItem(list, ROW_CLASS);
                       },
                       [&](HWND) {
                           secondStart = FieldsColor(ColorDialog());
                           Click(GetDlgItem(ColorDialog(), IDCANCEL));
                       },
                       [&](HWND sheet) {
                           HWND list = GetDlgItem(PageWith(sheet, IDC_COLOR_LIST), IDC_COLOR_LIST);
                           selectedAfterCancel = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
                           Click(GetDlgItem(sheet, IDOK));
                       },
                   },
        [&](HWND outline) {
            HWND list = GetDlgItem(outline, IDC_OUTLINE_LIST);
            int item = OutlineItem(outline, "class CThing");
            outlineAlmostWhite = ItemPixels(list, item, ALMOST_WHITE);
            outlineOld = ItemPixels(list, item, old);
        });
    EXPECT_EQ(firstStart, old) << "the dialog starts from the row's colour";
    EXPECT_GT(drawnOnPage, 10);
    EXPECT_EQ(selectedAfterOk, LB_ERR) << "filling the list again clears the selection";
    EXPECT_EQ(secondStart, ALMOST_WHITE);
    EXPECT_EQ(selectedAfterCancel, ROW_CLASS) << "a cancelled colour dialog keeps the selection";
    EXPECT_EQ(g_keywordTable[ROW_CLASS].color, ALMOST_WHITE);
    EXPECT_EQ(StoredRows().at(ROW_CLASS).color, 0xFEFEFEu);
    EXPECT_GT(outlineAlmostWhite, 10);
    EXPECT_EQ(outlineOld, 0);
}

TEST_F(OptionsSheetTest, CancelAfterAColourChangeKeepsTheOldColoursOnScreenAndInTheRegistry)
{
    struct Case {
        const char* what;
        bool stored;
        bool nextRunRed; // a table kept only in memory keeps the changed colour until the module goes
    } cases[] = {{"Colors stored", true, false}, {"no Colors stored", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memcpy(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable));
        RegDeleteKeyA(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY);
        if (c.stored)
            StoreValue(KODRIN_VALUE_COLORS, REG_BINARY, TableImage(g_defaultKeywordTable));
        const std::string before = StoredValue(KODRIN_VALUE_COLORS);
        const COLORREF old = g_defaultKeywordTable[ROW_CLASS].color;
        int redOnPage = 0, outlineOld = 0, outlineRed = -1;
        RunWithOptions(
            {
                [](HWND sheet) {
                    ClickItem(GetDlgItem(ShowPage(sheet, 1, IDC_COLOR_LIST), IDC_COLOR_LIST), ROW_CLASS);
                },
                [](HWND) { ClickBasicColor(ColorDialog(), RED_BOX); },
                [](HWND) { Click(GetDlgItem(ColorDialog(), IDOK)); },
                [&](HWND sheet) {
                    redOnPage = ItemPixels(
                        GetDlgItem(PageWith(sheet, IDC_COLOR_LIST), IDC_COLOR_LIST), ROW_CLASS, RED);
                    Click(GetDlgItem(sheet, IDCANCEL));
                },
            },
            [&](HWND outline) {
                HWND list = GetDlgItem(outline, IDC_OUTLINE_LIST);
                int item = OutlineItem(outline, "class CThing");
                outlineOld = ItemPixels(list, item, old);
                outlineRed = ItemPixels(list, item, RED);
            });
        EXPECT_GT(redOnPage, 10) << "the page shows the new colour at once";
        EXPECT_GT(outlineOld, 10);
        EXPECT_EQ(outlineRed, 0);
        EXPECT_EQ(StoredValue(KODRIN_VALUE_COLORS), before);
        EXPECT_EQ(NextRunsColor("class CThing"), c.nextRunRed ? RED : old);
    }
}

// ---- Pages 3 and 4: the templates ---------------------------------------------------------------------

TEST_F(OptionsSheetTest, TemplateTextsAreStoredAndShownAgainExactly)
{
    std::string everyByte;
    for (int b = 1; b <= 0xFF; ++b)
        everyByte += static_cast<char>(b);
    std::string longText;
    while (longText.size() < 100000)
        longText += "// line " + std::to_string(longText.size()) + " of a long header\r\n";
    struct Text {
        const char* what;
        std::string text;
    } texts[] = {
        {"no final line break", "// header\r\n// Function name"},
        {"every byte but NUL", everyByte},
        {"long", longText},
        {"lone line feed and carriage return", "one\ntwo\rthree\r\n"},
    };
    struct Page {
        int index;
        const char* value;
        CString* templateText;
    } pages[] = {{2, KODRIN_VALUE_COMMENT, &CommentTemplate}, {3, KODRIN_VALUE_REVISION, &RevisionTemplate}};
    for (const Page& p : pages) {
        for (const Text& t : texts) {
            SCOPED_TRACE(testing::Message() << p.value << ", " << t.what);
            RunWithOptions({[&](HWND sheet) {
                SetDlgItemTextA(
                    ShowPage(sheet, p.index, IDC_TEMPLATE_EDIT), IDC_TEMPLATE_EDIT, t.text.c_str());
                Click(GetDlgItem(sheet, IDOK));
            }});
            EXPECT_EQ(StoredValue(p.value), WithNul(t.text));
            LoadSettings();
            EXPECT_EQ(Bytes(*p.templateText), t.text);
            std::string shown;
            RunWithOptions({[&](HWND sheet) {
                shown
                    = WindowText(GetDlgItem(ShowPage(sheet, p.index, IDC_TEMPLATE_EDIT), IDC_TEMPLATE_EDIT));
            }});
            EXPECT_EQ(shown, t.text);
        }
    }
}

// Under UTF-8 a template shows as its characters, a character typed into it goes in whole, and
// every byte nobody typed over, valid UTF-8 or not, is stored again as it was.
TEST_F(OptionsSheetTest, AUtf8TemplateKeepsItsBytesAndTakesTypedCharacters)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    std::string stored = "/* R\xC3\xA9vision \xE2\x80\x94 ***date*** \xE6\x97\xA5 */\r\n";
    for (int b = 1; b <= 0xFF; ++b)
        stored += static_cast<char>(b);
    StoreValue(KODRIN_VALUE_REVISION, REG_SZ, WithNul(stored));
    std::string shown;
    RunWithOptions({[&](HWND sheet) {
        HWND page = ShowPage(sheet, 3, IDC_TEMPLATE_EDIT);
        HWND edit = GetDlgItem(page, IDC_TEMPLATE_EDIT);
        shown = WindowText(edit);
        SetFocus(edit);
        EXPECT_TRUE(PressKeys("ctrl+end"));
        TypeText("\xC3\xBC\xE2\x82\xAC");
        for (const char* key : {"ctrl+home", "right", "right", "right", "right", "right", "backspace"})
            EXPECT_TRUE(PressKeys(key)) << key;
        ProcessPending();
        Click(GetDlgItem(sheet, IDOK));
    }});
    EXPECT_EQ(shown, stored);
    std::string edited = stored;
    edited.erase(4, 2); // the "é" before the caret
    EXPECT_EQ(StoredValue(KODRIN_VALUE_REVISION), WithNul(edited + "\xC3\xBC\xE2\x82\xAC"));
}

TEST_F(OptionsSheetTest, AnEmptyStoredCommentShowsTheDefaultAndAnEditIsStoredExactly)
{
    StoreValue(KODRIN_VALUE_COMMENT, REG_SZ, std::string("\0", 1));
    const std::string edited = "// header without a final line break\r\n// Function name";
    std::string shown;
    RunWithOptions({[&](HWND sheet) {
        HWND page = ShowPage(sheet, 2, IDC_TEMPLATE_EDIT);
        shown = WindowText(GetDlgItem(page, IDC_TEMPLATE_EDIT));
        SetDlgItemTextA(page, IDC_TEMPLATE_EDIT, edited.c_str());
        Click(GetDlgItem(sheet, IDOK));
    }});
    EXPECT_EQ(shown, Bytes(DefaultCommentTemplate()));
    EXPECT_EQ(StoredValue(KODRIN_VALUE_COMMENT), WithNul(edited));
    EXPECT_EQ(Bytes(CommentTemplate), edited);
}

TEST_F(OptionsSheetTest, OkOnTheDefaultCommentStoresTheDefault)
{
    StoreValue(KODRIN_VALUE_COMMENT, REG_SZ, std::string("\0", 1));
    RunWithOptions({[](HWND sheet) {
        ShowPage(sheet, 2, IDC_TEMPLATE_EDIT);
        Click(GetDlgItem(sheet, IDOK));
    }});
    EXPECT_EQ(StoredValue(KODRIN_VALUE_COMMENT), WithNul(Bytes(DefaultCommentTemplate())));
    EXPECT_EQ(StoredValue(KODRIN_VALUE_REVISION), "<missing>") << "page 4 was never opened";
}

TEST_F(OptionsSheetTest, AnEmptyRevisionTemplateShowsAnEmptyPage)
{
    StoreValue(KODRIN_VALUE_REVISION, REG_SZ, std::string("\0", 1));
    std::string shown = "untouched";
    RunWithOptions({[&](HWND sheet) {
        shown = WindowText(GetDlgItem(ShowPage(sheet, 3, IDC_TEMPLATE_EDIT), IDC_TEMPLATE_EDIT));
    }});
    EXPECT_EQ(shown, "");
}

// ---- A key that cannot be opened ------------------------------------------------------------------------

TEST_F(OptionsSheetTest, PagesWhoseKeyCannotBeOpenedApplyNothingAndSayNothing)
{
    StoreValue(KODRIN_VALUE_COLORS, REG_BINARY, TableImage(g_defaultKeywordTable));
    StoreValue(KODRIN_VALUE_COMMENT, REG_SZ, WithNul("// kept"));
    StoreValue(KODRIN_VALUE_REVISION, REG_SZ, WithNul("/* kept too */"));
    std::string before;
    std::vector<std::string> seenAfterOk;
    bool okPressed = false;
    ClearBeeps();
    INT_PTR result = 0;
    {
        COptionPropertySheet sheet(nullptr);
        sheet.SetTitle("Kodrin", PSH_PROPTITLE);
        ScopedIdleHook hook([&] {
            HWND window = Sheet();
            if (!window)
                return;
            if (okPressed) {
                // Anything still asking for input after OK is a message nobody wanted.
                seenAfterOk.push_back(WindowText(GetActiveWindow()));
                PressKeys("esc");
                return;
            }
            SetDlgItemTextA(ShowPage(window, 2, IDC_TEMPLATE_EDIT), IDC_TEMPLATE_EDIT, "// new");
            SetDlgItemTextA(ShowPage(window, 3, IDC_TEMPLATE_EDIT), IDC_TEMPLATE_EDIT, "/* new */");
            Click(GetDlgItem(ShowPage(window, 0, IDC_SHOW_CLASS), IDC_SHOW_CLASS));
            // The hive may be read, not written: the key opens for reading only.
            ASSERT_EQ(chmod(HivePath().c_str(), 0400), 0);
            before = kodrin::test::ReadFileBytes(HivePath());
            okPressed = true;
            Click(GetDlgItem(window, IDOK));
        });
        result = sheet.DoModal();
    }
    ASSERT_EQ(chmod(HivePath().c_str(), 0600), 0);
    EXPECT_EQ(result, IDOK) << "the sheet still ends with OK";
    EXPECT_TRUE(okPressed);
    EXPECT_EQ(seenAfterOk, std::vector<std::string> {});
    EXPECT_TRUE(Beeps().empty());
    EXPECT_EQ(kodrin::test::ReadFileBytes(HivePath()), before);
    EXPECT_EQ(g_keywordTable[ROW_CLASS].enabled, 1) << "nothing applied in memory either";
    EXPECT_EQ(Bytes(CommentTemplate), "// kept");
    EXPECT_EQ(Bytes(RevisionTemplate), "/* kept too */");
}

// ---- How it looks -------------------------------------------------------------------------------------

int InkOf(HWND control)
{
    return CountClientPixels(control, RGB(0, 0, 0));
}

TEST_F(OptionsSheetTest, EveryPageAndTheColourDialogAsShown)
{
    struct Page {
        const char* snapshot;
        int control;
    } pages[] = {{"options_display.png", IDC_SHOW_DEFINE}, {"options_colors.png", IDC_COLOR_LIST},
        {"options_comment.png", IDC_TEMPLATE_EDIT}, {"options_revision.png", IDC_TEMPLATE_EDIT}};
    std::vector<std::string> failedSnapshots;
    std::vector<int> selectedTabs;
    int labelsWithoutInk = -1, rowsWithoutTheirColour = -1, editsWithoutInk = 0;
    COLORREF spectrumCorner = 0;
    bool spectrumShown = false, addShown = false;
    auto snapshot = [&](HWND window, const char* name) {
        std::string error;
        if (!SaveWindowPng(window, SnapshotPath(m_dir, name), &error))
            failedSnapshots.push_back(std::string(name) + ": " + error);
    };
    std::vector<Step> steps;
    for (int index = 0; index < 4; ++index) {
        steps.push_back([&, index](HWND sheet) {
            const Page& p = pages[index];
            HWND page = ShowPage(sheet, index, p.control);
            ProcessPending();
            snapshot(sheet, p.snapshot);
            selectedTabs.push_back(
                static_cast<int>(SendMessage(PropSheet_GetTabControl(sheet), TCM_GETCURSEL, 0, 0)));
            if (index == 0) {
                labelsWithoutInk = 0;
                for (int id = IDC_SHOW_DEFINE; id <= IDC_SHOW_PRIVATE; ++id)
                    labelsWithoutInk += InkOf(GetDlgItem(page, id)) > 5 ? 0 : 1;
            } else if (index == 1) {
                // Every row that shows is drawn in its own colour.
                rowsWithoutTheirColour = 0;
                HWND list = GetDlgItem(page, IDC_COLOR_LIST);
                RECT client;
                GetClientRect(list, &client);
                for (int row = 0; row < KEYWORD_COUNT; ++row) {
                    RECT r = ItemRect(list, row);
                    if (r.bottom <= client.bottom)
                        rowsWithoutTheirColour
                            += ItemPixels(list, row, g_keywordTable[row].color) > 5 ? 0 : 1;
                }
            } else {
                editsWithoutInk += InkOf(GetDlgItem(page, IDC_TEMPLATE_EDIT)) > 20 ? 0 : 1;
            }
        });
    }
    steps.push_back([](HWND sheet) {
        ClickItem(GetDlgItem(ShowPage(sheet, 1, IDC_COLOR_LIST), IDC_COLOR_LIST), ROW_CLASS);
    });
    steps.push_back([&](HWND) {
        HWND dialog = ColorDialog();
        snapshot(dialog, "color_dialog.png");
        spectrumShown = IsWindowVisible(GetDlgItem(dialog, COLOR_RAINBOW));
        addShown = IsWindowVisible(GetDlgItem(dialog, COLOR_ADD));
        spectrumCorner = ClientPixel(GetDlgItem(dialog, COLOR_RAINBOW), 2, 2);
        Click(GetDlgItem(dialog, IDCANCEL));
    });
    RunWithOptions(steps);
    EXPECT_EQ(failedSnapshots, std::vector<std::string> {});
    EXPECT_EQ(selectedTabs, (std::vector<int> {0, 1, 2, 3}));
    EXPECT_EQ(labelsWithoutInk, 0);
    EXPECT_EQ(rowsWithoutTheirColour, 0);
    EXPECT_EQ(editsWithoutInk, 0) << "both templates show their default text";
    EXPECT_TRUE(spectrumShown) << "the colour dialog opens full";
    EXPECT_TRUE(addShown);
    EXPECT_EQ(spectrumCorner, RGB(255, 0, 0));
}

} // namespace
