// The probe's module: its record, its two classes, and the four exports of an in-process server.
#include "ProbeAddIn.h"

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_ProbeAddIn, CProbeAddIn)
OBJECT_ENTRY(CLSID_RivalAddIn, CRivalAddIn)
END_OBJECT_MAP()

extern "C" WINEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // ATL gets the object map, the module handle and the type library id here, before any export
    // below uses _Module.
    if (reason == DLL_PROCESS_ATTACH)
        _Module.Init(ObjectMap, instance, &LIBID_StudioProbe);
    else if (reason == DLL_PROCESS_DETACH)
        _Module.Term();
    return TRUE;
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    // While an object or a server lock is still counted, S_FALSE keeps the DLL loaded, since its
    // code may yet be called.
    return _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return _Module.GetClassObject(rclsid, riid, ppv);
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllRegisterServer()
{
    // TRUE registers the type library along with the classes of the object map.
    return _Module.RegisterServer(TRUE);
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    return _Module.UnregisterServer();
}
