// The studio's debugger as add-ins see it. The studio runs no programs, so there is never a
// program to debug: the state says so and Go and Stop refuse. Add-ins still subscribe to its
// events.
#pragma once

#include "AutomationSupport.h"
#include "EventPoint.h"

class ATL_NO_VTABLE CDebuggerObject : public CComObjectRootEx<CComSingleThreadModel>,
                                      public IDispatchImpl<IDebugger, &IID_IDebugger, &LIBID_DevDbg, 6, 0>,
                                      public IConnectionPointContainer {
public:
    BEGIN_COM_MAP(CDebuggerObject)
    COM_INTERFACE_ENTRY(IDebugger)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    CDebuggerObject()
        : m_events(GetUnknown(), this)
    {
    }

    size_t EventSinkCount() const { return m_events.SinkCount(); }
    void Disconnect() { m_events.UnadviseAll(); }

    STDMETHOD(get_State)(LONG* state) override;
    STDMETHOD(Go)() override;
    STDMETHOD(Stop)() override;

    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override;

private:
    CEventPoint<IDebuggerEvents> m_events;
};
