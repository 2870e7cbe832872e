// The test program's module record and object map.
#include <gtest/gtest.h>

#include "test_objects.h"

CComModule _Module;

BEGIN_OBJECT_MAP(g_objectMap)
OBJECT_ENTRY(CLSID_Widget, CWidget)
OBJECT_ENTRY(CLSID_Gadget, CGadget)
END_OBJECT_MAP()

namespace kodrin::test {

_ATL_OBJMAP_ENTRY* ObjectMap()
{
    return g_objectMap;
}

_ATL_OBJMAP_ENTRY* ObjectMapEntry(REFCLSID clsid)
{
    for (_ATL_OBJMAP_ENTRY* entry = g_objectMap; entry->pclsid; ++entry) {
        if (*entry->pclsid == clsid)
            return entry;
    }
    return nullptr;
}

void ModuleTest::SetUp()
{
    _Module.Init(g_objectMap, GetModuleHandleA(nullptr));
}

void ModuleTest::TearDown()
{
    _Module.Term();
}

IWidget* ModuleTest::NewWidget()
{
    IClassFactory* factory = nullptr;
    EXPECT_EQ(
        _Module.GetClassObject(CLSID_Widget, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IWidget* widget = nullptr;
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IWidget, reinterpret_cast<void**>(&widget)), S_OK);
        factory->Release();
    }
    return widget;
}

} // namespace kodrin::test
