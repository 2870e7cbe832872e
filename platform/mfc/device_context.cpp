// CDC and the DCs of a window: ownership of the HDC, object selection, and the drawing members that
// are more than one call.
#include "thread_state.h"

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC()
{
    if (m_hDC)
        ::DeleteDC(Detach());
}

CDC* PASCAL CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    afx::ThreadState& thread = afx::CurrentThread();
    if (CDC* dc = thread.dcs.Lookup(hDC))
        return dc;
    CDC* dc = new CDC;
    dc->m_hDC = dc->m_hAttribDC = hDC;
    thread.dcs.SetTemporary(hDC, dc);
    return dc;
}

void PASCAL CDC::DeleteTempMap()
{
    for (CDC* dc : afx::CurrentThread().dcs.TakeTemporaries()) {
        dc->m_hDC = dc->m_hAttribDC = nullptr;
        delete dc;
    }
}

BOOL CDC::Attach(HDC hDC)
{
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    afx::CurrentThread().dcs.SetPermanent(hDC, this);
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    if (hDC)
        afx::CurrentThread().dcs.RemovePermanent(hDC, this);
    m_hDC = m_hAttribDC = nullptr;
    return hDC;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

// ---- Objects ----------------------------------------------------------------------------------------

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    HGDIOBJ stock = ::GetStockObject(nIndex);
    return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}

CPen* CDC::SelectObject(CPen* pPen)
{
    return CPen::FromHandle(static_cast<HPEN>(SelectObject(pPen ? pPen->GetSafeHandle() : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(SelectObject(pBrush ? pBrush->GetSafeHandle() : nullptr)));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return CFont::FromHandle(static_cast<HFONT>(SelectObject(pFont ? pFont->GetSafeHandle() : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return CBitmap::FromHandle(
        static_cast<HBITMAP>(SelectObject(pBitmap ? pBitmap->GetSafeHandle() : nullptr)));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    return CGdiObject::FromHandle(SelectObject(pObject ? pObject->GetSafeHandle() : nullptr));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    if (!m_hDC || !hObject)
        return nullptr;
    HGDIOBJ previous = ::SelectObject(m_hDC, hObject);
    return previous == HGDI_ERROR ? nullptr : previous;
}

CPen* CDC::GetCurrentPen() const
{
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}

CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

// ---- Coordinates ------------------------------------------------------------------------------------

namespace {

// The GDI calls that answer a point through their last argument; (0, 0) when they fail.
template <typename Get> CPoint PointFrom(Get get, HDC dc)
{
    POINT point {0, 0};
    get(dc, &point);
    return point;
}

// The GDI calls that set a point and answer the one it was before; (0, 0) when they fail.
template <typename Set> CPoint PreviousPoint(Set set, HDC dc, int x, int y)
{
    POINT previous {0, 0};
    set(dc, x, y, &previous);
    return previous;
}

} // namespace

CPoint CDC::GetWindowOrg() const
{
    return PointFrom(::GetWindowOrgEx, m_hDC);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return PreviousPoint(::SetWindowOrgEx, m_hDC, x, y);
}

CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    return PreviousPoint(::OffsetWindowOrgEx, m_hDC, nWidth, nHeight);
}

CPoint CDC::GetViewportOrg() const
{
    return PointFrom(::GetViewportOrgEx, m_hDC);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    return PreviousPoint(::SetViewportOrgEx, m_hDC, x, y);
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    return PreviousPoint(::OffsetViewportOrgEx, m_hDC, nWidth, nHeight);
}

// ---- Drawing ------------------------------------------------------------------------------------------

CPoint CDC::GetCurrentPosition() const
{
    return PointFrom(::GetCurrentPositionEx, m_hDC);
}

CPoint CDC::MoveTo(int x, int y)
{
    return PreviousPoint(::MoveToEx, m_hDC, x, y);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT rect {x, y, x + cx, y + cy};
    FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
        clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
    int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
        nSrcHeight, dwRop);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    SIZE size {0, 0};
    ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &size);
    return size;
}

int CDC::GetTextFace(CString& rString) const
{
    int length = ::GetTextFaceA(m_hDC, LF_FACESIZE, rString.GetBuffer(LF_FACESIZE));
    rString.ReleaseBuffer();
    return length;
}

CSize CDC::TabbedTextOut(int x, int y, LPCTSTR lpszString, int nCount, int nTabPositions,
    LPINT lpnTabStopPositions, int nTabOrigin)
{
    LONG extent
        = ::TabbedTextOutA(m_hDC, x, y, lpszString, nCount, nTabPositions, lpnTabStopPositions, nTabOrigin);
    return CSize(LOWORD(extent), HIWORD(extent));
}

// ---- The DCs of a window ---------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd)
    : m_ps {}
    , m_hWnd(pWnd->m_hWnd)
{
    if (!Attach(::BeginPaint(m_hWnd, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd)
    : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (!Attach(::GetDC(m_hWnd)))
        AfxThrowResourceException();
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd)
    : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (!Attach(::GetWindowDC(m_hWnd)))
        AfxThrowResourceException();
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
