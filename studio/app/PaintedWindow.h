// A studio window that paints all of its client area itself. WM_PAINT becomes a call of OnPaint
// with the paint DC; the background is never erased first, so nothing flickers between the two.
#pragma once

#include "StudioWindow.h"

class CPaintedWindow : public CStudioWindow {
protected:
    // Paints the client area; `dirty` is the part that needs it, for a window that can paint less.
    virtual void OnPaint(HDC dc, const RECT& dirty) = 0;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
