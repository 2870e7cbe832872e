// A static control turned into a hyperlink: text statics are drawn underlined in the link colour,
// and a click opens the target through the shell ("open"). Attached to a dialog's static control
// by subclassing; the parent reflects the control-colour message and the click to it.
#pragma once

#include <afxwin.h>

class CStaticLink : public CStatic {
    DECLARE_DYNAMIC(CStaticLink)

public:
    CStaticLink();
    virtual ~CStaticLink();

    COLORREF m_colorUnvisited;
    COLORREF m_colorVisited;
    BOOL m_bVisited;
    CString m_link;
    CFont m_font;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnClicked();
    DECLARE_MESSAGE_MAP()
};
