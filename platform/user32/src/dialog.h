// The dialog manager's shared parts: creating a dialog from a template, its focus and default button.
#pragma once

#include "dialog_template.h"
#include "window.h"

namespace user32 {

DialogInfo* EnsureDialogInfo(Window* w);
// Creates the dialog and its controls and runs WM_INITDIALOG; null with the last error set when
// a control cannot be created. A modal dialog disables its owner before WM_INITDIALOG.
HWND CreateDialogFromTemplate(
    HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param, bool modal);
// Reads the named RT_DIALOG resource, checked against its size.
bool LoadDialogTemplate(HINSTANCE instance, LPCSTR name, DialogTemplate* t);
// Focus to a control as the dialog manager gives it: an edit control's text is selected.
void SetDialogFocus(HWND control);
INT_PTR RunModalLoop(HWND dialog);

} // namespace user32
