// A list box that draws every item in its own text colour, carried as the item's data.
// Attached to an owner-drawn, fixed-height list box of a dialog template that keeps its strings.
#pragma once

#include <afxwin.h>

class CColorListBox : public CListBox {
public:
    CColorListBox() = default;
    virtual ~CColorListBox();

    // Adds the text at the end; colour 0 stands for the system's text colour.
    int AddColorString(LPCTSTR text, COLORREF color);

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

protected:
    DECLARE_MESSAGE_MAP()
};
