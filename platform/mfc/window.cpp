// CWnd's core: the handle maps, attaching and subclassing, creation through the create hook, the
// framework's window procedure, message-map dispatch and message reflection.
#include "thread_state.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace afx {

bool IsCtlColorMessage(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

} // namespace afx

namespace {

// A CWnd that FromHandle made for a window with none of its own.
CWnd* NewTemporaryWindow(HWND hWnd)
{
    CWnd* window = new CWnd;
    window->m_hWnd = hWnd;
    return window;
}

LRESULT CALLBACK CreateHook(int code, WPARAM wParam, LPARAM lParam)
{
    afx::ThreadState& thread = afx::CurrentThread();
    if (code == HCBT_CREATEWND && thread.windowBeingCreated) {
        CWnd* window = thread.windowBeingCreated;
        thread.windowBeingCreated = nullptr;
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        // The object takes the window before its first message, WM_NCCREATE.
        if (window->Attach(hWnd)) {
            window->PreSubclassWindow();
            WNDPROC previous = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
            if (previous != &AfxWndProc)
                window->m_pfnSuper = previous;
        }
    }
    return ::CallNextHookEx(thread.createHook, code, wParam, lParam);
}

// A handler's exception is reported (unless the user was already told) and the message gets the
// result that keeps the window sane.
LRESULT HandleWindowProcException(CException* exception, HWND hWnd, UINT message)
{
    if (!exception->IsKindOf(RUNTIME_CLASS(CUserException))) {
        TCHAR text[512];
        if (!exception->GetErrorMessage(text, sizeof text))
            strcpy(text, "An unexpected error occurred.");
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    }
    exception->Delete();
    if (message == WM_CREATE)
        return -1;
    if (message == WM_PAINT)
        ::ValidateRect(hWnd, nullptr);
    return 0;
}

// A modal dialog that neither showed nor moved itself during WM_INITDIALOG is centred over its
// disabled owner, or over the screen.
void CenterAfterInitDialog(CWnd* window, const RECT& before, DWORD styleBefore)
{
    if (styleBefore & WS_VISIBLE)
        return;
    if (window->GetStyle() & (WS_VISIBLE | WS_CHILD))
        return;
    CRect after;
    window->GetWindowRect(&after);
    if (after.left != before.left || after.top != before.top)
        return;
    HWND owner = ::GetWindow(window->m_hWnd, GW_OWNER);
    if (owner && ::IsWindowEnabled(owner))
        return;
    window->CenterWindow();
}

} // namespace

CWnd::CWnd()
    : m_hWnd(nullptr)
    , m_nFlags(0)
    , m_nModalResult(0)
    , m_pfnSuper(nullptr)
{
}

CWnd::CWnd(HWND hWnd)
    : m_hWnd(hWnd)
    , m_nFlags(0)
    , m_nModalResult(0)
    , m_pfnSuper(nullptr)
{
}

CWnd::~CWnd()
{
    // Only a window attached to this object is destroyed with it; the stand-ins of HWND_TOP and a
    // detached object leave theirs alone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        CWnd::DestroyWindow();
}

// ---- Handle maps -------------------------------------------------------------------------------------

CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    afx::ThreadState& thread = afx::CurrentThread();
    if (CWnd* window = thread.windows.Lookup(hWnd))
        return window;
    CWnd* window = NewTemporaryWindow(hWnd);
    thread.windows.SetTemporary(hWnd, window);
    return window;
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    return afx::CurrentThread().windows.LookupPermanent(hWnd);
}

void PASCAL CWnd::DeleteTempMap()
{
    afx::ThreadState& thread = afx::CurrentThread();
    for (CWnd* window : thread.windows.TakeTemporaries()) {
        window->m_hWnd = nullptr;
        delete window;
    }
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
}

BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd)
        return FALSE;
    afx::ThreadState& thread = afx::CurrentThread();
    // One object per window: a second one cannot take it.
    if (thread.windows.LookupPermanent(hWndNew))
        return FALSE;
    m_hWnd = hWndNew;
    thread.windows.SetPermanent(hWndNew, this);
    InterlockedIncrement(&m_pModuleState->m_nLiveWindows);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (!hWnd)
        return nullptr;
    afx::ThreadState& thread = afx::CurrentThread();
    if (thread.windows.LookupPermanent(hWnd) == this) {
        thread.windows.RemovePermanent(hWnd, this);
        InterlockedDecrement(&m_pModuleState->m_nLiveWindows);
    }
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
    return hWnd;
}

// ---- Creation hook and window procedure --------------------------------------------------------------

void AFXAPI AfxHookWindowCreate(CWnd* pWnd)
{
    afx::ThreadState& thread = afx::CurrentThread();
    if (!thread.createHook)
        thread.createHook = ::SetWindowsHookExA(WH_CBT, &CreateHook, nullptr, GetCurrentThreadId());
    thread.windowBeingCreated = pWnd;
}

BOOL AFXAPI AfxUnhookWindowCreate()
{
    afx::ThreadState& thread = afx::CurrentThread();
    // The hook lives only around one creation: a hook left behind would outlive this library when
    // the module that loaded it is unloaded, and a second one installed after it would call itself.
    if (thread.createHook) {
        ::UnhookWindowsHookEx(thread.createHook);
        thread.createHook = nullptr;
    }
    if (thread.windowBeingCreated) {
        // The window was never made: nothing took the object.
        thread.windowBeingCreated = nullptr;
        return FALSE;
    }
    return TRUE;
}

WNDPROC AFXAPI AfxGetAfxWndProc()
{
    return &AfxWndProc;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_QUERYAFXWNDPROC)
        return 1;
    CWnd* window = CWnd::FromHandlePermanent(hWnd);
    if (!window)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(window, hWnd, nMsg, wParam, lParam);
}

namespace {

// The thread's record of the message being handled, for its length, on every way out.
class CurrentMessage {
public:
    CurrentMessage(afx::ThreadState& thread, const MSG& message)
        : m_thread(thread)
        , m_previous(thread.lastSentMsg)
    {
        m_thread.lastSentMsg = message;
        ++m_thread.windowProcDepth;
    }
    ~CurrentMessage()
    {
        --m_thread.windowProcDepth;
        m_thread.lastSentMsg = m_previous;
    }
    CurrentMessage(const CurrentMessage&) = delete;
    CurrentMessage& operator=(const CurrentMessage&) = delete;

private:
    afx::ThreadState& m_thread;
    MSG m_previous;
};

} // namespace

LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CurrentMessage current(afx::CurrentThread(), MSG {hWnd, nMsg, wParam, lParam, 0, {0, 0}});
    // The window's messages run in the module state of the code that made its object.
    AFX_MAINTAIN_STATE2 keep(pWnd->m_pModuleState);

    CRect rectBefore;
    DWORD styleBefore = 0;
    if (nMsg == WM_INITDIALOG) {
        ::GetWindowRect(hWnd, &rectBefore);
        styleBefore = static_cast<DWORD>(::GetWindowLongA(hWnd, GWL_STYLE));
    }

    try {
        LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
        if (nMsg == WM_INITDIALOG && ::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == pWnd)
            CenterAfterInitDialog(pWnd, rectBefore, styleBefore);
        return result;
    } catch (CException* exception) {
        return HandleWindowProcException(exception, hWnd, nMsg);
    }
}

// ---- Creating, subclassing, destroying ---------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    CREATESTRUCT cs {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }

    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
        cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // A window that failed before its first message never reached the object.
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
    CWnd* pParentWnd, UINT nID, void* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND hWnd = m_hWnd;
    // A subclassed window detaches itself in WM_NCDESTROY, after which PostNcDestroy may even have
    // deleted the object; any other one is detached here.
    bool detachesItself = FromHandlePermanent(hWnd) == this
        && reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == &AfxWndProc;
    BOOL result = ::DestroyWindow(hWnd);
    if (!detachesItself)
        Detach();
    return result;
}

void CWnd::PostNcDestroy() { }

void CWnd::PreSubclassWindow() { }

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (!previous) {
        // Not a window of ours to subclass (destroyed, or of another thread).
        Detach();
        return FALSE;
    }
    if (previous != &AfxWndProc)
        m_pfnSuper = previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND control = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    return Detach();
}

// ---- Dispatch ----------------------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        result = 1;
    } else if (message == WM_NOTIFY) {
        if (!lParam || !OnNotify(wParam, lParam, &result))
            return FALSE;
    } else {
        // Every WM_CTLCOLOR* has the one entry WM_CTLCOLOR.
        UINT key = afx::IsCtlColorMessage(message) ? WM_CTLCOLOR : message;
        const AFX_MSGMAP_ENTRY* entry = nullptr;
        for (const AFX_MSGMAP* map = GetMessageMap(); map && !entry;
             map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
            entry = AfxFindMessageEntry(map->lpEntries, key, 0, 0);
        if (!entry)
            return FALSE;
        AFX_MSGCALL call {message, wParam, lParam, 0, 0, nullptr};
        if (!entry->pfn(this, call, &result))
            return FALSE;
    }
    if (pResult)
        *pResult = result;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    const MSG& message = afx::CurrentThread().lastSentMsg;
    return DefWindowProc(message.message, message.wParam, message.lParam);
}

const MSG* PASCAL CWnd::GetCurrentMessage()
{
    return &afx::CurrentThread().lastSentMsg;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control) {
        // A menu item or an accelerator.
        code = CN_COMMAND;
    } else {
        // UpdateData is filling the controls: their notifications are not the user's.
        if (afx::CurrentThread().lockoutNotifyWindow == m_hWnd)
            return TRUE;
        if (ReflectLastMsg(control))
            return TRUE;
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, static_cast<int>(MAKELONG(code, WM_COMMAND)), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (afx::CurrentThread().lockoutNotifyWindow == m_hWnd)
        return TRUE;
    if (ReflectLastMsg(header->hwndFrom, pResult))
        return TRUE;
    AFX_NOTIFY notify {pResult, header};
    UINT nID = static_cast<UINT>(::GetDlgCtrlID(header->hwndFrom));
    return OnCmdMsg(nID, static_cast<int>(MAKELONG(header->code, WM_NOTIFY)), &notify, nullptr);
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* child = FromHandlePermanent(hWndChild);
    return child ? child->SendChildNotifyLastMsg(pResult) : FALSE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    const MSG message = afx::CurrentThread().lastSentMsg;
    return OnChildNotify(message.message, message.wParam, message.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND:
        if (CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND)),
                nullptr, nullptr)) {
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        LRESULT ignored = 0;
        AFX_NOTIFY notify {pResult ? pResult : &ignored, header};
        return CCmdTarget::OnCmdMsg(
            0, static_cast<int>(MAKELONG(header->code, WM_REFLECT_BASE + WM_NOTIFY)), &notify, nullptr);
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_PARENTNOTIFY:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
        return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    default:
        if (afx::IsCtlColorMessage(message)) {
            AFX_CTLCOLOR color {m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
            return CWnd::OnWndMsg(
                WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&color), pResult);
        }
        return FALSE;
    }
}

// ---- The handlers of CWnd's own map: each lets the child concerned answer first -------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_COMPAREITEM()
ON_WM_DELETEITEM()
ON_WM_CTLCOLOR()
ON_WM_PARENTNOTIFY()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT result = 0;
    if (pWnd && pWnd->SendChildNotifyLastMsg(&result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct->CtlType != ODT_MENU && ReflectLastMsg(lpDrawItemStruct->hwndItem))
        return;
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // The request names the control by its id only.
    if (lpMeasureItemStruct->CtlType != ODT_MENU) {
        CWnd* child = GetDescendantWindow(static_cast<int>(lpMeasureItemStruct->CtlID), TRUE);
        if (child && child->SendChildNotifyLastMsg())
            return;
    }
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
    LRESULT result = 0;
    if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &result))
        return static_cast<int>(result);
    return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
    if (ReflectLastMsg(lpDeleteItemStruct->hwndItem))
        return;
    Default();
}

void CWnd::OnParentNotify(UINT message, LPARAM lParam)
{
    // Creation and destruction name the child; the mouse events carry a point instead.
    if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY)
        && ReflectLastMsg(reinterpret_cast<HWND>(lParam)))
        return;
    Default();
}

void CWnd::OnNcDestroy()
{
    if (CWinThread* thread = AfxGetThread()) {
        if (thread->m_pMainWnd == this) {
            // The program ends with its main window; a DLL's application does not own the loop.
            if (!AfxGetModuleState()->m_bDLL)
                ::PostQuitMessage(0);
            thread->m_pMainWnd = nullptr;
        }
        if (thread->m_pActiveWnd == this)
            thread->m_pActiveWnd = nullptr;
    }
    LONG_PTR procedure = ::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC);
    Default();
    // Give the window its own procedure back unless someone subclassed it after us.
    if (m_pfnSuper && ::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == procedure)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    Detach();
    PostNcDestroy();
}

// Every other default handler passes the message on.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

// ---- Message loops ----------------------------------------------------------------------------------

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg)
{
    if (CWinThread* thread = AfxGetThread())
        return thread->PreTranslateMessage(pMsg);
    // Without an application: the windows from the target up to its top level.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        if (CWnd* window = CWnd::FromHandlePermanent(hWnd)) {
            if (window->PreTranslateMessage(pMsg))
                return TRUE;
        }
        if (!(::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD))
            break;
    }
    return FALSE;
}

BOOL AFXAPI AfxPumpMessage()
{
    if (CWinThread* thread = AfxGetThread())
        return thread->PumpMessage();
    MSG msg;
    if (!::GetMessageA(&msg, nullptr, 0, 0))
        return FALSE;
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

int CWnd::RunModalLoop(DWORD dwFlags)
{
    bool showWhenIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND parent = ::GetParent(m_hWnd);
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    LONG idleCount = 0;
    bool quit = false;

    while (ContinueModal()) {
        MSG msg;
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // The queue ran dry: show the dialog the first time, tell the owner, tidy up.
            if (showWhenIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showWhenIdle = false;
            }
            if (!(dwFlags & MLF_NOIDLEMSG) && parent && idleCount == 0)
                ::SendMessageA(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            if (!(dwFlags & MLF_NOKICKIDLE))
                SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, idleCount);
            ++idleCount;
            if (afx::CurrentThread().windowProcDepth == 0)
                CWnd::DeleteTempMap();
            if (!ContinueModal())
                break;
        }
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT ends every loop; put it back for the loop outside.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            quit = true;
            break;
        }
        if (msg.message != WM_PAINT && msg.message != WM_TIMER)
            idleCount = 0;
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return quit ? -1 : m_nModalResult;
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // Wakes the loop, which may be waiting for a message.
        PostMessage(WM_NULL);
    }
}
