// The command object the IDE calls through IDispatch, and the two sinks that listen to the IDE's
// application and debugger events (and do nothing with them).
#pragma once

#include "ide/IdeInterfaces.h"
#include "Kodrin_tlb.h"

class CCommands;

class CApplicationEventsSink
    : public IDispatchImpl<IApplicationEvents, &IID_IApplicationEvents, &LIBID_Kodrin, 1, 0>,
      public CComObjectRootEx<CComMultiThreadModel> {
public:
    BEGIN_COM_MAP(CApplicationEventsSink)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IApplicationEvents)
    END_COM_MAP()
    DECLARE_NOT_AGGREGATABLE(CApplicationEventsSink)

    STDMETHOD(BeforeBuildStart)() override;
    STDMETHOD(BuildFinish)(LONG errors, LONG warnings) override;
    STDMETHOD(BeforeApplicationShutDown)() override;
    STDMETHOD(DocumentOpen)(IDispatch* document) override;
    STDMETHOD(BeforeDocumentClose)(IDispatch* document) override;
    STDMETHOD(DocumentSave)(IDispatch* document) override;
    STDMETHOD(NewDocument)(IDispatch* document) override;
    STDMETHOD(WindowActivate)(IDispatch* window) override;
    STDMETHOD(WindowDeactivate)(IDispatch* window) override;
    STDMETHOD(WorkspaceOpen)() override;
    STDMETHOD(WorkspaceClose)() override;
    STDMETHOD(NewWorkspace)() override;

    CCommands* m_owner = nullptr; // not a counted reference
    DWORD m_adviseCookie = 0;
};

class CDebuggerEventsSink : public IDispatchImpl<IDebuggerEvents, &IID_IDebuggerEvents, &LIBID_Kodrin, 1, 0>,
                            public CComObjectRootEx<CComMultiThreadModel> {
public:
    BEGIN_COM_MAP(CDebuggerEventsSink)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IDebuggerEvents)
    END_COM_MAP()
    DECLARE_NOT_AGGREGATABLE(CDebuggerEventsSink)

    STDMETHOD(BreakpointHit)(IDispatch* breakpoint) override;

    CCommands* m_owner = nullptr;
    DWORD m_adviseCookie = 0;
};

class CCommands : public IDispatchImpl<ICommands, &IID_ICommands, &LIBID_Kodrin, 1, 0>,
                  public CComObjectRootEx<CComMultiThreadModel> {
public:
    CCommands() = default;
    ~CCommands();

    BEGIN_COM_MAP(CCommands)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(ICommands)
    END_COM_MAP()
    DECLARE_NOT_AGGREGATABLE(CCommands)

    // Takes over the application reference and subscribes the sinks to the IDE's events.
    void AttachApplication(IApplication* application);
    // Ends the subscriptions; the application reference stays until the object goes.
    void DetachEvents();

    STDMETHOD(KodrinCommandMethod)() override;

    IApplication* m_application = nullptr;
    CComObject<CApplicationEventsSink>* m_appEventsSink = nullptr;
    CComObject<CDebuggerEventsSink>* m_debuggerEventsSink = nullptr;
};
