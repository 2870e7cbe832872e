// The tabs of the open documents above the views: one per document, the active one raised, a star
// after the name of one with unsaved changes. A click activates a document.
#pragma once

#include "Studio.h"
#include "PaintedWindow.h"

#include <vector>

class CTabStrip : public CPaintedWindow {
public:
    explicit CTabStrip(CStudio& studio)
        : m_studio(studio)
    {
    }

    bool Create(HWND parent, const RECT& rect);
    void Refresh() { InvalidateRect(m_hwnd, nullptr, FALSE); }
    static int Height();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint(HDC dc, const RECT& dirty) override;

    CStudio& m_studio;
    std::vector<RECT> m_tabs; // where each document's tab was drawn, in document order
};
