// The studio's hosting of Kodrin, in this process: connected, the module is busy; once the studio
// has disconnected the add-in and let go of its command, the module answers that it may go, and
// the studio's sweep of unused libraries unloads it.
#include "AddInHost.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

CComModule _Module;

namespace {

using CanUnloadNowProc = HRESULT(STDAPICALLTYPE*)();

class StudioHosting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        _Module.Init(nullptr, GetModuleHandleA(nullptr), &LIBID_DevShl);
        std::string error;
        ASSERT_TRUE(CAddInHost::RegisterTypeLibraries(KODRIN_TYPELIB_DIR, error)) << error;
        ASSERT_TRUE(CAddInHost::RegisterModule(KODRIN_MODULE_PATH, error)) << error;
        CStudioInfo info {KODRIN_TYPELIB_DIR, std::string(KODRIN_TYPELIB_DIR) + "/kodrin-studio", "1.0"};
        ASSERT_EQ(CApplicationObject::Create(m_studio, info, &m_application), S_OK);
        m_host = std::make_unique<CAddInHost>(m_studio, m_application);
    }
    void TearDown() override
    {
        m_host.reset();
        if (m_application) {
            m_application->Disconnect();
            m_application->Release();
        }
        _Module.Term();
        CoUninitialize();
    }

    static bool Loaded() { return GetModuleHandleA(KODRIN_MODULE_PATH) != nullptr; }

    CStudio m_studio;
    CApplicationObject* m_application = nullptr;
    std::unique_ptr<CAddInHost> m_host;
};

TEST_F(StudioHosting, TheModuleMayUnloadOnceTheStudioHasLetGoOfTheAddIn)
{
    ASSERT_FALSE(Loaded()) << "registering should have left the module unloaded";
    ASSERT_TRUE(m_host->Connect("Kodrin.DSAddIn.1"));
    ASSERT_TRUE(m_studio.Commands().Find("KodrinCommand"));

    // A reference of the test's own keeps the module there to be asked after the studio's sweep.
    HMODULE module = LoadLibraryA(KODRIN_MODULE_PATH);
    ASSERT_NE(module, nullptr);
    auto canUnloadNow = reinterpret_cast<CanUnloadNowProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
    ASSERT_NE(canUnloadNow, nullptr);
    // The add-in object, its command object and its two sinks are alive.
    EXPECT_EQ(canUnloadNow(), S_FALSE);

    m_host->DisconnectAll();
    EXPECT_FALSE(m_studio.Commands().Find("KodrinCommand"));
    EXPECT_EQ(canUnloadNow(), S_OK);
    FreeLibrary(module);
    EXPECT_FALSE(Loaded());
}

TEST_F(StudioHosting, DisconnectingUnloadsTheModule)
{
    ASSERT_TRUE(m_host->Connect("Kodrin.DSAddIn.1"));
    EXPECT_TRUE(Loaded());
    // Only the studio's own sweep can unload it here: nobody else holds it.
    m_host->DisconnectAll();
    EXPECT_FALSE(Loaded());
}

} // namespace
