// The test server's module: its record, its class table, and the four exports of an in-process
// server.
#include "Calculator.h"

// ATL's own templates refer to the module by this exact name, so it has to stay a global called
// _Module.
CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_Calculator, CCalculator)
END_OBJECT_MAP()

extern "C" WINEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // Init has to run before the exports below use _Module, as it hands over the class table.
    if (reason == DLL_PROCESS_ATTACH)
        _Module.Init(ObjectMap, instance, &LIBID_KodrinTestServer);
    else if (reason == DLL_PROCESS_DETACH)
        _Module.Term();
    return TRUE;
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    // S_FALSE keeps the DLL loaded while objects or locks remain.
    return _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return _Module.GetClassObject(rclsid, riid, ppv);
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllRegisterServer()
{
    return _Module.RegisterServer(TRUE);
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    return _Module.UnregisterServer();
}
