// Loading Kodrin.so the way COM does, with the IDE's type libraries registered in the test's own
// registry, and the fake IDE to connect it to.
#pragma once

#include "tests/fakeide/FakeIde.h"

#include <gtest/gtest.h>

#include <string>

namespace addintest {

// {7DB297F4-394D-4E3F-95CD-FC388EB66D61}
inline constexpr CLSID CLSID_KodrinAddIn
    = {0x7DB297F4, 0x394D, 0x4E3F, {0x95, 0xCD, 0xFC, 0x38, 0x8E, 0xB6, 0x6D, 0x61}};

// An export of a module, as the function type it has.
template <class Function> Function Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using DllGetClassObjectProc = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using DllVoidProc = HRESULT(STDAPICALLTYPE*)();

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HRESULT GetClassObject(REFIID iid, void** object);
    HRESULT CanUnloadNow();
    HRESULT RegisterServer();
    HRESULT UnregisterServer();
    // Makes a new add-in object through the module's class factory.
    IDSAddIn* CreateAddIn();
    // Registers the module's library and the ones it imports, for dispatch by name.
    void RegisterTypeLibraries();

    HMODULE m_module = nullptr;
};

} // namespace addintest
