// The entries of message maps. Included by afxwin.h.
//
// Each ON_ macro makes one AFX_MSGMAP_ENTRY whose function unpacks the message for the handler's
// signature and calls it on the object. The handler's signature is checked when the map is
// compiled: a handler of the wrong type does not build.
#pragma once

#ifndef __AFXWIN_H__
#error afxmsg_.h is included by afxwin.h
#endif

namespace AfxDetail {

// A CDC that borrows the DC for one call, without the temporary map.
class CBorrowedDC : public CDC {
public:
    explicit CBorrowedDC(HDC hDC) { m_hDC = m_hAttribDC = hDC; }
    ~CBorrowedDC() override { m_hDC = m_hAttribDC = nullptr; }
};

template <class C> inline C* Self(CCmdTarget* pTarget)
{
    return static_cast<C*>(pTarget);
}

// ---- Window messages
template <class C, auto pfn> BOOL Msg_v(CCmdTarget* p, const AFX_MSGCALL&, LRESULT* r)
{
    constexpr void (C::*f)() = pfn;
    (Self<C>(p)->*f)();
    *r = 0;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_Create(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr int (C::*f)(LPCREATESTRUCT) = pfn;
    *r = (Self<C>(p)->*f)(reinterpret_cast<LPCREATESTRUCT>(m.lParam));
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_Size(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(UINT, int, int) = pfn;
    (Self<C>(p)->*f)(static_cast<UINT>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam));
    *r = 0;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_Move(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(int, int) = pfn;
    (Self<C>(p)->*f)(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    *r = 0;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_CtlColor(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr HBRUSH (C::*f)(CDC*, CWnd*, UINT) = pfn;
    CBorrowedDC dc(reinterpret_cast<HDC>(m.wParam));
    HBRUSH brush = (Self<C>(p)->*f)(
        &dc, CWnd::FromHandle(reinterpret_cast<HWND>(m.lParam)), m.message - WM_CTLCOLORMSGBOX);
    *r = reinterpret_cast<LRESULT>(brush);
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_CtlColorReflect(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr HBRUSH (C::*f)(CDC*, UINT) = pfn;
    const AFX_CTLCOLOR* color = reinterpret_cast<const AFX_CTLCOLOR*>(m.lParam);
    CBorrowedDC dc(color->hDC);
    *r = reinterpret_cast<LRESULT>((Self<C>(p)->*f)(&dc, color->nCtlType));
    return TRUE;
}

// WM_DRAWITEM, WM_MEASUREITEM and WM_DELETEITEM answer TRUE when handled; WM_COMPAREITEM its order.
template <class C, auto pfn, class S> BOOL Msg_OwnerVoid(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(int, S*) = pfn;
    (Self<C>(p)->*f)(static_cast<int>(m.wParam), reinterpret_cast<S*>(m.lParam));
    *r = TRUE;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_CompareItem(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr int (C::*f)(int, LPCOMPAREITEMSTRUCT) = pfn;
    *r = (Self<C>(p)->*f)(static_cast<int>(m.wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(m.lParam));
    return TRUE;
}

template <class C, auto pfn, class S>
BOOL Msg_OwnerReflectVoid(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(S*) = pfn;
    (Self<C>(p)->*f)(reinterpret_cast<S*>(m.lParam));
    *r = TRUE;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_CompareItemReflect(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr int (C::*f)(LPCOMPAREITEMSTRUCT) = pfn;
    *r = (Self<C>(p)->*f)(reinterpret_cast<LPCOMPAREITEMSTRUCT>(m.lParam));
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_Mouse(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(UINT, CPoint) = pfn;
    (Self<C>(p)->*f)(static_cast<UINT>(m.wParam), CPoint(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)));
    *r = 0;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_Wheel(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr BOOL (C::*f)(UINT, short, CPoint) = pfn;
    *r = (Self<C>(p)->*f)(LOWORD(m.wParam), static_cast<short>(HIWORD(m.wParam)),
        CPoint(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)));
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_Key(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(UINT, UINT, UINT) = pfn;
    (Self<C>(p)->*f)(static_cast<UINT>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam));
    *r = 0;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_Focus(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(CWnd*) = pfn;
    (Self<C>(p)->*f)(CWnd::FromHandle(reinterpret_cast<HWND>(m.wParam)));
    *r = 0;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_Timer(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(UINT_PTR) = pfn;
    (Self<C>(p)->*f)(static_cast<UINT_PTR>(m.wParam));
    *r = 0;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_Message(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr LRESULT (C::*f)(WPARAM, LPARAM) = pfn;
    *r = (Self<C>(p)->*f)(m.wParam, m.lParam);
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_UintLparam(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(UINT, LPARAM) = pfn;
    (Self<C>(p)->*f)(static_cast<UINT>(m.wParam), m.lParam);
    *r = 0;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_EraseBkgnd(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr BOOL (C::*f)(CDC*) = pfn;
    CBorrowedDC dc(reinterpret_cast<HDC>(m.wParam));
    *r = (Self<C>(p)->*f)(&dc);
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_ShowWindow(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(BOOL, UINT) = pfn;
    (Self<C>(p)->*f)(static_cast<BOOL>(m.wParam), static_cast<UINT>(m.lParam));
    *r = 0;
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_GetDlgCode(CCmdTarget* p, const AFX_MSGCALL&, LRESULT* r)
{
    constexpr UINT (C::*f)() = pfn;
    *r = (Self<C>(p)->*f)();
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_SetCursor(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr BOOL (C::*f)(CWnd*, UINT, UINT) = pfn;
    *r = (Self<C>(p)->*f)(
        CWnd::FromHandle(reinterpret_cast<HWND>(m.wParam)), LOWORD(m.lParam), HIWORD(m.lParam));
    return TRUE;
}

template <class C, auto pfn> BOOL Msg_Activate(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(UINT, CWnd*, BOOL) = pfn;
    (Self<C>(p)->*f)(LOWORD(m.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(m.lParam)), HIWORD(m.wParam));
    *r = 0;
    return TRUE;
}

// ---- Commands and notifications
template <class C, auto pfn> BOOL Cmd_v(CCmdTarget* p, const AFX_MSGCALL&, LRESULT* r)
{
    constexpr void (C::*f)() = pfn;
    (Self<C>(p)->*f)();
    *r = 0;
    return TRUE;
}

// The _EX entries: a FALSE from the handler lets the command go on to the next handler.
template <class C, auto pfn> BOOL Cmd_b(CCmdTarget* p, const AFX_MSGCALL&, LRESULT* r)
{
    constexpr BOOL (C::*f)() = pfn;
    *r = 0;
    return (Self<C>(p)->*f)();
}

template <class C, auto pfn> BOOL Cmd_Range(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr void (C::*f)(UINT) = pfn;
    (Self<C>(p)->*f)(m.nID);
    *r = 0;
    return TRUE;
}

template <class C, auto pfn> BOOL Cmd_RangeEx(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT* r)
{
    constexpr BOOL (C::*f)(UINT) = pfn;
    *r = 0;
    return (Self<C>(p)->*f)(m.nID);
}

// WM_NOTIFY: the handler writes the notification's result.
template <class C, auto pfn> BOOL Cmd_Notify(CCmdTarget* p, const AFX_MSGCALL& m, LRESULT*)
{
    constexpr void (C::*f)(NMHDR*, LRESULT*) = pfn;
    AFX_NOTIFY* notify = static_cast<AFX_NOTIFY*>(m.pExtra);
    (Self<C>(p)->*f)(notify->pNMHDR, notify->pResult);
    return TRUE;
}

} // namespace AfxDetail

#define AFX_MSG_ENTRY(message, thunk, fn) {message, 0, 0, 0, &AfxDetail::thunk<ThisClass, &ThisClass::fn>},

// ---- Window messages
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, Msg_Create, OnCreate)
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, Msg_v, OnDestroy)
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, Msg_v, OnNcDestroy)
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, Msg_v, OnClose)
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, Msg_Size, OnSize)
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, Msg_Move, OnMove)
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, Msg_v, OnPaint)
#define ON_WM_ERASEBKGND() AFX_MSG_ENTRY(WM_ERASEBKGND, Msg_EraseBkgnd, OnEraseBkgnd)
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, Msg_ShowWindow, OnShowWindow)
#define ON_WM_CTLCOLOR() AFX_MSG_ENTRY(WM_CTLCOLOR, Msg_CtlColor, OnCtlColor)
#define ON_WM_DRAWITEM()                                                                                     \
    {WM_DRAWITEM, 0, 0, 0, &AfxDetail::Msg_OwnerVoid<ThisClass, &ThisClass::OnDrawItem, DRAWITEMSTRUCT>},
#define ON_WM_MEASUREITEM()                                                                                  \
    {WM_MEASUREITEM, 0, 0, 0,                                                                                \
        &AfxDetail::Msg_OwnerVoid<ThisClass, &ThisClass::OnMeasureItem, MEASUREITEMSTRUCT>},
#define ON_WM_COMPAREITEM() AFX_MSG_ENTRY(WM_COMPAREITEM, Msg_CompareItem, OnCompareItem)
#define ON_WM_DELETEITEM()                                                                                   \
    {WM_DELETEITEM, 0, 0, 0,                                                                                 \
        &AfxDetail::Msg_OwnerVoid<ThisClass, &ThisClass::OnDeleteItem, DELETEITEMSTRUCT>},
#define ON_WM_PARENTNOTIFY() AFX_MSG_ENTRY(WM_PARENTNOTIFY, Msg_UintLparam, OnParentNotify)
#define ON_WM_LBUTTONDOWN() AFX_MSG_ENTRY(WM_LBUTTONDOWN, Msg_Mouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MSG_ENTRY(WM_LBUTTONUP, Msg_Mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MSG_ENTRY(WM_LBUTTONDBLCLK, Msg_Mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MSG_ENTRY(WM_RBUTTONDOWN, Msg_Mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MSG_ENTRY(WM_RBUTTONUP, Msg_Mouse, OnRButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MSG_ENTRY(WM_MOUSEMOVE, Msg_Mouse, OnMouseMove)
#define ON_WM_MOUSEWHEEL() AFX_MSG_ENTRY(WM_MOUSEWHEEL, Msg_Wheel, OnMouseWheel)
#define ON_WM_KEYDOWN() AFX_MSG_ENTRY(WM_KEYDOWN, Msg_Key, OnKeyDown)
#define ON_WM_KEYUP() AFX_MSG_ENTRY(WM_KEYUP, Msg_Key, OnKeyUp)
#define ON_WM_CHAR() AFX_MSG_ENTRY(WM_CHAR, Msg_Key, OnChar)
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, Msg_Focus, OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, Msg_Focus, OnKillFocus)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, Msg_Timer, OnTimer)
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, Msg_GetDlgCode, OnGetDlgCode)
#define ON_WM_SETCURSOR() AFX_MSG_ENTRY(WM_SETCURSOR, Msg_SetCursor, OnSetCursor)
#define ON_WM_ACTIVATE() AFX_MSG_ENTRY(WM_ACTIVATE, Msg_Activate, OnActivate)
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, Msg_UintLparam, OnSysCommand)

// Any message, to LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                                       \
    {message, 0, 0, 0, &AfxDetail::Msg_Message<ThisClass, &ThisClass::memberFxn>},

// ---- Messages a parent reflects back to the child they concern
#define ON_WM_CTLCOLOR_REFLECT() AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, Msg_CtlColorReflect, CtlColor)
#define ON_WM_DRAWITEM_REFLECT()                                                                             \
    {WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0,                                                                 \
        &AfxDetail::Msg_OwnerReflectVoid<ThisClass, &ThisClass::DrawItem, DRAWITEMSTRUCT>},
#define ON_WM_MEASUREITEM_REFLECT()                                                                          \
    {WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0,                                                              \
        &AfxDetail::Msg_OwnerReflectVoid<ThisClass, &ThisClass::MeasureItem, MEASUREITEMSTRUCT>},
#define ON_WM_COMPAREITEM_REFLECT()                                                                          \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_COMPAREITEM, Msg_CompareItemReflect, CompareItem)
#define ON_WM_DELETEITEM_REFLECT()                                                                           \
    {WM_REFLECT_BASE + WM_DELETEITEM, 0, 0, 0,                                                               \
        &AfxDetail::Msg_OwnerReflectVoid<ThisClass, &ThisClass::DeleteItem, DELETEITEMSTRUCT>},
#define ON_WM_PARENTNOTIFY_REFLECT()                                                                         \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_PARENTNOTIFY, Msg_UintLparam, ParentNotify)
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                           \
    {WM_REFLECT_BASE + WM_COMMAND, (WORD)(wNotifyCode), 0, 0,                                                \
        &AfxDetail::Cmd_v<ThisClass, &ThisClass::memberFxn>},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                        \
    {WM_REFLECT_BASE + WM_COMMAND, (WORD)(wNotifyCode), 0, 0,                                                \
        &AfxDetail::Cmd_b<ThisClass, &ThisClass::memberFxn>},

// ---- Commands and control notifications
#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), &AfxDetail::Cmd_v<ThisClass, &ThisClass::memberFxn>},
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    {WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id),                                                         \
        &AfxDetail::Cmd_RangeEx<ThisClass, &ThisClass::memberFxn>},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(idLast),                                                     \
        &AfxDetail::Cmd_Range<ThisClass, &ThisClass::memberFxn>},
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    {WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(id),                                                \
        &AfxDetail::Cmd_v<ThisClass, &ThisClass::memberFxn>},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                 \
    {WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(idLast),                                            \
        &AfxDetail::Cmd_Range<ThisClass, &ThisClass::memberFxn>},

// WM_NOTIFY from the control id with the code, to void fn(NMHDR*, LRESULT*); reflected to the
// control itself with ON_NOTIFY_REFLECT.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                \
    {WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(id),                                            \
        &AfxDetail::Cmd_Notify<ThisClass, &ThisClass::memberFxn>},
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                            \
    {WM_REFLECT_BASE + WM_NOTIFY, (WORD)(int)(wNotifyCode), 0, 0,                                            \
        &AfxDetail::Cmd_Notify<ThisClass, &ThisClass::memberFxn>},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
