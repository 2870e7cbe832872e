// comdlg32: the common dialogs. Of them the colour dialog is built.
#pragma once

#include "windef.h"
#include "winuser.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// CHOOSECOLOR Flags
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

typedef struct tagCHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors; // 16 colours, shown in the custom boxes and given back on OK
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} CHOOSECOLORA, *LPCHOOSECOLORA;

// The classic colour dialog: the 48 basic colours, the 16 custom ones and "Define Custom Colors >>",
// which opens the right half (at once under CC_FULLOPEN, never under CC_PREVENTFULLOPEN): the
// hue and saturation spectrum, the luminance bar, the sample, the Hue, Sat and Lum fields (0 to 240)
// and the Red, Green and Blue fields (0 to 255), kept in step, and "Add to Custom Colors". The
// initial colour is rgbResult under CC_RGBINIT, else black. OK gives TRUE with the colour in
// rgbResult and the custom colours in lpCustColors; Cancel gives FALSE and changes nothing.
// The display has every colour, so CC_SOLIDCOLOR and CC_ANYCOLOR change nothing. A hook
// (CC_ENABLEHOOK) sees each message first and WM_INITDIALOG last, with the structure as lParam.
// Custom templates and the help button are not served.
BOOL WINAPI ChooseColorA(LPCHOOSECOLORA lpcc);
#define ChooseColor ChooseColorA
#define CHOOSECOLOR CHOOSECOLORA
#define LPCHOOSECOLOR LPCHOOSECOLORA

// Why the last common dialog of the thread failed; 0 when it did not (a cancel is no failure).
DWORD WINAPI CommDlgExtendedError(void);

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define CDERR_REGISTERMSGFAIL 0x000C

#ifdef __cplusplus
}
#endif
