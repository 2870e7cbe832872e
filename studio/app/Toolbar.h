// The toolbar: a row of buttons drawn from 16 × 16 cells of glyph strips, each a window with the
// button's caption as its text and its command as its id, so that scripts and tools find it as
// they find any control. A button rises under the pointer and sinks while pressed; resting on it
// shows its tooltip (a comctl32 tooltip, each button a tool) and puts its status text in the
// status bar.
#pragma once

#include "PaintedWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CToolButton;

struct CToolbarButton {
    UINT command = 0; // sent to the toolbar's parent as WM_COMMAND; 0 makes a separator
    HBITMAP strip = nullptr; // not owned
    int glyph = 0; // the cell of the strip
    std::string text; // the button's caption: its window text, drawn when there is no strip
    std::string tooltip;
    std::string status;
};

class CToolbar : public CPaintedWindow {
public:
    // `status` gets a button's status text while the pointer rests on it, and "" when it leaves.
    explicit CToolbar(std::function<void(const std::string&)> status);
    ~CToolbar() override;

    bool Create(HWND parent, const RECT& rect);
    void SetButtons(std::vector<CToolbarButton> buttons);
    const std::vector<CToolbarButton>& Buttons() const { return m_buttons; }
    static int Height();

    // From the buttons: the pointer came onto one, or (with null) left them all.
    void Hover(CToolButton* button);
    // The toolbar's parent is told to run a button's command.
    void Clicked(UINT command);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint(HDC dc, const RECT& dirty) override;

    std::function<void(const std::string&)> m_status;
    std::vector<CToolbarButton> m_buttons;
    std::vector<std::unique_ptr<CToolButton>> m_windows;
    std::vector<int> m_separators; // the x of each separator's line
    HWND m_tip = nullptr; // destroyed with the frame, which owns it
    CToolButton* m_hot = nullptr;
};

class CToolButton : public CPaintedWindow {
public:
    CToolButton(CToolbar& toolbar, const CToolbarButton& button)
        : m_toolbar(toolbar)
        , m_button(button)
    {
    }

    bool Create(HWND parent, const RECT& rect);
    const CToolbarButton& Button() const { return m_button; }
    void SetHot(bool hot);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint(HDC dc, const RECT& dirty) override;
    bool Inside(LPARAM lParam) const;

    CToolbar& m_toolbar;
    CToolbarButton m_button;
    bool m_hot = false;
    bool m_pressed = false;
};
