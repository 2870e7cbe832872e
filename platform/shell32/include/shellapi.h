// shell32: opening documents and addresses with the desktop's handler.
#pragma once

#include "windef.h"

#ifdef __cplusplus
extern "C" {
#endif

// ShellExecute's results at or below 32 are errors; anything above means the target was handed on.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

// Opens lpFile (a file, a web address, a "mailto:" address) with the desktop's opener, `xdg-open`
// found on PATH, given the target as its one argument: no shell ever sees it. Only the verb "open"
// (or NULL, which means it) is served; another verb gives SE_ERR_NOASSOC.
//
// The call waits a little for the opener to finish: an opener that succeeds, or is still running
// after that wait (some stay in the foreground until the program they start ends), counts as a
// success. An opener missing from PATH gives SE_ERR_FNF, one that cannot be run SE_ERR_ACCESSDENIED,
// an empty target SE_ERR_FNF; an opener that fails within the wait gives SE_ERR_FNF when it reports
// a missing file and SE_ERR_NOASSOC otherwise. lpDirectory, when given, is the opener's working
// directory (SE_ERR_PNF when it is not one). lpParameters, hwnd and nShowCmd are for programs and
// windows, which the opener chooses itself; they are not used.
HINSTANCE WINAPI ShellExecuteA(
    HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, INT nShowCmd);
#define ShellExecute ShellExecuteA

#ifdef __cplusplus
}
#endif
