#include "ProbeAddIn.h"

#include <cstdio>
#include <cstdlib>

namespace {

CComBSTR Wide(const char* text)
{
    return CComBSTR(text);
}

std::string Narrow(BSTR text)
{
    if (!text)
        return std::string();
    int length = static_cast<int>(SysStringLen(text));
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::string NameOf(IDispatch* document)
{
    CComQIPtr<IGenericDocument> generic(document);
    CComBSTR name;
    if (!generic || FAILED(generic->get_Name(&name)))
        return "?";
    return Narrow(name);
}

} // namespace

void Report(const std::string& line)
{
    const char* path = std::getenv("STUDIO_PROBE_REPORT");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

HRESULT CProbeEvents::Note(const char* event, IDispatch* document)
{
    std::string line = document ? std::string(event) + " " + NameOf(document) : std::string(event);
    heard += line + "\n";
    Report("event " + line);
    return S_OK;
}

void CProbeCommands::FinalRelease()
{
    m_application.Release();
}

// ---- Connecting --------------------------------------------------------------------------------------

void CProbeAddIn::Subscribe(IUnknown* source, REFIID events, IUnknown* sink, DWORD& cookie)
{
    CComQIPtr<IConnectionPointContainer> container(source);
    CComPtr<IConnectionPoint> point;
    if (container && SUCCEEDED(container->FindConnectionPoint(events, &point)))
        point->Advise(sink, &cookie);
}

void CProbeAddIn::Unsubscribe(IUnknown* source, REFIID events, DWORD cookie)
{
    CComQIPtr<IConnectionPointContainer> container(source);
    CComPtr<IConnectionPoint> point;
    if (container && SUCCEEDED(container->FindConnectionPoint(events, &point)))
        point->Unadvise(cookie);
}

STDMETHODIMP CProbeAddIn::OnConnection(
    IApplication* app, VARIANT_BOOL firstTime, LONG cookie, VARIANT_BOOL* onConnection)
{
    *onConnection = VARIANT_FALSE;
    m_application = app;
    if (!m_application)
        return S_OK;
    CComObject<CProbeEvents>::CreateInstance(&m_events);
    m_events->AddRef();
    Subscribe(m_application, IID_IApplicationEvents, m_events->GetUnknown(), m_eventsCookie);
    CComPtr<IDispatch> debugger;
    if (SUCCEEDED(m_application->get_Debugger(&debugger)) && debugger) {
        CComObject<CProbeDebuggerEvents>::CreateInstance(&m_debuggerEvents);
        m_debuggerEvents->AddRef();
        Subscribe(debugger, IID_IDebuggerEvents, m_debuggerEvents->GetUnknown(), m_debuggerCookie);
    }

    CComObject<CProbeCommands>::CreateInstance(&m_commands);
    m_commands->AddRef();
    m_commands->Attach(m_application, m_events);
    LONG instance = static_cast<LONG>(reinterpret_cast<INT_PTR>(_Module.GetModuleInstance()));
    m_application->SetAddInInfo(
        instance, static_cast<IProbeCommands*>(m_commands), IDR_PROBE_MEDIUM, IDR_PROBE_LARGE, cookie);
    VARIANT_BOOL added = VARIANT_FALSE;
    m_application->AddCommand(
        Wide(PROBE_COMMAND "\nProbe\nRuns the probe of the object model\nProbe the studio"),
        Wide("ProbeCommandMethod"), 0, cookie, &added);
    Report("connect first=" + std::to_string(firstTime) + " added=" + std::to_string(added));
    if (added && firstTime == VARIANT_TRUE)
        m_application->AddCommandBarButton(1, Wide(PROBE_COMMAND), cookie);
    *onConnection = added;
    return S_OK;
}

STDMETHODIMP CProbeAddIn::OnDisconnection(VARIANT_BOOL lastTime)
{
    Report("disconnect last=" + std::to_string(lastTime));
    if (m_application) {
        Unsubscribe(m_application, IID_IApplicationEvents, m_eventsCookie);
        CComPtr<IDispatch> debugger;
        if (SUCCEEDED(m_application->get_Debugger(&debugger)) && debugger)
            Unsubscribe(debugger, IID_IDebuggerEvents, m_debuggerCookie);
    }
    for (IUnknown* held : {static_cast<IUnknown*>(m_commands ? m_commands->GetUnknown() : nullptr),
             static_cast<IUnknown*>(m_events ? m_events->GetUnknown() : nullptr),
             static_cast<IUnknown*>(m_debuggerEvents ? m_debuggerEvents->GetUnknown() : nullptr)}) {
        if (held)
            held->Release();
    }
    m_commands = nullptr;
    m_events = nullptr;
    m_debuggerEvents = nullptr;
    m_application.Release();
    return S_OK;
}

STDMETHODIMP CRivalAddIn::OnConnection(
    IApplication* app, VARIANT_BOOL firstTime, LONG cookie, VARIANT_BOOL* onConnection)
{
    *onConnection = VARIANT_FALSE;
    if (!app)
        return S_OK;
    // The rival has no command object of its own to run: the probe's name is all it wants.
    VARIANT_BOOL added = VARIANT_FALSE;
    app->AddCommand(Wide(PROBE_COMMAND "\nRival"), Wide("RivalMethod"), 0, cookie, &added);
    Report("rival added=" + std::to_string(added));
    *onConnection = added;
    return S_OK;
}

STDMETHODIMP CRivalAddIn::OnDisconnection(VARIANT_BOOL lastTime)
{
    Report("rival disconnect last=" + std::to_string(lastTime));
    return S_OK;
}
