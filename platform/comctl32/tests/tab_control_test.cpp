// The tab control: items, the selection and the notifications that ask the parent about a change,
// the arrow keys, hit testing and the display area.
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <commctrl.h>

#include "ui_fixture.h"

#include <kodrin_ui.h>

using namespace usertest;

namespace {

class TabControlTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        InitCommonControls();
        m_parent = CreateRecorder(WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
        SetHandler([this](HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
            if (hwnd != m_parent || msg != WM_NOTIFY)
                return false;
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            m_codes.push_back(header->code);
            EXPECT_EQ(header->hwndFrom, m_tab);
            EXPECT_EQ(header->idFrom, 7u);
            *result = header->code == TCN_SELCHANGING && m_refuse;
            return true;
        });
        m_tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | TCS_FOCUSONBUTTONDOWN, 10, 10,
            300, 200, m_parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_TRUE(m_tab);
        for (const char* label : {"Alpha", "Beta", "Gamma"})
            Insert(label, TabCtrl_GetItemCount(m_tab));
    }

    int Insert(const char* label, int at)
    {
        TCITEMA item = {};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<char*>(label);
        item.lParam = at * 10;
        return TabCtrl_InsertItem(m_tab, at, &item);
    }

    std::string Label(int index)
    {
        char text[32] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        return TabCtrl_GetItem(m_tab, index, &item) ? text : "(none)";
    }

    void ClickItem(int index)
    {
        RECT r;
        ASSERT_TRUE(TabCtrl_GetItemRect(m_tab, index, &r));
        kodrin::ui::ClickAt(ClientPoint(m_tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
        kodrin::ui::ProcessPending();
    }

    HWND m_parent = nullptr;
    HWND m_tab = nullptr;
    std::vector<UINT> m_codes;
    bool m_refuse = false;
};

TEST_F(TabControlTest, ItemsKeepTheirTextAndDataWhereTheyAreInserted)
{
    EXPECT_EQ(TabCtrl_GetItemCount(m_tab), 3);
    EXPECT_EQ(Insert("First", 0), 0);
    EXPECT_EQ(Insert("Last", 99), 4) << "past the end appends";
    std::vector<std::string> labels;
    for (int i = 0; i < TabCtrl_GetItemCount(m_tab); ++i)
        labels.push_back(Label(i));
    EXPECT_EQ(labels, (std::vector<std::string> {"First", "Alpha", "Beta", "Gamma", "Last"}));
    TCITEMA item = {};
    item.mask = TCIF_PARAM;
    ASSERT_TRUE(TabCtrl_GetItem(m_tab, 2, &item));
    EXPECT_EQ(item.lParam, 10);

    // A buffer too small for the label gets what fits.
    char small[4];
    item.mask = TCIF_TEXT;
    item.pszText = small;
    item.cchTextMax = sizeof small;
    TabCtrl_GetItem(m_tab, 1, &item);
    EXPECT_STREQ(small, "Alp");

    EXPECT_TRUE(TabCtrl_DeleteItem(m_tab, 0));
    EXPECT_EQ(Label(0), "Alpha");
    EXPECT_FALSE(TabCtrl_DeleteItem(m_tab, 10));
    EXPECT_EQ(Label(10), "(none)");
    EXPECT_TRUE(TabCtrl_DeleteAllItems(m_tab));
    EXPECT_EQ(TabCtrl_GetItemCount(m_tab), 0);
    EXPECT_EQ(TabCtrl_GetCurSel(m_tab), -1);
}

TEST_F(TabControlTest, TheFirstTabIsSelectedAndTheSelectionStaysWithItsTab)
{
    EXPECT_EQ(TabCtrl_GetCurSel(m_tab), 0);
    EXPECT_EQ(TabCtrl_SetCurSel(m_tab, 2), 0);
    Insert("Before", 0);
    EXPECT_EQ(TabCtrl_GetCurSel(m_tab), 3);
    EXPECT_EQ(Label(3), "Gamma");
    EXPECT_EQ(TabCtrl_SetCurSel(m_tab, 9), -1);
    EXPECT_EQ(TabCtrl_GetCurSel(m_tab), 3);
    EXPECT_TRUE(m_codes.empty()) << "TCM_SETCURSEL notifies nobody";
}

TEST_F(TabControlTest, AClickAsksTheParentAndMayBeRefused)
{
    ClickItem(2);
    EXPECT_EQ(TabCtrl_GetCurSel(m_tab), 2);
    EXPECT_EQ(m_codes, (std::vector<UINT> {TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(GetFocus(), m_tab);

    m_codes.clear();
    ClickItem(2);
    EXPECT_TRUE(m_codes.empty()) << "the selected tab is no change";

    m_refuse = true;
    ClickItem(0);
    EXPECT_EQ(TabCtrl_GetCurSel(m_tab), 2);
    EXPECT_EQ(m_codes, (std::vector<UINT> {TCN_SELCHANGING}));
}

TEST_F(TabControlTest, ArrowKeysMoveTheSelectionWithinTheTabs)
{
    SetFocus(m_tab);
    struct Step {
        const char* key;
        int selected;
    } steps[] = {{"right", 1}, {"right", 2}, {"right", 2}, {"left", 1}, {"home", 0}, {"left", 0}, {"end", 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        kodrin::ui::PressKeys(s.key);
        kodrin::ui::ProcessPending();
        EXPECT_EQ(TabCtrl_GetCurSel(m_tab), s.selected);
    }
    EXPECT_EQ(SendMessageA(m_tab, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(TabControlTest, HitTestingFindsTheTabUnderThePoint)
{
    RECT first, second;
    TabCtrl_GetItemRect(m_tab, 0, &first);
    TabCtrl_GetItemRect(m_tab, 1, &second);
    EXPECT_EQ(first.right, second.left);
    EXPECT_EQ(first.top, second.top);
    TCHITTESTINFO hit = {{(second.left + second.right) / 2, (second.top + second.bottom) / 2}, 0};
    EXPECT_EQ(TabCtrl_HitTest(m_tab, &hit), 1);
    EXPECT_EQ(hit.flags & TCHT_ONITEM, static_cast<UINT>(TCHT_ONITEMLABEL));
    hit.pt = {150, 150};
    EXPECT_EQ(TabCtrl_HitTest(m_tab, &hit), -1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_NOWHERE));
}

TEST_F(TabControlTest, TheDisplayAreaLiesBelowTheTabsAndAdjustsBothWays)
{
    RECT window = {10, 10, 310, 210};
    RECT display = window;
    TabCtrl_AdjustRect(m_tab, FALSE, &display);
    RECT tab;
    TabCtrl_GetItemRect(m_tab, 0, &tab);
    EXPECT_GE(display.top, window.top + tab.bottom);
    EXPECT_GT(display.left, window.left);
    EXPECT_LT(display.right, window.right);
    EXPECT_LT(display.bottom, window.bottom);
    RECT back = display;
    TabCtrl_AdjustRect(m_tab, TRUE, &back);
    EXPECT_TRUE(EqualRect(&back, &window));
}

} // namespace
