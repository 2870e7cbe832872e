#include "extended_error.h"

#include <commdlg.h>

namespace comdlg32 {

namespace {
thread_local DWORD t_lastError = 0;
} // namespace

void SetExtendedError(DWORD error)
{
    t_lastError = error;
}

} // namespace comdlg32

extern "C" {

DWORD WINAPI CommDlgExtendedError(void)
{
    return comdlg32::t_lastError;
}

} // extern "C"
