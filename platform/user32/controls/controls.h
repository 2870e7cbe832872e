// The system classes of user32: each control registers its class when the window manager starts.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

namespace user32 {

// Registers a class that every module sees, under a fixed atom when one is given.
ATOM RegisterSystemClass(const WNDCLASSEXA& wc, ATOM atom = 0);

void RegisterDialogClass();
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();

// The colours a control paints with: WM_CTLCOLOR* to the parent, falling back to the defaults when
// the parent gives no brush.
HBRUSH ControlColor(HWND control, HDC hdc, UINT msg);

// The control's font (WM_SETFONT), or the system font when it has none.
HFONT ControlFont(HWND control, HFONT own);

// WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND control, UINT code);

} // namespace user32
