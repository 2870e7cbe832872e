#include "automation_fixture.h"

#include "DocumentObjects.h"

CComModule _Module;

namespace automationtest {

namespace {

void RegisterLibrary(const char* file)
{
    std::string path = std::string(KODRIN_TYPELIB_DIR) + "/" + file;
    ITypeLib* library = nullptr;
    CComBSTR wide(path.c_str());
    ASSERT_EQ(LoadTypeLibEx(wide, REGKIND_REGISTER, &library), S_OK) << path;
    library->Release();
}

} // namespace

void AutomationTest::SetUp()
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    _Module.Init(nullptr, GetModuleHandleA(nullptr), &LIBID_DevShl);
    RegisterLibrary("stdole2.tlb");
    RegisterLibrary("devshl.dll");
    RegisterLibrary("devdbg.pkg");
    CStudioInfo info {m_dir.path() + "/Common/Bin", m_dir.path() + "/Common/Bin/kodrin-studio", "1.0"};
    ASSERT_EQ(CApplicationObject::Create(m_studio, info, &m_application), S_OK);
}

void AutomationTest::TearDown()
{
    if (m_application) {
        m_application->Disconnect();
        m_application->Release();
        m_application = nullptr;
    }
    m_studio.CloseAll(CStudio::CloseChoice::Discard);
    _Module.Term();
    EXPECT_EQ(_Module.GetLockCount(), 0) << "an automation object was not released";
    CoUninitialize();
}

Ptr<IDocuments> AutomationTest::Documents()
{
    Ptr<IDispatch> dispatch;
    EXPECT_EQ(m_application->get_Documents(&dispatch), S_OK);
    return CComQIPtr<IDocuments>(dispatch.p);
}

Ptr<ITextDocument> AutomationTest::OpenText(const std::string& name, const std::string& bytes)
{
    kodrin::test::WriteFileBytes(File(name), bytes);
    Ptr<IDispatch> document;
    VARIANT type = Text("Auto");
    VARIANT readOnly = Long(0);
    EXPECT_EQ(Documents()->Open(Wide(File(name)), type, readOnly, &document), S_OK) << name;
    VariantClear(&type);
    return CComQIPtr<ITextDocument>(document.p);
}

Ptr<ITextSelection> AutomationTest::SelectionOf(ITextDocument* document)
{
    Ptr<IDispatch> dispatch;
    EXPECT_EQ(document->get_Selection(&dispatch), S_OK);
    return CComQIPtr<ITextSelection>(dispatch.p);
}

CComBSTR Wide(const std::string& text)
{
    CComBSTR wide;
    automation::BstrFromAnsi(text, &wide);
    return wide;
}

std::string Narrow(BSTR text)
{
    return automation::AnsiFromBstr(text);
}

VARIANT Missing()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

VARIANT Long(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT Text(const char* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    automation::BstrFromAnsi(text, &v.bstrVal);
    return v;
}

std::string NameOf(IDispatch* document)
{
    CComQIPtr<IGenericDocument> generic(document);
    if (!generic)
        return "?";
    CComBSTR name;
    if (FAILED(generic->get_Name(&name)))
        return "?";
    return Narrow(name);
}

STDMETHODIMP CRecordingSink::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)
        && !IsEqualIID(riid, IID_IApplicationEvents))
        return E_NOINTERFACE;
    *ppv = static_cast<IApplicationEvents*>(this);
    AddRef();
    return S_OK;
}

HRESULT CRecordingSink::Note(const char* event, IDispatch* document)
{
    events.push_back(document ? std::string(event) + " " + NameOf(document) : std::string(event));
    return S_OK;
}

STDMETHODIMP CDispatchSink::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch))
        return E_NOINTERFACE;
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP CDispatchSink::Invoke(
    DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    Call call {dispid, "", params ? params->cArgs : 0};
    if (params && params->cArgs == 1 && params->rgvarg[0].vt == VT_DISPATCH)
        call.document = NameOf(params->rgvarg[0].pdispVal);
    calls.push_back(call);
    return S_OK;
}

} // namespace automationtest
