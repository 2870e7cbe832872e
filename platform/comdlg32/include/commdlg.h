// comdlg32: the common dialogs. Of them the colour dialog and Find and Replace are built.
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

// ---- Find and Replace ---------------------------------------------------------------------------------
typedef UINT_PTR(CALLBACK* LPFRHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

#define FR_DOWN 0x00000001
#define FR_WHOLEWORD 0x00000002
#define FR_MATCHCASE 0x00000004
#define FR_FINDNEXT 0x00000008
#define FR_REPLACE 0x00000010
#define FR_REPLACEALL 0x00000020
#define FR_DIALOGTERM 0x00000040
#define FR_SHOWHELP 0x00000080
#define FR_ENABLEHOOK 0x00000100
#define FR_ENABLETEMPLATE 0x00000200
#define FR_NOUPDOWN 0x00000400
#define FR_NOMATCHCASE 0x00000800
#define FR_NOWHOLEWORD 0x00001000
#define FR_ENABLETEMPLATEHANDLE 0x00002000
#define FR_HIDEUPDOWN 0x00004000
#define FR_HIDEMATCHCASE 0x00008000
#define FR_HIDEWHOLEWORD 0x00010000

// The message the dialogs send their owner, as RegisterWindowMessage gives it for this name.
#define FINDMSGSTRINGA "commdlg_FindReplace"
#define FINDMSGSTRING FINDMSGSTRINGA

typedef struct tagFINDREPLACEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    DWORD Flags;
    LPSTR lpstrFindWhat;
    LPSTR lpstrReplaceWith;
    WORD wFindWhatLen; // the buffers' sizes, with room for the NUL
    WORD wReplaceWithLen;
    LPARAM lCustData;
    LPFRHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} FINDREPLACEA, *LPFINDREPLACEA;

// The modeless Find and Replace dialogs. Each returns at once with the dialog's window, which the
// owner's message loop passes messages to through IsDialogMessage. Find Next, Replace, Replace All
// and closing each send the owner the FINDMSGSTRING message with the structure as lParam: the
// buffers hold the texts, and Flags says what to do (FR_FINDNEXT, FR_REPLACE, FR_REPLACEALL or
// FR_DIALOGTERM, after which the dialog is gone) and how (FR_DOWN, FR_MATCHCASE, FR_WHOLEWORD). The
// structure and its buffers must live as long as the dialog. Templates and help are not served.
HWND WINAPI FindTextA(LPFINDREPLACEA lpfr);
HWND WINAPI ReplaceTextA(LPFINDREPLACEA lpfr);
#define FindText FindTextA
#define ReplaceText ReplaceTextA
#define FINDREPLACE FINDREPLACEA
#define LPFINDREPLACE LPFINDREPLACEA

#define FRERR_FINDREPLACECODES 0x4000
#define FRERR_BUFFERLENGTHZERO 0x4001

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
