// DispGetIDsOfNames, DispInvoke and CreateStdDispatch: IDispatch made from type information.
#include "com_ref.h"
#include "oleauto.h"

#include <atomic>
#include <new>

namespace {

// The standard dispatch object. Its IUnknown counts its own references; its IDispatch belongs to
// the outer object, as an aggregated object's interfaces do.
class StdDispatch final : public IUnknown {
public:
    StdDispatch(IUnknown* outer, void* instance, ITypeInfo* info)
        : m_dispatch(*this)
        , m_outer(outer)
        , m_instance(instance)
        , m_info(info)
    {
        m_info->AddRef();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (riid == IID_IDispatch) {
            *ppv = &m_dispatch;
            m_dispatch.AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }

private:
    ~StdDispatch() { m_info->Release(); }

    class Dispatch final : public IDispatch {
    public:
        explicit Dispatch(StdDispatch& owner)
            : m_owner(owner)
        {
        }
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
        {
            return Outer()->QueryInterface(riid, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return Outer()->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return Outer()->Release(); }
        STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
        {
            if (!pctinfo)
                return E_INVALIDARG;
            *pctinfo = 1;
            return S_OK;
        }
        STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override
        {
            if (!ppTInfo)
                return E_INVALIDARG;
            *ppTInfo = nullptr;
            if (iTInfo != 0)
                return DISP_E_BADINDEX;
            *ppTInfo = m_owner.m_info;
            m_owner.m_info->AddRef();
            return S_OK;
        }
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
        {
            return DispGetIDsOfNames(m_owner.m_info, rgszNames, cNames, rgDispId);
        }
        STDMETHODIMP Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
            VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override
        {
            return DispInvoke(m_owner.m_instance, m_owner.m_info, dispIdMember, wFlags, pDispParams,
                pVarResult, pExcepInfo, puArgErr);
        }

    private:
        IUnknown* Outer() const { return m_owner.m_outer; }
        StdDispatch& m_owner;
    };

    std::atomic<LONG> m_refs {1};
    Dispatch m_dispatch;
    IUnknown* m_outer; // not counted: the outer object holds us
    void* m_instance;
    ITypeInfo* m_info;
};

} // namespace

HRESULT WINAPI DispGetIDsOfNames(ITypeInfo* ptinfo, LPOLESTR* rgszNames, UINT cNames, DISPID* rgdispid)
{
    if (!ptinfo)
        return E_INVALIDARG;
    return ptinfo->GetIDsOfNames(rgszNames, cNames, rgdispid);
}

HRESULT WINAPI DispInvoke(void* _this, ITypeInfo* ptinfo, DISPID dispidMember, WORD wFlags,
    DISPPARAMS* pparams, VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr)
{
    if (!ptinfo)
        return E_INVALIDARG;
    return ptinfo->Invoke(_this, dispidMember, wFlags, pparams, pvarResult, pexcepinfo, puArgErr);
}

HRESULT WINAPI CreateStdDispatch(
    IUnknown* punkOuter, void* pvThis, ITypeInfo* ptinfo, IUnknown** ppunkStdDisp)
{
    if (!ppunkStdDisp)
        return E_INVALIDARG;
    *ppunkStdDisp = nullptr;
    if (!punkOuter || !pvThis || !ptinfo)
        return E_INVALIDARG;
    StdDispatch* created = new (std::nothrow) StdDispatch(punkOuter, pvThis, ptinfo);
    if (!created)
        return E_OUTOFMEMORY;
    *ppunkStdDisp = created;
    return S_OK;
}
