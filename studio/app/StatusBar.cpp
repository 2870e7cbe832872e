#include "StatusBar.h"

#include "resource.h"

#include <algorithm>

namespace {

const char kBarClassName[] = "KodrinStatusBar";
const char kPaneClassName[] = "KodrinStatusPane";

// The panes from the right: their ids and widths; the message takes what is left.
struct PaneLayout {
    UINT id;
    int width;
};
const PaneLayout kFixedPanes[]
    = {{IDC_STATUS_READONLY, 70}, {IDC_STATUS_MODIFIED, 70}, {IDC_STATUS_POSITION, 120}};

} // namespace

bool CStatusPane::Create(HWND parent, UINT id)
{
    Register(kPaneClassName, 0, nullptr, COLOR_3DFACE);
    RECT none {0, 0, 0, 0};
    return CStudioWindow::Create(kPaneClassName, 0, "", WS_CHILD | WS_VISIBLE, none, parent, id);
}

void CStatusPane::OnPaint(HDC dc, const RECT&)
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    RECT edge = client;
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    char text[512];
    int length = GetWindowTextA(m_hwnd, text, sizeof text);
    HGDIOBJ old = SelectObject(dc, UiFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT inner {client.left + 4, client.top, client.right - 2, client.bottom};
    DrawTextA(dc, text, length, &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
}

LRESULT CStatusPane::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT) {
        LRESULT result = CPaintedWindow::HandleMessage(message, wParam, lParam);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return result;
    }
    return CPaintedWindow::HandleMessage(message, wParam, lParam);
}

int CStatusBar::Height()
{
    return 22;
}

bool CStatusBar::Create(HWND parent, const RECT& rect)
{
    Register(kBarClassName, 0, nullptr, COLOR_3DFACE);
    if (!CStudioWindow::Create(
            kBarClassName, 0, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, IDC_STATUS_BAR))
        return false;
    for (UINT id : {IDC_STATUS_MESSAGE, IDC_STATUS_POSITION, IDC_STATUS_MODIFIED, IDC_STATUS_READONLY}) {
        auto pane = std::make_unique<CStatusPane>();
        if (!pane->Create(m_hwnd, id))
            return false;
        m_panes.push_back(std::move(pane));
    }
    Layout();
    return true;
}

void CStatusBar::Layout()
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    int right = static_cast<int>(client.right) - 2;
    for (const PaneLayout& pane : kFixedPanes) {
        MoveWindow(GetDlgItem(m_hwnd, static_cast<int>(pane.id)), right - pane.width, 3, pane.width,
            client.bottom - 5, TRUE);
        right -= pane.width + 2;
    }
    MoveWindow(GetDlgItem(m_hwnd, IDC_STATUS_MESSAGE), 2, 3, std::max(0, right - 2), client.bottom - 5, TRUE);
}

void CStatusBar::SetPane(UINT id, const std::string& text)
{
    if (Pane(id) != text)
        SetWindowTextA(GetDlgItem(m_hwnd, static_cast<int>(id)), text.c_str());
}

std::string CStatusBar::Pane(UINT id) const
{
    char text[512];
    int length = GetWindowTextA(GetDlgItem(m_hwnd, static_cast<int>(id)), text, sizeof text);
    return std::string(text, static_cast<size_t>(length > 0 ? length : 0));
}

LRESULT CStatusBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
        Layout();
    return CStudioWindow::HandleMessage(message, wParam, lParam);
}
