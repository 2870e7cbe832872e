// Menus: the records behind HMENU, their layout and drawing in the classic look, a window's menu
// bar, and the loop that runs while a menu is open.
#pragma once

#include "window.h"

#include <string>
#include <vector>

namespace user32 {

struct MenuItem {
    UINT type = MFT_STRING; // MFT_* bits
    UINT state = 0; // MFS_* bits
    UINT id = 0;
    HMENU submenu = nullptr; // owned: destroyed with the menu
    std::string text; // "&" marks the mnemonic; a tab starts the shortcut's column
    ULONG_PTR data = 0;
    RECT rect {}; // as last laid out: a bar item in bar coordinates, a pop-up item in the pop-up's

    // A string item without text is drawn as a separator too, as Windows draws it.
    bool IsSeparator() const
    {
        return (type & MFT_SEPARATOR) || (text.empty() && !submenu && !(type & (MFT_BITMAP | MFT_OWNERDRAW)));
    }
    bool IsGrayed() const { return (state & MFS_GRAYED) != 0; }
    // The character after the single "&", lower-cased; 0 when there is none.
    char Mnemonic() const;
};

struct Menu {
    HMENU handle = nullptr;
    std::vector<MenuItem> items;
    int hilite = -1; // the highlighted item while the menu is open
    HWND popup = nullptr; // the window showing it while it is open as a pop-up
    int laidOutWidth = -1; // a bar's layout holds for this width
    int barHeight = 0;
};

// ---- Records (menu.cpp) ------------------------------------------------------------------------------
Menu* MenuFromHandle(HMENU handle);
// The item named by position (MF_BYPOSITION) or by command; a command is looked for in the pop-ups
// too. Null when there is none.
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags, Menu** owner = nullptr, int* index = nullptr);

// ---- Layout and drawing (menu_draw.cpp) -----------------------------------------------------------
HFONT MenuFont();
// Lays out a bar's items in rows `width` pixels wide and returns the bar's height.
int LayoutMenuBar(Menu* menu, int width);
void PaintMenuBar(HDC dc, Menu* menu, const RECT& bar);
// Lays out a pop-up's items and returns its window's size.
SIZE LayoutPopupMenu(Menu* menu);
void PaintPopupMenu(HDC dc, Menu* menu, const RECT& client);
// The item at a point of the bar or of the pop-up (their own coordinates), or -1.
int MenuItemAt(const Menu* menu, POINT point);

// ---- A window's bar (menu_bar.cpp) ---------------------------------------------------------------------
// The bar of a top-level window, or null.
Menu* WindowMenuBar(const Window* w);
// The height the bar takes in a window whose frame leaves it `width` pixels; 0 without a bar.
int MenuBarHeight(const Window* w, int width);
// Where the bar lies, in window coordinates; empty without one.
RECT MenuBarRect(const Window* w);
void PaintWindowMenuBar(Window* w, HDC windowDc);
// The window is going: its menu goes with it.
void WindowMenuGone(Window* w);

// ---- The menu loop (menu_tracking.cpp) --------------------------------------------------------------
// WM_SYSCOMMAND SC_KEYMENU: Alt alone or F10 (key 0) selects the bar's first item, Alt with a
// letter opens the pop-up it names. False when the window has no bar or no item has that letter.
bool TrackMenuBarFromKey(Window* w, char key);
// WM_SYSCOMMAND SC_MOUSEMENU: a button went down on the bar at a screen point.
void TrackMenuBarFromMouse(Window* w, POINT screen);
bool MenuLoopRunning();
// Registers "#32768", the class of the pop-up windows.
void RegisterMenuClass();

} // namespace user32
