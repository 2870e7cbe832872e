// The status bar: a message on the left, then the caret's line and column, whether the document
// has unsaved changes and whether it is read-only. Each pane is a window with the pane's text and
// its own id, so tools and scripts read it as they read any control.
#pragma once

#include "PaintedWindow.h"

#include <memory>
#include <string>
#include <vector>

class CStatusPane : public CPaintedWindow {
public:
    bool Create(HWND parent, UINT id);

protected:
    void OnPaint(HDC dc, const RECT& dirty) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CStatusBar : public CStudioWindow {
public:
    bool Create(HWND parent, const RECT& rect);
    // Sets a pane's text (by its id); nothing is repainted when it did not change.
    void SetPane(UINT id, const std::string& text);
    std::string Pane(UINT id) const;
    static int Height();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();

    std::vector<std::unique_ptr<CStatusPane>> m_panes;
};
