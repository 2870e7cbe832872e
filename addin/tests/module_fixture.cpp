#include "module_fixture.h"

#include <oleauto.h>

#include <kodrin_host.h>

#include <dlfcn.h>

CComModule _Module;

namespace addintest {

namespace {


void RegisterFile(const std::string& path)
{
    std::u16string wide(path.begin(), path.end());
    ITypeLib* library = nullptr;
    ASSERT_EQ(LoadTypeLib(wide.c_str(), &library), S_OK) << path;
    ASSERT_EQ(RegisterTypeLib(library, wide.c_str(), nullptr), S_OK) << path;
    library->Release();
}

} // namespace

void ModuleTest::SetUp()
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    m_module = LoadLibraryA(KODRIN_MODULE_PATH);
    ASSERT_NE(m_module, nullptr) << "cannot load " << KODRIN_MODULE_PATH << ": error " << GetLastError();
}

void ModuleTest::TearDown()
{
    if (m_module)
        FreeLibrary(m_module);
    // Nothing may pin the module: the IDE frees an add-in it no longer uses, and loads it again later.
    if (void* still = dlopen(KODRIN_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        ADD_FAILURE() << "the module is still loaded after its last FreeLibrary";
    }
    CoUninitialize();
}

HRESULT ModuleTest::GetClassObject(REFIID iid, void** object)
{
    auto proc = Export<DllGetClassObjectProc>(m_module, "DllGetClassObject");
    return proc(CLSID_KodrinAddIn, iid, object);
}

HRESULT ModuleTest::CanUnloadNow()
{
    return Export<DllVoidProc>(m_module, "DllCanUnloadNow")();
}

HRESULT ModuleTest::RegisterServer()
{
    return Export<DllVoidProc>(m_module, "DllRegisterServer")();
}

HRESULT ModuleTest::UnregisterServer()
{
    return Export<DllVoidProc>(m_module, "DllUnregisterServer")();
}

IDSAddIn* ModuleTest::CreateAddIn()
{
    IClassFactory* factory = nullptr;
    EXPECT_EQ(GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    if (!factory)
        return nullptr;
    IDSAddIn* addIn = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDSAddIn, reinterpret_cast<void**>(&addIn)), S_OK);
    factory->Release();
    return addIn;
}

void ModuleTest::RegisterTypeLibraries()
{
    for (const char* name : {"stdole2.tlb", "devshl.dll", "devdbg.pkg"})
        RegisterFile(std::string(KODRIN_TYPELIB_DIR) + "/" + name);
    ASSERT_EQ(RegisterServer(), S_OK) << kodrin::LastLoadError();
}

} // namespace addintest
