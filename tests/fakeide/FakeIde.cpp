#include "FakeIde.h"

#include <oleauto.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace fakeide {

namespace {

BSTR Wide(const std::string& text)
{
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide, length);
    return wide;
}

std::string Describe(const VARIANT& value)
{
    if (value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND)
        return "missing";
    if (value.vt == VT_BSTR)
        return "\"" + Narrow(value.bstrVal) + "\"";
    if (value.vt == VT_I4)
        return std::to_string(value.lVal);
    if (value.vt == VT_I2)
        return std::to_string(value.iVal);
    if (value.vt == VT_BOOL)
        return value.boolVal ? "true" : "false";
    return "vt" + std::to_string(value.vt);
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

std::string Narrow(BSTR text)
{
    if (!text)
        return std::string();
    int length = WideCharToMultiByte(
        CP_ACP, 0, text, static_cast<int>(SysStringLen(text)), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(
        CP_ACP, 0, text, static_cast<int>(SysStringLen(text)), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

bool CCallLog::Has(const std::string& call) const
{
    for (const std::string& c : m_calls) {
        if (c == call)
            return true;
    }
    return false;
}

int CCallLog::Count(const std::string& prefix) const
{
    int count = 0;
    for (const std::string& c : m_calls)
        count += c.compare(0, prefix.size(), prefix) == 0;
    return count;
}

// ---- Selection ---------------------------------------------------------------------------------------

STDMETHODIMP CFakeSelection::get_CurrentLine(LONG* line)
{
    *line = m_caret.line + 1;
    return S_OK;
}

STDMETHODIMP CFakeSelection::get_CurrentColumn(LONG* column)
{
    *column = m_caret.column + 1;
    return S_OK;
}

STDMETHODIMP CFakeSelection::get_Text(BSTR* text)
{
    *text = SysAllocString(u"");
    return S_OK;
}

STDMETHODIMP CFakeSelection::put_Text(BSTR text)
{
    std::string narrow = Narrow(text);
    m_log->Add("put_Text(" + narrow + ")");
    m_caret = m_buffer->Insert(m_caret, narrow);
    return S_OK;
}

STDMETHODIMP CFakeSelection::GoToLine(LONG line, VARIANT select)
{
    m_log->Add("GoToLine(" + std::to_string(line) + "," + Describe(select) + ")");
    if (m_failGoToLine != S_OK)
        return m_failGoToLine;
    if (line < 1 || line > m_buffer->LineCount())
        return E_INVALIDARG;
    m_caret = TextPosition {static_cast<int>(line) - 1, 0};
    return S_OK;
}

STDMETHODIMP CFakeSelection::MoveTo(LONG line, LONG column, VARIANT)
{
    m_caret = m_buffer->Clamp(TextPosition {static_cast<int>(line) - 1, static_cast<int>(column) - 1});
    return S_OK;
}

STDMETHODIMP CFakeSelection::StartOfLine(VARIANT moveType, VARIANT extend)
{
    m_log->Add("StartOfLine(" + Describe(moveType) + "," + Describe(extend) + ")");
    m_caret.column = 0;
    return S_OK;
}

STDMETHODIMP CFakeSelection::EndOfLine(VARIANT)
{
    m_caret.column = m_buffer->LineLength(m_caret.line);
    return S_OK;
}

STDMETHODIMP CFakeSelection::SelectLine()
{
    m_log->Add("SelectLine()");
    return S_OK;
}

STDMETHODIMP CFakeSelection::SelectAll()
{
    return S_OK;
}

STDMETHODIMP CFakeSelection::NextBookmark(VARIANT_BOOL* found)
{
    m_log->Add("NextBookmark()");
    int next = m_buffer->NextBookmark(m_caret.line);
    *found = next >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    if (next >= 0)
        m_caret = TextPosition {next, 0};
    return S_OK;
}

STDMETHODIMP CFakeSelection::PreviousBookmark(VARIANT_BOOL* found)
{
    int previous = m_buffer->PreviousBookmark(m_caret.line);
    *found = previous >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    if (previous >= 0)
        m_caret = TextPosition {previous, 0};
    return S_OK;
}

STDMETHODIMP CFakeSelection::SetBookmark()
{
    m_log->Add("SetBookmark(" + std::to_string(m_caret.line + 1) + ")");
    m_buffer->SetBookmark(m_caret.line);
    return S_OK;
}

STDMETHODIMP CFakeSelection::ClearBookmark(VARIANT_BOOL* found)
{
    *found = m_buffer->ClearBookmark(m_caret.line) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CFakeSelection::ClearAllBookmarks()
{
    m_buffer->ClearAllBookmarks();
    return S_OK;
}

// ---- Documents -----------------------------------------------------------------------------------------

HRESULT CFakeDocument::FinalConstruct()
{
    HRESULT hr = CComObject<CFakeSelection>::CreateInstance(&m_selection);
    if (FAILED(hr))
        return hr;
    m_selection->AddRef();
    m_selection->m_buffer = &m_buffer;
    return S_OK;
}

void CFakeDocument::FinalRelease()
{
    if (m_selection)
        m_selection->Release();
}

void CFakeDocument::Open(const std::string& fullName)
{
    m_fullName = fullName;
    size_t slash = fullName.rfind('/');
    m_name = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
    std::ifstream in(fullName, std::ios::binary);
    if (in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        m_buffer.Load(bytes.str());
    }
    m_selection->m_log = m_log;
}

STDMETHODIMP CFakeDocument::get_Name(BSTR* name)
{
    *name = Wide(m_name);
    return S_OK;
}

STDMETHODIMP CFakeDocument::get_FullName(BSTR* fullName)
{
    m_log->Add("get_FullName()");
    *fullName = Wide(m_fullName);
    return S_OK;
}

STDMETHODIMP CFakeDocument::get_Path(BSTR* path)
{
    *path = Wide(m_fullName.substr(0, m_fullName.rfind('/')));
    return S_OK;
}

STDMETHODIMP CFakeDocument::get_Type(BSTR* type)
{
    m_log->Add("get_Type()");
    *type = Wide(m_type);
    return S_OK;
}

STDMETHODIMP CFakeDocument::get_Saved(VARIANT_BOOL* saved)
{
    m_log->Add("get_Saved()");
    *saved = m_buffer.Modified() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

STDMETHODIMP CFakeDocument::get_ReadOnly(VARIANT_BOOL* readOnly)
{
    *readOnly = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CFakeDocument::put_ReadOnly(VARIANT_BOOL)
{
    return S_OK;
}

STDMETHODIMP CFakeDocument::Save(VARIANT fileName, VARIANT prompt, LONG* status)
{
    m_log->Add("Save(" + Describe(fileName) + "," + Describe(prompt) + ")");
    std::ofstream out(m_fullName, std::ios::binary | std::ios::trunc);
    if (!out)
        return E_ACCESSDENIED;
    std::string bytes = m_buffer.Save();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    m_buffer.SetModified(false);
    *status = 1;
    return S_OK;
}

STDMETHODIMP CFakeDocument::Close(VARIANT, LONG* status)
{
    *status = 1;
    return S_OK;
}

STDMETHODIMP CFakeDocument::Activate()
{
    return S_OK;
}

STDMETHODIMP CFakeDocument::get_Selection(IDispatch** selection)
{
    m_log->Add("get_Selection()");
    if (!m_offerSelection) {
        // An object of another kind: the add-in's query for the selection interface fails.
        CComObject<CFakeDocuments>* other = nullptr;
        CComObject<CFakeDocuments>::CreateInstance(&other);
        return other->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(selection));
    }
    return m_selection->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(selection));
}

STDMETHODIMP CFakeDocument::Undo()
{
    return S_OK;
}
STDMETHODIMP CFakeDocument::Redo()
{
    return S_OK;
}

STDMETHODIMP CFakeOtherDocument::get_Name(BSTR* name)
{
    *name = Wide("other");
    return S_OK;
}

STDMETHODIMP CFakeOtherDocument::get_FullName(BSTR* fullName)
{
    *fullName = Wide(m_fullName);
    return S_OK;
}

STDMETHODIMP CFakeOtherDocument::get_Type(BSTR* type)
{
    m_log->Add("get_Type()");
    *type = Wide(m_type);
    return S_OK;
}

STDMETHODIMP CFakeOtherDocument::get_Saved(VARIANT_BOOL* saved)
{
    *saved = VARIANT_TRUE;
    return S_OK;
}

STDMETHODIMP CFakeDocuments::get_Count(LONG* count)
{
    *count = 0;
    return S_OK;
}

STDMETHODIMP CFakeDocuments::Item(VARIANT, IDispatch** item)
{
    *item = nullptr;
    return E_INVALIDARG;
}

STDMETHODIMP CFakeDocuments::Add(BSTR, VARIANT, IDispatch** document)
{
    *document = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CFakeDocuments::Open(BSTR fileName, VARIANT docType, VARIANT readOnly, IDispatch** document)
{
    m_log->Add("Open(" + Narrow(fileName) + "," + Describe(docType) + "," + Describe(readOnly) + ")");
    CComObject<CFakeDocument>* opened = nullptr;
    CComObject<CFakeDocument>::CreateInstance(&opened);
    opened->m_log = m_log;
    opened->Open(Narrow(fileName));
    return opened->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(document));
}

STDMETHODIMP CFakeDocuments::SaveAll(VARIANT)
{
    return S_OK;
}
STDMETHODIMP CFakeDocuments::CloseAll(VARIANT)
{
    return S_OK;
}

// ---- Debugger and application ----------------------------------------------------------------------------

STDMETHODIMP CFakeDebugger::get_State(LONG* state)
{
    *state = 0;
    return S_OK;
}

int CFakeDebugger::SinkCount() const
{
    int count = 0;
    for (int i = 0; i < m_vec.GetSize(); ++i)
        count += m_vec.GetAt(i) != nullptr;
    return count;
}

HRESULT CFakeApplication::FinalConstruct()
{
    HRESULT hr = CComObject<CFakeDebugger>::CreateInstance(&m_debugger);
    if (FAILED(hr))
        return hr;
    m_debugger->AddRef();
    hr = CComObject<CFakeDocuments>::CreateInstance(&m_documents);
    if (FAILED(hr))
        return hr;
    m_documents->AddRef();
    m_documents->m_log = &m_log;
    return S_OK;
}

void CFakeApplication::FinalRelease()
{
    SetActiveDocument(nullptr);
    if (m_commandDispatch)
        m_commandDispatch->Release();
    if (m_documents)
        m_documents->Release();
    if (m_debugger)
        m_debugger->Release();
}

STDMETHODIMP CFakeApplication::get_Name(BSTR* name)
{
    *name = Wide("Fake IDE");
    return S_OK;
}

STDMETHODIMP CFakeApplication::get_Version(BSTR* version)
{
    *version = Wide("6.0");
    return S_OK;
}

STDMETHODIMP CFakeApplication::get_Path(BSTR* path)
{
    m_log.Add("get_Path()");
    *path = Wide(m_path);
    return S_OK;
}

STDMETHODIMP CFakeApplication::get_FullName(BSTR* fullName)
{
    *fullName = Wide(m_path + "/fake");
    return S_OK;
}

STDMETHODIMP CFakeApplication::get_ActiveDocument(IDispatch** document)
{
    m_log.Add("get_ActiveDocument()");
    *document = m_activeDocument;
    if (m_activeDocument)
        m_activeDocument->AddRef();
    return S_OK;
}

STDMETHODIMP CFakeApplication::get_Documents(IDispatch** documents)
{
    m_log.Add("get_Documents()");
    return m_documents->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(documents));
}

STDMETHODIMP CFakeApplication::get_Debugger(IDispatch** debugger)
{
    m_log.Add("get_Debugger()");
    if (!m_debuggerAvailable) {
        *debugger = nullptr;
        return E_FAIL;
    }
    return m_debugger->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(debugger));
}

STDMETHODIMP CFakeApplication::get_CurrentDirectory(BSTR* directory)
{
    *directory = Wide(".");
    return S_OK;
}

STDMETHODIMP CFakeApplication::EnableModeless(VARIANT_BOOL enable)
{
    m_log.Add(std::string("EnableModeless(") + (enable ? "true" : "false") + ")");
    return S_OK;
}

STDMETHODIMP CFakeApplication::SetAddInInfo(
    LONG instance, IDispatch* commandDispatch, LONG bitmapMedium, LONG bitmapLarge, LONG cookie)
{
    m_log.Add("SetAddInInfo(" + std::to_string(instance) + "," + (commandDispatch ? "dispatch" : "null") + ","
        + std::to_string(bitmapMedium) + "," + std::to_string(bitmapLarge) + "," + std::to_string(cookie)
        + ")");
    if (m_commandDispatch)
        m_commandDispatch->Release();
    m_commandDispatch = commandDispatch;
    if (m_commandDispatch)
        m_commandDispatch->AddRef();
    return S_OK;
}

STDMETHODIMP CFakeApplication::AddCommand(
    BSTR commandText, BSTR methodName, LONG bitmapOffset, LONG cookie, VARIANT_BOOL* added)
{
    m_log.Add("AddCommand(" + Narrow(commandText) + "|" + Narrow(methodName) + "|"
        + std::to_string(bitmapOffset) + "|" + std::to_string(cookie) + ")");
    *added = m_refuseCommand ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

STDMETHODIMP CFakeApplication::AddCommandBarButton(LONG buttonType, BSTR commandName, LONG cookie)
{
    m_log.Add("AddCommandBarButton(" + std::to_string(buttonType) + "," + Narrow(commandName) + ","
        + std::to_string(cookie) + ")");
    return S_OK;
}

STDMETHODIMP CFakeApplication::ExecuteCommand(BSTR)
{
    return S_OK;
}

CFakeDocument* CFakeApplication::OpenTextDocument(const std::string& fullName)
{
    CComObject<CFakeDocument>* document = nullptr;
    CComObject<CFakeDocument>::CreateInstance(&document);
    document->m_log = &m_log;
    document->Open(fullName);
    if (!FileExists(fullName))
        document->m_buffer.SetModified(true);
    IDispatch* dispatch = nullptr;
    document->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    SetActiveDocument(dispatch);
    dispatch->Release();
    return document;
}

void CFakeApplication::SetActiveDocument(IDispatch* document)
{
    if (document)
        document->AddRef();
    if (m_activeDocument)
        m_activeDocument->Release();
    m_activeDocument = document;
}

int CFakeApplication::EventSinkCount() const
{
    int count = 0;
    for (int i = 0; i < m_vec.GetSize(); ++i)
        count += m_vec.GetAt(i) != nullptr;
    return count;
}

std::vector<HRESULT> CFakeApplication::FireEveryEvent()
{
    std::vector<HRESULT> results;
    for (int i = 0; i < m_vec.GetSize(); ++i) {
        auto* sink = static_cast<IApplicationEvents*>(m_vec.GetAt(i));
        if (!sink)
            continue;
        IDispatch* thing = static_cast<IDispatch*>(static_cast<IApplication*>(this));
        results.push_back(sink->BeforeBuildStart());
        results.push_back(sink->BuildFinish(3, 4));
        results.push_back(sink->BeforeApplicationShutDown());
        results.push_back(sink->DocumentOpen(thing));
        results.push_back(sink->BeforeDocumentClose(nullptr));
        results.push_back(sink->DocumentSave(thing));
        results.push_back(sink->NewDocument(thing));
        results.push_back(sink->WindowActivate(nullptr));
        results.push_back(sink->WindowDeactivate(thing));
        results.push_back(sink->WorkspaceOpen());
        results.push_back(sink->WorkspaceClose());
        results.push_back(sink->NewWorkspace());
    }
    return results;
}

CComObject<CFakeApplication>* CreateApplication()
{
    CComObject<CFakeApplication>* application = nullptr;
    CComObject<CFakeApplication>::CreateInstance(&application);
    application->AddRef();
    return application;
}

} // namespace fakeide
