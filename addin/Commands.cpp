#include "stdafx.h"

#include "Commands.h"

#include "actions/CommandRun.h"

namespace {

// The connection point of `events` on `source`, or null; every failure is silent.
IConnectionPoint* FindEventsPoint(IUnknown* source, REFIID events)
{
    if (!source)
        return nullptr;
    IConnectionPointContainer* container = nullptr;
    if (FAILED(source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))
        || !container)
        return nullptr;
    IConnectionPoint* point = nullptr;
    if (FAILED(container->FindConnectionPoint(events, &point)))
        point = nullptr;
    container->Release();
    return point;
}

void Subscribe(IUnknown* source, REFIID events, IUnknown* sink, DWORD& cookie)
{
    if (IConnectionPoint* point = FindEventsPoint(source, events)) {
        point->Advise(sink, &cookie);
        point->Release();
    }
}

void Unsubscribe(IUnknown* source, REFIID events, DWORD cookie)
{
    if (IConnectionPoint* point = FindEventsPoint(source, events)) {
        point->Unadvise(cookie);
        point->Release();
    }
}

// The application's debugger object, or null when it cannot be reached.
IDispatch* GetDebugger(IApplication* application)
{
    IDispatch* debugger = nullptr;
    if (FAILED(application->get_Debugger(&debugger)))
        return nullptr;
    return debugger;
}

} // namespace

CCommands::~CCommands()
{
    if (m_application)
        m_application->Release();
}

void CCommands::AttachApplication(IApplication* application)
{
    m_application = application;

    CComObject<CApplicationEventsSink>::CreateInstance(&m_appEventsSink);
    if (m_appEventsSink) {
        m_appEventsSink->AddRef();
        Subscribe(m_application, IID_IApplicationEvents, m_appEventsSink->GetUnknown(),
            m_appEventsSink->m_adviseCookie);
        m_appEventsSink->m_owner = this;
    }

    IDispatch* debugger = GetDebugger(m_application);
    if (!debugger)
        return;
    CComObject<CDebuggerEventsSink>::CreateInstance(&m_debuggerEventsSink);
    if (m_debuggerEventsSink) {
        m_debuggerEventsSink->AddRef();
        Subscribe(debugger, IID_IDebuggerEvents, m_debuggerEventsSink->GetUnknown(),
            m_debuggerEventsSink->m_adviseCookie);
        m_debuggerEventsSink->m_owner = this;
    }
    debugger->Release();
}

void CCommands::DetachEvents()
{
    if (m_appEventsSink) {
        Unsubscribe(m_application, IID_IApplicationEvents, m_appEventsSink->m_adviseCookie);
        m_appEventsSink->Release();
        m_appEventsSink = nullptr;
    }
    if (m_debuggerEventsSink) {
        // Without the debugger object the sink cannot be unsubscribed; it is released all the same.
        if (IDispatch* debugger = GetDebugger(m_application)) {
            Unsubscribe(debugger, IID_IDebuggerEvents, m_debuggerEventsSink->m_adviseCookie);
            debugger->Release();
        }
        m_debuggerEventsSink->Release();
        m_debuggerEventsSink = nullptr;
    }
}

STDMETHODIMP CCommands::KodrinCommandMethod()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_application->EnableModeless(VARIANT_FALSE);
    HRESULT result = S_OK;
    // Every failure of a run (a COM error of the IDE, a file or archive exception) ends it silently;
    // what the run held is released on the way out.
    try {
        CCommandRun run(m_application);
        result = run.Execute();
    } catch (_com_error&) {
        result = S_OK;
    } catch (CException* exception) {
        exception->Delete();
        result = S_OK;
    } catch (...) {
        result = S_OK;
    }
    m_application->EnableModeless(VARIANT_TRUE);
    return result;
}

// The sinks listen and do nothing.
#define KODRIN_IGNORE_EVENT(Sink, Event, Arguments)                                                          \
    STDMETHODIMP Sink::Event Arguments                                                                       \
    {                                                                                                        \
        AFX_MANAGE_STATE(AfxGetStaticModuleState());                                                         \
        return S_OK;                                                                                         \
    }

KODRIN_IGNORE_EVENT(CApplicationEventsSink, BeforeBuildStart, ())
KODRIN_IGNORE_EVENT(CApplicationEventsSink, BuildFinish, (LONG, LONG))
KODRIN_IGNORE_EVENT(CApplicationEventsSink, BeforeApplicationShutDown, ())
KODRIN_IGNORE_EVENT(CApplicationEventsSink, DocumentOpen, (IDispatch*))
KODRIN_IGNORE_EVENT(CApplicationEventsSink, BeforeDocumentClose, (IDispatch*))
KODRIN_IGNORE_EVENT(CApplicationEventsSink, DocumentSave, (IDispatch*))
KODRIN_IGNORE_EVENT(CApplicationEventsSink, NewDocument, (IDispatch*))
KODRIN_IGNORE_EVENT(CApplicationEventsSink, WindowActivate, (IDispatch*))
KODRIN_IGNORE_EVENT(CApplicationEventsSink, WindowDeactivate, (IDispatch*))
KODRIN_IGNORE_EVENT(CApplicationEventsSink, WorkspaceOpen, ())
KODRIN_IGNORE_EVENT(CApplicationEventsSink, WorkspaceClose, ())
KODRIN_IGNORE_EVENT(CApplicationEventsSink, NewWorkspace, ())
KODRIN_IGNORE_EVENT(CDebuggerEventsSink, BreakpointHit, (IDispatch*))
