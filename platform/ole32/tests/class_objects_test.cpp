// Class objects found through HKEY_CLASSES_ROOT: ProgIDs, loading a server once, its failures, and
// freeing unused servers.
#include "widget.h"

#include "comdef.h"
#include "kodrin_test.h"
#include "winbase.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr CLSID kServerClsid = {0x5E1A7F30, 0x0B7D, 0x4C0E, {0x9A, 0x55, 0x6F, 0x3D, 0x2C, 0x8B, 0x1E, 0x01}};
constexpr const char* kServerClsidText = "{5E1A7F30-0B7D-4C0E-9A55-6F3D2C8B1E01}";
constexpr CLSID kOtherClsid = {0x5E1A7F30, 0x0B7D, 0x4C0E, {0x9A, 0x55, 0x6F, 0x3D, 0x2C, 0x8B, 0x1E, 0x02}};
constexpr const char* kOtherClsidText = "{5E1A7F30-0B7D-4C0E-9A55-6F3D2C8B1E02}";

_COM_SMARTPTR_TYPEDEF(IWidget, __uuidof(IWidget));

void SetDefault(const std::string& subKey, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, subKey.c_str(), &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>(value.size() + 1)),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

void RegisterClass(const char* clsidText, const std::string& server, const char* progId)
{
    std::string classKey = std::string("CLSID\\") + clsidText;
    SetDefault(classKey + "\\InprocServer32", server);
    if (progId) {
        SetDefault(classKey + "\\ProgID", progId);
        SetDefault(std::string(progId) + "\\CLSID", clsidText);
    }
}

template <class Function> Function ServerExport(const char* name)
{
    HMODULE module = GetModuleHandleA(OLE32TEST_SERVER_PATH);
    if (!module)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

LONG ServerAttaches()
{
    auto attaches = ServerExport<LONG (*)()>("Ole32TestAttaches");
    return attaches ? attaches() : -1;
}

class ClassObjects : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        RegisterClass(kServerClsidText, OLE32TEST_SERVER_PATH, "Kodrin.Ole32Test.1");
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    kodrin::test::ScopedRegistryDir m_registry;
};

TEST_F(ClassObjects, CreatesAnObjectOfARegisteredClass)
{
    IWidget* widget = nullptr;
    ASSERT_EQ(CoCreateInstance(kServerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IWidget,
                  reinterpret_cast<void**>(&widget)),
        S_OK);
    EXPECT_EQ(widget->Poke(1), S_OK);
    EXPECT_EQ(widget->Poke(-1), E_INVALIDARG);
    widget->Release();

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(
                  kServerClsid, CLSCTX_ALL, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    factory->Release();
}

TEST_F(ClassObjects, ProgIdsNameClasses)
{
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(u"Kodrin.Ole32Test.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kServerClsid);
    clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromString(u"Kodrin.Ole32Test.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kServerClsid);
    EXPECT_EQ(CLSIDFromProgID(u"Kodrin.Nothing.1", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(u"Kodrin.Nothing.1", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(u"{5E1A7F30-0B7D-4C0E-9A55}", &clsid), CO_E_CLASSSTRING);

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kServerClsid, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Kodrin.Ole32Test.1");
    CoTaskMemFree(progId);
    EXPECT_EQ(ProgIDFromCLSID(kOtherClsid, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
}

TEST_F(ClassObjects, ASmartPointerCreatesByProgId)
{
    IWidgetPtr widget;
    ASSERT_EQ(widget.CreateInstance("Kodrin.Ole32Test.1"), S_OK);
    EXPECT_EQ(widget->Poke(3), S_OK);
    IWidgetPtr wide;
    ASSERT_EQ(wide.CreateInstance(u"Kodrin.Ole32Test.1"), S_OK);
    IWidgetPtr missing;
    EXPECT_EQ(missing.CreateInstance("Kodrin.Nothing.1"), CO_E_CLASSSTRING);
    EXPECT_FALSE(missing);
    EXPECT_THROW(IWidgetPtr {kOtherClsid}, _com_error);
}

TEST_F(ClassObjects, UnregisteredClassesAndContexts)
{
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kOtherClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
        REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CoCreateInstance(kServerClsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out),
        REGDB_E_CLASSNOTREG);
    EXPECT_EQ(
        CoCreateInstance(kServerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
    // A class key without a server is not a registration either.
    SetDefault(std::string("CLSID\\") + kOtherClsidText + "\\ProgID", "Kodrin.Other.1");
    EXPECT_EQ(CoCreateInstance(kOtherClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
        REGDB_E_CLASSNOTREG);
}

TEST_F(ClassObjects, AServerWhoseModuleIsGoneFailsWithTheLoadsError)
{
    kodrin::test::TempDir dir;
    RegisterClass(kOtherClsidText, dir.file("vanished.so"), nullptr);
    void* out = reinterpret_cast<void*>(1);
    HRESULT hr = CoCreateInstance(kOtherClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out);
    EXPECT_TRUE(hr == CO_E_DLLNOTFOUND || HRESULT_FACILITY(hr) == FACILITY_WIN32) << std::hex << hr;
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(out, nullptr);
}

// Standard error, captured around a call.
class CapturedStderr {
public:
    explicit CapturedStderr(const std::string& file)
        : m_file(file)
    {
        fflush(stderr);
        m_saved = dup(2);
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    std::string Text()
    {
        fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
        return kodrin::test::ReadFileBytes(m_file);
    }
    ~CapturedStderr()
    {
        if (m_saved >= 0)
            Text();
    }

private:
    std::string m_file;
    int m_saved = -1;
};

// A registration that someone else could have written is not followed: the server would run their
// code in this process. Its module is not loaded, and standard error says what is to blame.
TEST_F(ClassObjects, AServerNamedInAHiveOthersCouldWriteIsNotLoaded)
{
    const std::string hive = m_registry.path() + "/HKEY_CLASSES_ROOT.reg";
    ASSERT_EQ(chmod(hive.c_str(), 0666), 0);
    kodrin::test::TempDir dir;
    CapturedStderr captured(dir.file("stderr"));
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        CoCreateInstance(kServerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), E_ACCESSDENIED);
    std::string said = captured.Text();
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GetModuleHandleA(OLE32TEST_SERVER_PATH), nullptr) << "the server was loaded";
    EXPECT_NE(said.find(OLE32TEST_SERVER_PATH), std::string::npos) << said;
    EXPECT_NE(said.find(" is writable by others (mode 0666)"), std::string::npos) << said;

    // The user's alone again, the hive is followed again.
    ASSERT_EQ(chmod(hive.c_str(), 0600), 0);
    EXPECT_EQ(CoCreateInstance(kServerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
}

TEST_F(ClassObjects, AModuleWithoutDllGetClassObjectIsAnErrorInTheDll)
{
    RegisterClass(kOtherClsidText, OLE32TEST_NOEXPORT_PATH, nullptr);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        CoCreateInstance(kOtherClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), CO_E_ERRORINDLL);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ClassObjects, TheServerIsLoadedOnceForManyThreads)
{
    constexpr int kThreads = 12;
    std::atomic<int> ready {0};
    std::atomic<int> created {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            ready.fetch_add(1);
            while (ready.load() < kThreads) { }
            for (int i = 0; i < 20; ++i) {
                IWidget* widget = nullptr;
                if (SUCCEEDED(CoCreateInstance(kServerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IWidget,
                        reinterpret_cast<void**>(&widget)))) {
                    created.fetch_add(1);
                    widget->Release();
                }
            }
            CoUninitialize();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(created.load(), kThreads * 20);
    EXPECT_EQ(ServerAttaches(), 1);
}

TEST_F(ClassObjects, UnusedServersAreFreedAndComeBackWhenNeeded)
{
    IWidget* widget = nullptr;
    ASSERT_EQ(CoCreateInstance(kServerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IWidget,
                  reinterpret_cast<void**>(&widget)),
        S_OK);
    CoFreeUnusedLibraries();
    ASSERT_NE(GetModuleHandleA(OLE32TEST_SERVER_PATH), nullptr) << "freed while an object lives";
    EXPECT_EQ(widget->Poke(2), S_OK);
    widget->Release();

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(kServerClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                  reinterpret_cast<void**>(&factory)),
        S_OK);
    factory->LockServer(TRUE);
    CoFreeUnusedLibraries();
    EXPECT_NE(GetModuleHandleA(OLE32TEST_SERVER_PATH), nullptr) << "freed while locked";
    factory->LockServer(FALSE);
    factory->Release();

    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandleA(OLE32TEST_SERVER_PATH), nullptr);
    ASSERT_EQ(CoCreateInstance(kServerClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IWidget,
                  reinterpret_cast<void**>(&widget)),
        S_OK);
    EXPECT_EQ(ServerAttaches(), 1) << "a fresh copy of the module";
    widget->Release();
}

} // namespace
