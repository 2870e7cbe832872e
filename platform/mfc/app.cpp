// The thread and application objects, the application's title, its message boxes and wait
// cursor, window classes, and the entry of an MFC program.
#include "thread_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace afx {

CString ModuleTitle(HINSTANCE hInstance)
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(hInstance, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return CString();
    CString name(path);
    int separator = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    name = name.Mid(separator + 1);
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

void StepWaitCursor(int& count, HCURSOR& restore, int nCode)
{
    count += nCode;
    if (count > 0) {
        HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        if (nCode > 0 && count == 1)
            restore = previous;
        return;
    }
    count = 0;
    ::SetCursor(restore);
}

} // namespace afx

// ---- CWinThread ---------------------------------------------------------------------------------------

CWinThread::CWinThread()
    : m_pMainWnd(nullptr)
    , m_pActiveWnd(nullptr)
    , m_msgCur {}
{
}

CWinThread::~CWinThread() = default;

CWnd* CWinThread::GetMainWnd()
{
    return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

int CWinThread::Run()
{
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        while (idle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // The windows from the message's target up to its top level, each with a CWnd.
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

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    // Temporaries made by the messages just handled go now, when no handler can hold one.
    if (lCount == 0 && afx::CurrentThread().windowProcDepth == 0)
        CWnd::DeleteTempMap();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    return pMsg->message != WM_PAINT && pMsg->message != WM_TIMER;
}

// ---- CWinApp ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_hInstance(nullptr)
    , m_hPrevInstance(nullptr)
    , m_lpCmdLine(nullptr)
    , m_nCmdShow(SW_SHOWNORMAL)
    , m_pszAppName(nullptr)
    , m_pszExeName(nullptr)
    , m_nWaitCursorCount(0)
    , m_hcurWaitCursorRestore(nullptr)
    , m_pszOwnedAppName(nullptr)
{
    // A static application object is built before its module's DllMain runs: it belongs to the
    // module it lives in, whatever state is current.
    if (AFX_MODULE_STATE* own = AfxFindModuleState(this))
        m_pModuleState = own;
    m_pModuleState->m_pCurrentWinApp = this;
    if (lpszAppName) {
        m_pszOwnedAppName = strdup(lpszAppName);
        m_pszAppName = m_pszOwnedAppName;
        m_pModuleState->m_lpszCurrentAppName = m_pszAppName;
    }
}

CWinApp::~CWinApp()
{
    if (m_pModuleState->m_pCurrentWinApp == this)
        m_pModuleState->m_pCurrentWinApp = nullptr;
    if (m_pModuleState->m_lpszCurrentAppName == m_pszAppName)
        m_pModuleState->m_lpszCurrentAppName = nullptr;
    free(m_pszOwnedAppName);
    free(const_cast<LPTSTR>(m_pszExeName));
}

void CWinApp::SetInstance(HINSTANCE hInstance)
{
    m_hInstance = hInstance;
    CString title = afx::ModuleTitle(hInstance);
    if (!m_pszExeName)
        m_pszExeName = strdup(title);
    if (!m_pszAppName) {
        // The module's own title string wins over its file name.
        char text[256] = {};
        if (LoadStringA(hInstance, AFX_IDS_APP_TITLE, text, sizeof text) > 0)
            title = text;
        m_pszOwnedAppName = strdup(title);
        m_pszAppName = m_pszOwnedAppName;
    }
    m_pModuleState->m_lpszCurrentAppName = m_pszAppName;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

int CWinApp::Run()
{
    // A program whose InitInstance made no main window has nothing to wait for.
    if (!m_pMainWnd)
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    return CWinThread::OnIdle(lCount);
}

namespace {

// The common part of the application's message boxes: owner, title and the default icon.
int ShowMessageBox(LPCTSTR text, UINT type, LPCTSTR title)
{
    HWND top = nullptr;
    CWnd* owner = CWnd::GetSafeOwner(nullptr, &top);
    if ((type & MB_ICONMASK) == 0) {
        switch (type & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
        case MB_YESNO:
        case MB_YESNOCANCEL:
            type |= MB_ICONEXCLAMATION;
            break;
        default:
            break;
        }
    }
    int result = ::MessageBoxA(owner ? owner->m_hWnd : nullptr, text, title, type);
    if (top)
        ::EnableWindow(top, TRUE);
    return result;
}

CString CurrentTitle()
{
    if (LPCTSTR name = AfxGetAppName())
        return name;
    return afx::ModuleTitle(AfxGetInstanceHandle());
}

} // namespace

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    return ShowMessageBox(lpszPrompt, nType, m_pszAppName ? CString(m_pszAppName) : CurrentTitle());
}

void CWinApp::DoWaitCursor(int nCode)
{
    afx::StepWaitCursor(m_nWaitCursorCount, m_hcurWaitCursorRestore, nCode);
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    return ::LoadCursorA(AfxFindResourceHandle(lpszResourceName, RT_GROUP_CURSOR), lpszResourceName);
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    return ::LoadIconA(AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON), lpszResourceName);
}

void AFXAPI AfxDoWaitCursor(int nCode)
{
    if (CWinApp* app = AfxGetApp()) {
        app->DoWaitCursor(nCode);
        return;
    }
    afx::ThreadState& thread = afx::CurrentThread();
    afx::StepWaitCursor(thread.waitCursorCount, thread.waitCursorRestore, nCode);
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(lpszText, nType, nIDHelp);
    return ShowMessageBox(lpszText, nType, CurrentTitle());
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // Names are kept for the process's life: a class outlives the call that registered it.
    static std::mutex mutex;
    static auto* names = new std::set<std::string>;
    HINSTANCE instance = AfxGetInstanceHandle();
    char name[128];
    snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(instance), nClassStyle,
        static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));

    std::lock_guard lock(mutex);
    LPCTSTR kept = names->insert(name).first->c_str();
    WNDCLASSA existing {};
    if (::GetClassInfoA(instance, kept, &existing))
        return kept;
    WNDCLASSA wc {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = &::DefWindowProcA; // every window of the class is subclassed by its CWnd
    wc.hInstance = instance;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = kept;
    if (!::RegisterClassA(&wc))
        AfxThrowResourceException();
    return kept;
}

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    state->m_hCurrentInstanceHandle = hInstance;
    state->m_hCurrentResourceHandle = hInstance;
    if (CWinApp* app = state->m_pCurrentWinApp) {
        app->m_hPrevInstance = hPrevInstance;
        app->m_lpCmdLine = lpCmdLine;
        app->m_nCmdShow = nCmdShow;
        app->SetInstance(hInstance);
    }
    return TRUE;
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    CWinApp* app = AfxGetApp();
    if (!app || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow))
        return -1;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
