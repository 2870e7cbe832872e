// QueryInterface over a COM map, by COM's rules.
#include "test_objects.h"

namespace {

using kodrin::test::ModuleTest;

class ComMap : public ModuleTest { };

IUnknown* IdentityOf(IUnknown* p)
{
    IUnknown* identity = nullptr;
    EXPECT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    if (identity)
        identity->Release();
    return identity;
}

TEST_F(ComMap, EveryInterfaceGivesTheSameIUnknown)
{
    IWidget* widget = NewWidget();
    ASSERT_NE(widget, nullptr);
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(
        widget->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    EXPECT_NE(static_cast<void*>(container), static_cast<void*>(widget));
    EXPECT_EQ(IdentityOf(widget), IdentityOf(container));
    // IUnknown is the first entry of the map.
    EXPECT_EQ(static_cast<void*>(IdentityOf(container)), static_cast<void*>(widget));
    IWidget* again = nullptr;
    ASSERT_EQ(container->QueryInterface(IID_IWidget, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, widget);
    again->Release();
    container->Release();
    EXPECT_EQ(widget->Release(), 0u);
}

TEST_F(ComMap, UnknownIdsAndNullOutPointers)
{
    IWidget* widget = NewWidget();
    ASSERT_NE(widget, nullptr);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(widget->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(widget->QueryInterface(IID_IWidgetEvents, &out), E_NOINTERFACE);
    EXPECT_EQ(widget->QueryInterface(IID_IWidget, nullptr), E_POINTER);
    EXPECT_EQ(widget->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(widget->Release(), 0u);
}

TEST_F(ComMap, ObjectsStartAtZeroAndHoldTheModule)
{
    CComObject<CWidget>* object = nullptr;
    ASSERT_EQ(CComObject<CWidget>::CreateInstance(&object), S_OK);
    EXPECT_EQ(object->m_dwRef, 0);
    EXPECT_EQ(_Module.GetLockCount(), 1);
    EXPECT_EQ(object->AddRef(), 1u);
    IWidget* widget = nullptr;
    ASSERT_EQ(object->QueryInterface(&widget), S_OK);
    EXPECT_EQ(object->m_dwRef, 2);
    widget->Release();
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(_Module.GetLockCount(), 0);
}

TEST_F(ComMap, InterfaceReachedThroughABaseNamesThatBase)
{
    struct IFirst : public IUnknown { };
    struct ISecond : public IUnknown { };
    struct Both : public IFirst, public ISecond, public CComObjectRootEx<CComSingleThreadModel> {
        BEGIN_COM_MAP(Both)
        COM_INTERFACE_ENTRY_IID(IID_IWidget, IFirst)
        COM_INTERFACE_ENTRY2_IID(IID_IWidgetEvents, IUnknown, ISecond)
        END_COM_MAP()
    };
    CComObject<Both>* object = nullptr;
    ASSERT_EQ(CComObject<Both>::CreateInstance(&object), S_OK);
    object->AddRef();
    void* second = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IWidgetEvents, &second), S_OK);
    EXPECT_EQ(second, static_cast<void*>(static_cast<ISecond*>(object)));
    void* identity = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, &identity), S_OK);
    EXPECT_EQ(identity, static_cast<void*>(static_cast<IFirst*>(object)));
    static_cast<IUnknown*>(second)->Release();
    static_cast<IUnknown*>(identity)->Release();
    EXPECT_EQ(object->Release(), 0u);
}

} // namespace
