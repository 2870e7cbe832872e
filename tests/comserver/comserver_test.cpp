// The test server end to end: registered and unregistered by regsvr, created by ProgID, driven
// through IDispatch, with its connection point, its unload rule and its failures.
#include "kodrin_test.h"

#include "atlbase.h"
extern CComModule _Module;
#include "atlcom.h"
#include "comdef.h"

#include "calculator.h"

#define CALCULATOR_PROGID_TEXT "Kodrin.TestCalculator.1"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <latch>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// The test program is no server; the ATL headers want a module record all the same.
CComModule _Module;

namespace {

_COM_SMARTPTR_TYPEDEF(ICalculator, __uuidof(ICalculator));

// The locale of the test library, as an English-US client passes it.
constexpr LCID kEnglishUs = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

constexpr const char* kClsidText = "{A23A5D44-3D18-4AA8-89A2-BFEAF07E38B2}";

struct Outcome {
    int status = -1;
    std::string output;
};

Outcome RunRegsvr(const std::string& arguments)
{
    std::string command = "'" REGSVR_PATH "' " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.output.append(buffer, n);
    int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

using HiveKeys = std::map<std::string, std::vector<std::string>>;

HiveKeys ReadClassesRoot()
{
    const char* dir = std::getenv("KODRIN_REGISTRY_DIR");
    std::istringstream in(kodrin::test::ReadFileBytes(std::string(dir) + "/HKEY_CLASSES_ROOT.reg"));
    HiveKeys keys;
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty() || line == "REGEDIT4")
            continue;
        if (line.front() == '[' && line.back() == ']')
            keys[current = line.substr(1, line.size() - 2)];
        else
            keys[current].push_back(line);
    }
    return keys;
}

// The keys of one subtree of HKEY_CLASSES_ROOT.
HiveKeys Subtree(const HiveKeys& keys, const std::string& top)
{
    HiveKeys out;
    std::string root = "HKEY_CLASSES_ROOT\\" + top;
    for (const auto& [name, values] : keys) {
        if (name == root || name.rfind(root + "\\", 0) == 0)
            out[name] = values;
    }
    return out;
}

class Sink : public ICalculatorEvents {
public:
    std::atomic<LONG> refs {1};
    std::atomic<LONG> lastTotal {0};
    std::atomic<int> calls {0};

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_ICalculatorEvents)
            return E_NOINTERFACE;
        *ppv = static_cast<ICalculatorEvents*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Added(LONG total) override
    {
        lastTotal = total;
        ++calls;
        return S_OK;
    }
};

class ComServer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        // The library every automation library imports is registered on any system.
        ITypeLib* stdole = nullptr;
        ASSERT_EQ(LoadTypeLibEx(u"" STDOLE2_PATH, REGKIND_REGISTER, &stdole), S_OK);
        stdole->Release();
        Outcome registered = RunRegsvr("'" COMSERVER_PATH "'");
        ASSERT_EQ(registered.status, 0) << registered.output;
        ASSERT_EQ(registered.output, "regsvr: DllRegisterServer in " COMSERVER_PATH " succeeded.\n");
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    static CLSID CalculatorClsid()
    {
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(u"Kodrin.TestCalculator.1", &clsid), S_OK);
        return clsid;
    }
    static IDispatch* NewCalculator()
    {
        IDispatch* calculator = nullptr;
        EXPECT_EQ(CoCreateInstance(CalculatorClsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                      reinterpret_cast<void**>(&calculator)),
            S_OK);
        return calculator;
    }
    static DISPID IdOf(IDispatch* object, const char16_t* name)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, kEnglishUs, &id);
        return SUCCEEDED(hr) ? id : DISPID_UNKNOWN;
    }
    static HRESULT CanUnloadNow()
    {
        HMODULE module = GetModuleHandleA(COMSERVER_PATH);
        if (!module)
            return E_UNEXPECTED;
        auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
        return canUnload ? canUnload() : E_UNEXPECTED;
    }

    kodrin::test::ScopedRegistryDir m_registry;
};

TEST_F(ComServer, RegistrationWritesTheKeysWindowsWrites)
{
    HiveKeys keys = ReadClassesRoot();
    std::string clsid = std::string("@=\"") + kClsidText + "\"";
    std::string description = "@=\"Kodrin Test Calculator\"";
    std::string classKey = std::string("HKEY_CLASSES_ROOT\\CLSID\\") + kClsidText;
    EXPECT_EQ(Subtree(keys, "Kodrin.TestCalculator.1"),
        (HiveKeys {{"HKEY_CLASSES_ROOT\\Kodrin.TestCalculator.1", {description}},
            {"HKEY_CLASSES_ROOT\\Kodrin.TestCalculator.1\\CLSID", {clsid}}}));
    EXPECT_EQ(Subtree(keys, "Kodrin.TestCalculator"),
        (HiveKeys {{"HKEY_CLASSES_ROOT\\Kodrin.TestCalculator", {description}},
            {"HKEY_CLASSES_ROOT\\Kodrin.TestCalculator\\CLSID", {clsid}}}));
    EXPECT_EQ(Subtree(keys, std::string("CLSID\\") + kClsidText),
        (HiveKeys {{classKey, {description}}, {classKey + "\\ProgID", {"@=\"Kodrin.TestCalculator.1\""}},
            {classKey + "\\VersionIndependentProgID", {"@=\"Kodrin.TestCalculator\""}},
            {classKey + "\\InprocServer32", {"@=\"" COMSERVER_PATH "\"", "\"ThreadingModel\"=\"both\""}}}));
    // The type library's registration, written by RegisterTypeLib.
    std::string library = "HKEY_CLASSES_ROOT\\TypeLib\\{085122B0-0AD7-4624-B238-25DA1CE132C9}\\1.0";
    ASSERT_TRUE(keys.count(library));
    EXPECT_EQ(keys[library], (std::vector<std::string> {"@=\"Kodrin COM test server\""}));
    EXPECT_TRUE(keys.count("HKEY_CLASSES_ROOT\\Interface\\{C99C2436-6CAC-45F8-B2C4-4438571715D9}"));
}

TEST_F(ComServer, UnregistrationRemovesTheClassButNotTheTypeLibrary)
{
    Outcome removed = RunRegsvr("/u '" COMSERVER_PATH "'");
    ASSERT_EQ(removed.status, 0) << removed.output;
    HiveKeys keys = ReadClassesRoot();
    EXPECT_TRUE(Subtree(keys, "Kodrin.TestCalculator.1").empty());
    EXPECT_TRUE(Subtree(keys, "Kodrin.TestCalculator").empty());
    EXPECT_TRUE(Subtree(keys, std::string("CLSID\\") + kClsidText).empty());
    EXPECT_FALSE(Subtree(keys, "TypeLib\\{085122B0-0AD7-4624-B238-25DA1CE132C9}").empty());
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"Kodrin.TestCalculator.1", &clsid), CO_E_CLASSSTRING);
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Calculator, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
        REGDB_E_CLASSNOTREG);
    EXPECT_EQ(RunRegsvr("/u /s '" COMSERVER_PATH "'").status, 0) << "unregistering twice";
}

TEST_F(ComServer, CreatedByEitherProgIdAndAnswersQueryInterfaceByComsRules)
{
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(u"Kodrin.TestCalculator", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Calculator);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CoCreateInstance(CalculatorClsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                  reinterpret_cast<void**>(&unknown)),
        S_OK);
    for (REFIID iid : {IID_ICalculator, IID_IDispatch, IID_IConnectionPointContainer}) {
        IUnknown* asked = nullptr;
        ASSERT_EQ(unknown->QueryInterface(iid, reinterpret_cast<void**>(&asked)), S_OK);
        IUnknown* identity = nullptr;
        ASSERT_EQ(asked->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity, unknown);
        identity->Release();
        asked->Release();
    }
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(unknown->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(unknown->QueryInterface(IID_ICalculator, nullptr), E_POINTER);
    unknown->Release();
}

TEST_F(ComServer, RunsMethodsThroughGetIDsOfNamesAndInvoke)
{
    IDispatch* calculator = NewCalculator();
    ASSERT_NE(calculator, nullptr);
    UINT count = 0;
    ASSERT_EQ(calculator->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(IdOf(calculator, u"Add"), 1);
    EXPECT_EQ(IdOf(calculator, u"Describe"), 2);
    EXPECT_EQ(IdOf(calculator, u"Total"), 3);

    // Arguments travel last first.
    VARIANT args[2];
    args[0].vt = VT_I4;
    args[0].lVal = 3;
    args[1].vt = VT_I4;
    args[1].lVal = 2;
    DISPPARAMS params = {args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(
        calculator->Invoke(1, IID_NULL, kEnglishUs, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 5);

    VARIANT describeArgs[2];
    describeArgs[0].vt = VT_BOOL;
    describeArgs[0].boolVal = VARIANT_TRUE;
    describeArgs[1].vt = VT_BSTR;
    describeArgs[1].bstrVal = SysAllocString(u"Kodrin");
    DISPPARAMS describe = {describeArgs, nullptr, 2, 0};
    ASSERT_EQ(
        calculator->Invoke(2, IID_NULL, kEnglishUs, DISPATCH_METHOD, &describe, &result, nullptr, nullptr),
        S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(result.bstrVal), u"HELLO, Kodrin!");
    VariantClear(&result);
    SysFreeString(describeArgs[1].bstrVal);

    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    ASSERT_EQ(
        calculator->Invoke(3, IID_NULL, kEnglishUs, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 5);
    calculator->Release();
}

TEST_F(ComServer, ArgumentsAreConvertedToTheParameterTypes)
{
    IDispatch* calculator = NewCalculator();
    ASSERT_NE(calculator, nullptr);
    VARIANT args[2];
    args[0].vt = VT_BSTR;
    args[0].bstrVal = SysAllocString(u"40");
    args[1].vt = VT_I2;
    args[1].iVal = 2;
    DISPPARAMS params = {args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(
        calculator->Invoke(1, IID_NULL, kEnglishUs, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result.lVal, 42);
    SysFreeString(args[0].bstrVal);
    calculator->Release();
}

TEST_F(ComServer, TheTypeInformationIsTheInterfacesOwn)
{
    IDispatch* calculator = NewCalculator();
    ASSERT_NE(calculator, nullptr);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(calculator->GetTypeInfo(0, kEnglishUs, &info), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IID_ICalculator);
    info->ReleaseTypeAttr(attr);
    ITypeInfo2* extended = nullptr;
    EXPECT_EQ(info->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(&extended)), S_OK);
    if (extended)
        extended->Release();
    info->Release();
    EXPECT_EQ(calculator->GetTypeInfo(1, kEnglishUs, &info), DISP_E_BADINDEX);
    EXPECT_EQ(calculator->GetTypeInfo(0, kEnglishUs, nullptr), E_POINTER);
    calculator->Release();
}

TEST_F(ComServer, NamesOutsideTheCacheGoToTheTypeInformation)
{
    IDispatch* calculator = NewCalculator();
    ASSERT_NE(calculator, nullptr);
    // The cache compares case-sensitively; the type information does not.
    EXPECT_EQ(IdOf(calculator, u"add"), 1);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"Nothing")};
    DISPID id = 0;
    EXPECT_EQ(calculator->GetIDsOfNames(IID_NULL, names, 1, kEnglishUs, &id), DISP_E_UNKNOWNNAME);
    calculator->Release();
}

TEST_F(ComServer, AFailingMethodIsAComErrorWithItsInterface)
{
    ICalculatorPtr calculator;
    ASSERT_EQ(calculator.CreateInstance(CALCULATOR_PROGID_TEXT), S_OK);
    LONG sum = 0;
    _com_util::CheckError(calculator->Add(20, 22, &sum), __uuidof(ICalculator));
    EXPECT_EQ(sum, 42);
    try {
        _com_util::CheckError(calculator->Fail(), __uuidof(ICalculator));
        FAIL() << "no error raised";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_ACCESSDENIED);
        EXPECT_EQ(e.GUID(), IID_ICalculator);
        EXPECT_STREQ(e.ErrorMessage(), "Access is denied.");
    }
    IDispatchPtr dispatch(calculator);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXCEPINFO info = {};
    HRESULT hr = dispatch->Invoke(5, IID_NULL, kEnglishUs, DISPATCH_METHOD, &none, nullptr, &info, nullptr);
    EXPECT_TRUE(hr == E_ACCESSDENIED || (hr == DISP_E_EXCEPTION && info.scode == E_ACCESSDENIED))
        << std::hex << hr;
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
}

TEST_F(ComServer, TheConnectionPointTellsSubscribedSinks)
{
    ICalculatorPtr calculator;
    ASSERT_EQ(calculator.CreateInstance(CALCULATOR_PROGID_TEXT), S_OK);
    Sink sink;
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(calculator, &sink, IID_ICalculatorEvents, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    LONG sum = 0;
    calculator->Add(1, 2, &sum);
    calculator->Add(3, 4, &sum);
    EXPECT_EQ(sink.calls.load(), 2);
    EXPECT_EQ(sink.lastTotal.load(), 10);
    ASSERT_EQ(AtlUnadvise(calculator, IID_ICalculatorEvents, cookie), S_OK);
    calculator->Add(1, 1, &sum);
    EXPECT_EQ(sink.calls.load(), 2);
    EXPECT_EQ(sink.refs.load(), 1);
}

TEST_F(ComServer, CanUnloadExactlyWhenObjectsFactoryReferencesAndLocksAreGone)
{
    IDispatch* calculator = NewCalculator();
    ASSERT_NE(calculator, nullptr);
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "an object";
    calculator->Release();
    EXPECT_EQ(CanUnloadNow(), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CalculatorClsid(), CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                  reinterpret_cast<void**>(&factory)),
        S_OK);
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "an outside factory reference";
    factory->LockServer(TRUE);
    factory->Release();
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "a server lock";
    ASSERT_EQ(CoGetClassObject(CalculatorClsid(), CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                  reinterpret_cast<void**>(&factory)),
        S_OK);
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(CanUnloadNow(), S_OK) << "the cached factory alone";
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandleA(COMSERVER_PATH), nullptr);
}

TEST_F(ComServer, ManyThreadsShareOneFactoryAndBalanceTheirCounts)
{
    constexpr int kThreads = 12;
    std::vector<IClassFactory*> factories(kThreads, nullptr);
    std::atomic<int> ready {0};
    std::atomic<int> sums {0};
    CLSID clsid = CalculatorClsid();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            ready.fetch_add(1);
            while (ready.load() < kThreads) { }
            CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                reinterpret_cast<void**>(&factories[static_cast<size_t>(t)]));
            for (int i = 0; i < 20; ++i) {
                IDispatch* calculator = nullptr;
                if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(&calculator))))
                    continue;
                VARIANT args[2];
                args[0].vt = VT_I4;
                args[0].lVal = i;
                args[1].vt = VT_I4;
                args[1].lVal = 1;
                DISPPARAMS params = {args, nullptr, 2, 0};
                VARIANT result;
                VariantInit(&result);
                if (SUCCEEDED(calculator->Invoke(IdOf(calculator, u"Add"), IID_NULL, kEnglishUs,
                        DISPATCH_METHOD, &params, &result, nullptr, nullptr))
                    && result.lVal == i + 1)
                    sums.fetch_add(1);
                calculator->Release();
            }
            CoUninitialize();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(sums.load(), kThreads * 20);
    for (IClassFactory* factory : factories) {
        EXPECT_EQ(factory, factories[0]);
        if (factory)
            factory->Release();
    }
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// The module's own export, without ole32 in between: threads that ask it at the same instant, before
// any factory exists, race to make one. They must all get the same one, and once they have let go
// nothing but the module's own cached reference may remain.
TEST_F(ComServer, ThreadsAskingTheModuleAtOnceGetOneFactory)
{
    constexpr int kThreads = 16;
    ASSERT_EQ(GetModuleHandleA(COMSERVER_PATH), nullptr) << "the race needs a module without a factory yet";
    HMODULE module = LoadLibraryA(COMSERVER_PATH);
    ASSERT_NE(module, nullptr);
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    const CLSID clsid = CalculatorClsid();

    std::vector<IClassFactory*> factories(kThreads, nullptr);
    std::vector<HRESULT> results(kThreads, E_FAIL);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            void** out = reinterpret_cast<void**>(&factories[size_t(t)]);
            results[size_t(t)] = getClassObject(clsid, IID_IClassFactory, out);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_EQ(results[size_t(t)], S_OK);
        EXPECT_NE(factories[size_t(t)], nullptr);
        EXPECT_EQ(factories[size_t(t)], factories[0]);
    }
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "factory references held outside";

    // The factory works for the threads that got it.
    IDispatch* calculator = nullptr;
    ASSERT_EQ(
        factories[0]->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&calculator)), S_OK);
    calculator->Release();

    for (IClassFactory* factory : factories)
        if (factory)
            factory->Release();
    EXPECT_EQ(CanUnloadNow(), S_OK);
    // One more reference on top of the module's cached one, and back to that one alone.
    IClassFactory* again = nullptr;
    ASSERT_EQ(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, factories[0]);
    EXPECT_EQ(again->Release(), 1u);
    EXPECT_EQ(CanUnloadNow(), S_OK);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ComServer, ARegisteredServerWhoseModuleIsGoneCannotBeCreated)
{
    kodrin::test::TempDir dir;
    std::string copy = dir.file("moved.so");
    kodrin::test::WriteFileBytes(copy, kodrin::test::ReadFileBytes(COMSERVER_PATH));
    ASSERT_EQ(RunRegsvr("/s '" + copy + "'").status, 0);
    std::remove(copy.c_str());
    void* out = reinterpret_cast<void*>(1);
    HRESULT hr = CoCreateInstance(CalculatorClsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out);
    EXPECT_TRUE(hr == CO_E_DLLNOTFOUND || hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) << std::hex << hr;
    EXPECT_EQ(out, nullptr);
}

} // namespace
