// CBitmapButton: an owner-drawn button painted with the bitmap of its state.
#include "afxext.h"

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

CBitmapButton::~CBitmapButton() = default;

BOOL CBitmapButton::LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel,
    LPCTSTR lpszBitmapResourceFocus, LPCTSTR lpszBitmapResourceDisabled)
{
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();

    if (!m_bitmap.LoadBitmap(lpszBitmapResource))
        return FALSE;
    BOOL allLoaded = TRUE;
    if (lpszBitmapResourceSel && !m_bitmapSel.LoadBitmap(lpszBitmapResourceSel))
        allLoaded = FALSE;
    if (lpszBitmapResourceFocus && !m_bitmapFocus.LoadBitmap(lpszBitmapResourceFocus))
        allLoaded = FALSE;
    if (lpszBitmapResourceDisabled && !m_bitmapDisabled.LoadBitmap(lpszBitmapResourceDisabled))
        allLoaded = FALSE;
    return allLoaded;
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel,
    UINT nIDBitmapResourceFocus, UINT nIDBitmapResourceDisabled)
{
    return LoadBitmaps(MAKEINTRESOURCE(nIDBitmapResource),
        nIDBitmapResourceSel ? MAKEINTRESOURCE(nIDBitmapResourceSel) : nullptr,
        nIDBitmapResourceFocus ? MAKEINTRESOURCE(nIDBitmapResourceFocus) : nullptr,
        nIDBitmapResourceDisabled ? MAKEINTRESOURCE(nIDBitmapResourceDisabled) : nullptr);
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent)
{
    if (!SubclassDlgItem(nID, pParent))
        return FALSE;
    CString stem;
    GetWindowText(stem);
    LoadBitmaps(stem + "U", stem + "D", stem + "F", stem + "X");
    if (!m_bitmap.GetSafeHandle())
        return FALSE;
    SizeToContent();
    return TRUE;
}

void CBitmapButton::SizeToContent()
{
    BITMAP info {};
    if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetObject(sizeof info, &info))
        return;
    SetWindowPos(nullptr, -1, -1, info.bmWidth, info.bmHeight,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CBitmap* bitmap = &m_bitmap;
    UINT state = lpDrawItemStruct->itemState;
    if ((state & ODS_SELECTED) && m_bitmapSel.GetSafeHandle())
        bitmap = &m_bitmapSel;
    else if ((state & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle())
        bitmap = &m_bitmapFocus;
    else if ((state & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle())
        bitmap = &m_bitmapDisabled;
    if (!bitmap->GetSafeHandle())
        return;

    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* previous = memory.SelectObject(bitmap);
    if (!previous)
        return;
    CRect rect(lpDrawItemStruct->rcItem);
    dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}
