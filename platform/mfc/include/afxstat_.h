// Module state: which module's application, instance and resources the framework is working for.
// Included by afxwin.h.
//
// Every MFC module (the program and each DLL that links the static part, mfc_module) has its own
// AFX_MODULE_STATE. Each thread has a current one; code that enters a DLL from outside switches to
// the DLL's own for the length of the call:
//
//     STDAPI DllRegisterServer() { AFX_MANAGE_STATE(AfxGetStaticModuleState()); ... }
//
// A thread that never switched works in the program's state.
#pragma once

#ifndef __AFXWIN_H__
#error afxstat_.h is included by afxwin.h
#endif

class CWinApp;

class AFX_MODULE_STATE {
public:
    // Constant-initialised, so that a module's state exists before any of its constructors runs.
    constexpr explicit AFX_MODULE_STATE(BOOL bDLL)
        : m_bDLL(bDLL)
    {
    }
    AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
    AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;

    CWinApp* m_pCurrentWinApp = nullptr;
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    LPCTSTR m_lpszCurrentAppName = nullptr;
    BOOL m_bDLL;
    // Set once InitInstance has succeeded, so that only then does detaching call ExitInstance.
    BOOL m_bInitInstanceDone = FALSE;
    // Windows still attached to CWnd objects made while this state was current: each can call the
    // module's code, so the module must stay loaded.
    LONG m_nLiveWindows = 0;
};

AFX_MODULE_STATE* AFXAPI AfxGetModuleState();
// The program's state: where a thread works until it switches.
AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState();
// This module's own state; every module that links mfc_module has its own copy of this function.
AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState();
// Makes the state current on this thread and returns the one it replaces (null: the program's).
AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNewState);

// Makes a module state current for its lifetime and restores the previous one on every way out of
// the scope, exceptions included.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pModuleState)
        : m_pPrevModuleState(AfxSetModuleState(pModuleState))
    {
    }
    ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_pPrevModuleState); }
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

protected:
    AFX_MODULE_STATE* m_pPrevModuleState;
};

class AFX_MAINTAIN_STATE : public AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pModuleState)
        : AFX_MAINTAIN_STATE2(pModuleState)
    {
    }
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p);

// ---- For the static part (mfc_module) ------------------------------------------------------------------
// A module's state is registered while the module is mapped, so that the module's static CWinApp,
// constructed before DllMain runs, finds the state of the module it lives in.
void AFXAPI AfxRegisterModuleState(AFX_MODULE_STATE* pModuleState);
void AFXAPI AfxUnregisterModuleState(AFX_MODULE_STATE* pModuleState);
// The registered state of the module that holds the address, or null.
AFX_MODULE_STATE* AFXAPI AfxFindModuleState(const void* pAddressInModule);
// DLL_PROCESS_ATTACH: fills the state and runs the module's InitInstance in it (ExitInstance, and
// FALSE, when that fails). DLL_PROCESS_DETACH: ExitInstance, when InitInstance had succeeded.
BOOL AFXAPI AfxDllProcessAttach(AFX_MODULE_STATE* pModuleState, HINSTANCE hInstance);
void AFXAPI AfxDllProcessDetach(AFX_MODULE_STATE* pModuleState);
