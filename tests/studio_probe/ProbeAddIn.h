// The probe: a small add-in of the studio's tests, not Kodrin. It connects as any add-in does,
// adds one command with a toolbar button, and its command calls every operation of the object
// model that an add-in relies on, writing what it found to the report file the test names
// ($STUDIO_PROBE_REPORT). A second class, the rival, tries to take the probe's command.
#pragma once

#include "resource.h"

#include "windows.h"
#include "atlbase.h"
extern CComModule _Module;
#include "atlcom.h"

#include "devdbg.h"
#include "devshl.h"
#include "probe.h"

#include <string>

inline constexpr CLSID CLSID_ProbeAddIn
    = {0x3F1A2B4C, 0x5D6E, 0x4F70, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};
inline constexpr CLSID CLSID_RivalAddIn
    = {0x4A2B3C5D, 0x6E7F, 0x4081, {0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09}};

#define PROBE_COMMAND "ProbeCommand"

// One line of the report.
void Report(const std::string& line);

class ATL_NO_VTABLE CProbeEvents
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<IApplicationEvents, &IID_IApplicationEvents, &LIBID_DevShl, 6, 0> {
public:
    BEGIN_COM_MAP(CProbeEvents)
    COM_INTERFACE_ENTRY(IApplicationEvents)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(BeforeBuildStart)() override { return Note("BeforeBuildStart", nullptr); }
    STDMETHOD(BuildFinish)(LONG, LONG) override { return Note("BuildFinish", nullptr); }
    STDMETHOD(BeforeApplicationShutDown)() override { return Note("BeforeApplicationShutDown", nullptr); }
    STDMETHOD(DocumentOpen)(IDispatch* d) override { return Note("DocumentOpen", d); }
    STDMETHOD(BeforeDocumentClose)(IDispatch* d) override { return Note("BeforeDocumentClose", d); }
    STDMETHOD(DocumentSave)(IDispatch* d) override { return Note("DocumentSave", d); }
    STDMETHOD(NewDocument)(IDispatch* d) override { return Note("NewDocument", d); }
    STDMETHOD(WindowActivate)(IDispatch* d) override { return Note("WindowActivate", d); }
    STDMETHOD(WindowDeactivate)(IDispatch* d) override { return Note("WindowDeactivate", d); }
    STDMETHOD(WorkspaceOpen)() override { return Note("WorkspaceOpen", nullptr); }
    STDMETHOD(WorkspaceClose)() override { return Note("WorkspaceClose", nullptr); }
    STDMETHOD(NewWorkspace)() override { return Note("NewWorkspace", nullptr); }

    std::string heard; // every event so far, one a line

private:
    HRESULT Note(const char* event, IDispatch* document);
};

class ATL_NO_VTABLE CProbeDebuggerEvents
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<IDebuggerEvents, &IID_IDebuggerEvents, &LIBID_DevDbg, 6, 0> {
public:
    BEGIN_COM_MAP(CProbeDebuggerEvents)
    COM_INTERFACE_ENTRY(IDebuggerEvents)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(BreakpointHit)(IDispatch*) override { return S_OK; }
};

class ATL_NO_VTABLE CProbeCommands
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<IProbeCommands, &IID_IProbeCommands, &LIBID_StudioProbe, 1, 0> {
public:
    BEGIN_COM_MAP(CProbeCommands)
    COM_INTERFACE_ENTRY(IProbeCommands)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void FinalRelease();
    void Attach(IApplication* application, CComObject<CProbeEvents>* events)
    {
        m_application = application, m_events = events;
    }

    STDMETHOD(ProbeCommandMethod)() override;

private:
    CComPtr<IApplication> m_application;
    CComObject<CProbeEvents>* m_events = nullptr; // not owned: the add-in holds it
};

class ATL_NO_VTABLE CProbeAddIn : public IDSAddIn,
                                  public CComObjectRootEx<CComSingleThreadModel>,
                                  public CComCoClass<CProbeAddIn, &CLSID_ProbeAddIn> {
public:
    DECLARE_REGISTRY(
        CProbeAddIn, "StudioProbe.AddIn.1", "StudioProbe.AddIn", IDS_PROBE_DESCRIPTION, THREADFLAGS_BOTH)
    DECLARE_NOT_AGGREGATABLE(CProbeAddIn)

    BEGIN_COM_MAP(CProbeAddIn)
    COM_INTERFACE_ENTRY(IDSAddIn)
    END_COM_MAP()

    STDMETHOD(OnConnection)
    (IApplication* app, VARIANT_BOOL firstTime, LONG cookie, VARIANT_BOOL* onConnection) override;
    STDMETHOD(OnDisconnection)(VARIANT_BOOL lastTime) override;

private:
    void Subscribe(IUnknown* source, REFIID events, IUnknown* sink, DWORD& cookie);
    void Unsubscribe(IUnknown* source, REFIID events, DWORD cookie);

    CComPtr<IApplication> m_application;
    CComObject<CProbeCommands>* m_commands = nullptr;
    CComObject<CProbeEvents>* m_events = nullptr;
    CComObject<CProbeDebuggerEvents>* m_debuggerEvents = nullptr;
    DWORD m_eventsCookie = 0;
    DWORD m_debuggerCookie = 0;
};

// An add-in that wants the probe's command for itself, and refuses to connect without it.
class ATL_NO_VTABLE CRivalAddIn : public IDSAddIn,
                                  public CComObjectRootEx<CComSingleThreadModel>,
                                  public CComCoClass<CRivalAddIn, &CLSID_RivalAddIn> {
public:
    DECLARE_REGISTRY(
        CRivalAddIn, "StudioProbe.Rival.1", "StudioProbe.Rival", IDS_RIVAL_DESCRIPTION, THREADFLAGS_BOTH)
    DECLARE_NOT_AGGREGATABLE(CRivalAddIn)

    BEGIN_COM_MAP(CRivalAddIn)
    COM_INTERFACE_ENTRY(IDSAddIn)
    END_COM_MAP()

    STDMETHOD(OnConnection)
    (IApplication* app, VARIANT_BOOL firstTime, LONG cookie, VARIANT_BOOL* onConnection) override;
    STDMETHOD(OnDisconnection)(VARIANT_BOOL lastTime) override;

    // Refused, it is let go at once: the last reference goes.
    void FinalRelease() { Report("rival released"); }
};
