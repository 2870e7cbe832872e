// A connection point of one of the studio's event interfaces. A sink that answers the events
// interface is called through its table; one that answers only IDispatch, through Invoke with the
// event's DISPID. The point is part of its owner: it shares the owner's reference count.
#pragma once

#include "AutomationSupport.h"

#include <vector>

template <class Events> class CEventPoint : public IConnectionPoint {
public:
    CEventPoint(IUnknown* owner, IConnectionPointContainer* container)
        : m_owner(owner)
        , m_container(container)
    {
    }
    CEventPoint(const CEventPoint&) = delete;
    CEventPoint& operator=(const CEventPoint&) = delete;
    virtual ~CEventPoint() { UnadviseAll(); }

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
    STDMETHOD_(ULONG, AddRef)() override { return m_owner->AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return m_owner->Release(); }

    STDMETHOD(GetConnectionInterface)(IID* pIID) override
    {
        if (!pIID)
            return E_POINTER;
        *pIID = __uuidof(Events);
        return S_OK;
    }
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) override
    {
        if (!ppCPC)
            return E_POINTER;
        *ppCPC = m_container;
        m_container->AddRef();
        return S_OK;
    }
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) override
    {
        if (!pUnkSink || !pdwCookie)
            return E_POINTER;
        *pdwCookie = 0;
        Sink sink;
        if (SUCCEEDED(pUnkSink->QueryInterface(__uuidof(Events), reinterpret_cast<void**>(&sink.events)))
            && sink.events) {
            sink.dispatch = sink.events;
        } else if (FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink.dispatch)))
            || !sink.dispatch) {
            return CONNECT_E_CANNOTCONNECT;
        }
        sink.cookie = ++m_lastCookie;
        m_sinks.push_back(sink);
        *pdwCookie = sink.cookie;
        return S_OK;
    }
    STDMETHOD(Unadvise)(DWORD dwCookie) override
    {
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
            if (it->cookie != dwCookie)
                continue;
            IDispatch* held = it->dispatch;
            m_sinks.erase(it);
            held->Release();
            return S_OK;
        }
        return CONNECT_E_NOCONNECTION;
    }
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) override
    {
        if (!ppEnum)
            return E_POINTER;
        std::vector<CONNECTDATA> connections;
        for (const Sink& sink : m_sinks) {
            sink.dispatch->AddRef();
            connections.push_back(CONNECTDATA {sink.dispatch, sink.cookie});
        }
        return AtlCreateEnum<IEnumConnections, &IID_IEnumConnections>(std::move(connections), ppEnum);
    }

    size_t SinkCount() const { return m_sinks.size(); }

    // Calls every sink subscribed when the event starts: `call` on the events interface, or Invoke of
    // `dispid` with `arguments` (in reverse order, as DISPPARAMS holds them). A sink that leaves
    // during the event is not called after it has left.
    template <class Call> void Fire(DISPID dispid, Call call, VARIANT* arguments = nullptr, UINT count = 0)
    {
        std::vector<Sink> sinks = m_sinks;
        for (Sink& sink : sinks)
            sink.dispatch->AddRef();
        for (const Sink& sink : sinks) {
            if (!Subscribed(sink.cookie))
                continue;
            if (sink.events) {
                call(sink.events);
            } else {
                DISPPARAMS params {arguments, nullptr, count, 0};
                sink.dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                    nullptr, nullptr, nullptr);
            }
        }
        for (Sink& sink : sinks)
            sink.dispatch->Release();
    }

    // The studio going away lets go of every sink.
    void UnadviseAll()
    {
        std::vector<Sink> sinks;
        sinks.swap(m_sinks);
        for (Sink& sink : sinks)
            sink.dispatch->Release();
    }

private:
    struct Sink {
        DWORD cookie = 0;
        Events* events = nullptr; // set when the sink answers the events interface
        IDispatch* dispatch = nullptr; // the one reference held: `events` itself, or the IDispatch
    };

    bool Subscribed(DWORD cookie) const
    {
        for (const Sink& sink : m_sinks) {
            if (sink.cookie == cookie)
                return true;
        }
        return false;
    }

    IUnknown* m_owner;
    IConnectionPointContainer* m_container;
    std::vector<Sink> m_sinks;
    DWORD m_lastCookie = 0;
};
