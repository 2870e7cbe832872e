// A module for regsvr's tests. Its registration entry points return the HRESULT named in hex by
// REGSVR_TEST_RESULT when that is set; otherwise they create or delete HKEY_CLASSES_ROOT\Kodrin.RegsvrTest.
#include "winreg.h"

#include <cstdlib>

namespace {

bool ForcedResult(HRESULT& hr)
{
    const char* text = std::getenv("REGSVR_TEST_RESULT");
    if (!text || !*text)
        return false;
    hr = static_cast<HRESULT>(std::strtoul(text, nullptr, 16));
    return true;
}

} // namespace

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllRegisterServer()
{
    HRESULT hr;
    if (ForcedResult(hr))
        return hr;
    HKEY key = nullptr;
    LONG res = RegCreateKeyA(HKEY_CLASSES_ROOT, "Kodrin.RegsvrTest", &key);
    if (res != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(res);
    RegCloseKey(key);
    return S_OK;
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    HRESULT hr;
    if (ForcedResult(hr))
        return hr;
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "Kodrin.RegsvrTest");
    return S_OK;
}
