// The studio's application object: what add-ins get when they connect. It reaches every other
// object of the model, keeps the add-ins' registrations, runs their commands and tells them what
// happens through its application-events connection point.
#pragma once

#include "AutomationSupport.h"
#include "EventPoint.h"

#include "studio/app/Studio.h"

#include <map>
#include <memory>

class CDebuggerObject;
class CDocumentsObject;

// Where the studio is: its Common/Bin folder and its program.
struct CStudioInfo {
    std::string binDirectory;
    std::string programPath;
    std::string version = "1.0";
};

class ATL_NO_VTABLE CApplicationObject
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<IApplication, &IID_IApplication, &LIBID_DevShl, 6, 0>,
      public IConnectionPointContainer,
      public IStudioListener {
public:
    BEGIN_COM_MAP(CApplicationObject)
    COM_INTERFACE_ENTRY(IApplication)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    CApplicationObject();
    ~CApplicationObject();

    // The application object of `studio`, with one reference for the caller.
    static HRESULT Create(CStudio& studio, CStudioInfo info, CApplicationObject** out);
    // The studio is going: every object lets go of it, and the sinks are let go.
    void Disconnect();

    // The one automation object of a document, with a reference for the caller.
    HRESULT DocumentDispatch(CDocument* document, IDispatch** out);
    // Runs a command as its button does: GetIDsOfNames of its method on the add-in's command object,
    // then Invoke.
    HRESULT RunCommand(const std::string& name);

    const std::shared_ptr<automation::CStudioLink>& Link() const { return m_link; }
    CStudio* Studio() const { return m_link->studio; }
    size_t EventSinkCount() const { return m_events.SinkCount(); }

    // IApplication
    STDMETHOD(get_Name)(BSTR* name) override;
    STDMETHOD(get_Version)(BSTR* version) override;
    STDMETHOD(get_Path)(BSTR* path) override;
    STDMETHOD(get_FullName)(BSTR* fullName) override;
    STDMETHOD(get_ActiveDocument)(IDispatch** document) override;
    STDMETHOD(get_Documents)(IDispatch** documents) override;
    STDMETHOD(get_Debugger)(IDispatch** debugger) override;
    STDMETHOD(get_CurrentDirectory)(BSTR* directory) override;
    STDMETHOD(EnableModeless)(VARIANT_BOOL enable) override;
    STDMETHOD(SetAddInInfo)
    (LONG instance, IDispatch* commandDispatch, LONG bitmapMedium, LONG bitmapLarge, LONG cookie) override;
    STDMETHOD(AddCommand)
    (BSTR commandText, BSTR methodName, LONG bitmapOffset, LONG cookie, VARIANT_BOOL* added) override;
    STDMETHOD(AddCommandBarButton)(LONG buttonType, BSTR commandName, LONG cookie) override;
    STDMETHOD(ExecuteCommand)(BSTR commandName) override;
    STDMETHOD(Quit)() override;

    // IConnectionPointContainer
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override;

private:
    // IStudioListener: the model's events become the add-ins' events.
    void OnDocumentOpened(CDocument& document) override;
    void OnNewDocument(CDocument& document) override;
    void OnBeforeDocumentClose(CDocument& document) override;
    void OnDocumentClosed(CDocument& document) override;
    void OnDocumentSaved(CDocument& document) override;
    void OnWindowActivated(CDocument& document) override;
    void OnWindowDeactivated(CDocument& document) override;
    void OnBeforeShutDown() override;

    using DocumentEvent = HRESULT (STDMETHODCALLTYPE IApplicationEvents::*)(IDispatch*);
    void FireDocumentEvent(DISPID dispid, DocumentEvent event, CDocument& document);

    std::shared_ptr<automation::CStudioLink> m_link;
    CStudioInfo m_info;
    CEventPoint<IApplicationEvents> m_events;
    CComObject<CDocumentsObject>* m_documents = nullptr;
    CComObject<CDebuggerObject>* m_debugger = nullptr;
    std::map<const CDocument*, IDispatch*> m_documentObjects;
};
