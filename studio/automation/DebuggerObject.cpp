#include "DebuggerObject.h"

#include <vector>

STDMETHODIMP CDebuggerObject::get_State(LONG* state)
{
    if (!state)
        return E_POINTER;
    *state = dsNoDebugee;
    return S_OK;
}

// There is no program to start or stop.
STDMETHODIMP CDebuggerObject::Go()
{
    return E_NOTIMPL;
}

STDMETHODIMP CDebuggerObject::Stop()
{
    return E_NOTIMPL;
}

STDMETHODIMP CDebuggerObject::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    m_events.AddRef();
    std::vector<IConnectionPoint*> points {&m_events};
    return AtlCreateEnum<IEnumConnectionPoints, &IID_IEnumConnectionPoints>(std::move(points), ppEnum);
}

STDMETHODIMP CDebuggerObject::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (!IsEqualIID(riid, IID_IDebuggerEvents))
        return CONNECT_E_NOCONNECTION;
    *ppCP = &m_events;
    m_events.AddRef();
    return S_OK;
}
