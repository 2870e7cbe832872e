// The application object: what it says about the studio, the active document, add-in
// registration and commands, running a command through IDispatch, EnableModeless and the debugger.
#include "automation_fixture.h"

#include "studio/app/StudioSettings.h"

#include <unistd.h>

namespace {

using namespace automationtest;

// An add-in's command object: records the name it is asked for and the DISPID it is invoked with.
class CFakeCommands : public IDispatch {
public:
    std::vector<std::string> namesAsked;
    std::vector<DISPID> invoked;
    HRESULT result = S_OK;
    LONG references = 1;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch))
            return E_NOINTERFACE;
        *ppv = this;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++references); }
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--references); }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        std::string name = Narrow(CComBSTR(names[0]));
        namesAsked.push_back(name);
        if (count != 1 || name != "RunMethod")
            return DISP_E_UNKNOWNNAME;
        ids[0] = 7;
        return S_OK;
    }
    STDMETHOD(Invoke)
    (DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        EXPECT_EQ(flags, DISPATCH_METHOD);
        EXPECT_EQ(params->cArgs, 0u);
        invoked.push_back(dispid);
        return result;
    }
};

using Application = AutomationTest;

TEST_F(Application, DescribesTheStudio)
{
    struct Case {
        HRESULT (STDMETHODCALLTYPE IApplication::*get)(BSTR*);
        std::string expected;
    };
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const Case cases[] = {
        {&IApplication::get_Name, "Kodrin Studio"},
        {&IApplication::get_Version, "1.0"},
        {&IApplication::get_Path, File("Common/Bin")},
        {&IApplication::get_FullName, File("Common/Bin/kodrin-studio")},
        {&IApplication::get_CurrentDirectory, cwd},
    };
    IApplication* application = m_application;
    for (const Case& c : cases) {
        CComBSTR value;
        ASSERT_EQ((application->*c.get)(&value), S_OK);
        EXPECT_EQ(Narrow(value), c.expected);
        EXPECT_EQ((application->*c.get)(nullptr), E_POINTER);
    }
}

TEST_F(Application, ActiveDocumentIsNullWithoutAWindowAndOneObjectPerDocument)
{
    Ptr<IDispatch> active;
    active.p = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(m_application->get_ActiveDocument(&active.p), S_OK);
    EXPECT_EQ(active.p, nullptr);

    Ptr<ITextDocument> opened = OpenText("a.cpp", "a");
    ASSERT_EQ(m_application->get_ActiveDocument(&active), S_OK);
    EXPECT_TRUE(active.IsEqualObject(opened));
    // Asking again, or through the collection, gives the same object.
    Ptr<IDispatch> again;
    VARIANT first = Long(1);
    ASSERT_EQ(Documents()->Item(first, &again), S_OK);
    EXPECT_EQ(again.p, active.p);

    m_studio.CloseAll(CStudio::CloseChoice::Discard);
    ASSERT_EQ(m_application->get_ActiveDocument(&active), S_OK);
    EXPECT_EQ(active.p, nullptr);
}

TEST_F(Application, AddInsRegisterCommandsThatOnlyTheyOwn)
{
    CFakeCommands commands;
    LONG first = m_studio.Commands().NewCookie("First.AddIn");
    LONG second = m_studio.Commands().NewCookie("Second.AddIn");
    EXPECT_EQ(m_application->SetAddInInfo(0x10000, &commands, 128, 129, first), S_OK);
    EXPECT_EQ(commands.references, 2);
    EXPECT_EQ(m_application->SetAddInInfo(0x10000, nullptr, 128, 129, second), E_POINTER);
    EXPECT_EQ(m_application->SetAddInInfo(0x10000, &commands, 128, 129, 999), E_INVALIDARG);
    const CAddInRecord* record = m_studio.Commands().AddIn(first);
    EXPECT_EQ(record->instance, reinterpret_cast<HINSTANCE>(0x10000));
    EXPECT_EQ(record->bitmapLarge, 129);

    VARIANT_BOOL added = VARIANT_FALSE;
    ASSERT_EQ(
        m_application->AddCommand(Wide("Run\nRun it\nRuns it now\nRun"), Wide("RunMethod"), 0, first, &added),
        S_OK);
    EXPECT_EQ(added, VARIANT_TRUE);
    const CStudioCommand* command = m_studio.Commands().Find("Run");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->statusText, "Runs it now");
    EXPECT_EQ(command->tooltip, "Run");
    // Another add-in may not take the name.
    ASSERT_EQ(m_application->AddCommand(Wide("Run\nMine"), Wide("Other"), 0, second, &added), S_OK);
    EXPECT_EQ(added, VARIANT_FALSE);
    EXPECT_EQ(m_studio.Commands().Find("Run")->method, "RunMethod");
    EXPECT_EQ(m_application->AddCommand(Wide("Run"), Wide("RunMethod"), 0, first, nullptr), E_POINTER);
    EXPECT_EQ(m_application->AddCommand(Wide("Nameless"), Wide(""), 0, first, &added), E_INVALIDARG);

    // The button goes on the toolbar and into the settings; only the owner may add it.
    EXPECT_EQ(m_application->AddCommandBarButton(1, Wide("Run"), second), E_INVALIDARG);
    EXPECT_EQ(m_application->AddCommandBarButton(7, Wide("Run"), first), E_INVALIDARG);
    EXPECT_EQ(m_application->AddCommandBarButton(1, Wide("Missing"), first), E_INVALIDARG);
    EXPECT_EQ(m_application->AddCommandBarButton(1, Wide("Run"), first), S_OK);
    EXPECT_EQ(m_studio.ToolbarButtons(), (std::vector<std::string> {"Run"}));
    EXPECT_EQ(CStudioSettings::ToolbarButtons(), (std::vector<std::string> {"Run"}));

    m_studio.Commands().RemoveAddIn(first);
    EXPECT_EQ(commands.references, 1);
}

TEST_F(Application, ACommandRunsByNameThroughTheAddInsDispatch)
{
    CFakeCommands commands;
    LONG cookie = m_studio.Commands().NewCookie("Runner.AddIn");
    m_application->SetAddInInfo(0x10000, &commands, 128, 129, cookie);
    VARIANT_BOOL added = VARIANT_FALSE;
    m_application->AddCommand(Wide("Go\nGo"), Wide("RunMethod"), 0, cookie, &added);
    m_application->AddCommand(Wide("Broken\nBroken"), Wide("NoSuchMethod"), 0, cookie, &added);

    EXPECT_EQ(m_application->ExecuteCommand(Wide("Go")), S_OK);
    EXPECT_EQ(commands.namesAsked, (std::vector<std::string> {"RunMethod"}));
    EXPECT_EQ(commands.invoked, (std::vector<DISPID> {7}));
    commands.result = E_FAIL;
    EXPECT_EQ(m_application->ExecuteCommand(Wide("Go")), E_FAIL);
    EXPECT_EQ(m_application->ExecuteCommand(Wide("Broken")), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(m_application->ExecuteCommand(Wide("Unknown")), E_INVALIDARG);
    EXPECT_EQ(commands.invoked.size(), 2u);
    m_studio.Commands().RemoveAddIn(cookie);
}

TEST_F(Application, EnableModelessReachesTheStudio)
{
    EXPECT_EQ(m_application->EnableModeless(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(m_studio.ModelessEnabled());
    EXPECT_EQ(m_application->EnableModeless(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(m_studio.ModelessEnabled());
}

TEST_F(Application, QuitAsksTheStudioToEnd)
{
    struct QuitListener : IStudioListener {
        int asked = 0;
        void OnQuitRequested() override { ++asked; }
    } listener;
    m_studio.AddListener(&listener);
    EXPECT_EQ(m_application->Quit(), S_OK);
    EXPECT_EQ(listener.asked, 1);
    m_studio.RemoveListener(&listener);
}

TEST_F(Application, TheDebuggerHasNoProgramAndOffersItsEvents)
{
    Ptr<IDispatch> dispatch;
    ASSERT_EQ(m_application->get_Debugger(&dispatch), S_OK);
    ASSERT_NE(dispatch.p, nullptr);
    CComQIPtr<IDebugger> debugger(dispatch.p);
    ASSERT_NE(debugger.p, nullptr);
    LONG state = -1;
    EXPECT_EQ(debugger->get_State(&state), S_OK);
    EXPECT_EQ(state, dsNoDebugee);
    EXPECT_EQ(debugger->Go(), E_NOTIMPL);

    CComQIPtr<IConnectionPointContainer> container(dispatch.p);
    ASSERT_NE(container.p, nullptr);
    Ptr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID_IDebuggerEvents, &point), S_OK);
    EXPECT_EQ(container->FindConnectionPoint(IID_IApplicationEvents, &point), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point.p, nullptr);
}

TEST_F(Application, ObjectsFailTheirCallsOnceTheStudioIsGone)
{
    Ptr<ITextDocument> document = OpenText("gone.cpp", "x");
    Ptr<ITextSelection> selection = SelectionOf(document);
    Ptr<IDocuments> documents = Documents();
    m_application->Disconnect();

    CComBSTR name;
    EXPECT_EQ(document->get_Name(&name), RPC_E_DISCONNECTED);
    LONG line = 0;
    EXPECT_EQ(selection->get_CurrentLine(&line), RPC_E_DISCONNECTED);
    EXPECT_EQ(documents->get_Count(&line), RPC_E_DISCONNECTED);
    Ptr<IDispatch> active;
    EXPECT_EQ(m_application->get_ActiveDocument(&active), RPC_E_DISCONNECTED);
    EXPECT_EQ(m_application->EnableModeless(VARIANT_FALSE), RPC_E_DISCONNECTED);
}

} // namespace
