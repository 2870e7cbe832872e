#include "sheet_fixture.h"

#include <kodrin_ui.h>

namespace sheettest {

namespace {

HWND g_sheet = nullptr;
const int kTemplates[kPageCount] = {IDD_PAGE_ONE, IDD_PAGE_TWO, IDD_PAGE_THREE};

int PageIndex(HWND page)
{
    return static_cast<int>(GetWindowLongPtrA(page, DWLP_USER));
}

INT_PTR CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, psp->lParam);
        return TRUE;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && Behaviour().checkMarksChanged
            && (LOWORD(wParam) == IDC_ONE_FIRST || LOWORD(wParam) == IDC_TWO_CHECK))
            PropSheet_Changed(GetParent(hwnd), hwnd);
        return TRUE;
    case WM_NOTIFY: {
        auto* note = reinterpret_cast<PSHNOTIFY*>(lParam);
        int page = PageIndex(hwnd);
        Events().push_back({page, note->hdr.code, note->lParam});
        LRESULT answer = 0;
        if (note->hdr.code == PSN_KILLACTIVE)
            answer = Behaviour().refuseKillActive[page];
        else if (note->hdr.code == PSN_APPLY)
            answer = Behaviour().applyAnswer[page];
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    }
    return FALSE;
}

int CALLBACK SheetCallback(HWND hwnd, UINT msg, LPARAM)
{
    if (msg == PSCB_INITIALIZED)
        g_sheet = hwnd;
    return 0;
}

} // namespace

std::vector<Event>& Events()
{
    static std::vector<Event> events;
    return events;
}

PageBehaviour& Behaviour()
{
    static PageBehaviour behaviour;
    return behaviour;
}

std::vector<int> PagesThatGot(UINT code)
{
    std::vector<int> pages;
    for (const Event& e : Events()) {
        if (e.code == code)
            pages.push_back(e.page);
    }
    return pages;
}

Sheet::Sheet(DWORD flags, LPCSTR caption)
{
    for (int i = 0; i < kPageCount; ++i) {
        PROPSHEETPAGEA& p = pages[i];
        p.dwSize = sizeof p;
        p.hInstance = GetModuleHandleA(nullptr);
        p.pszTemplate = MAKEINTRESOURCEA(kTemplates[i]);
        p.pfnDlgProc = PageProc;
        p.lParam = i;
    }
    header.dwSize = sizeof header;
    header.dwFlags = flags | PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    header.hInstance = GetModuleHandleA(nullptr);
    header.pszCaption = caption;
    header.nPages = kPageCount;
    header.ppsp = pages;
    header.pfnCallback = SheetCallback;
}

HWND Current()
{
    return g_sheet;
}

Script::Script(std::vector<std::function<void()>> steps)
    : m_steps(std::move(steps))
{
    kodrin::ui::SetIdleHook([this] {
        if (m_next < m_steps.size()) {
            m_steps[m_next++]();
            return;
        }
        ADD_FAILURE() << "the sheet is still open after the last step";
        if (IsWindow(g_sheet))
            DestroyWindow(g_sheet);
    });
}

Script::~Script()
{
    kodrin::ui::SetIdleHook(nullptr);
}

int CurrentIndex(HWND sheet)
{
    return PropSheet_HwndToIndex(sheet, PropSheet_GetCurrentPageHwnd(sheet));
}

HWND PageWindow(HWND sheet, int index)
{
    return PropSheet_IndexToHwnd(sheet, index);
}

void ClickTab(HWND sheet, int index)
{
    HWND tab = PropSheet_GetTabControl(sheet);
    RECT r;
    ASSERT_TRUE(TabCtrl_GetItemRect(tab, index, &r));
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tab, &p);
    kodrin::ui::ClickAt(p);
}

void ClickButton(HWND sheet, int id)
{
    HWND button = GetDlgItem(sheet, id);
    ASSERT_TRUE(button) << "no button " << id;
    kodrin::ui::Click(button);
}

std::string WindowText(HWND hwnd)
{
    char text[256] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

void SheetTest::SetUp()
{
    usertest::UiTest::SetUp();
    Events().clear();
    Behaviour() = PageBehaviour();
    g_sheet = nullptr;
}

} // namespace sheettest
