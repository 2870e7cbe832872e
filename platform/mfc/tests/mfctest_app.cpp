// A small MFC DLL with an application object, for the module-state tests. Built three times: as
// itself, with a title string (mfctest_titled), and with an InitInstance that refuses
// (mfctest_refuses).
#include <afxwin.h>

#include "mfctest_probe.h"

namespace {

void Copy(char* target, size_t size, LPCTSTR text)
{
    lstrcpynA(target, text ? text : "", static_cast<int>(size));
}

bool InOwnState(const CWinApp& app)
{
    return AfxGetModuleState() == AfxGetStaticModuleState()
        && app.m_pModuleState == AfxGetStaticModuleState();
}

class CTestApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        MfcTestAppRecord& record = *MfcTestRecord(MFCTEST_NAME);
        ++record.initCalls;
        record.initInOwnState = InOwnState(*this);
        record.instance = m_hInstance;
        record.currentInstance = AfxGetInstanceHandle();
        record.resourceHandle = AfxGetResourceHandle();
        Copy(record.appName, sizeof record.appName, AfxGetAppName());
        CString loaded;
        loaded.LoadString(1);
        Copy(record.loadedString, sizeof record.loadedString, loaded);
#ifdef MFCTEST_REFUSE
        return FALSE;
#else
        return CWinApp::InitInstance();
#endif
    }

    int ExitInstance() override
    {
        MfcTestAppRecord& record = *MfcTestRecord(MFCTEST_NAME);
        ++record.exitCalls;
        record.exitInOwnState = InOwnState(*this);
        return CWinApp::ExitInstance();
    }
};

CTestApp theApp;

CWnd* g_window = nullptr;

} // namespace

extern "C" WINEXPORT AFX_MODULE_STATE* MfcTestStaticState()
{
    return AfxGetStaticModuleState();
}

extern "C" WINEXPORT BOOL MfcTestLoadString(UINT id, char* buffer, int size)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString text;
    if (!text.LoadString(id))
        return FALSE;
    lstrcpynA(buffer, text, size);
    return TRUE;
}

// Leaves by an exception while the module's state is current.
extern "C" WINEXPORT void MfcTestThrowInOwnState()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    AfxThrowUserException();
}

extern "C" WINEXPORT HRESULT MfcTestCanUnloadNow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllCanUnloadNow();
}

// A window of the module's own CWnd, kept until MfcTestCloseWindow.
extern "C" WINEXPORT BOOL MfcTestOpenWindow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    g_window = new CWnd;
    return g_window->CreateEx(
        0, AfxRegisterWndClass(0), "module window", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr);
}

extern "C" WINEXPORT void MfcTestCloseWindow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    g_window->DestroyWindow();
    delete g_window;
    g_window = nullptr;
}

extern "C" WINEXPORT int MfcTestMessageBox(LPCTSTR text)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxMessageBox(text, MB_OKCANCEL);
}

// Runs the module's own dialog 200 from the module's resources.
extern "C" WINEXPORT INT_PTR MfcTestRunDialog()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialog dialog(200);
    return dialog.DoModal();
}

// Marked for export like the others, but not named in the module's list: it must stay inside.
extern "C" WINEXPORT int MfcTestHidden()
{
    return 1;
}
