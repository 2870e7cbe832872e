// What the pieces of comctl32 share.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <commctrl.h>

#include <string>

namespace comctl32 {

// Registers the module's window classes, once; every entry point calls it, so the classes are
// there whether or not the program calls InitCommonControls.
void EnsureClasses();
void RegisterTabControl();
void RegisterToolTips();

// Text given as a string or as a string id of `instance`.
std::string TextOrResource(HINSTANCE instance, LPCSTR text);

} // namespace comctl32
