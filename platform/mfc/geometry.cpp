// The CRect operations that Windows defines for RECT.
#include "afxwin.h"

#include <algorithm>

BOOL CRect::IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2)
{
    RECT result {std::max(lpRect1->left, lpRect2->left), std::max(lpRect1->top, lpRect2->top),
        std::min(lpRect1->right, lpRect2->right), std::min(lpRect1->bottom, lpRect2->bottom)};
    if (result.left >= result.right || result.top >= result.bottom) {
        SetRectEmpty();
        return FALSE;
    }
    CopyRect(&result);
    return TRUE;
}

BOOL CRect::UnionRect(LPCRECT lpRect1, LPCRECT lpRect2)
{
    CRect first(lpRect1);
    CRect second(lpRect2);
    // An empty rectangle adds nothing.
    if (first.IsRectEmpty()) {
        if (second.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        CopyRect(&second);
        return TRUE;
    }
    if (second.IsRectEmpty()) {
        CopyRect(&first);
        return TRUE;
    }
    SetRect(std::min(first.left, second.left), std::min(first.top, second.top),
        std::max(first.right, second.right), std::max(first.bottom, second.bottom));
    return TRUE;
}

BOOL CRect::SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2)
{
    CRect result(lpRectSrc1);
    CRect cut;
    // Only a cut that spans a whole side leaves a rectangle; any other leaves the first unchanged.
    if (cut.IntersectRect(lpRectSrc1, lpRectSrc2)) {
        if (cut.left == result.left && cut.right == result.right) {
            if (cut.top == result.top)
                result.top = cut.bottom;
            else if (cut.bottom == result.bottom)
                result.bottom = cut.top;
        } else if (cut.top == result.top && cut.bottom == result.bottom) {
            if (cut.left == result.left)
                result.left = cut.right;
            else if (cut.right == result.right)
                result.right = cut.left;
        }
    }
    if (result.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    CopyRect(&result);
    return TRUE;
}
