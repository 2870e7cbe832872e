// Statics and buttons in a dialog of the test module: colours asked of the dialog, an icon and a
// sunken rectangle from the template, an owner-drawn button with ODS_SELECTED, ODS_FOCUS and
// ODS_DISABLED, and the focus frame of a push button.
#include "dialog_support.h"
#include "dialogs.h"

using namespace usertest;
using namespace kodrin::ui;

namespace {

struct Drawn {
    UINT action, state;
    bool operator==(const Drawn& o) const { return action == o.action && state == o.state; }
};

std::ostream& operator<<(std::ostream& os, const Drawn& d)
{
    return os << "{action " << d.action << " state " << d.state << "}";
}

std::vector<Drawn> g_drawn;
HBRUSH g_labelBrush = nullptr;
COLORREF g_labelText = RGB(0, 0, 0);

INT_PTR CALLBACK LinkProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DRAWITEM && wParam == IDC_FIRST) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        g_drawn.push_back({dis->itemAction, dis->itemState});
        COLORREF face = (dis->itemState & ODS_SELECTED) ? RGB(200, 0, 0) : RGB(0, 0, 200);
        HBRUSH b = CreateSolidBrush(face);
        FillRect(dis->hDC, &dis->rcItem, b);
        DeleteObject(b);
        return TRUE;
    }
    if (msg == WM_CTLCOLORSTATIC && g_labelBrush
        && reinterpret_cast<HWND>(lParam) == GetDlgItem(dlg, IDC_LABEL)) {
        Log().Add(dlg, msg, wParam, lParam);
        SetTextColor(reinterpret_cast<HDC>(wParam), g_labelText);
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(g_labelBrush);
    }
    return TestDialogProc(dlg, msg, wParam, lParam);
}

class StaticButtonTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks() = DialogHooks {};
        g_drawn.clear();
        g_labelBrush = nullptr;
        m_dlg = CreateDialogParamA(TestModule(), MAKEINTRESOURCEA(IDD_LINK), nullptr, LinkProc, 0);
        ASSERT_TRUE(m_dlg);
        ShowWindow(m_dlg, SW_SHOW);
        ProcessPending();
    }
    void TearDown() override
    {
        if (g_labelBrush && g_labelBrush != GetStockObject(NULL_BRUSH))
            DeleteObject(g_labelBrush);
        g_labelBrush = nullptr;
        UiTest::TearDown();
    }

    int Clicked(int id) const
    {
        int n = 0;
        for (const Logged& e : Log().All(m_dlg, WM_COMMAND))
            n += e.wParam == MAKEWPARAM(id, BN_CLICKED);
        return n;
    }

    // The pixels of a control that are not its background.
    RECT Ink(HWND control, COLORREF background)
    {
        RECT client;
        GetClientRect(control, &client);
        RECT box = {client.right, client.bottom, 0, 0};
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                if (ClientPixel(control, x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.top = std::min<LONG>(box.top, y);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }

    HWND m_dlg = nullptr;
};

TEST_F(StaticButtonTest, AStaticAsksItsParentForColoursAndPaintsWithThem)
{
    HWND label = GetDlgItem(m_dlg, IDC_LABEL);
    g_labelBrush = CreateSolidBrush(RGB(0, 200, 0));
    g_labelText = RGB(0, 0, 255);
    Log().Clear();
    InvalidateRect(label, nullptr, TRUE);
    ProcessPending();
    EXPECT_GE(Log().Count(m_dlg, WM_CTLCOLORSTATIC), 1);
    RECT client;
    GetClientRect(label, &client);
    int green = CountClientPixels(label, RGB(0, 200, 0));
    int blue = CountClientPixels(label, RGB(0, 0, 255));
    EXPECT_GT(green, client.right * client.bottom / 2) << "the parent's brush fills the background";
    EXPECT_GT(blue, 5) << "and its text colour writes the text";

    // The hollow brush leaves the dialog's face behind the text.
    DeleteObject(g_labelBrush);
    g_labelBrush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    InvalidateRect(m_dlg, nullptr, TRUE);
    ProcessPending();
    EXPECT_EQ(CountClientPixels(label, RGB(0, 200, 0)), 0);
    EXPECT_GT(CountClientPixels(label, GetSysColor(COLOR_3DFACE)), client.right * client.bottom / 2);
    EXPECT_GT(CountClientPixels(label, RGB(0, 0, 255)), 5);
}

TEST_F(StaticButtonTest, AnIconStaticTakesTheIconsSizeAndShowsIt)
{
    HWND icon = GetDlgItem(m_dlg, 1014);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(SendMessageA(icon, STM_GETICON, 0, 0));
    RECT r;
    GetClientRect(icon, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYICON));
    EXPECT_LT(CountClientPixels(icon, GetSysColor(COLOR_3DFACE)), 32 * 32 - 50);

    HWND rect = GetDlgItem(m_dlg, 1015);
    EXPECT_TRUE(GetWindowLongA(rect, GWL_EXSTYLE) & WS_EX_STATICEDGE) << "SS_SUNKEN";
    RECT client;
    GetClientRect(rect, &client);
    EXPECT_EQ(CountClientPixels(rect, GetSysColor(COLOR_3DDKSHADOW)), client.right * client.bottom);
}

TEST_F(StaticButtonTest, AnOwnerDrawnButtonIsDrawnWithItsStateAndClicks)
{
    HWND button = GetDlgItem(m_dlg, IDC_FIRST);
    // The button has the focus: it is the first tab stop.
    ASSERT_EQ(GetFocus(), button);
    g_drawn.clear();
    Log().Clear();
    InvalidateRect(button, nullptr, TRUE);
    ProcessPending();
    EXPECT_EQ(g_drawn, (std::vector<Drawn> {{ODA_DRAWENTIRE, ODS_FOCUS}}));

    g_drawn.clear();
    POINT at = CenterOf(button);
    MoveMouse(at);
    MouseDown(at);
    ProcessPending();
    EXPECT_EQ(ClientPixel(button, 3, 3), RGB(200, 0, 0)) << "pressed";
    MouseUp(at);
    ProcessPending();
    EXPECT_EQ(
        g_drawn, (std::vector<Drawn> {{ODA_SELECT, ODS_SELECTED | ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS}}));
    EXPECT_EQ(Clicked(IDC_FIRST), 1);
    EXPECT_EQ(ClientPixel(button, 3, 3), RGB(0, 0, 200));

    g_drawn.clear();
    SetFocus(GetDlgItem(m_dlg, IDC_THIRD));
    EXPECT_EQ(g_drawn, (std::vector<Drawn> {{ODA_FOCUS, 0}}));

    g_drawn.clear();
    EnableWindow(button, FALSE);
    ProcessPending();
    EXPECT_EQ(g_drawn, (std::vector<Drawn> {{ODA_DRAWENTIRE, ODS_DISABLED}}));
    Log().Clear();
    AdvanceInputTime(1000);
    Click(button);
    ProcessPending();
    EXPECT_EQ(Clicked(IDC_FIRST), 0) << "a disabled button does not click";

    // Pressing and sliding off lets go without a click.
    EnableWindow(button, TRUE);
    Log().Clear();
    AdvanceInputTime(1000);
    Drag(at, {at.x + 200, at.y});
    ProcessPending();
    EXPECT_EQ(Clicked(IDC_FIRST), 0);
}

TEST_F(StaticButtonTest, APushButtonShowsAndTakesAwayItsFocusFrame)
{
    HWND ok = GetDlgItem(m_dlg, IDOK);
    RECT client;
    GetClientRect(ok, &client);
    // A row inside the button, above the text: the dotted frame's top edge lies on it.
    RECT row = {6, 4, client.right - 6, 5};
    auto dark = [&] { return (client.right - 12) - CountClientPixels(ok, GetSysColor(COLOR_3DFACE), &row); };
    EXPECT_EQ(dark(), 0);
    SetFocus(ok);
    ProcessPending();
    EXPECT_GT(dark(), (client.right - 12) / 3);
    SetFocus(GetDlgItem(m_dlg, IDC_THIRD));
    ProcessPending();
    EXPECT_EQ(dark(), 0);
}

} // namespace
