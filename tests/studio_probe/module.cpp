// The probe's module: its record, its two classes, and the four exports of an in-process server.
#include "ProbeAddIn.h"

#include <string>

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

// The probe writes a "Description" under its class key, as add-ins do for the IDE's list of them;
// the rival writes none, and is listed only once the studio's settings name it.
extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllRegisterServer()
{
    HRESULT hr = _Module.RegisterServer(TRUE);
    if (FAILED(hr))
        return hr;
    LPOLESTR clsid = nullptr;
    StringFromCLSID(CLSID_ProbeAddIn, &clsid);
    std::string key = "CLSID\\";
    for (const OLECHAR* c = clsid; c && *c; ++c)
        key += static_cast<char>(*c);
    CoTaskMemFree(clsid);
    key += "\\Description";
    HKEY description = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
            nullptr, &description, nullptr)
        == ERROR_SUCCESS) {
        const char text[] = "Studio Probe Add-in";
        RegSetValueExA(description, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
        RegCloseKey(description);
    }
    return S_OK;
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    return _Module.UnregisterServer();
}
