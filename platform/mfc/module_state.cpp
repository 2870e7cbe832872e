// Module states: the program's, each DLL's (registered by its static part), the current one of each
// thread, and the DLL entry's start and stop of the module's application.
#include "thread_state.h"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <mutex>

namespace {

AFX_MODULE_STATE g_appModuleState(FALSE);

struct RegisteredModule {
    AFX_MODULE_STATE* state;
    const void* base; // the module's load address
};

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<RegisteredModule>& Registry()
{
    // A plain static: the modules that register here depend on this library, so their destructors
    // (which unregister) run before it goes; a leaked one would be lost each time MFC is unloaded.
    static std::vector<RegisteredModule> modules;
    return modules;
}

const void* ModuleBase(const void* address)
{
    Dl_info info {};
    if (!dladdr(address, &info))
        return nullptr;
    return info.dli_fbase;
}

pthread_key_t g_threadKey;
pthread_once_t g_threadKeyOnce = PTHREAD_ONCE_INIT;
thread_local afx::ThreadState* t_threadState = nullptr;

// A thread that ends takes its temporaries with it; the main thread's state is kept to the end.
void DestroyThreadState(void* pointer)
{
    auto* state = static_cast<afx::ThreadState*>(pointer);
    t_threadState = state;
    CWnd::DeleteTempMap();
    t_threadState = nullptr;
    delete state;
}

void CreateThreadKey()
{
    pthread_key_create(&g_threadKey, DestroyThreadState);
}

// CString::LoadString and the rest of the core load from the current module's resources.
HINSTANCE CurrentResourceHandle()
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    return state->m_hCurrentResourceHandle ? state->m_hCurrentResourceHandle
                                           : state->m_hCurrentInstanceHandle;
}

struct InstallResourceProvider {
    InstallResourceProvider() { AfxSetResourceHandleProvider(&CurrentResourceHandle); }
} g_installResourceProvider;

} // namespace

namespace afx {

ThreadState& CurrentThread()
{
    if (!t_threadState) {
        pthread_once(&g_threadKeyOnce, CreateThreadKey);
        t_threadState = new ThreadState;
        pthread_setspecific(g_threadKey, t_threadState);
    }
    return *t_threadState;
}

} // namespace afx

AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState()
{
    // Filled on first use: the program's handle is there from the start.
    if (!g_appModuleState.m_hCurrentInstanceHandle) {
        HINSTANCE program = GetModuleHandleA(nullptr);
        g_appModuleState.m_hCurrentInstanceHandle = program;
        if (!g_appModuleState.m_hCurrentResourceHandle)
            g_appModuleState.m_hCurrentResourceHandle = program;
    }
    return &g_appModuleState;
}

AFX_MODULE_STATE* AFXAPI AfxGetModuleState()
{
    AFX_MODULE_STATE* state = afx::CurrentThread().moduleState;
    return state ? state : AfxGetAppModuleState();
}

AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNewState)
{
    afx::ThreadState& thread = afx::CurrentThread();
    AFX_MODULE_STATE* previous = thread.moduleState;
    thread.moduleState = pNewState;
    return previous;
}

void AFXAPI AfxRegisterModuleState(AFX_MODULE_STATE* pModuleState)
{
    const void* base = ModuleBase(pModuleState);
    std::lock_guard lock(RegistryMutex());
    Registry().push_back({pModuleState, base});
}

void AFXAPI AfxUnregisterModuleState(AFX_MODULE_STATE* pModuleState)
{
    std::lock_guard lock(RegistryMutex());
    auto& modules = Registry();
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                      [&](const RegisteredModule& m) { return m.state == pModuleState; }),
        modules.end());
}

AFX_MODULE_STATE* AFXAPI AfxFindModuleState(const void* pAddressInModule)
{
    const void* base = ModuleBase(pAddressInModule);
    if (!base)
        return nullptr;
    std::lock_guard lock(RegistryMutex());
    for (const RegisteredModule& module : Registry()) {
        if (module.base == base)
            return module.state;
    }
    return nullptr;
}

BOOL AFXAPI AfxDllProcessAttach(AFX_MODULE_STATE* pModuleState, HINSTANCE hInstance)
{
    pModuleState->m_hCurrentInstanceHandle = hInstance;
    pModuleState->m_hCurrentResourceHandle = hInstance;
    AFX_MAINTAIN_STATE2 keep(pModuleState);
    CWinApp* app = pModuleState->m_pCurrentWinApp;
    if (!app)
        return TRUE;
    app->SetInstance(hInstance);
    // Nothing may escape into the loader: an exception fails the load like a FALSE.
    BOOL started = FALSE;
    try {
        started = app->InitInstance();
    } catch (CException* exception) {
        exception->Delete();
    } catch (...) {
    }
    if (!started) {
        try {
            app->ExitInstance();
        } catch (CException* exception) {
            exception->Delete();
        } catch (...) {
        }
        return FALSE;
    }
    pModuleState->m_bInitInstanceDone = TRUE;
    return TRUE;
}

void AFXAPI AfxDllProcessDetach(AFX_MODULE_STATE* pModuleState)
{
    if (!pModuleState->m_bInitInstanceDone)
        return;
    pModuleState->m_bInitInstanceDone = FALSE;
    AFX_MAINTAIN_STATE2 keep(pModuleState);
    if (CWinApp* app = pModuleState->m_pCurrentWinApp) {
        try {
            app->ExitInstance();
        } catch (CException* exception) {
            exception->Delete();
        } catch (...) {
        }
    }
}

CWinApp* AFXAPI AfxGetApp()
{
    return AfxGetModuleState()->m_pCurrentWinApp;
}

CWinThread* AFXAPI AfxGetThread()
{
    return AfxGetApp();
}

CWnd* AFXAPI AfxGetMainWnd()
{
    CWinThread* thread = AfxGetThread();
    return thread ? thread->GetMainWnd() : nullptr;
}

LPCTSTR AFXAPI AfxGetAppName()
{
    return AfxGetModuleState()->m_lpszCurrentAppName;
}

HINSTANCE AFXAPI AfxGetInstanceHandle()
{
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}

void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource)
{
    AfxGetModuleState()->m_hCurrentResourceHandle = hInstResource;
}

HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType)
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    HINSTANCE resources = AfxGetResourceHandle();
    if (FindResourceA(resources, lpszName, lpszType))
        return resources;
    if (state->m_hCurrentInstanceHandle && FindResourceA(state->m_hCurrentInstanceHandle, lpszName, lpszType))
        return state->m_hCurrentInstanceHandle;
    return resources;
}

HRESULT AFXAPI AfxDllCanUnloadNow()
{
    return AfxGetModuleState()->m_nLiveWindows == 0 ? S_OK : S_FALSE;
}
