// A small IDE of the test's own that answers the object model the way the add-in relies on, and
// records every call the add-in makes, so that a test can say exactly what was asked of the IDE.
#pragma once

#include <atlbase.h>
extern CComModule _Module;
#include <atlcom.h>

#include "devdbg.h"
#include "devshl.h"

#include "studio/app/TextBuffer.h"

#include <map>
#include <string>
#include <vector>

namespace fakeide {

std::string Narrow(BSTR text);

// Every call the add-in made, as "Name(arg,arg)", in order.
class CCallLog {
public:
    void Add(const std::string& call) { m_calls.push_back(call); }
    const std::vector<std::string>& Calls() const { return m_calls; }
    bool Has(const std::string& call) const;
    int Count(const std::string& prefix) const;
    void Clear() { m_calls.clear(); }

private:
    std::vector<std::string> m_calls;
};

// IDispatch for objects the add-in only calls through their vtables.
template <class Interface> class CVtableOnly : public Interface {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

class CFakeSelection : public CVtableOnly<ITextSelection>, public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(CFakeSelection)
    COM_INTERFACE_ENTRY(ITextSelection)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(get_CurrentLine)(LONG* line) override;
    STDMETHOD(get_CurrentColumn)(LONG* column) override;
    STDMETHOD(get_Text)(BSTR* text) override;
    STDMETHOD(put_Text)(BSTR text) override;
    STDMETHOD(GoToLine)(LONG line, VARIANT select) override;
    STDMETHOD(MoveTo)(LONG line, LONG column, VARIANT extend) override;
    STDMETHOD(StartOfLine)(VARIANT moveType, VARIANT extend) override;
    STDMETHOD(EndOfLine)(VARIANT extend) override;
    STDMETHOD(SelectLine)() override;
    STDMETHOD(SelectAll)() override;
    STDMETHOD(NextBookmark)(VARIANT_BOOL* found) override;
    STDMETHOD(PreviousBookmark)(VARIANT_BOOL* found) override;
    STDMETHOD(SetBookmark)() override;
    STDMETHOD(ClearBookmark)(VARIANT_BOOL* found) override;
    STDMETHOD(ClearAllBookmarks)() override;

    CCallLog* m_log = nullptr;
    CTextBuffer* m_buffer = nullptr;
    TextPosition m_caret;
    HRESULT m_failGoToLine = S_OK; // what GoToLine answers when not S_OK
};

class CFakeDocument : public CVtableOnly<ITextDocument>, public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(CFakeDocument)
    COM_INTERFACE_ENTRY(ITextDocument)
    COM_INTERFACE_ENTRY(IGenericDocument)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHOD(get_Name)(BSTR* name) override;
    STDMETHOD(get_FullName)(BSTR* fullName) override;
    STDMETHOD(get_Path)(BSTR* path) override;
    STDMETHOD(get_Type)(BSTR* type) override;
    STDMETHOD(get_Saved)(VARIANT_BOOL* saved) override;
    STDMETHOD(get_ReadOnly)(VARIANT_BOOL* readOnly) override;
    STDMETHOD(put_ReadOnly)(VARIANT_BOOL readOnly) override;
    STDMETHOD(Save)(VARIANT fileName, VARIANT prompt, LONG* status) override;
    STDMETHOD(Close)(VARIANT saveChanges, LONG* status) override;
    STDMETHOD(Activate)() override;
    STDMETHOD(get_Selection)(IDispatch** selection) override;
    STDMETHOD(Undo)() override;
    STDMETHOD(Redo)() override;

    // Loads the file's text (when it exists) and names the document after it.
    void Open(const std::string& fullName);

    CCallLog* m_log = nullptr;
    std::string m_name, m_fullName, m_type = "Text";
    CTextBuffer m_buffer;
    CComObject<CFakeSelection>* m_selection = nullptr;
    bool m_offerSelection = true; // false: get_Selection gives an object without ITextSelection
};

// A document that says "Text" but is not a text document.
class CFakeOtherDocument : public CVtableOnly<IGenericDocument>,
                           public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(CFakeOtherDocument)
    COM_INTERFACE_ENTRY(IGenericDocument)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(get_Name)(BSTR* name) override;
    STDMETHOD(get_FullName)(BSTR* fullName) override;
    STDMETHOD(get_Path)(BSTR* path) override { return E_NOTIMPL; }
    STDMETHOD(get_Type)(BSTR* type) override;
    STDMETHOD(get_Saved)(VARIANT_BOOL* saved) override;
    STDMETHOD(get_ReadOnly)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_ReadOnly)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(Save)(VARIANT, VARIANT, LONG*) override { return E_NOTIMPL; }
    STDMETHOD(Close)(VARIANT, LONG*) override { return E_NOTIMPL; }
    STDMETHOD(Activate)() override { return S_OK; }

    CCallLog* m_log = nullptr;
    std::string m_type = "Resource";
    std::string m_fullName;
};

class CFakeDocuments : public CVtableOnly<IDocuments>, public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(CFakeDocuments)
    COM_INTERFACE_ENTRY(IDocuments)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(get_Count)(LONG* count) override;
    STDMETHOD(Item)(VARIANT index, IDispatch** item) override;
    STDMETHOD(Add)(BSTR docType, VARIANT reserved, IDispatch** document) override;
    STDMETHOD(Open)(BSTR fileName, VARIANT docType, VARIANT readOnly, IDispatch** document) override;
    STDMETHOD(SaveAll)(VARIANT prompt) override;
    STDMETHOD(CloseAll)(VARIANT saveChanges) override;

    CCallLog* m_log = nullptr;
};

class CFakeDebugger : public CVtableOnly<IDebugger>,
                      public CComObjectRootEx<CComSingleThreadModel>,
                      public IConnectionPointContainerImpl<CFakeDebugger>,
                      public IConnectionPointImpl<CFakeDebugger, &IID_IDebuggerEvents> {
public:
    BEGIN_COM_MAP(CFakeDebugger)
    COM_INTERFACE_ENTRY(IDebugger)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()
    BEGIN_CONNECTION_POINT_MAP(CFakeDebugger)
    CONNECTION_POINT_ENTRY(IID_IDebuggerEvents)
    END_CONNECTION_POINT_MAP()

    STDMETHOD(get_State)(LONG* state) override;
    STDMETHOD(Go)() override { return S_OK; }
    STDMETHOD(Stop)() override { return S_OK; }

    int SinkCount() const;
};

class CFakeApplication : public CVtableOnly<IApplication>,
                         public CComObjectRootEx<CComSingleThreadModel>,
                         public IConnectionPointContainerImpl<CFakeApplication>,
                         public IConnectionPointImpl<CFakeApplication, &IID_IApplicationEvents> {
public:
    BEGIN_COM_MAP(CFakeApplication)
    COM_INTERFACE_ENTRY(IApplication)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()
    BEGIN_CONNECTION_POINT_MAP(CFakeApplication)
    CONNECTION_POINT_ENTRY(IID_IApplicationEvents)
    END_CONNECTION_POINT_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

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
    STDMETHOD(Quit)() override { return S_OK; }

    // Makes the active document a text document over this file (or a new, unsaved one when the
    // path does not exist).
    CFakeDocument* OpenTextDocument(const std::string& fullName);
    void SetActiveDocument(IDispatch* document);
    int EventSinkCount() const;
    // Calls every application event on every subscribed sink; the results, in order.
    std::vector<HRESULT> FireEveryEvent();

    CCallLog m_log;
    std::string m_path = "/opt/Devstudio/Common/Bin";
    bool m_debuggerAvailable = true;
    bool m_refuseCommand = false;
    IDispatch* m_commandDispatch = nullptr; // what the add-in registered (one reference)
    CComObject<CFakeDebugger>* m_debugger = nullptr;
    CComObject<CFakeDocuments>* m_documents = nullptr;
    IDispatch* m_activeDocument = nullptr;
};

// The whole fake, made and torn down by a test.
CComObject<CFakeApplication>* CreateApplication();

} // namespace fakeide
