// Module state: a DLL's application starts and stops in the DLL's own state, takes its title from
// its string table or its file name, can refuse to load; AFX_MANAGE_STATE switches the state and
// gives it back on every way out; each module exports only what it names.
#include <afxwin.h>

#include "mfctest_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

template <typename F> F Export(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A loaded test module, unloaded at the end of the scope.
class LoadedModule {
public:
    explicit LoadedModule(const char* path)
        : m_module(LoadLibraryA(path))
    {
    }
    ~LoadedModule()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    HMODULE get() const { return m_module; }
    AFX_MODULE_STATE* State() const
    {
        return Export<AFX_MODULE_STATE* (*)()>(m_module, "MfcTestStaticState")();
    }
    HMODULE Release()
    {
        HMODULE module = m_module;
        m_module = nullptr;
        return module;
    }

private:
    HMODULE m_module;
};

class MfcModuleStateTest : public ::testing::Test {
protected:
    void SetUp() override { MfcTestResetRecords(); }
};

TEST_F(MfcModuleStateTest, TheApplicationStartsAndStopsInItsModulesOwnState)
{
    LoadedModule module(MFCTEST_APP_PATH);
    ASSERT_TRUE(module.get()) << GetLastError();
    const MfcTestAppRecord& record = *MfcTestRecord("mfctest_app");
    EXPECT_EQ(record.initCalls, 1);
    EXPECT_TRUE(record.initInOwnState);
    EXPECT_EQ(record.instance, module.get());
    EXPECT_EQ(record.currentInstance, module.get());
    EXPECT_EQ(record.resourceHandle, module.get());
    // CString::LoadString read the module's string table, not the program's.
    EXPECT_STREQ(record.loadedString, "from the module");

    // The loader's call is over: the program's state is current again.
    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
    EXPECT_NE(module.State(), AfxGetAppModuleState());

    FreeLibrary(module.Release());
    EXPECT_EQ(record.exitCalls, 1);
    EXPECT_TRUE(record.exitInOwnState);
}

struct TitleCase {
    const char* path;
    const char* module;
    const char* title;
};

TEST_F(MfcModuleStateTest, TheTitleIsTheTitleStringElseTheFileNameWithoutExtension)
{
    const TitleCase cases[] = {
        {MFCTEST_APP_PATH, "mfctest_app", "mfctest_app"},
        {MFCTEST_TITLED_PATH, "mfctest_titled", "Titled Module"},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.module);
        LoadedModule module(c.path);
        ASSERT_TRUE(module.get());
        EXPECT_STREQ(MfcTestRecord(c.module)->appName, c.title);
        AFX_MANAGE_STATE(module.State());
        EXPECT_STREQ(AfxGetAppName(), c.title);
        EXPECT_STREQ(AfxGetApp()->m_pszAppName, c.title);
    }
}

TEST_F(MfcModuleStateTest, AnInitInstanceThatFailsExitsOnceAndFailsTheLoad)
{
    SetLastError(0);
    HMODULE module = LoadLibraryA(MFCTEST_REFUSES_PATH);
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    const MfcTestAppRecord& record = *MfcTestRecord("mfctest_refuses");
    EXPECT_EQ(record.initCalls, 1);
    EXPECT_EQ(record.exitCalls, 1);
    EXPECT_TRUE(record.exitInOwnState);
    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
}

TEST_F(MfcModuleStateTest, AModuleExportsOnlyTheSymbolsItNames)
{
    LoadedModule module(MFCTEST_APP_PATH);
    ASSERT_TRUE(module.get());
    EXPECT_NE(GetProcAddress(module.get(), "DllMain"), nullptr);
    EXPECT_NE(GetProcAddress(module.get(), "MfcTestStaticState"), nullptr);
    EXPECT_EQ(GetProcAddress(module.get(), "MfcTestHidden"), nullptr);
    // Each module keeps its own state: the static part's symbols stay inside.
    EXPECT_EQ(GetProcAddress(module.get(), "AfxGetStaticModuleState"), nullptr);

    LoadedModule titled(MFCTEST_TITLED_PATH);
    ASSERT_TRUE(titled.get());
    EXPECT_NE(titled.State(), module.State());
}

TEST_F(MfcModuleStateTest, ManageStateSwitchesForTheScopeAndRestoresOnEveryWayOut)
{
    LoadedModule module(MFCTEST_APP_PATH);
    ASSERT_TRUE(module.get());
    AFX_MODULE_STATE* program = AfxGetModuleState();
    CString text;
    {
        AFX_MANAGE_STATE(module.State());
        EXPECT_EQ(AfxGetModuleState(), module.State());
        EXPECT_EQ(AfxGetInstanceHandle(), module.get());
        EXPECT_EQ(AfxGetResourceHandle(), module.get());
        ASSERT_TRUE(text.LoadString(1));
        EXPECT_EQ(text, "from the module");
        {
            AFX_MANAGE_STATE(AfxGetAppModuleState());
            ASSERT_TRUE(text.LoadString(1));
            EXPECT_EQ(text, "from the program");
        }
        EXPECT_EQ(AfxGetModuleState(), module.State());
    }
    EXPECT_EQ(AfxGetModuleState(), program);
    ASSERT_TRUE(text.LoadString(1));
    EXPECT_EQ(text, "from the program");

    // An exception leaving the scope restores the state as well, here and inside the module.
    try {
        AFX_MANAGE_STATE(module.State());
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(AfxGetModuleState(), program);
    bool caught = false;
    try {
        Export<void (*)()>(module.get(), "MfcTestThrowInOwnState")();
    } catch (CException* exception) {
        caught = exception->IsKindOf(RUNTIME_CLASS(CUserException));
        exception->Delete();
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(AfxGetModuleState(), program);

    // A module's entry point switches by itself.
    char buffer[64] = {};
    ASSERT_TRUE(
        Export<BOOL (*)(UINT, char*, int)>(module.get(), "MfcTestLoadString")(1, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "from the module");
    EXPECT_EQ(AfxGetModuleState(), program);
}

TEST_F(MfcModuleStateTest, EachThreadHasItsOwnCurrentState)
{
    LoadedModule module(MFCTEST_APP_PATH);
    ASSERT_TRUE(module.get());
    AFX_MANAGE_STATE(module.State());
    AFX_MODULE_STATE* seenByOtherThread = nullptr;
    std::thread other([&] { seenByOtherThread = AfxGetModuleState(); });
    other.join();
    EXPECT_EQ(seenByOtherThread, AfxGetAppModuleState());
    EXPECT_EQ(AfxGetModuleState(), module.State());
}

TEST_F(MfcModuleStateTest, SetResourceHandleRedirectsTheCurrentStatesResources)
{
    LoadedModule module(MFCTEST_APP_PATH);
    ASSERT_TRUE(module.get());
    AFX_MODULE_STATE* program = AfxGetAppModuleState();
    HINSTANCE own = program->m_hCurrentResourceHandle;
    AfxSetResourceHandle(module.get());
    CString text;
    EXPECT_TRUE(text.LoadString(1));
    EXPECT_EQ(text, "from the module");
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleA(nullptr));
    AfxSetResourceHandle(own);
    EXPECT_TRUE(text.LoadString(1));
    EXPECT_EQ(text, "from the program");
}

} // namespace
