#include "TabStrip.h"

#include "resource.h"

#include <string>

namespace {

const char kClassName[] = "KodrinTabStrip";
constexpr int kPadding = 10;

} // namespace

bool CTabStrip::Create(HWND parent, const RECT& rect)
{
    Register(kClassName, 0, nullptr, COLOR_3DFACE);
    return CStudioWindow::Create(
        kClassName, 0, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, parent, IDC_TABS);
}

int CTabStrip::Height()
{
    return 22;
}

void CTabStrip::OnPaint(HDC dc, const RECT&)
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ oldFont = SelectObject(dc, UiFont());
    SetBkMode(dc, TRANSPARENT);
    m_tabs.clear();
    int x = 2;
    for (const auto& document : m_studio.Documents()) {
        std::string label = document->Name() + (document->IsModified() ? " *" : "");
        SIZE size {};
        GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &size);
        bool active = document.get() == m_studio.Active();
        RECT tab {x, active ? 1 : 3, x + size.cx + 2 * kPadding, client.bottom};
        m_tabs.push_back(tab);
        FillRect(dc, &tab, GetSysColorBrush(active ? COLOR_WINDOW : COLOR_3DFACE));
        RECT edge = tab;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        RECT text {tab.left + kPadding, tab.top + 2, tab.right - kPadding, tab.bottom};
        DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x = tab.right;
    }
    // The line the tabs stand on.
    RECT base {0, client.bottom - 1, client.right, client.bottom};
    FillRect(dc, &base, GetSysColorBrush(COLOR_3DSHADOW));
    SelectObject(dc, oldFont);
}

LRESULT CTabStrip::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        POINT at {XOf(lParam), YOf(lParam)};
        const auto& documents = m_studio.Documents();
        for (size_t i = 0; i < m_tabs.size() && i < documents.size(); ++i) {
            if (PtInRect(&m_tabs[i], at)) {
                m_studio.Activate(documents[i].get());
                break;
            }
        }
        return 0;
    }
    default:
        break;
    }
    return CPaintedWindow::HandleMessage(message, wParam, lParam);
}
