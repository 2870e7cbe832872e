// The class table, the cached class factory and the module lock count.
#include "test_objects.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using kodrin::test::ModuleTest;
using kodrin::test::ObjectMap;
using kodrin::test::ObjectMapEntry;

class ClassFactory : public ModuleTest {
protected:
    IClassFactory* Factory(REFCLSID clsid = CLSID_Widget)
    {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(_Module.GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        return factory;
    }
    static HRESULT CanUnloadNow() { return _Module.GetLockCount() == 0 ? S_OK : S_FALSE; }
};

TEST_F(ClassFactory, OneFactoryPerClassIsCreatedAndKept)
{
    IClassFactory* first = Factory();
    IClassFactory* second = Factory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    IClassFactory* other = Factory(CLSID_Gadget);
    EXPECT_NE(other, first);
    first->Release();
    second->Release();
    other->Release();
    EXPECT_NE(ObjectMapEntry(CLSID_Widget)->pCF, nullptr);
}

TEST_F(ClassFactory, UnknownClassesAndBadArguments)
{
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(_Module.GetClassObject(IID_IWidget, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(_Module.GetClassObject(CLSID_Widget, IID_IClassFactory, nullptr), E_POINTER);
    // The factory answers IUnknown and IClassFactory only.
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(_Module.GetClassObject(CLSID_Widget, IID_IWidget, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(_Module.GetClassObject(CLSID_Widget, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    unknown->Release();
}

TEST_F(ClassFactory, ManyThreadsAskingAtOnceGetOneFactory)
{
    constexpr int kThreads = 16;
    constexpr int kRounds = 50;
    std::vector<IClassFactory*> seen(kThreads * kRounds, nullptr);
    std::atomic<int> ready {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) { }
            for (int r = 0; r < kRounds; ++r) {
                IClassFactory* factory = nullptr;
                _Module.GetClassObject(CLSID_Widget, IID_IClassFactory, reinterpret_cast<void**>(&factory));
                seen[static_cast<size_t>(t * kRounds + r)] = factory;
                // Outside references take and give back the module lock concurrently.
                IWidget* widget = nullptr;
                if (factory
                    && SUCCEEDED(
                        factory->CreateInstance(nullptr, IID_IWidget, reinterpret_cast<void**>(&widget))))
                    widget->Release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (IClassFactory* factory : seen)
        ASSERT_EQ(factory, seen[0]);
    // The table's reference and one per request; all those outside hold one module lock.
    auto* cached = static_cast<CComObjectCached<CComClassFactory>*>(seen[0]);
    EXPECT_EQ(cached->m_dwRef, 1 + kThreads * kRounds);
    EXPECT_EQ(_Module.GetLockCount(), 1);
    for (IClassFactory* factory : seen)
        factory->Release();
    EXPECT_EQ(cached->m_dwRef, 1);
    EXPECT_EQ(_Module.GetLockCount(), 0);
    EXPECT_EQ(static_cast<void*>(ObjectMapEntry(CLSID_Widget)->pCF), static_cast<void*>(seen[0]));
}

TEST_F(ClassFactory, CanUnloadExactlyWhenNoObjectReferenceOrLockRemains)
{
    EXPECT_EQ(CanUnloadNow(), S_OK);
    IClassFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "an outside factory reference";
    IWidget* widget = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IWidget, reinterpret_cast<void**>(&widget)), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "an object and a server lock";
    widget->Release();
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "a server lock";
    factory = Factory();
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory->Release();
    // The table still caches the factory, and that does not count.
    EXPECT_NE(ObjectMapEntry(CLSID_Widget)->pCF, nullptr);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ClassFactory, AnOuterObjectIsRefused)
{
    IClassFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    IWidget* outerObject = NewWidget();
    for (REFIID iid : {IID_IUnknown, IID_IWidget}) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->CreateInstance(outerObject, iid, &out), CLASS_E_NOAGGREGATION);
        EXPECT_EQ(out, nullptr);
    }
    outerObject->Release();
    factory->Release();
    EXPECT_EQ(_Module.GetLockCount(), 0);
}

TEST_F(ClassFactory, AFailedCreationLeavesNoObjectBehind)
{
    IClassFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IWidget, nullptr), E_POINTER);
    factory->Release();
    EXPECT_EQ(_Module.GetLockCount(), 0);
}

void WINAPI Record(DWORD_PTR dw)
{
    auto* entry = reinterpret_cast<std::pair<std::vector<int>*, int>*>(dw);
    entry->first->push_back(entry->second);
}

TEST(ModuleRecord, TermReleasesTheFactoriesAndRunsCallbacksNewestFirst)
{
    std::vector<int> order;
    std::pair<std::vector<int>*, int> first {&order, 1};
    std::pair<std::vector<int>*, int> second {&order, 2};
    _Module.Init(ObjectMap(), GetModuleHandleA(nullptr));
    IClassFactory* factory = nullptr;
    ASSERT_EQ(
        _Module.GetClassObject(CLSID_Widget, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    factory->Release();
    ASSERT_NE(ObjectMapEntry(CLSID_Widget)->pCF, nullptr);
    EXPECT_EQ(_Module.AddTermFunc(Record, reinterpret_cast<DWORD_PTR>(&first)), S_OK);
    EXPECT_EQ(_Module.AddTermFunc(Record, reinterpret_cast<DWORD_PTR>(&second)), S_OK);
    _Module.Term();
    EXPECT_EQ(ObjectMapEntry(CLSID_Widget)->pCF, nullptr);
    EXPECT_EQ(order, (std::vector<int> {2, 1}));
    EXPECT_EQ(_Module.m_pTermFuncs, nullptr);
}

} // namespace
