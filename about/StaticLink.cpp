#include "stdafx.h"

#include "StaticLink.h"

#include <shellapi.h>

IMPLEMENT_DYNAMIC(CStaticLink, CStatic)

CStaticLink::CStaticLink()
    : m_colorUnvisited(RGB(0, 0, 255))
    , m_colorVisited(RGB(128, 0, 128))
    , m_bVisited(FALSE)
{
}

CStaticLink::~CStaticLink()
{
    if (m_font.GetSafeHandle())
        m_font.DeleteObject();
}

BEGIN_MESSAGE_MAP(CStaticLink, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

HBRUSH CStaticLink::CtlColor(CDC* pDC, UINT nCtlColor)
{
    // A static in a template need not ask for clicks itself; the link does, from its first paint.
    DWORD style = GetStyle();
    if (!(style & SS_NOTIFY))
        ::SetWindowLong(m_hWnd, GWL_STYLE, style | SS_NOTIFY);

    // Only plain text statics (left, centred, right) are coloured; icons and the rest look as usual.
    if ((style & 0xFF) > SS_RIGHT)
        return nullptr;

    if (!m_font.GetSafeHandle()) {
        // A control without a font of its own is drawn in the default GUI font.
        HFONT own = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
        if (!own)
            own = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        LOGFONT logFont;
        ::GetObject(own, sizeof(logFont), &logFont);
        logFont.lfUnderline = TRUE;
        m_font.CreateFontIndirect(&logFont);
    }
    pDC->SelectObject(&m_font);
    pDC->SetTextColor(m_bVisited ? m_colorVisited : m_colorUnvisited);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CStaticLink::OnClicked()
{
    CWaitCursor wait;
    if (m_link.IsEmpty())
        GetWindowText(m_link);
    HINSTANCE result = ShellExecute(nullptr, "open", m_link, nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) > 32) {
        m_bVisited = TRUE;
        Invalidate(TRUE);
    } else {
        MessageBeep(MB_OK);
    }
}
