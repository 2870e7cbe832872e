// The module around the add-in's objects: the application object, the class table and the four
// exports of an in-process COM server.
#include "stdafx.h"

#include "AddInApp.h"

#include "DSAddIn.h"
#include "res/resource.h"

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_DSAddIn, CDSAddIn)
END_OBJECT_MAP()

CAddInApp theApp;

CAddInApp::CAddInApp() = default;

BEGIN_MESSAGE_MAP(CAddInApp, CWinApp)
END_MESSAGE_MAP()

BOOL CAddInApp::InitInstance()
{
    _Module.Init(ObjectMap, m_hInstance);
    return CWinApp::InitInstance();
}

int CAddInApp::ExitInstance()
{
    _Module.Term();
    return CWinApp::ExitInstance();
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return _Module.GetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow(void)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return (AfxDllCanUnloadNow() == S_OK && _Module.GetLockCount() == 0) ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer(void)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    HRESULT result = _Module.RegisterServer(TRUE);
    if (FAILED(result))
        return result;

    // The IDE's add-in list shows the class key's "Description".
    CString clsidText;
    {
        LPOLESTR text = nullptr;
        StringFromCLSID(CLSID_DSAddIn, &text);
        clsidText = text;
        CoTaskMemFree(text);
    }
    HKEY classes = nullptr;
    LONG error = RegOpenKeyEx(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_ALL_ACCESS, &classes);
    if (error != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(error);
    HKEY classKey = nullptr;
    error = RegOpenKeyEx(classes, clsidText, 0, KEY_ALL_ACCESS, &classKey);
    RegCloseKey(classes);
    if (error != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(error);

    CString description;
    description.LoadString(IDS_KODRIN_DESCRIPTION);
    HKEY descriptionKey = nullptr;
    if (RegCreateKeyEx(classKey, "Description", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
            &descriptionKey, nullptr)
        == ERROR_SUCCESS) {
        RegSetValueEx(descriptionKey, nullptr, 0, REG_SZ,
            reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(description)),
            static_cast<DWORD>(description.GetLength() + 1));
        RegCloseKey(descriptionKey);
    }
    RegCloseKey(classKey);
    return S_OK;
}

STDAPI DllUnregisterServer(void)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    _Module.UnregisterServer();
    return S_OK;
}
