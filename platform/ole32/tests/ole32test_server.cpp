// A hand-written in-process server for ole32's tests: one class whose objects answer IWidget, a
// static class factory, and counts that the tests read through its exports.
#include "widget.h"

#include "objbase.h"

namespace {

// {5E1A7F30-0B7D-4C0E-9A55-6F3D2C8B1E01}
constexpr CLSID kClsid = {0x5E1A7F30, 0x0B7D, 0x4C0E, {0x9A, 0x55, 0x6F, 0x3D, 0x2C, 0x8B, 0x1E, 0x01}};

LONG g_objects = 0;
LONG g_locks = 0;
LONG g_attaches = 0;

class Object : public IWidget {
public:
    Object() { InterlockedIncrement(&g_objects); }
    virtual ~Object() { InterlockedDecrement(&g_objects); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IWidget)
            return E_NOINTERFACE;
        *ppv = static_cast<IWidget*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG left = InterlockedDecrement(&m_refs);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }
    STDMETHODIMP Poke(LONG value) override { return value < 0 ? E_INVALIDARG : S_OK; }

private:
    LONG m_refs = 0;
};

class Factory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* object = new Object;
        object->AddRef();
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        if (lock)
            InterlockedIncrement(&g_locks);
        else
            InterlockedDecrement(&g_locks);
        return S_OK;
    }
};

Factory g_factory;

} // namespace

extern "C" WINEXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        InterlockedIncrement(&g_attaches);
    return TRUE;
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != kClsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" WINEXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

// How many times this copy of the module was attached, and how many of its objects live.
extern "C" WINEXPORT LONG Ole32TestAttaches()
{
    return g_attaches;
}

extern "C" WINEXPORT LONG Ole32TestObjects()
{
    return g_objects;
}
