// The list box, shared by the "ListBox" class and the drop-down list of a combo box ("ComboLBox").
#pragma once

#include "controls.h"

namespace user32 {

// A drop-down list tells its combo box what the user did with it.
constexpr UINT kComboListPicked = WM_USER + 0x0F00;   // wParam: the chosen index; the list closes
constexpr UINT kComboListCanceled = WM_USER + 0x0F01; // the list closes, nothing chosen
// From the combo box to its list when the list drops: the mouse button that dropped it may still be
// down, and letting it go over an item picks that item.
constexpr UINT kComboListTrack = WM_USER + 0x0F02;

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace user32
