#include "stdafx.h"

#include "ColorListBox.h"

CColorListBox::~CColorListBox() = default;

BEGIN_MESSAGE_MAP(CColorListBox, CListBox)
END_MESSAGE_MAP()

int CColorListBox::AddColorString(LPCTSTR text, COLORREF color)
{
    int index = AddString(text);
    if (index >= 0)
        SetItemData(index, color);
    return index;
}

void CColorListBox::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;

    // The focus frame inverts, so drawing it again when the selection leaves takes it away.
    if (selected && (drawItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        dc->DrawFocusRect(&drawItem->rcItem);
    if (!selected && (drawItem->itemAction & ODA_SELECT))
        dc->DrawFocusRect(&drawItem->rcItem);

    COLORREF color = static_cast<COLORREF>(drawItem->itemData);
    if (color == 0)
        color = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);

    COLORREF oldText = dc->SetTextColor(color);
    COLORREF oldBack = dc->SetBkColor(background);

    // An empty list that takes the focus asks to draw an item that does not exist.
    if (drawItem->itemID != static_cast<UINT>(-1)) {
        CString text;
        GetText(static_cast<int>(drawItem->itemID), text);
        // Items are source lines: "CString& name" must not lose its "&" to a mnemonic.
        dc->DrawText(text, -1, &drawItem->rcItem, DT_SINGLELINE | DT_NOPREFIX);
    }

    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
}
