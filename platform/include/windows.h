// The umbrella header of the Windows API: the headers of the modules every Win32 program links
// (kernel32, advapi32, gdi32, user32), as the SDK's windows.h gives them with WIN32_LEAN_AND_MEAN.
// The common dialogs (commdlg.h), the shell (shellapi.h) and COM (ole2.h) are included by name,
// with their modules linked. A module below user32 includes its own headers and those of the
// modules it links, never this.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "winbase.h"
#include "winreg.h"
#include "wingdi.h"
#include "winuser.h"
