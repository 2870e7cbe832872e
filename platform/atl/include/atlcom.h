// ATL 3.0's COM objects: the object root and the COM map, CComObject and its kin, creators and the
// class factory, CComCoClass with its registration, IDispatchImpl over a registered type library, and
// connection points.
//
// Include atlbase.h and declare the module record (extern CComModule _Module;) first.
#pragma once

#include "atlbase.h"

#include <memory>
#include <vector>

// ---- The COM map -----------------------------------------------------------------------------------

#define _ATL_SIMPLEMAPENTRY ((_ATL_CREATORARGFUNC*)1)
#define _ATL_PACKING 8
// Offset of the base class subobject within the derived class.
#define offsetofclass(base, derived)                                                                         \
    (reinterpret_cast<DWORD_PTR>(static_cast<base*>(reinterpret_cast<derived*>(_ATL_PACKING))) - _ATL_PACKING)

typedef HRESULT(WINAPI _ATL_CREATORARGFUNC)(void* pv, REFIID riid, LPVOID* ppv, DWORD_PTR dw);

struct _ATL_INTMAP_ENTRY {
    const IID* piid; // null ends the map
    DWORD_PTR dw; // offset of the interface in the object
    _ATL_CREATORARGFUNC* pFunc;
};

// QueryInterface by COM's rules over a COM map: E_POINTER for a null out pointer; IUnknown is the first
// entry's interface, so every interface of the object gives the same IUnknown; E_NOINTERFACE when the
// map does not list the id.
inline HRESULT WINAPI AtlInternalQueryInterface(
    void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (!pThis || !pEntries || !pEntries->piid)
        return E_NOINTERFACE;
    const _ATL_INTMAP_ENTRY* found = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
        found = pEntries;
    } else {
        for (const _ATL_INTMAP_ENTRY* entry = pEntries; entry->piid; ++entry) {
            if (entry->pFunc == _ATL_SIMPLEMAPENTRY && IsEqualIID(iid, *entry->piid)) {
                found = entry;
                break;
            }
        }
    }
    if (!found)
        return E_NOINTERFACE;
    auto* unknown = reinterpret_cast<IUnknown*>(reinterpret_cast<DWORD_PTR>(pThis) + found->dw);
    unknown->AddRef();
    *ppvObject = unknown;
    return S_OK;
}

#define BEGIN_COM_MAP(x)                                                                                     \
public:                                                                                                      \
    typedef x _ComMapClass;                                                                                  \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject)                                            \
    {                                                                                                        \
        return AtlInternalQueryInterface(this, _GetEntries(), iid, ppvObject);                               \
    }                                                                                                        \
    IUnknown* GetUnknown()                                                                                   \
    {                                                                                                        \
        return reinterpret_cast<IUnknown*>(reinterpret_cast<DWORD_PTR>(this) + _GetEntries()->dw);           \
    }                                                                                                        \
    static const _ATL_INTMAP_ENTRY* WINAPI _GetEntries()                                                     \
    {                                                                                                        \
        static const _ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY(x) {&_ATL_IIDOF(x), offsetofclass(x, _ComMapClass), _ATL_SIMPLEMAPENTRY},
#define COM_INTERFACE_ENTRY_IID(iid, x) {&iid, offsetofclass(x, _ComMapClass), _ATL_SIMPLEMAPENTRY},
// Interface x as reached through base x2, for an interface that several bases derive from.
#define COM_INTERFACE_ENTRY2(x, x2)                                                                          \
    {&_ATL_IIDOF(x),                                                                                         \
        reinterpret_cast<DWORD_PTR>(                                                                         \
            static_cast<x*>(static_cast<x2*>(reinterpret_cast<_ComMapClass*>(_ATL_PACKING))))                \
            - _ATL_PACKING,                                                                                  \
        _ATL_SIMPLEMAPENTRY},
#define COM_INTERFACE_ENTRY2_IID(iid, x, x2)                                                                 \
    {&iid,                                                                                                   \
        reinterpret_cast<DWORD_PTR>(                                                                         \
            static_cast<x*>(static_cast<x2*>(reinterpret_cast<_ComMapClass*>(_ATL_PACKING))))                \
            - _ATL_PACKING,                                                                                  \
        _ATL_SIMPLEMAPENTRY},
// The object's IUnknown methods come from CComObject; naming them here settles which base's slot a
// call on the class itself means.
#define END_COM_MAP()                                                                                        \
    {                                                                                                        \
        nullptr, 0, nullptr                                                                                  \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    return _entries;                                                                                         \
    }                                                                                                        \
    ULONG STDMETHODCALLTYPE AddRef() override = 0;                                                           \
    ULONG STDMETHODCALLTYPE Release() override = 0;                                                          \
    STDMETHOD(QueryInterface)(REFIID, void**) override = 0;

// ---- Object roots ------------------------------------------------------------------------------------

class CComObjectRootBase {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() { }
    void InternalFinalConstructAddRef() { }
    void InternalFinalConstructRelease() { }
    static HRESULT WINAPI InternalQueryInterface(
        void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid, void** ppvObject)
    {
        return AtlInternalQueryInterface(pThis, pEntries, iid, ppvObject);
    }
    void SetVoid(void*) { }

    // Starts at 0: the creator takes the first reference.
    LONG m_dwRef = 0;
};

template <class ThreadModel> class CComObjectRootEx : public CComObjectRootBase {
public:
    typedef ThreadModel _ThreadModel;
    typedef typename ThreadModel::AutoCriticalSection _CritSec;

    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
    void Lock() { m_critsec.Lock(); }
    void Unlock() { m_critsec.Unlock(); }

private:
    _CritSec m_critsec;
};

typedef CComObjectRootEx<CComObjectThreadModel> CComObjectRoot;

// ---- Objects -------------------------------------------------------------------------------------

// A creatable object: holds one module lock for its whole life and goes with its last reference.
template <class Base> class CComObject : public Base {
public:
    typedef Base _BaseClass;

    CComObject(void* = nullptr) { _Module.Lock(); }
    virtual ~CComObject()
    {
        this->m_dwRef = 1;
        this->FinalRelease();
        _Module.Unlock();
    }

    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG l = this->InternalRelease();
        if (l == 0)
            delete this;
        return l;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
    template <class Q> HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }

    // A new object with count 0 and FinalConstruct run, for the caller to take a reference on.
    static HRESULT WINAPI CreateInstance(CComObject<Base>** pp)
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        auto* p = new (std::nothrow) CComObject<Base>();
        if (!p)
            return E_OUTOFMEMORY;
        p->SetVoid(nullptr);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->FinalConstruct();
        p->InternalFinalConstructRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return hr;
    }
};

// An object that does not hold the module, for objects the module keeps for itself.
template <class Base> class CComObjectNoLock : public Base {
public:
    typedef Base _BaseClass;

    CComObjectNoLock(void* = nullptr) { }
    virtual ~CComObjectNoLock()
    {
        this->m_dwRef = 1;
        this->FinalRelease();
    }
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG l = this->InternalRelease();
        if (l == 0)
            delete this;
        return l;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
};

// The class factory as the class table caches it: the table's reference does not hold the module,
// every other one does. Under its own lock, the count reaching 2 takes a module lock and falling back
// to 1 gives it up, so the two adjustments cannot interleave.
template <class Base> class CComObjectCached : public Base {
public:
    typedef Base _BaseClass;

    CComObjectCached(void* = nullptr) { }
    virtual ~CComObjectCached()
    {
        this->m_dwRef = 1;
        this->FinalRelease();
    }
    STDMETHOD_(ULONG, AddRef)() override
    {
        m_csCached.Lock();
        ULONG l = this->InternalAddRef();
        if (l == 2)
            _Module.Lock();
        m_csCached.Unlock();
        return l;
    }
    STDMETHOD_(ULONG, Release)() override
    {
        m_csCached.Lock();
        ULONG l = this->InternalRelease();
        if (l == 1)
            _Module.Unlock();
        m_csCached.Unlock();
        if (l == 0)
            delete this;
        return l;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        return this->_InternalQueryInterface(iid, ppvObject);
    }

private:
    typename CComGlobalsThreadModel::AutoCriticalSection m_csCached;
};

// ---- Creators ------------------------------------------------------------------------------------

// Makes a T1 (a CComObject of some class), runs FinalConstruct and asks it for riid; the object goes
// again when either fails.
template <class T1> class CComCreator {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        auto* p = new (std::nothrow) T1(pv);
        if (!p)
            return E_OUTOFMEMORY;
        p->SetVoid(pv);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->FinalConstruct();
        p->InternalFinalConstructRelease();
        if (hr == S_OK)
            hr = p->QueryInterface(riid, ppv);
        if (hr != S_OK) {
            *ppv = nullptr;
            delete p;
        }
        return hr;
    }
};

template <HRESULT hr> class CComFailCreator {
public:
    static HRESULT WINAPI CreateInstance(void*, REFIID, LPVOID* ppv)
    {
        if (ppv)
            *ppv = nullptr;
        return hr;
    }
};

// T1 without an outer object, T2 with one.
template <class T1, class T2> class CComCreator2 {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        return pv ? T2::CreateInstance(pv, riid, ppv) : T1::CreateInstance(pv, riid, ppv);
    }
};

// ---- The class factory ---------------------------------------------------------------------------

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComGlobalsThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    // An outer object may ask for IUnknown only; the class's creator decides whether it aggregates.
    STDMETHOD(CreateInstance)(LPUNKNOWN pUnkOuter, REFIID riid, void** ppvObj) override
    {
        if (!ppvObj)
            return E_POINTER;
        *ppvObj = nullptr;
        if (pUnkOuter && !IsEqualIID(riid, IID_IUnknown))
            return CLASS_E_NOAGGREGATION;
        return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
    }
    STDMETHOD(LockServer)(BOOL fLock) override
    {
        if (fLock)
            _Module.Lock();
        else
            _Module.Unlock();
        return S_OK;
    }
    // The creator of the class's instances, handed over by the object map.
    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }

    _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

#define DECLARE_CLASSFACTORY_EX(cf) typedef CComCreator<CComObjectCached<cf>> _ClassFactoryCreatorClass;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(CComClassFactory)
// Aggregation is refused: with an outer object the class cannot be created.
#define DECLARE_NOT_AGGREGATABLE(x)                                                                          \
    typedef CComCreator2<CComCreator<CComObject<x>>, CComFailCreator<CLASS_E_NOAGGREGATION>> _CreatorClass;
// The class registration routine of the object map: both ProgIDs, the class key and its server.
#define DECLARE_REGISTRY(class, pid, vpid, nid, flags)                                                       \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)                                                     \
    {                                                                                                        \
        return _Module.UpdateRegistryClass(GetObjectCLSID(), pid, vpid, nid, flags, bRegister);              \
    }
#define DECLARE_NO_REGISTRY()                                                                                \
    static HRESULT WINAPI UpdateRegistry(BOOL)                                                               \
    {                                                                                                        \
        return S_OK;                                                                                         \
    }

// A class of the object map: its class id, its factory and its creator. Aggregation is not offered.
template <class T, const CLSID* pclsid = &CLSID_NULL> class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_NOT_AGGREGATABLE(T)
    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
    static LPCTSTR WINAPI GetObjectDescription() { return nullptr; }
};

// ---- Dispatch over a registered type library -----------------------------------------------------

// The type information of one interface, loaded from the registered type library on first need, with
// the name of every function cached. Statically initialised: {&iid, &libid, major, minor}.
class CComTypeInfoHolder {
public:
    struct stringdispid {
        CComBSTR bstr;
        int nLen;
        DISPID id;
    };

    const GUID* m_pguid;
    const GUID* m_plibid;
    WORD m_wMajor;
    WORD m_wMinor;
    ITypeInfo* m_pInfo;
    stringdispid* m_pMap;
    int m_nCount;

    HRESULT GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo)
    {
        if (!pptinfo)
            return E_POINTER;
        *pptinfo = nullptr;
        if (itinfo != 0)
            return DISP_E_BADINDEX;
        HRESULT hr = EnsureTI(lcid);
        if (FAILED(hr))
            return hr;
        *pptinfo = m_pInfo;
        m_pInfo->AddRef();
        return S_OK;
    }

    // Each name is looked up in the cache, from the last function to the first; a name that is not
    // there sends the whole request to the type information's own lookup.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid)
    {
        HRESULT hr = EnsureTI(lcid);
        if (FAILED(hr))
            return hr;
        if (cNames && (!rgszNames || !rgdispid))
            return E_POINTER;
        for (UINT i = 0; i < cNames; ++i) {
            if (!rgszNames[i])
                return E_POINTER;
            int length = 0;
            while (rgszNames[i][length])
                ++length;
            int j = m_nCount - 1;
            for (; j >= 0; --j) {
                const stringdispid& cached = m_pMap[j];
                if (cached.nLen == length && SameChars(cached.bstr, rgszNames[i], length)) {
                    rgdispid[i] = cached.id;
                    break;
                }
            }
            if (j < 0) {
                hr = m_pInfo->GetIDsOfNames(rgszNames, cNames, rgdispid);
                if (FAILED(hr))
                    return hr;
            }
        }
        return hr;
    }

    // The interface id is not looked at: the type information calls the method on the object.
    HRESULT Invoke(IDispatch* p, DISPID dispidMember, REFIID, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
        VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr)
    {
        HRESULT hr = EnsureTI(lcid);
        if (FAILED(hr))
            return hr;
        return m_pInfo->Invoke(p, dispidMember, wFlags, pdispparams, pvarResult, pexcepinfo, puArgErr);
    }

    HRESULT EnsureTI(LCID lcid)
    {
        if (__atomic_load_n(&m_pInfo, __ATOMIC_ACQUIRE))
            return S_OK;
        return GetTI(lcid);
    }

    // Under the module's type-information lock, and only while still missing: load the registered
    // library by id and version in the caller's locale, take the interface's type information (its
    // extended form when offered) and cache every function's name. The termination callback that
    // drops it all is added once the lock is released.
    HRESULT GetTI(LCID lcid)
    {
        HRESULT hr = S_OK;
        bool loadedHere = false;
        EnterCriticalSection(&_Module.m_csTypeInfoHolder);
        if (!m_pInfo) {
            ITypeLib* typeLib = nullptr;
            hr = LoadRegTypeLib(*m_plibid, m_wMajor, m_wMinor, lcid, &typeLib);
            if (SUCCEEDED(hr)) {
                ITypeInfo* info = nullptr;
                hr = typeLib->GetTypeInfoOfGuid(*m_pguid, &info);
                if (SUCCEEDED(hr)) {
                    ITypeInfo2* info2 = nullptr;
                    if (SUCCEEDED(info->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(&info2)))) {
                        info->Release();
                        info = info2;
                    }
                    LoadNameCache(info);
                    __atomic_store_n(&m_pInfo, info, __ATOMIC_RELEASE);
                    loadedHere = true;
                }
                typeLib->Release();
            }
        }
        LeaveCriticalSection(&_Module.m_csTypeInfoHolder);
        if (loadedHere)
            _Module.AddTermFunc(Cleanup, reinterpret_cast<DWORD_PTR>(this));
        return hr;
    }

    void LoadNameCache(ITypeInfo* info)
    {
        TYPEATTR* attr = nullptr;
        if (FAILED(info->GetTypeAttr(&attr)))
            return;
        int count = attr->cFuncs;
        info->ReleaseTypeAttr(attr);
        auto* map = new (std::nothrow) stringdispid[static_cast<size_t>(count)];
        if (!map)
            return;
        int filled = 0;
        for (int i = 0; i < count; ++i) {
            FUNCDESC* desc = nullptr;
            if (FAILED(info->GetFuncDesc(static_cast<UINT>(i), &desc)))
                continue;
            BSTR name = nullptr;
            UINT names = 0;
            if (SUCCEEDED(info->GetNames(desc->memid, &name, 1, &names)) && names == 1) {
                map[filled].bstr.Attach(name);
                map[filled].nLen = static_cast<int>(SysStringLen(name));
                map[filled].id = desc->memid;
                ++filled;
            }
            info->ReleaseFuncDesc(desc);
        }
        m_pMap = map;
        m_nCount = filled;
    }

    static void WINAPI Cleanup(DWORD_PTR dw)
    {
        auto* holder = reinterpret_cast<CComTypeInfoHolder*>(dw);
        ITypeInfo* info = holder->m_pInfo;
        holder->m_pInfo = nullptr;
        if (info)
            info->Release();
        delete[] holder->m_pMap;
        holder->m_pMap = nullptr;
        holder->m_nCount = 0;
    }

private:
    static bool SameChars(BSTR a, const OLECHAR* b, int length)
    {
        for (int k = 0; k < length; ++k) {
            if (a[k] != b[k])
                return false;
        }
        return true;
    }
};

// The IDispatch half of a dual interface T, over the type information of *piid in the registered
// library *plibid of the given version. Invoke calls the method through T's vtable on this object.
template <class T, const IID* piid, const GUID* plibid = &CComModule::m_libid, WORD wMajor = 1,
    WORD wMinor = 0, class tihclass = CComTypeInfoHolder>
class IDispatchImpl : public T {
public:
    typedef tihclass _tihclass;

    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override
    {
        return _tih.GetTypeInfo(itinfo, lcid, pptinfo);
    }
    STDMETHOD(GetIDsOfNames)
    (REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) override
    {
        return _tih.GetIDsOfNames(riid, rgszNames, cNames, lcid, rgdispid);
    }
    STDMETHOD(Invoke)
    (DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams, VARIANT* pvarResult,
        EXCEPINFO* pexcepinfo, UINT* puArgErr) override
    {
        return _tih.Invoke(static_cast<IDispatch*>(static_cast<T*>(this)), dispidMember, riid, lcid, wFlags,
            pdispparams, pvarResult, pexcepinfo, puArgErr);
    }

protected:
    static inline _tihclass _tih = {piid, plibid, wMajor, wMinor, nullptr, nullptr, 0};
};

// ---- Enumerators -----------------------------------------------------------------------------------

// How an enumerator hands out an item: CONNECTDATA and interface pointers with a reference of the
// caller's own.
template <class T> struct _CopyInterfaceItem;

template <> struct _CopyInterfaceItem<CONNECTDATA> {
    static void copy(CONNECTDATA* dest, const CONNECTDATA* src)
    {
        *dest = *src;
        if (dest->pUnk)
            dest->pUnk->AddRef();
    }
    static void destroy(CONNECTDATA* p)
    {
        if (p->pUnk)
            p->pUnk->Release();
    }
};

template <> struct _CopyInterfaceItem<IConnectionPoint*> {
    static void copy(IConnectionPoint** dest, IConnectionPoint* const* src)
    {
        *dest = *src;
        if (*dest)
            (*dest)->AddRef();
    }
    static void destroy(IConnectionPoint** p)
    {
        if (*p)
            (*p)->Release();
    }
};

// An enumerator over a snapshot of items; clones share the snapshot and keep their own position.
template <class Base, const IID* piid, class T>
class ATL_NO_VTABLE CComEnum : public Base, public CComObjectRootEx<CComObjectThreadModel> {
public:
    typedef CComEnum<Base, piid, T> _CComEnum;
    BEGIN_COM_MAP(_CComEnum)
    COM_INTERFACE_ENTRY_IID(*piid, Base)
    END_COM_MAP()

    // Takes the items over: each already holds the reference the snapshot keeps.
    void Init(std::vector<T>&& items) { m_items = std::shared_ptr<Items>(new Items {std::move(items)}); }

    STDMETHOD(Next)(ULONG celt, T* rgelt, ULONG* pceltFetched) override
    {
        if (pceltFetched)
            *pceltFetched = 0;
        if (!rgelt || (celt > 1 && !pceltFetched))
            return E_POINTER;
        ULONG fetched = 0;
        while (fetched < celt && m_pos < m_items->values.size()) {
            _CopyInterfaceItem<T>::copy(&rgelt[fetched], &m_items->values[m_pos]);
            ++fetched;
            ++m_pos;
        }
        if (pceltFetched)
            *pceltFetched = fetched;
        return fetched == celt ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG celt) override
    {
        size_t left = m_items->values.size() - m_pos;
        if (celt > left) {
            m_pos = m_items->values.size();
            return S_FALSE;
        }
        m_pos += celt;
        return S_OK;
    }
    STDMETHOD(Reset)() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHOD(Clone)(Base** ppEnum) override
    {
        if (!ppEnum)
            return E_POINTER;
        *ppEnum = nullptr;
        CComObject<_CComEnum>* copy = nullptr;
        HRESULT hr = CComObject<_CComEnum>::CreateInstance(&copy);
        if (FAILED(hr))
            return hr;
        copy->m_items = m_items;
        copy->m_pos = m_pos;
        return copy->QueryInterface(*piid, reinterpret_cast<void**>(ppEnum));
    }

private:
    struct Items {
        std::vector<T> values;
        ~Items()
        {
            for (T& item : values)
                _CopyInterfaceItem<T>::destroy(&item);
        }
    };
    std::shared_ptr<Items> m_items;
    size_t m_pos = 0;
};

// Makes an enumerator object over items and gives its interface.
template <class Base, const IID* piid, class T> HRESULT AtlCreateEnum(std::vector<T>&& items, Base** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = nullptr;
    typedef CComObject<CComEnum<Base, piid, T>> EnumObject;
    EnumObject* object = nullptr;
    HRESULT hr = EnumObject::CreateInstance(&object);
    if (FAILED(hr)) {
        for (T& item : items)
            _CopyInterfaceItem<T>::destroy(&item);
        return hr;
    }
    object->Init(std::move(items));
    return object->QueryInterface(*piid, reinterpret_cast<void**>(ppEnum));
}

// ---- Connection points -----------------------------------------------------------------------------

// The sinks of a connection point. A cookie is a slot's index plus one, so it is never 0; a slot
// freed by Unadvise may be used again.
class CComDynamicUnkArray {
public:
    CComDynamicUnkArray() = default;
    CComDynamicUnkArray(const CComDynamicUnkArray&) = delete;
    CComDynamicUnkArray& operator=(const CComDynamicUnkArray&) = delete;

    // Keeps pUnk (whose reference the caller hands over); 0 when there is no room.
    DWORD Add(IUnknown* pUnk)
    {
        for (size_t i = 0; i < m_slots.size(); ++i) {
            if (!m_slots[i]) {
                m_slots[i] = pUnk;
                return static_cast<DWORD>(i + 1);
            }
        }
        if (m_slots.size() >= 0xFFFFFFFEu)
            return 0;
        m_slots.push_back(pUnk);
        return static_cast<DWORD>(m_slots.size());
    }
    // Empties the cookie's slot; the caller releases what it held.
    BOOL Remove(DWORD dwCookie)
    {
        if (dwCookie == 0 || dwCookie > m_slots.size() || !m_slots[dwCookie - 1])
            return FALSE;
        m_slots[dwCookie - 1] = nullptr;
        return TRUE;
    }
    IUnknown* GetUnknown(DWORD dwCookie) const
    {
        if (dwCookie == 0 || dwCookie > m_slots.size())
            return nullptr;
        return m_slots[dwCookie - 1];
    }
    // Slots in order, empty ones included (null).
    int GetSize() const { return static_cast<int>(m_slots.size()); }
    IUnknown* GetAt(int i) const
    {
        return (i >= 0 && i < GetSize()) ? m_slots[static_cast<size_t>(i)] : nullptr;
    }
    IUnknown** begin() { return m_slots.data(); }
    IUnknown** end() { return m_slots.data() + m_slots.size(); }

private:
    std::vector<IUnknown*> m_slots;
};

// Finds the connection point of one interface id among an object's bases.
template <const IID* piid> class _ICPLocator {
public:
    virtual IConnectionPoint* _LocateConnectionPoint() = 0;

protected:
    ~_ICPLocator() = default;
};

// The connection point for the source interface *piid of T (a class with a COM map and a
// connection point map). The point is a part of the object: it shares the object's reference count,
// and its QueryInterface answers IUnknown and IConnectionPoint. Sinks are in m_vec; fire an event by
// calling each non-null one, which holds the source interface, taking T's Lock while reading m_vec.
template <class T, const IID* piid, class CDV = CComDynamicUnkArray>
class IConnectionPointImpl : public _ICPLocator<piid> {
public:
    IConnectionPointImpl()
        : m_point(this)
    {
    }
    ~IConnectionPointImpl()
    {
        for (IUnknown* sink : m_vec) {
            if (sink)
                sink->Release();
        }
    }

    IConnectionPoint* _LocateConnectionPoint() override { return &m_point; }

    CDV m_vec;

private:
    class Point : public IConnectionPoint {
    public:
        explicit Point(IConnectionPointImpl* owner)
            : m_owner(owner)
        {
        }

        STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
        {
            if (!ppv)
                return E_POINTER;
            *ppv = nullptr;
            if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IConnectionPoint))
                return E_NOINTERFACE;
            *ppv = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        STDMETHOD_(ULONG, AddRef)() override { return Object()->AddRef(); }
        STDMETHOD_(ULONG, Release)() override { return Object()->Release(); }

        STDMETHOD(GetConnectionInterface)(IID* pIID) override
        {
            if (!pIID)
                return E_POINTER;
            *pIID = *piid;
            return S_OK;
        }
        STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) override
        {
            if (!ppCPC)
                return E_POINTER;
            *ppCPC = nullptr;
            return Object()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(ppCPC));
        }
        // The sink must offer the source interface; the point keeps that interface.
        STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) override
        {
            if (!pUnkSink || !pdwCookie)
                return E_POINTER;
            *pdwCookie = 0;
            IUnknown* sink = nullptr;
            if (FAILED(pUnkSink->QueryInterface(*piid, reinterpret_cast<void**>(&sink))) || !sink)
                return CONNECT_E_CANNOTCONNECT;
            T* object = Object();
            object->Lock();
            DWORD cookie = m_owner->m_vec.Add(sink);
            object->Unlock();
            if (cookie == 0) {
                sink->Release();
                return CONNECT_E_ADVISELIMIT;
            }
            *pdwCookie = cookie;
            return S_OK;
        }
        STDMETHOD(Unadvise)(DWORD dwCookie) override
        {
            T* object = Object();
            object->Lock();
            IUnknown* sink = m_owner->m_vec.GetUnknown(dwCookie);
            BOOL removed = m_owner->m_vec.Remove(dwCookie);
            object->Unlock();
            if (!removed)
                return CONNECT_E_NOCONNECTION;
            if (sink)
                sink->Release();
            return S_OK;
        }
        STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) override
        {
            if (!ppEnum)
                return E_POINTER;
            *ppEnum = nullptr;
            std::vector<CONNECTDATA> connections;
            T* object = Object();
            object->Lock();
            for (int i = 0; i < m_owner->m_vec.GetSize(); ++i) {
                IUnknown* sink = m_owner->m_vec.GetAt(i);
                if (!sink)
                    continue;
                sink->AddRef();
                connections.push_back(CONNECTDATA {sink, static_cast<DWORD>(i + 1)});
            }
            object->Unlock();
            return AtlCreateEnum<IEnumConnections, &IID_IEnumConnections>(std::move(connections), ppEnum);
        }

    private:
        T* Object() { return static_cast<T*>(m_owner); }
        IConnectionPointImpl* m_owner;
    };

    Point m_point;
};

struct _ATL_CONNMAP_ENTRY {
    const IID* piid; // null ends the map
    IConnectionPoint* (*pfnLocate)(void* pThis);
};

#define BEGIN_CONNECTION_POINT_MAP(x)                                                                        \
    typedef x _atl_conn_classtype;                                                                           \
    static const _ATL_CONNMAP_ENTRY* GetConnMap()                                                            \
    {                                                                                                        \
        static const _ATL_CONNMAP_ENTRY _entries[] = {
#define CONNECTION_POINT_ENTRY(iid)                                                                          \
    {&iid, [](void* pThis) -> IConnectionPoint* {                                                            \
         return static_cast<_ICPLocator<&iid>*>(static_cast<_atl_conn_classtype*>(pThis))                    \
             ->_LocateConnectionPoint();                                                                     \
     }},
#define END_CONNECTION_POINT_MAP()                                                                           \
    {                                                                                                        \
        nullptr, nullptr                                                                                     \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    return _entries;                                                                                         \
    }

// The connection point container of T, over T's connection point map.
template <class T> class IConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override
    {
        if (!ppEnum)
            return E_POINTER;
        *ppEnum = nullptr;
        std::vector<IConnectionPoint*> points;
        for (const _ATL_CONNMAP_ENTRY* entry = T::GetConnMap(); entry->piid; ++entry) {
            IConnectionPoint* point = entry->pfnLocate(static_cast<T*>(this));
            point->AddRef();
            points.push_back(point);
        }
        return AtlCreateEnum<IEnumConnectionPoints, &IID_IEnumConnectionPoints>(std::move(points), ppEnum);
    }
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!ppCP)
            return E_POINTER;
        *ppCP = nullptr;
        for (const _ATL_CONNMAP_ENTRY* entry = T::GetConnMap(); entry->piid; ++entry) {
            if (IsEqualIID(riid, *entry->piid)) {
                IConnectionPoint* point = entry->pfnLocate(static_cast<T*>(this));
                point->AddRef();
                *ppCP = point;
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }
};
