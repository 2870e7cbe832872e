// The headers midl writes for the studio's libraries declare each interface with the slots its
// type library gives: a call dispatched through the library reaches the C++ method of that name.
#include "devdbg.h"
#include "devshl.h"
#include "typelib_testing.h"

#include <type_traits>
#include <vector>

namespace kodrin::test {
namespace {

static_assert(std::is_base_of_v<IGenericDocument, ITextDocument>);
static_assert(std::is_base_of_v<IDispatch, IApplication>);
static_assert(std::is_base_of_v<IUnknown, IDSAddIn> && !std::is_base_of_v<IDispatch, IDSAddIn>);
static_assert(__uuidof(IDSAddIn)
    == GUID {0xC0002F81, 0xAE2E, 0x11CF, {0xAD, 0x07, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0x65}});
static_assert(__uuidof(IApplication)
    == GUID {0xEC1D73A1, 0x8CC4, 0x11CF, {0x9B, 0xE9, 0x00, 0xA0, 0xC9, 0x0A, 0x63, 0x2C}});
static_assert(__uuidof(IGenericDocument)
    == GUID {0xFB7FDAE1, 0x89B8, 0x11CF, {0x9B, 0xE8, 0x00, 0xA0, 0xC9, 0x0A, 0x63, 0x2C}});
static_assert(__uuidof(ITextDocument)
    == GUID {0x2A6DF201, 0x8240, 0x11CF, {0xAB, 0x59, 0x00, 0xAA, 0x00, 0xC0, 0x91, 0xA1}});
static_assert(__uuidof(ITextSelection)
    == GUID {0x05092F20, 0x833F, 0x11CF, {0xAB, 0x59, 0x00, 0xAA, 0x00, 0xC0, 0x91, 0xA1}});
static_assert(__uuidof(IDocuments)
    == GUID {0xFB7FDAE3, 0x89B8, 0x11CF, {0x9B, 0xE8, 0x00, 0xA0, 0xC9, 0x0A, 0x63, 0x2C}});
static_assert(__uuidof(IApplicationEvents)
    == GUID {0x8EA3F900, 0x4A9F, 0x11CF, {0x8E, 0x4E, 0x00, 0xAA, 0x00, 0x42, 0x54, 0xC4}});
static_assert(__uuidof(IDebuggerEvents)
    == GUID {0x34C6301A, 0xAE64, 0x11CF, {0xAB, 0x59, 0x00, 0xAA, 0x00, 0xC0, 0x91, 0xA1}});
static_assert(__uuidof(IDebugger)
    == GUID {0x22073B31, 0x0FDC, 0x4800, {0x9E, 0xFE, 0x0E, 0x31, 0x4D, 0x4F, 0x48, 0xE0}});

// Each method records its own name.
template <class Interface> class Recorder : public Interface {
public:
    std::vector<std::string> calls;

    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

protected:
    HRESULT Record(const char* name)
    {
        calls.push_back(name);
        return S_OK;
    }
};

#define RECORD(name, ...)                                                                                    \
    STDMETHODIMP name(__VA_ARGS__) override                                                                  \
    {                                                                                                        \
        return Record(#name);                                                                                \
    }

class Application : public Recorder<IApplication> {
    RECORD(get_Name, BSTR*)
    RECORD(get_Version, BSTR*)
    RECORD(get_Path, BSTR*)
    RECORD(get_FullName, BSTR*)
    RECORD(get_ActiveDocument, IDispatch**)
    RECORD(get_Documents, IDispatch**)
    RECORD(get_Debugger, IDispatch**)
    RECORD(get_CurrentDirectory, BSTR*)
    RECORD(EnableModeless, VARIANT_BOOL)
    RECORD(SetAddInInfo, LONG, IDispatch*, LONG, LONG, LONG)
    RECORD(AddCommand, BSTR, BSTR, LONG, LONG, VARIANT_BOOL*)
    RECORD(AddCommandBarButton, LONG, BSTR, LONG)
    RECORD(ExecuteCommand, BSTR)
    RECORD(Quit)
};

class Documents : public Recorder<IDocuments> {
    RECORD(get_Count, LONG*)
    RECORD(Item, VARIANT, IDispatch**)
    RECORD(Add, BSTR, VARIANT, IDispatch**)
    RECORD(Open, BSTR, VARIANT, VARIANT, IDispatch**)
    RECORD(SaveAll, VARIANT)
    RECORD(CloseAll, VARIANT)
};

class TextDocument : public Recorder<ITextDocument> {
    RECORD(get_Name, BSTR*)
    RECORD(get_FullName, BSTR*)
    RECORD(get_Path, BSTR*)
    RECORD(get_Type, BSTR*)
    RECORD(get_Saved, VARIANT_BOOL*)
    RECORD(get_ReadOnly, VARIANT_BOOL*)
    RECORD(put_ReadOnly, VARIANT_BOOL)
    RECORD(Save, VARIANT, VARIANT, LONG*)
    RECORD(Close, VARIANT, LONG*)
    RECORD(Activate)
    RECORD(get_Selection, IDispatch**)
    RECORD(Undo)
    RECORD(Redo)
};

class TextSelection : public Recorder<ITextSelection> {
    RECORD(get_CurrentLine, LONG*)
    RECORD(get_CurrentColumn, LONG*)
    RECORD(get_Text, BSTR*)
    RECORD(put_Text, BSTR)
    RECORD(GoToLine, LONG, VARIANT)
    RECORD(MoveTo, LONG, LONG, VARIANT)
    RECORD(StartOfLine, VARIANT, VARIANT)
    RECORD(EndOfLine, VARIANT)
    RECORD(SelectLine)
    RECORD(SelectAll)
    RECORD(NextBookmark, VARIANT_BOOL*)
    RECORD(PreviousBookmark, VARIANT_BOOL*)
    RECORD(SetBookmark)
    RECORD(ClearBookmark, VARIANT_BOOL*)
    RECORD(ClearAllBookmarks)
};

class ApplicationEvents : public Recorder<IApplicationEvents> {
    RECORD(BeforeBuildStart)
    RECORD(BuildFinish, LONG, LONG)
    RECORD(BeforeApplicationShutDown)
    RECORD(DocumentOpen, IDispatch*)
    RECORD(BeforeDocumentClose, IDispatch*)
    RECORD(DocumentSave, IDispatch*)
    RECORD(NewDocument, IDispatch*)
    RECORD(WindowActivate, IDispatch*)
    RECORD(WindowDeactivate, IDispatch*)
    RECORD(WorkspaceOpen)
    RECORD(WorkspaceClose)
    RECORD(NewWorkspace)
};

class Debugger : public Recorder<IDebugger> {
    RECORD(get_State, LONG*)
    RECORD(Go)
    RECORD(Stop)
};

class DebuggerEvents : public Recorder<IDebuggerEvents> {
    RECORD(BreakpointHit, IDispatch*)
};

// A value each required parameter accepts.
VARIANT ArgumentFor(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    switch (vt) {
    case VT_BSTR:
        v.vt = VT_BSTR;
        v.bstrVal = BstrFromAnsi("text");
        break;
    case VT_BOOL:
        v.vt = VT_BOOL;
        v.boolVal = VARIANT_TRUE;
        break;
    case VT_DISPATCH:
        v.vt = VT_DISPATCH;
        v.pdispVal = nullptr;
        break;
    default:
        v.vt = VT_I4;
        v.lVal = 1;
        break;
    }
    return v;
}

std::string MethodName(const std::string& name, INVOKEKIND kind)
{
    switch (kind) {
    case INVOKE_PROPERTYGET:
        return "get_" + name;
    case INVOKE_PROPERTYPUT:
        return "put_" + name;
    default:
        return name;
    }
}

class StudioHeaders : public testing::Test {
protected:
    void SetUp() override
    {
        m_stdole = LoadLibraryFile(std::string(KODRIN_TYPELIB_DIR) + "/stdole2.tlb");
        m_devshl = LoadLibraryFile(std::string(KODRIN_TYPELIB_DIR) + "/devshl.dll");
        m_devdbg = LoadLibraryFile(std::string(KODRIN_TYPELIB_DIR) + "/devdbg.pkg");
        ASSERT_TRUE(m_stdole && m_devshl && m_devdbg);
    }

    // Invokes every function after IDispatch's seven and returns the C++ methods that ran.
    template <class Object>
    std::vector<std::string> CallEach(
        ITypeLib* lib, REFIID iid, Object& object, std::vector<std::string>& expected)
    {
        ComRef<ITypeInfo> info;
        EXPECT_EQ(lib->GetTypeInfoOfGuid(iid, info.put()), S_OK);
        if (!info)
            return {};
        TYPEATTR attr = AttrOf(info.get());
        for (UINT i = 7; i < attr.cFuncs; ++i) {
            FUNCDESC* fd = nullptr;
            EXPECT_EQ(info->GetFuncDesc(i, &fd), S_OK);
            if (!fd)
                continue;
            expected.push_back(MethodName(NameOf(info.get(), fd->memid), fd->invkind));
            std::vector<VARIANT> args;
            for (SHORT p = 0; p < fd->cParams; ++p)
                if (!(fd->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FOPT))
                    args.insert(args.begin(), ArgumentFor(fd->lprgelemdescParam[p].tdesc.vt));
            DISPID put = DISPID_PROPERTYPUT;
            bool isPut = fd->invkind == INVOKE_PROPERTYPUT;
            DISPPARAMS params {
                args.data(), isPut ? &put : nullptr, static_cast<UINT>(args.size()), isPut ? 1u : 0u};
            VARIANT result;
            VariantInit(&result);
            EXPECT_EQ(info->Invoke(static_cast<typename Object::Implemented*>(&object), fd->memid,
                          static_cast<WORD>(fd->invkind), &params, &result, nullptr, nullptr),
                S_OK)
                << expected.back();
            VariantClear(&result);
            for (VARIANT& a : args)
                VariantClear(&a);
            info->ReleaseFuncDesc(fd);
        }
        return object.calls;
    }

    ComRef<ITypeLib> m_stdole, m_devshl, m_devdbg;
};

template <class Object, class Interface> struct Target : Object {
    using Implemented = Interface;
};

TEST_F(StudioHeaders, EveryDispatchedCallReachesTheMethodOfItsName)
{
    struct Check {
        const char* name;
        std::function<std::vector<std::string>(std::vector<std::string>&)> run;
    };
    Target<Application, IApplication> application;
    Target<Documents, IDocuments> documents;
    Target<TextDocument, ITextDocument> document;
    Target<TextSelection, ITextSelection> selection;
    Target<ApplicationEvents, IApplicationEvents> appEvents;
    Target<Debugger, IDebugger> debugger;
    Target<DebuggerEvents, IDebuggerEvents> debuggerEvents;
    const Check checks[] = {
        {"IApplication", [&](auto& e) { return CallEach(m_devshl.get(), IID_IApplication, application, e); }},
        {"IDocuments", [&](auto& e) { return CallEach(m_devshl.get(), IID_IDocuments, documents, e); }},
        {"ITextDocument", [&](auto& e) { return CallEach(m_devshl.get(), IID_ITextDocument, document, e); }},
        {"ITextSelection",
            [&](auto& e) { return CallEach(m_devshl.get(), IID_ITextSelection, selection, e); }},
        {"IApplicationEvents",
            [&](auto& e) { return CallEach(m_devshl.get(), IID_IApplicationEvents, appEvents, e); }},
        {"IDebugger", [&](auto& e) { return CallEach(m_devdbg.get(), IID_IDebugger, debugger, e); }},
        {"IDebuggerEvents",
            [&](auto& e) { return CallEach(m_devdbg.get(), IID_IDebuggerEvents, debuggerEvents, e); }},
    };
    for (const Check& c : checks) {
        std::vector<std::string> expected;
        std::vector<std::string> ran = c.run(expected);
        EXPECT_FALSE(expected.empty()) << c.name;
        EXPECT_EQ(ran, expected) << c.name;
    }
    // The events arrive in the slot order the sinks implement.
    EXPECT_EQ(appEvents.calls.front(), "BeforeBuildStart");
    EXPECT_EQ(appEvents.calls.back(), "NewWorkspace");
    EXPECT_EQ(document.calls.size(), 13u);
}

// The object model's enumerations: each member in the library has the value the header gives it.
TEST_F(StudioHeaders, TheEnumerationsOfTheLibrariesAreTheHeadersOnes)
{
    struct Case {
        ITypeLib* lib;
        const char* type;
        const char* member;
        LONG header;
    };
    const Case cases[] = {
        {m_devshl.get(), "DsSaveStatus", "dsSaveSucceeded", dsSaveSucceeded},
        {m_devshl.get(), "DsSaveStatus", "dsSaveCanceled", dsSaveCanceled},
        {m_devshl.get(), "DsSaveChanges", "dsSaveChangesPrompt", dsSaveChangesPrompt},
        {m_devshl.get(), "DsWindowState", "dsWindowStateNormal", dsWindowStateNormal},
        {m_devshl.get(), "DsStartOfLineOptions", "dsFirstText", dsFirstText},
        {m_devshl.get(), "DsMovementOptions", "dsExtend", dsExtend},
        {m_devshl.get(), "DsButtonType", "dsGlyph", dsGlyph},
        {m_devdbg.get(), "DsExecutionState", "dsRunning", dsRunning},
    };
    for (const Case& c : cases) {
        ComRef<ITypeInfo> info = TypeNamed(c.lib, c.type);
        ASSERT_TRUE(info) << c.type;
        EXPECT_EQ(AttrOf(info.get()).typekind, TKIND_ENUM) << c.type;
        bool found = false;
        for (UINT i = 0; i < AttrOf(info.get()).cVars; ++i) {
            VARDESC* v = nullptr;
            ASSERT_EQ(info->GetVarDesc(i, &v), S_OK);
            if (NameOf(info.get(), v->memid) == c.member) {
                found = true;
                EXPECT_EQ(v->lpvarValue->lVal, c.header) << c.member;
            }
            info->ReleaseVarDesc(v);
        }
        EXPECT_TRUE(found) << c.member;
    }
}

} // namespace
} // namespace kodrin::test
