// The list box, shared by the "ListBox" class and the drop-down list of a combo box ("ComboLBox").
#pragma once

#include "controls.h"

namespace user32 {

// A drop-down list tells its combo box what the user did with it.
constexpr UINT kComboListPicked = WM_USER + 0x0F00;   // wParam: the chosen index; the list closes
constexpr UINT kComboListCanceled = WM_USER + 0x0F01; // the list closes, nothing chosen

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace user32
