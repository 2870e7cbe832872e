#include "ApplicationObject.h"

#include "DebuggerObject.h"
#include "DocumentObjects.h"
#include "DocumentsObject.h"

#include "studio/app/TextDocument.h"

#include <climits>
#include <unistd.h>
#include <vector>

using automation::AnsiFromBstr;
using automation::BstrFromAnsi;

namespace {

// The DISPIDs of IApplicationEvents, in the order its methods are declared.
enum : DISPID {
    kBeforeApplicationShutDown = 3,
    kDocumentOpen = 4,
    kBeforeDocumentClose = 5,
    kDocumentSave = 6,
    kNewDocument = 7,
    kWindowActivate = 8,
    kWindowDeactivate = 9,
};

} // namespace

CApplicationObject::CApplicationObject()
    : m_link(std::make_shared<automation::CStudioLink>())
    , m_events(GetUnknown(), this)
{
}

CApplicationObject::~CApplicationObject()
{
    Disconnect();
}

HRESULT CApplicationObject::Create(CStudio& studio, CStudioInfo info, CApplicationObject** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CComObject<CApplicationObject>* application = nullptr;
    HRESULT hr = CComObject<CApplicationObject>::CreateInstance(&application);
    if (FAILED(hr))
        return hr;
    application->AddRef();
    application->m_info = std::move(info);
    application->m_link->studio = &studio;
    application->m_link->application = application;

    hr = CComObject<CDocumentsObject>::CreateInstance(&application->m_documents);
    if (SUCCEEDED(hr)) {
        application->m_documents->AddRef();
        application->m_documents->Attach(application->m_link);
        hr = CComObject<CDebuggerObject>::CreateInstance(&application->m_debugger);
    }
    if (FAILED(hr)) {
        application->Release();
        return hr;
    }
    application->m_debugger->AddRef();
    studio.AddListener(application);
    *out = application;
    return S_OK;
}

void CApplicationObject::Disconnect()
{
    if (CStudio* studio = m_link->studio)
        studio->RemoveListener(this);
    m_link->studio = nullptr;
    m_link->application = nullptr;
    m_events.UnadviseAll();
    if (m_debugger) {
        m_debugger->Disconnect();
        m_debugger->Release();
        m_debugger = nullptr;
    }
    if (m_documents) {
        m_documents->Release();
        m_documents = nullptr;
    }
    std::map<const CDocument*, IDispatch*> objects;
    objects.swap(m_documentObjects);
    for (auto& [document, object] : objects)
        object->Release();
}

HRESULT CApplicationObject::DocumentDispatch(CDocument* document, IDispatch** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    std::shared_ptr<CDocument> shared = studio->Find(document);
    if (!shared)
        return E_INVALIDARG;
    auto cached = m_documentObjects.find(document);
    if (cached != m_documentObjects.end()) {
        *out = cached->second;
        (*out)->AddRef();
        return S_OK;
    }
    IDispatch* made = nullptr;
    HRESULT hr = S_OK;
    if (document->GetKind() == CDocument::Kind::Text) {
        CComObject<CTextDocumentObject>* object = nullptr;
        hr = CComObject<CTextDocumentObject>::CreateInstance(&object);
        if (SUCCEEDED(hr)) {
            object->Attach(shared, m_link);
            made = static_cast<ITextDocument*>(object);
        }
    } else {
        CComObject<CImageDocumentObject>* object = nullptr;
        hr = CComObject<CImageDocumentObject>::CreateInstance(&object);
        if (SUCCEEDED(hr)) {
            object->Attach(shared, m_link);
            made = static_cast<IGenericDocument*>(object);
        }
    }
    if (FAILED(hr))
        return hr;
    made->AddRef();
    m_documentObjects[document] = made;
    made->AddRef();
    *out = made;
    return S_OK;
}

HRESULT CApplicationObject::RunCommand(const std::string& name)
{
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    const CStudioCommand* command = studio->Commands().Find(name);
    if (!command)
        return E_INVALIDARG;
    CAddInRecord* addIn = studio->Commands().AddIn(command->cookie);
    if (!addIn || !addIn->dispatch)
        return E_UNEXPECTED;
    // The command may make the add-in go (it can quit the studio): hold its object for the call.
    CComPtr<IDispatch> dispatch(addIn->dispatch);
    std::string method = command->method;
    CComBSTR wide;
    BSTR converted = nullptr;
    HRESULT hr = BstrFromAnsi(method, &converted);
    if (FAILED(hr))
        return hr;
    wide.Attach(converted);
    LPOLESTR names[1] = {wide};
    DISPID dispid = DISPID_UNKNOWN;
    hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
    if (FAILED(hr)) {
        studio->Status("The command " + name + " has no method " + method);
        return hr;
    }
    DISPPARAMS none {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception {};
    UINT argumentError = 0;
    hr = dispatch->Invoke(
        dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, &exception, &argumentError);
    VariantClear(&result);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    if (FAILED(hr) && Studio())
        Studio()->Status("The command " + name + " failed");
    return hr;
}

// ---- IApplication ----------------------------------------------------------------------------------

STDMETHODIMP CApplicationObject::get_Name(BSTR* name)
{
    return BstrFromAnsi("Kodrin Studio", name);
}

STDMETHODIMP CApplicationObject::get_Version(BSTR* version)
{
    return BstrFromAnsi(m_info.version, version);
}

STDMETHODIMP CApplicationObject::get_Path(BSTR* path)
{
    return BstrFromAnsi(m_info.binDirectory, path);
}

STDMETHODIMP CApplicationObject::get_FullName(BSTR* fullName)
{
    return BstrFromAnsi(m_info.programPath, fullName);
}

STDMETHODIMP CApplicationObject::get_ActiveDocument(IDispatch** document)
{
    if (!document)
        return E_POINTER;
    *document = nullptr;
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    // No window, no document: a null object and success, as the IDE answers.
    if (!studio->Active())
        return S_OK;
    return DocumentDispatch(studio->Active(), document);
}

STDMETHODIMP CApplicationObject::get_Documents(IDispatch** documents)
{
    if (!documents)
        return E_POINTER;
    *documents = nullptr;
    if (!Studio())
        return RPC_E_DISCONNECTED;
    return automation::HandOut(static_cast<IDocuments*>(m_documents), documents);
}

STDMETHODIMP CApplicationObject::get_Debugger(IDispatch** debugger)
{
    if (!debugger)
        return E_POINTER;
    *debugger = nullptr;
    if (!Studio())
        return RPC_E_DISCONNECTED;
    return automation::HandOut(static_cast<IDebugger*>(m_debugger), debugger);
}

STDMETHODIMP CApplicationObject::get_CurrentDirectory(BSTR* directory)
{
    std::vector<char> buffer(PATH_MAX);
    if (!getcwd(buffer.data(), buffer.size()))
        return automation::ResultFromErrno(errno);
    return BstrFromAnsi(buffer.data(), directory);
}

STDMETHODIMP CApplicationObject::EnableModeless(VARIANT_BOOL enable)
{
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    studio->EnableModeless(enable != VARIANT_FALSE);
    return S_OK;
}

STDMETHODIMP CApplicationObject::SetAddInInfo(
    LONG instance, IDispatch* commandDispatch, LONG bitmapMedium, LONG bitmapLarge, LONG cookie)
{
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    if (!commandDispatch)
        return E_POINTER;
    // The instance is a module token of kernel32, which fits in 32 bits.
    HINSTANCE module = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(static_cast<ULONG>(instance)));
    if (!studio->Commands().SetAddInInfo(cookie, module, commandDispatch, bitmapMedium, bitmapLarge))
        return E_INVALIDARG;
    studio->CommandsChanged();
    return S_OK;
}

STDMETHODIMP CApplicationObject::AddCommand(
    BSTR commandText, BSTR methodName, LONG bitmapOffset, LONG cookie, VARIANT_BOOL* added)
{
    if (!added)
        return E_POINTER;
    *added = VARIANT_FALSE;
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    if (!studio->Commands().AddIn(cookie))
        return E_INVALIDARG;
    std::string method = AnsiFromBstr(methodName);
    if (method.empty())
        return E_INVALIDARG;
    if (!studio->Commands().Add(AnsiFromBstr(commandText), method, bitmapOffset, cookie))
        return S_OK;
    *added = VARIANT_TRUE;
    studio->CommandsChanged();
    return S_OK;
}

STDMETHODIMP CApplicationObject::AddCommandBarButton(LONG buttonType, BSTR commandName, LONG cookie)
{
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    if (buttonType != dsGlyph && buttonType != dsText)
        return E_INVALIDARG;
    std::string name = AnsiFromBstr(commandName);
    const CStudioCommand* command = studio->Commands().Find(name);
    if (!command || command->cookie != cookie)
        return E_INVALIDARG;
    studio->AddToolbarButton(name);
    return S_OK;
}

STDMETHODIMP CApplicationObject::ExecuteCommand(BSTR commandName)
{
    return RunCommand(AnsiFromBstr(commandName));
}

STDMETHODIMP CApplicationObject::Quit()
{
    CStudio* studio = Studio();
    if (!studio)
        return RPC_E_DISCONNECTED;
    studio->RequestQuit();
    return S_OK;
}

// ---- Connection points -------------------------------------------------------------------------------

STDMETHODIMP CApplicationObject::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    m_events.AddRef();
    std::vector<IConnectionPoint*> points {&m_events};
    return AtlCreateEnum<IEnumConnectionPoints, &IID_IEnumConnectionPoints>(std::move(points), ppEnum);
}

STDMETHODIMP CApplicationObject::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (!IsEqualIID(riid, IID_IApplicationEvents))
        return CONNECT_E_NOCONNECTION;
    *ppCP = &m_events;
    m_events.AddRef();
    return S_OK;
}

// ---- Events ----------------------------------------------------------------------------------------

void CApplicationObject::FireDocumentEvent(DISPID dispid, DocumentEvent event, CDocument& document)
{
    if (m_events.SinkCount() == 0)
        return;
    IDispatch* object = nullptr;
    if (FAILED(DocumentDispatch(&document, &object)))
        return;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_DISPATCH;
    argument.pdispVal = object;
    m_events.Fire(
        dispid, [&](IApplicationEvents* sink) { (sink->*event)(object); }, &argument, 1);
    object->Release();
}

void CApplicationObject::OnDocumentOpened(CDocument& document)
{
    FireDocumentEvent(kDocumentOpen, &IApplicationEvents::DocumentOpen, document);
}

void CApplicationObject::OnNewDocument(CDocument& document)
{
    FireDocumentEvent(kNewDocument, &IApplicationEvents::NewDocument, document);
}

void CApplicationObject::OnBeforeDocumentClose(CDocument& document)
{
    FireDocumentEvent(kBeforeDocumentClose, &IApplicationEvents::BeforeDocumentClose, document);
}

void CApplicationObject::OnDocumentClosed(CDocument& document)
{
    auto cached = m_documentObjects.find(&document);
    if (cached == m_documentObjects.end())
        return;
    IDispatch* object = cached->second;
    m_documentObjects.erase(cached);
    object->Release();
}

void CApplicationObject::OnDocumentSaved(CDocument& document)
{
    FireDocumentEvent(kDocumentSave, &IApplicationEvents::DocumentSave, document);
}

void CApplicationObject::OnWindowActivated(CDocument& document)
{
    FireDocumentEvent(kWindowActivate, &IApplicationEvents::WindowActivate, document);
}

void CApplicationObject::OnWindowDeactivated(CDocument& document)
{
    FireDocumentEvent(kWindowDeactivate, &IApplicationEvents::WindowDeactivate, document);
}

void CApplicationObject::OnBeforeShutDown()
{
    m_events.Fire(
        kBeforeApplicationShutDown, [](IApplicationEvents* sink) { sink->BeforeApplicationShutDown(); });
}
