// The static part of the framework that every MFC DLL links: the module's own state and its
// DllMain. Each module gets its own copy, so its symbols stay inside the module (hidden), except
// DllMain, which the loader looks for.
#include <afxwin.h>

namespace {

AFX_MODULE_STATE g_moduleState(TRUE);

// Before any other constructor of the module, so that the module's static CWinApp finds its state;
// after every other destructor, for the same reason.
__attribute__((constructor(101))) void RegisterModuleState()
{
    AfxRegisterModuleState(&g_moduleState);
}

__attribute__((destructor(101))) void UnregisterModuleState()
{
    AfxUnregisterModuleState(&g_moduleState);
}

} // namespace

__attribute__((visibility("hidden"))) AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState()
{
    // A module linked to the program is never attached: it finds its handle by an address in it.
    if (!g_moduleState.m_hCurrentInstanceHandle) {
        HMODULE self = nullptr;
        if (GetModuleHandleExA(
                GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                reinterpret_cast<LPCSTR>(&g_moduleState), &self)) {
            g_moduleState.m_hCurrentInstanceHandle = self;
            if (!g_moduleState.m_hCurrentResourceHandle)
                g_moduleState.m_hCurrentResourceHandle = self;
        }
    }
    return &g_moduleState;
}

extern "C" WINEXPORT BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        return AfxDllProcessAttach(&g_moduleState, hInstance);
    if (dwReason == DLL_PROCESS_DETACH)
        AfxDllProcessDetach(&g_moduleState);
    return TRUE;
}
