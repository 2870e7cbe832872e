#include "Toolbar.h"

#include "resource.h"

#include <commctrl.h>

namespace {

const char kClassName[] = "KodrinToolbar";
const char kButtonClassName[] = "KodrinToolButton";
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kSeparatorWidth = 8;
constexpr int kGlyph = 16;
constexpr UINT_PTR kLeaveTimer = 2; // notices the pointer leaving

} // namespace

CToolbar::CToolbar(std::function<void(const std::string&)> status)
    : m_status(std::move(status))
{
}

CToolbar::~CToolbar() = default;

int CToolbar::Height()
{
    return kButtonHeight + 6;
}

bool CToolbar::Create(HWND parent, const RECT& rect)
{
    Register(kClassName, 0, nullptr, COLOR_3DFACE);
    if (!CStudioWindow::Create(kClassName, 0, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
            rect, parent, IDC_TOOLBAR))
        return false;
    InitCommonControls();
    m_tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", TTS_NOPREFIX, 0, 0, 0, 0, GetAncestor(parent, GA_ROOT),
        nullptr, GetModuleHandleA(nullptr), nullptr);
    return true;
}

void CToolbar::SetButtons(std::vector<CToolbarButton> buttons)
{
    Hover(nullptr);
    for (const auto& window : m_windows) {
        TOOLINFOA tool {
            sizeof tool, 0, m_hwnd, reinterpret_cast<UINT_PTR>(window->Hwnd()), {}, nullptr, nullptr, 0};
        if (m_tip)
            SendMessageA(m_tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    m_windows.clear();
    m_separators.clear();
    m_buttons = std::move(buttons);
    int x = 4;
    for (const CToolbarButton& button : m_buttons) {
        if (!button.command) {
            m_separators.push_back(x + kSeparatorWidth / 2 - 1);
            x += kSeparatorWidth;
            continue;
        }
        auto window = std::make_unique<CToolButton>(*this, button);
        if (window->Create(m_hwnd, RECT {x, 3, x + kButtonWidth, 3 + kButtonHeight})) {
            TOOLINFOA tool {sizeof tool, TTF_IDISHWND | TTF_SUBCLASS, m_hwnd,
                reinterpret_cast<UINT_PTR>(window->Hwnd()), {}, nullptr,
                const_cast<LPSTR>(window->Button().tooltip.c_str()), 0};
            if (m_tip && !button.tooltip.empty())
                SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
            m_windows.push_back(std::move(window));
        }
        x += kButtonWidth;
    }
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void CToolbar::OnPaint(HDC dc, const RECT&)
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    RECT line {0, client.bottom - 2, client.right, client.bottom};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    for (int x : m_separators) {
        RECT separator {x, 4, x + 2, 3 + kButtonHeight - 1};
        DrawEdge(dc, &separator, EDGE_ETCHED, BF_LEFT);
    }
}

void CToolbar::Hover(CToolButton* button)
{
    if (button == m_hot)
        return;
    if (m_hot)
        m_hot->SetHot(false);
    m_hot = button;
    if (!m_hwnd)
        return;
    if (button) {
        button->SetHot(true);
        m_status(button->Button().status);
        SetTimer(m_hwnd, kLeaveTimer, 100, nullptr);
    } else {
        m_status(std::string());
        KillTimer(m_hwnd, kLeaveTimer);
    }
}

void CToolbar::Clicked(UINT command)
{
    // Posted: the command may run a modal loop, which is better outside the mouse message.
    PostMessageA(GetParent(m_hwnd), WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(m_hwnd));
}

LRESULT CToolbar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        Hover(nullptr);
        return 0;
    case WM_TIMER: {
        if (!m_hot) {
            KillTimer(m_hwnd, wParam);
            return 0;
        }
        POINT cursor;
        GetCursorPos(&cursor);
        if (WindowFromPoint(cursor) != m_hot->Hwnd())
            Hover(nullptr);
        return 0;
    }
    case WM_DESTROY:
        KillTimer(m_hwnd, kLeaveTimer);
        m_hot = nullptr;
        break;
    default:
        break;
    }
    return CPaintedWindow::HandleMessage(message, wParam, lParam);
}

// ---- A button ----------------------------------------------------------------------------------------

bool CToolButton::Create(HWND parent, const RECT& rect)
{
    Register(kButtonClassName, 0, nullptr, COLOR_3DFACE);
    return CStudioWindow::Create(
        kButtonClassName, 0, m_button.text.c_str(), WS_CHILD | WS_VISIBLE, rect, parent, m_button.command);
}

void CToolButton::SetHot(bool hot)
{
    if (hot == m_hot)
        return;
    m_hot = hot;
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, FALSE);
}

bool CToolButton::Inside(LPARAM lParam) const
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    return PtInRect(&client, POINT {XOf(lParam), YOf(lParam)});
}

void CToolButton::OnPaint(HDC dc, const RECT&)
{
    RECT r;
    GetClientRect(m_hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    bool sunk = m_pressed && m_hot;
    if (sunk)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (m_hot && !m_pressed)
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    int shift = sunk ? 1 : 0;
    if (m_button.strip) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, m_button.strip);
        int x = (r.right - kGlyph) / 2 + shift;
        int y = (r.bottom - kGlyph) / 2 + shift;
        BitBlt(dc, x, y, kGlyph, kGlyph, memory, m_button.glyph * kGlyph, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        return;
    }
    // Without a picture, the caption's first letter stands for it.
    HGDIOBJ old = SelectObject(dc, UiFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT inner {r.left + shift, r.top + shift, r.right + shift, r.bottom + shift};
    DrawTextA(dc, m_button.text.c_str(), m_button.text.empty() ? 0 : 1, &inner,
        DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
}

LRESULT CToolButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        if (m_pressed) {
            SetHot(Inside(lParam));
            return 0;
        }
        m_toolbar.Hover(this);
        return 0;
    case WM_LBUTTONDOWN:
        m_pressed = true;
        m_toolbar.Hover(this);
        SetCapture(m_hwnd);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        bool clicked = m_pressed && Inside(lParam);
        m_pressed = false;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        if (clicked)
            m_toolbar.Clicked(m_button.command);
        return 0;
    }
    case WM_CAPTURECHANGED:
        m_pressed = false;
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    default:
        break;
    }
    return CPaintedWindow::HandleMessage(message, wParam, lParam);
}
