// The umbrella header of the Windows API: includes the headers of each module that is built.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "winbase.h"
#if __has_include("winreg.h")
#include "winreg.h"
#endif
#if __has_include("wingdi.h")
#include "wingdi.h"
#endif
#if __has_include("winuser.h")
#include "winuser.h"
#endif
#if __has_include("commdlg.h")
#include "commdlg.h"
#endif
#if __has_include("shellapi.h")
#include "shellapi.h"
#endif
