// Framework extensions: the bitmap button.
#pragma once

#include "afxwin.h"
#include "afxdlgs.h"

// An owner-drawn button that shows one of up to four bitmaps: up (required), down (selected),
// focused and disabled. The others are drawn as the first when missing.
class CBitmapButton : public CButton {
    DECLARE_DYNAMIC(CBitmapButton)
public:
    CBitmapButton() = default;
    ~CBitmapButton() override;

    // From the current resource module. FALSE when the first cannot be loaded (nothing is then
    // shown), or when any of the others that was named cannot.
    BOOL LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel = NULL,
        LPCTSTR lpszBitmapResourceFocus = NULL, LPCTSTR lpszBitmapResourceDisabled = NULL);
    BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
        UINT nIDBitmapResourceDisabled = 0);
    // Subclasses the owner-drawn button nID of pParent and loads the bitmaps named by its text
    // followed by "U", "D", "F" and "X", then sizes the button to them.
    BOOL AutoLoad(UINT nID, CWnd* pParent);
    // Gives the button the size of its first bitmap.
    void SizeToContent();

    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;

    // Pressed shows the down image, else focus the focused one, else disabled the disabled one;
    // each only when loaded, and the up image otherwise.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};
