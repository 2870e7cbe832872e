// A small COM object with two interfaces and a counted reference, for tests of the COM support.
#pragma once

#include "oaidl.h"

struct IWidget : public IUnknown {
    // Fails with E_INVALIDARG for a negative value.
    STDMETHOD(Poke)(LONG value) PURE;
};
inline constexpr IID IID_IWidget
    = {0x6C0D5D5E, 0x3A51, 0x4C57, {0x9B, 0x1E, 0x45, 0x0B, 0x7A, 0x2D, 0x11, 0x90}};
KODRIN_DEFINE_UUIDOF(IWidget, IID_IWidget);

namespace kodrin::test {

class Widget : public IWidget, public IDispatch {
public:
    LONG refs = 1;
    LONG lastPoke = 0;
    // QueryInterface for this id fails with E_UNEXPECTED, as a broken object might.
    IID brokenIid = GUID_NULL;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == brokenIid)
            return E_UNEXPECTED;
        if (riid == IID_IUnknown || riid == IID_IWidget)
            *ppv = static_cast<IWidget*>(this);
        else if (riid == IID_IDispatch)
            *ppv = static_cast<IDispatch*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP Poke(LONG value) override
    {
        if (value < 0)
            return E_INVALIDARG;
        lastPoke = value;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    IWidget* widget() { return this; }
    IDispatch* dispatch() { return this; }
};

} // namespace kodrin::test
