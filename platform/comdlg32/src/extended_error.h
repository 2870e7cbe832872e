// Why the last common dialog of the thread failed, as CommDlgExtendedError tells it.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

namespace comdlg32 {

void SetExtendedError(DWORD error);

} // namespace comdlg32
