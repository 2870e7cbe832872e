// The module and the add-in object as the IDE meets them: the class factory and the unload rule,
// connection and disconnection, the command object's dispatch, the event sinks, registration.
#include "module_fixture.h"

#include "kodrin_test.h"

#include <dlfcn.h>

#include <thread>
#include <vector>

namespace addintest {
namespace {

using fakeide::CFakeApplication;

const char COMMAND_TEXT[]
    = "KodrinCommand\nKodrinCommand dialog\nDisplays a dialog box with source functions, "
      "additional commands, infos, ...\nKodrin Command";

class ConnectionTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        m_app = fakeide::CreateApplication();
    }
    void TearDown() override
    {
        if (m_app)
            m_app->Release();
        ModuleTest::TearDown();
    }

    VARIANT_BOOL Connect(IDSAddIn* addIn, VARIANT_BOOL firstTime, IUnknown* given = nullptr)
    {
        VARIANT_BOOL accepted = 2;
        IApplication* application
            = given ? reinterpret_cast<IApplication*>(given) : static_cast<IApplication*>(m_app);
        EXPECT_EQ(addIn->OnConnection(application, firstTime, 7, &accepted), S_OK);
        return accepted;
    }

    // What the IDE does when it drops an add-in: disconnect, forget its command object, release it.
    void Drop(IDSAddIn* addIn)
    {
        EXPECT_EQ(addIn->OnDisconnection(VARIANT_TRUE), S_OK);
        if (m_app->m_commandDispatch) {
            m_app->m_commandDispatch->Release();
            m_app->m_commandDispatch = nullptr;
        }
        addIn->Release();
    }

    CComObject<CFakeApplication>* m_app = nullptr;
};

TEST_F(ConnectionTest, TheFirstConnectionRegistersTheCommandAndItsButton)
{
    IDSAddIn* addIn = CreateAddIn();
    ASSERT_NE(addIn, nullptr);
    EXPECT_EQ(Connect(addIn, VARIANT_TRUE), VARIANT_TRUE);
    const std::string instance = std::to_string(static_cast<LONG>(reinterpret_cast<INT_PTR>(m_module)));
    EXPECT_TRUE(m_app->m_log.Has("SetAddInInfo(" + instance + ",dispatch,128,129,7)"));
    EXPECT_TRUE(m_app->m_log.Has(std::string("AddCommand(") + COMMAND_TEXT + "|KodrinCommandMethod|0|7)"));
    EXPECT_TRUE(m_app->m_log.Has("AddCommandBarButton(1,KodrinCommand,7)"));
    // The sinks listen to the application and to the debugger.
    EXPECT_EQ(m_app->EventSinkCount(), 1);
    EXPECT_EQ(m_app->m_debugger->SinkCount(), 1);
    Drop(addIn);
    EXPECT_EQ(m_app->EventSinkCount(), 0);
    EXPECT_EQ(m_app->m_debugger->SinkCount(), 0);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ConnectionTest, OnlyExactlyVariantTrueAddsTheButton)
{
    for (VARIANT_BOOL firstTime : {VARIANT_BOOL(VARIANT_FALSE), VARIANT_BOOL(1), VARIANT_BOOL(-2)}) {
        m_app->m_log.Clear();
        IDSAddIn* addIn = CreateAddIn();
        EXPECT_EQ(Connect(addIn, firstTime), VARIANT_TRUE) << firstTime;
        EXPECT_EQ(m_app->m_log.Count("AddCommand("), 1) << firstTime;
        EXPECT_EQ(m_app->m_log.Count("AddCommandBarButton"), 0) << firstTime;
        Drop(addIn);
    }
}

TEST_F(ConnectionTest, ARefusedCommandRefusesTheConnectionWithoutAButton)
{
    m_app->m_refuseCommand = true;
    IDSAddIn* addIn = CreateAddIn();
    EXPECT_EQ(Connect(addIn, VARIANT_TRUE), VARIANT_FALSE);
    EXPECT_EQ(m_app->m_log.Count("AddCommandBarButton"), 0);
    // Refused after attaching: the subscriptions stay until the disconnection.
    EXPECT_EQ(m_app->EventSinkCount(), 1);
    Drop(addIn);
    EXPECT_EQ(m_app->EventSinkCount(), 0);
}

TEST_F(ConnectionTest, AnObjectThatIsNoApplicationIsRefusedWithoutACall)
{
    IDSAddIn* addIn = CreateAddIn();
    IUnknown* notAnApplication = m_app->m_documents->GetUnknown();
    EXPECT_EQ(Connect(addIn, VARIANT_TRUE, notAnApplication), VARIANT_FALSE);
    EXPECT_TRUE(m_app->m_log.Calls().empty());
    addIn->Release();
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ConnectionTest, WithoutADebuggerOnlyTheApplicationSinkExists)
{
    m_app->m_debuggerAvailable = false;
    IDSAddIn* addIn = CreateAddIn();
    EXPECT_EQ(Connect(addIn, VARIANT_TRUE), VARIANT_TRUE);
    EXPECT_EQ(m_app->EventSinkCount(), 1);
    EXPECT_EQ(m_app->m_debugger->SinkCount(), 0);
    Drop(addIn);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ConnectionTest, EveryEventIsAnsweredWithSOk)
{
    IDSAddIn* addIn = CreateAddIn();
    Connect(addIn, VARIANT_TRUE);
    std::vector<HRESULT> results = m_app->FireEveryEvent();
    ASSERT_EQ(results.size(), 12u);
    for (HRESULT result : results)
        EXPECT_EQ(result, S_OK);
    // The sinks are no command objects.
    IUnknown* sink = m_app->m_vec.GetAt(0);
    ASSERT_NE(sink, nullptr);
    void* commands = nullptr;
    GUID commandsIid = {0x46D4BB47, 0x8185, 0x4CE4, {0x8D, 0xAB, 0x05, 0xD4, 0x6F, 0xEE, 0x28, 0xC0}};
    EXPECT_EQ(sink->QueryInterface(commandsIid, &commands), E_NOINTERFACE);
    Drop(addIn);
}

TEST_F(ConnectionTest, TheCommandRunsThroughDispatchByName)
{
    RegisterTypeLibraries();
    IDSAddIn* addIn = CreateAddIn();
    Connect(addIn, VARIANT_TRUE);
    IDispatch* commands = m_app->m_commandDispatch;
    ASSERT_NE(commands, nullptr);

    UINT count = 0;
    EXPECT_EQ(commands->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    OLECHAR name[] = u"KodrinCommandMethod";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(commands->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, 1);
    OLECHAR unknown[] = u"NoSuchMethod";
    LPOLESTR unknownNames[] = {unknown};
    EXPECT_EQ(
        commands->GetIDsOfNames(IID_NULL, unknownNames, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);

    // With no document window the run ends at once, and the IDE's windows are enabled again.
    m_app->m_log.Clear();
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(
        commands->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
        S_OK);
    ASSERT_GE(m_app->m_log.Calls().size(), 2u);
    EXPECT_EQ(m_app->m_log.Calls().front(), "EnableModeless(false)");
    EXPECT_EQ(m_app->m_log.Calls().back(), "EnableModeless(true)");
    EXPECT_TRUE(m_app->m_log.Has("get_ActiveDocument()"));

    // One object answers IUnknown, IDispatch and ICommands; nothing else.
    GUID commandsIid = {0x46D4BB47, 0x8185, 0x4CE4, {0x8D, 0xAB, 0x05, 0xD4, 0x6F, 0xEE, 0x28, 0xC0}};
    void* asCommands = nullptr;
    void* asUnknown = nullptr;
    void* asOther = nullptr;
    ASSERT_EQ(commands->QueryInterface(commandsIid, &asCommands), S_OK);
    ASSERT_EQ(commands->QueryInterface(IID_IUnknown, &asUnknown), S_OK);
    EXPECT_EQ(asCommands, static_cast<void*>(commands));
    EXPECT_EQ(commands->QueryInterface(IID_IClassFactory, &asOther), E_NOINTERFACE);
    EXPECT_EQ(asOther, nullptr);
    EXPECT_EQ(commands->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
    static_cast<IUnknown*>(asCommands)->Release();
    static_cast<IUnknown*>(asUnknown)->Release();
    Drop(addIn);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ConnectionTest, TheAddInObjectAnswersOnlyItsInterfaces)
{
    IDSAddIn* addIn = CreateAddIn();
    void* unknown = nullptr;
    void* other = nullptr;
    ASSERT_EQ(addIn->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<void*>(addIn));
    static_cast<IUnknown*>(unknown)->Release();
    EXPECT_EQ(addIn->QueryInterface(IID_IDispatch, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(addIn->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // A disconnection without a connection does nothing.
    EXPECT_EQ(addIn->OnDisconnection(VARIANT_FALSE), S_OK);
    addIn->Release();
}

TEST_F(ModuleTest, OneFactoryAndTheUnloadRule)
{
    IClassFactory* first = nullptr;
    IClassFactory* second = nullptr;
    ASSERT_EQ(GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(first, second);
    // A factory held from outside keeps the module loaded.
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    second->Release();

    IUnknown* outer = first;
    void* made = nullptr;
    EXPECT_EQ(first->CreateInstance(outer, IID_IUnknown, &made), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(first->CreateInstance(outer, IID_IDSAddIn, &made), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(first->CreateInstance(nullptr, IID_IClassFactory, &made), E_NOINTERFACE);
    EXPECT_EQ(made, nullptr);

    EXPECT_EQ(first->LockServer(TRUE), S_OK);
    first->Release();
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    EXPECT_EQ(GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&first)), S_OK);
    EXPECT_EQ(first->LockServer(FALSE), S_OK);
    first->Release();
    // The class table still caches the factory; that does not hold the module.
    EXPECT_EQ(CanUnloadNow(), S_OK);

    void* none = nullptr;
    EXPECT_EQ(GetClassObject(IID_IClassFactory, nullptr), E_POINTER);
    auto proc = Export<DllGetClassObjectProc>(m_module, "DllGetClassObject");
    EXPECT_EQ(proc(IID_IDispatch, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ModuleTest, ManyThreadsGetOneFactory)
{
    const int THREADS = 16;
    std::vector<IClassFactory*> factories(THREADS, nullptr);
    std::vector<std::thread> threads;
    std::atomic<bool> go {false};
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factories[static_cast<size_t>(i)]));
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (IClassFactory* factory : factories) {
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory, factories[0]);
    }
    for (IClassFactory* factory : factories)
        factory->Release();
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ModuleTest, ExportsOnlyTheServerEntriesAndItsEntryPoint)
{
    void* handle = dlopen(KODRIN_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    for (const char* name :
        {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer", "DllMain"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    for (const char* name : {"_Module", "theApp", "g_keywordTable"})
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
    dlclose(handle);
}

} // namespace
} // namespace addintest
