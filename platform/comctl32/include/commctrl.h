// comctl32: the common controls. Of them the tab control (as far as property sheets need it) and
// tooltips are built.
#pragma once

#include "windef.h"
#include "winuser.h"

#include "prsht.h"

#ifdef __cplusplus
extern "C" {
#endif

// The classes register when the module loads; these only say so.
typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_USEREX_CLASSES 0x00000200
#define ICC_COOL_CLASSES 0x00000400
#define ICC_INTERNET_CLASSES 0x00000800
#define ICC_PAGESCROLLER_CLASS 0x00001000
#define ICC_NATIVEFNTCTL_CLASS 0x00002000
#define ICC_STANDARD_CLASSES 0x00004000
#define ICC_LINK_CLASS 0x00008000

void WINAPI InitCommonControls(void);
// FALSE when the structure's size is wrong.
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

// ---- Notifications common to the controls ---------------------------------------------------------
#define NM_FIRST (0U - 0U)
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

// ---- Tooltips -----------------------------------------------------------------------------------
// A small window with a line of text that shows when the pointer rests on a tool (a window, or a
// rectangle of one) and goes when it leaves, when a button is pressed, or after a while. The tool's
// window hands the tooltip its mouse messages with TTM_RELAYEVENT, or the tooltip takes them itself
// when the tool is added with TTF_SUBCLASS. Text given as LPSTR_TEXTCALLBACK is asked of the tool's
// window with TTN_GETDISPINFO each time the tip shows. The window's text is the tip's while it shows.
#define TOOLTIPS_CLASSA "tooltips_class32"
#define TOOLTIPS_CLASS TOOLTIPS_CLASSA

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02

#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_SUBCLASS 0x0010
#define TTF_TRANSPARENT 0x0100

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_POP (WM_USER + 28)
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTA
#define TTM_GETTEXT TTM_GETTEXTA
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTA

#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_GETDISPINFO TTN_GETDISPINFOA

#define LPSTR_TEXTCALLBACKA ((LPSTR)(LONG_PTR)-1)
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA

typedef struct tagTOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd; // the window the tool belongs to, which gets its notifications
    UINT_PTR uId; // the tool's own window with TTF_IDISHWND, else the owner's number for it
    RECT rect; // in hwnd's client coordinates, without TTF_IDISHWND
    HINSTANCE hinst;
    LPSTR lpszText; // text, a string id of hinst, or LPSTR_TEXTCALLBACK
    LPARAM lParam;
} TOOLINFOA, *LPTOOLINFOA;
typedef TOOLINFOA TTTOOLINFOA;
#define TOOLINFO TOOLINFOA
#define LPTOOLINFO LPTOOLINFOA

typedef struct tagNMTTDISPINFOA {
    NMHDR hdr; // idFrom is the tool's uId
    LPSTR lpszText; // points at szText, or at text of the tool's owner that outlives the call
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFOA, *LPNMTTDISPINFOA;
#define NMTTDISPINFO NMTTDISPINFOA

// ---- Tab control ----------------------------------------------------------------------------------
// One row of tabs over a raised body, in the classic look. The selected tab stands out and joins the
// body; the arrow keys move the selection while the control has the focus. A click or a key that
// changes the selection sends TCN_SELCHANGING (a nonzero answer keeps the old tab) and then
// TCN_SELCHANGE to the parent; TCM_SETCURSEL sends neither. Of the TCS_ styles only
// TCS_FOCUSONBUTTONDOWN and TCS_FOCUSNEVER are served; images and tooltips are not.
#define WC_TABCONTROLA "SysTabControl32"
#define WC_TABCONTROL WC_TABCONTROLA

#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_REMOVEIMAGE (TCM_FIRST + 42)
#define TCM_SETPADDING (TCM_FIRST + 43)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETTOOLTIPS (TCM_FIRST + 45)
#define TCM_SETTOOLTIPS (TCM_FIRST + 46)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_SETMINTABWIDTH (TCM_FIRST + 49)
#define TCM_DESELECTALL (TCM_FIRST + 50)

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

typedef struct tagTCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEMA, *LPTCITEMA;
#define TC_ITEMA TCITEMA

#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

typedef struct tagTCHITTESTINFO {
    POINT pt;
    UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;

#define TCN_FIRST (0U - 550U)
#define TCN_LAST (0U - 580U)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

static inline int TabCtrl_GetItemCount(HWND hwnd)
{
    return (int)SendMessageA(hwnd, TCM_GETITEMCOUNT, 0, 0);
}
static inline BOOL TabCtrl_GetItem(HWND hwnd, int iItem, TCITEMA* pitem)
{
    return (BOOL)SendMessageA(hwnd, TCM_GETITEMA, (WPARAM)iItem, (LPARAM)pitem);
}
static inline BOOL TabCtrl_SetItem(HWND hwnd, int iItem, const TCITEMA* pitem)
{
    return (BOOL)SendMessageA(hwnd, TCM_SETITEMA, (WPARAM)iItem, (LPARAM)pitem);
}
static inline int TabCtrl_InsertItem(HWND hwnd, int iItem, const TCITEMA* pitem)
{
    return (int)SendMessageA(hwnd, TCM_INSERTITEMA, (WPARAM)iItem, (LPARAM)pitem);
}
static inline BOOL TabCtrl_DeleteItem(HWND hwnd, int i)
{
    return (BOOL)SendMessageA(hwnd, TCM_DELETEITEM, (WPARAM)i, 0);
}
static inline BOOL TabCtrl_DeleteAllItems(HWND hwnd)
{
    return (BOOL)SendMessageA(hwnd, TCM_DELETEALLITEMS, 0, 0);
}
static inline BOOL TabCtrl_GetItemRect(HWND hwnd, int i, RECT* prc)
{
    return (BOOL)SendMessageA(hwnd, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)prc);
}
static inline int TabCtrl_GetCurSel(HWND hwnd)
{
    return (int)SendMessageA(hwnd, TCM_GETCURSEL, 0, 0);
}
static inline int TabCtrl_SetCurSel(HWND hwnd, int i)
{
    return (int)SendMessageA(hwnd, TCM_SETCURSEL, (WPARAM)i, 0);
}
static inline int TabCtrl_HitTest(HWND hwnd, TCHITTESTINFO* pinfo)
{
    return (int)SendMessageA(hwnd, TCM_HITTEST, 0, (LPARAM)pinfo);
}
static inline void TabCtrl_AdjustRect(HWND hwnd, BOOL bLarger, RECT* prc)
{
    SendMessageA(hwnd, TCM_ADJUSTRECT, (WPARAM)bLarger, (LPARAM)prc);
}
static inline void TabCtrl_SetPadding(HWND hwnd, int cx, int cy)
{
    SendMessageA(hwnd, TCM_SETPADDING, 0, MAKELPARAM(cx, cy));
}
static inline int TabCtrl_GetRowCount(HWND hwnd)
{
    return (int)SendMessageA(hwnd, TCM_GETROWCOUNT, 0, 0);
}
static inline int TabCtrl_GetCurFocus(HWND hwnd)
{
    return (int)SendMessageA(hwnd, TCM_GETCURFOCUS, 0, 0);
}
static inline void TabCtrl_SetCurFocus(HWND hwnd, int i)
{
    SendMessageA(hwnd, TCM_SETCURFOCUS, (WPARAM)i, 0);
}
static inline int TabCtrl_SetMinTabWidth(HWND hwnd, int x)
{
    return (int)SendMessageA(hwnd, TCM_SETMINTABWIDTH, 0, x);
}

#ifdef __cplusplus
}
#endif

#define TCITEM TCITEMA
#define LPTCITEM LPTCITEMA
#define TC_ITEM TC_ITEMA
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEM TCM_SETITEMA
#define TCM_INSERTITEM TCM_INSERTITEMA
