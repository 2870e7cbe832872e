// comctl32: property sheets, a dialog of tabbed pages with OK, Cancel and Apply.
//
// A sheet is modal unless PSH_MODELESS is given: PropertySheet then returns the sheet's window, and
// the caller runs the messages through PSM_ISDIALOGMESSAGE and destroys the window once
// PSM_GETCURRENTPAGEHWND answers null (after OK or Cancel). A page's window is made from its dialog
// template the first time its tab is shown; the start page is shown first. OK and Apply send
// PSN_KILLACTIVE to the current page and then PSN_APPLY to every page whose window exists; Cancel sends
// PSN_QUERYCANCEL to the current page and PSN_RESET to every page whose window exists. Wizards, help
// buttons, icons and watermarks are not served.
#pragma once

#include "windef.h"
#include "winuser.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _PSP;
typedef struct _PSP* HPROPSHEETPAGE;

struct _PROPSHEETPAGEA;
typedef UINT(CALLBACK* LPFNPSPCALLBACKA)(HWND hwnd, UINT uMsg, struct _PROPSHEETPAGEA* ppsp);
typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND hwndDlg, UINT uMsg, LPARAM lParam);

// PROPSHEETPAGE dwFlags
#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
#define PSP_PREMATURE 0x00000400

// The page callback's uMsg: the page's window is about to be made (return 0 to refuse), or the page
// is released.
#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

typedef struct _PROPSHEETPAGEA {
    DWORD dwSize; // at least PROPSHEETPAGEA_V1_SIZE; bytes beyond it are the caller's, copied along
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCSTR pszTemplate;
        LPCDLGTEMPLATE pResource;
    };
    union {
        HICON hIcon;
        LPCSTR pszIcon;
    };
    LPCSTR pszTitle; // the tab's label under PSP_USETITLE: text, or a string id of hInstance
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKA pfnCallback;
    UINT* pcRefParent;
} PROPSHEETPAGEA, *LPPROPSHEETPAGEA;
typedef const PROPSHEETPAGEA* LPCPROPSHEETPAGEA;
#define PROPSHEETPAGEA_V1_SIZE sizeof(PROPSHEETPAGEA)

// PROPSHEETHEADER dwFlags
#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001 // the caption is "Properties for " and the title
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008 // ppsp is an array of pages, each dwSize bytes long
#define PSH_WIZARDHASFINISH 0x00000010
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_RTLREADING 0x00000800
#define PSH_WIZARDCONTEXTHELP 0x00001000

// The sheet callback's uMsg.
#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

typedef struct _PROPSHEETHEADERA {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCSTR pszIcon;
    };
    LPCSTR pszCaption; // text, or a string id of hInstance
    UINT nPages;
    union {
        UINT nStartPage;
        LPCSTR pStartPage; // under PSH_USEPSTARTPAGE: the label of the start page's tab
    };
    union {
        LPCPROPSHEETPAGEA ppsp;
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
} PROPSHEETHEADERA, *LPPROPSHEETHEADERA;
typedef const PROPSHEETHEADERA* LPCPROPSHEETHEADERA;
#define PROPSHEETHEADERA_V1_SIZE sizeof(PROPSHEETHEADERA)

// Modal: a positive value when the sheet ended with OK or after a successful Apply, 0 when it was
// cancelled with nothing applied, -1 when it could not be made. Modeless: the sheet's window, or -1.
INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA lppsph);
HPROPSHEETPAGE WINAPI CreatePropertySheetPageA(LPCPROPSHEETPAGEA lppsp);
BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage);

// Notifications to pages: WM_NOTIFY with a PSHNOTIFY whose hwndFrom is the sheet. A page answers
// through the result of the message (DWLP_MSGRESULT for a dialog procedure).
#define PSN_FIRST (0U - 200U)
#define PSN_LAST (0U - 299U)
#define PSN_SETACTIVE (PSN_FIRST - 0) // 0 to accept the activation, -1 to refuse it
#define PSN_KILLACTIVE (PSN_FIRST - 1) // TRUE keeps the page, whose data is not valid
#define PSN_APPLY (PSN_FIRST - 2) // PSNRET_*; lParam TRUE for OK, FALSE for Apply
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9) // TRUE keeps the sheet open

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1 // the sheet stays open and shows this page
#define PSNRET_INVALID_NOCHANGEPAGE 2 // the sheet stays open on the page it shows

typedef struct _PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;

// Messages to the sheet
#define PSM_SETCURSEL (WM_USER + 101) // wParam index, or lParam a page handle
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104) // wParam the page's window: enables Apply
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108) // to every page with a window until one answers
#define PSM_UNCHANGED (WM_USER + 109) // wParam the page's window
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLEA (WM_USER + 111) // wParam 0 or PSH_PROPTITLE, lParam text or string id
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113) // wParam PSBTN_*
#define PSM_SETCURSELID (WM_USER + 114)
#define PSM_SETFINISHTEXTA (WM_USER + 115)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117) // lParam a MSG: TRUE when the sheet took it
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118) // null once the sheet has ended
#define PSM_INSERTPAGE (WM_USER + 119)
#define PSM_HWNDTOINDEX (WM_USER + 129)
#define PSM_INDEXTOHWND (WM_USER + 130)
#define PSM_PAGETOINDEX (WM_USER + 131)
#define PSM_INDEXTOPAGE (WM_USER + 132)
#define PSM_GETRESULT (WM_USER + 135)

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define PSBTN_MAX 6

#define ID_PSRESTARTWINDOWS 0x2
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)

// The message wrappers, as functions so that an unused answer is no warning.
static inline BOOL PropSheet_SetCurSel(HWND hDlg, HPROPSHEETPAGE hpage, int index)
{
    return (BOOL)SendMessageA(hDlg, PSM_SETCURSEL, (WPARAM)index, (LPARAM)hpage);
}
static inline BOOL PropSheet_Changed(HWND hDlg, HWND hwnd)
{
    return (BOOL)SendMessageA(hDlg, PSM_CHANGED, (WPARAM)hwnd, 0);
}
static inline void PropSheet_UnChanged(HWND hDlg, HWND hwnd)
{
    SendMessageA(hDlg, PSM_UNCHANGED, (WPARAM)hwnd, 0);
}
static inline LRESULT PropSheet_QuerySiblings(HWND hDlg, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(hDlg, PSM_QUERYSIBLINGS, wParam, lParam);
}
static inline BOOL PropSheet_Apply(HWND hDlg)
{
    return (BOOL)SendMessageA(hDlg, PSM_APPLY, 0, 0);
}
static inline void PropSheet_SetTitle(HWND hDlg, DWORD wStyle, LPCSTR lpszText)
{
    SendMessageA(hDlg, PSM_SETTITLEA, (WPARAM)wStyle, (LPARAM)lpszText);
}
static inline BOOL PropSheet_PressButton(HWND hDlg, int iButton)
{
    return PostMessageA(hDlg, PSM_PRESSBUTTON, (WPARAM)iButton, 0);
}
static inline HWND PropSheet_GetTabControl(HWND hDlg)
{
    return (HWND)SendMessageA(hDlg, PSM_GETTABCONTROL, 0, 0);
}
static inline BOOL PropSheet_IsDialogMessage(HWND hDlg, MSG* pMsg)
{
    return (BOOL)SendMessageA(hDlg, PSM_ISDIALOGMESSAGE, 0, (LPARAM)pMsg);
}
static inline HWND PropSheet_GetCurrentPageHwnd(HWND hDlg)
{
    return (HWND)SendMessageA(hDlg, PSM_GETCURRENTPAGEHWND, 0, 0);
}
static inline int PropSheet_HwndToIndex(HWND hDlg, HWND hwnd)
{
    return (int)SendMessageA(hDlg, PSM_HWNDTOINDEX, (WPARAM)hwnd, 0);
}
static inline HWND PropSheet_IndexToHwnd(HWND hDlg, int i)
{
    return (HWND)SendMessageA(hDlg, PSM_INDEXTOHWND, (WPARAM)i, 0);
}
static inline int PropSheet_GetResult(HWND hDlg)
{
    return (int)SendMessageA(hDlg, PSM_GETRESULT, 0, 0);
}
static inline void PropSheet_CancelToClose(HWND hDlg)
{
    SendMessageA(hDlg, PSM_CANCELTOCLOSE, 0, 0);
}

#ifdef __cplusplus
}
#endif

#define PROPSHEETPAGE PROPSHEETPAGEA
#define LPPROPSHEETPAGE LPPROPSHEETPAGEA
#define LPCPROPSHEETPAGE LPCPROPSHEETPAGEA
#define PROPSHEETHEADER PROPSHEETHEADERA
#define LPPROPSHEETHEADER LPPROPSHEETHEADERA
#define LPCPROPSHEETHEADER LPCPROPSHEETHEADERA
#define LPFNPSPCALLBACK LPFNPSPCALLBACKA
#define PropertySheet PropertySheetA
#define CreatePropertySheetPage CreatePropertySheetPageA
#define PSM_SETTITLE PSM_SETTITLEA
