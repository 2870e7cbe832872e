// ITypeInfo::Invoke on a C++ object through its dual interface: arguments converted from
// DISPPARAMS, the call made through the vtable, the [retval] brought back.
#include "counter.h"
#include "typelib_testing.h"

#include <vector>

namespace kodrin::test {
namespace {

// A counter whose IDispatch is the type information's, as a dual interface implements it.
class CounterObject final : public IResettableCounter {
public:
    explicit CounterObject(ITypeInfo* info)
        : m_info(info)
    {
        m_info->AddRef();
    }
    ~CounterObject()
    {
        VariantClear(&stepCount);
        VariantClear(&stepDirection);
        m_info->Release();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ICounter
            || riid == IID_IResettableCounter) {
            *ppv = static_cast<IResettableCounter*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        *info = m_info;
        m_info->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return m_info->GetIDsOfNames(names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
        EXCEPINFO* excep, UINT* argErr) override
    {
        return m_info->Invoke(
            static_cast<IResettableCounter*>(this), id, flags, params, result, excep, argErr);
    }

    STDMETHODIMP get_Value(LONG* v) override
    {
        *v = value;
        return S_OK;
    }
    STDMETHODIMP put_Value(LONG v) override
    {
        value = v;
        return S_OK;
    }
    STDMETHODIMP Reset() override
    {
        value = 0;
        ++resets;
        return S_OK;
    }
    STDMETHODIMP Add(LONG amount, LONG* total) override
    {
        value += amount;
        *total = value;
        return S_OK;
    }
    STDMETHODIMP Describe(BSTR label, DOUBLE scale, VARIANT_BOOL loud, BSTR* text) override
    {
        std::string out
            = AnsiFromWide(label) + "*" + std::to_string(static_cast<int>(scale)) + (loud ? "!" : "");
        *text = BstrFromAnsi(out);
        return S_OK;
    }
    STDMETHODIMP Step(VARIANT count, VARIANT direction) override
    {
        VariantCopy(&stepCount, &count);
        VariantCopy(&stepDirection, &direction);
        return S_OK;
    }
    STDMETHODIMP Fail(LONG code) override { return code; }
    STDMETHODIMP Attach(ICounter* other, LONG* otherValue) override
    {
        attached = other;
        return other ? other->get_Value(otherValue) : E_POINTER;
    }
    STDMETHODIMP Echo(DATE when, VARIANT* echo) override
    {
        echo->vt = VT_DATE;
        echo->date = when;
        return S_OK;
    }
    STDMETHODIMP ResetTo(SHORT v) override
    {
        value = v;
        return S_OK;
    }

    LONG refs = 1;
    LONG value = 0;
    int resets = 0;
    VARIANT stepCount {};
    VARIANT stepDirection {};
    ICounter* attached = nullptr;

private:
    ITypeInfo* m_info;
};

VARIANT Long(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

VARIANT Text(const std::string& s)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = BstrFromAnsi(s);
    return x;
}

VARIANT Bool(bool b)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BOOL;
    x.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
}

class Dispatching : public testing::Test {
protected:
    void SetUp() override
    {
        m_lib = LoadLibraryFile(KODRIN_COUNTER_TLB);
        ASSERT_TRUE(m_lib);
        m_info = TypeNamed(m_lib.get(), "IResettableCounter");
        m_object = std::make_unique<CounterObject>(m_info.get());
        m_other = std::make_unique<CounterObject>(m_info.get());
    }
    void TearDown() override
    {
        EXPECT_EQ(m_object->refs, 1);
        EXPECT_EQ(m_other->refs, 1);
    }

    DISPID Id(const char* name)
    {
        std::u16string wide = Wide(name);
        LPOLESTR names[] = {wide.data()};
        DISPID id = 0;
        EXPECT_EQ(m_object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << name;
        return id;
    }

    // Arguments in the order of the parameters; DISPPARAMS holds them the other way round.
    HRESULT Call(DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr,
        UINT* argErr = nullptr, std::vector<DISPID> named = {})
    {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params {reversed.data(), named.data(), static_cast<UINT>(reversed.size()),
            static_cast<UINT>(named.size())};
        HRESULT hr = m_object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, argErr);
        for (VARIANT& v : reversed)
            VariantClear(&v);
        return hr;
    }

    ComRef<ITypeLib> m_lib;
    ComRef<ITypeInfo> m_info;
    std::unique_ptr<CounterObject> m_object, m_other;
};

TEST_F(Dispatching, CallsAMethodWithoutArguments)
{
    m_object->value = 12;
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(Id("Reset"), DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(m_object->resets, 1);
    EXPECT_EQ(m_object->value, 0);
    EXPECT_EQ(result.vt, VT_EMPTY);
}

TEST_F(Dispatching, GetsAndPutsAProperty)
{
    DISPID value = Id("Value");
    EXPECT_EQ(Call(value, DISPATCH_PROPERTYPUT, {Long(41)}, nullptr, nullptr, {DISPID_PROPERTYPUT}), S_OK);
    EXPECT_EQ(m_object->value, 41);
    for (WORD flags : {WORD(DISPATCH_PROPERTYGET), WORD(DISPATCH_METHOD | DISPATCH_PROPERTYGET)}) {
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(Call(value, flags, {}, &result), S_OK);
        EXPECT_EQ(result.vt, VT_I4);
        EXPECT_EQ(result.lVal, 41);
    }
}

TEST_F(Dispatching, ConvertsArgumentsAndReturnsTheRetval)
{
    m_object->value = 41;
    struct Case {
        VARIANT argument;
        LONG total;
    };
    std::vector<Case> cases = {{Text("7"), 48}, {Long(2), 50}, {Bool(true), 49}};
    for (Case& c : cases) {
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(Call(Id("Add"), DISPATCH_METHOD, {c.argument}, &result), S_OK);
        EXPECT_EQ(result.vt, VT_I4);
        EXPECT_EQ(result.lVal, c.total);
    }
    // With no place for the result it is dropped.
    EXPECT_EQ(Call(Id("Add"), DISPATCH_METHOD, {Long(1)}), S_OK);
    EXPECT_EQ(m_object->value, 50);
}

TEST_F(Dispatching, PassesArgumentsInParameterOrder)
{
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(Id("Describe"), DISPATCH_METHOD, {Text("left"), Long(3), Bool(true)}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(AnsiFromWide(result.bstrVal), "left*3!");
    VariantClear(&result);
    // Named arguments land on the parameters their ids name.
    std::u16string names[] = {Wide("Describe"), Wide("loud"), Wide("label"), Wide("scale")};
    LPOLESTR raw[] = {names[0].data(), names[1].data(), names[2].data(), names[3].data()};
    DISPID ids[4] = {};
    ASSERT_EQ(m_object->GetIDsOfNames(IID_NULL, raw, 4, 0, ids), S_OK);
    // rgvarg[i] goes with rgdispidNamedArgs[i]: give them as loud, label, scale.
    std::vector<VARIANT> args = {Long(8), Text("named"), Bool(false)}; // reversed by Call
    EXPECT_EQ(Call(ids[0], DISPATCH_METHOD, args, &result, nullptr, {ids[1], ids[2], ids[3]}), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(AnsiFromWide(result.bstrVal), "named*8");
    VariantClear(&result);
}

TEST_F(Dispatching, OmittedOptionalVariantsArriveAsTheMissingArgument)
{
    auto isMissing = [](const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; };
    EXPECT_EQ(Call(Id("Step"), DISPATCH_METHOD, {}), S_OK);
    EXPECT_TRUE(isMissing(m_object->stepCount));
    EXPECT_TRUE(isMissing(m_object->stepDirection));
    EXPECT_EQ(Call(Id("Step"), DISPATCH_METHOD, {Long(2)}), S_OK);
    EXPECT_EQ(m_object->stepCount.vt, VT_I4);
    EXPECT_EQ(m_object->stepCount.lVal, 2);
    EXPECT_TRUE(isMissing(m_object->stepDirection));
}

TEST_F(Dispatching, ReturnsTheMethodsFailureAsIs)
{
    for (HRESULT code : {E_ACCESSDENIED, E_FAIL, DISP_E_EXCEPTION})
        EXPECT_EQ(Call(Id("Fail"), DISPATCH_METHOD, {Long(code)}), code);
    EXPECT_EQ(Call(Id("Fail"), DISPATCH_METHOD, {Long(S_FALSE)}), S_FALSE);
}

TEST_F(Dispatching, RefusesCallsThatDoNotFit)
{
    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<VARIANT> args;
        HRESULT expected;
        UINT argErr;
    };
    std::vector<Case> cases = {
        {"no such member", 99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 0},
        {"a method put as a property", Id("Reset"), DISPATCH_PROPERTYPUT, {Long(1)}, DISP_E_MEMBERNOTFOUND,
            0},
        {"one argument too many", Id("Add"), DISPATCH_METHOD, {Long(1), Long(2)}, DISP_E_BADPARAMCOUNT, 0},
        {"a required argument missing", Id("Describe"), DISPATCH_METHOD, {Text("x")}, DISP_E_BADPARAMCOUNT,
            0},
        {"text for a number", Id("Describe"), DISPATCH_METHOD, {Text("x"), Text("wide"), Bool(true)},
            DISP_E_TYPEMISMATCH, 1},
        {"a number for an interface", Id("Attach"), DISPATCH_METHOD, {Long(5)}, DISP_E_TYPEMISMATCH, 0},
    };
    for (Case& c : cases) {
        UINT argErr = 77;
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(Call(c.id, c.flags, c.args, &result, &argErr), c.expected) << c.what;
        if (c.expected == DISP_E_TYPEMISMATCH) {
            EXPECT_EQ(argErr, c.argErr) << c.what;
        }
        EXPECT_EQ(result.vt, VT_EMPTY) << c.what;
    }
}

TEST_F(Dispatching, HandsAnInterfaceArgumentOverAsTheParametersInterface)
{
    m_other->value = 5;
    VARIANT other;
    VariantInit(&other);
    other.vt = VT_DISPATCH;
    other.pdispVal = m_other.get();
    m_other->AddRef();
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(Id("Attach"), DISPATCH_METHOD, {other}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 5);
    EXPECT_EQ(m_object->attached, static_cast<ICounter*>(m_other.get()));
}

TEST_F(Dispatching, ReachesTheBaseInterfacesFunctionsAndOwnOnes)
{
    EXPECT_EQ(Call(Id("ResetTo"), DISPATCH_METHOD, {Text("9")}), S_OK);
    EXPECT_EQ(m_object->value, 9);
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(Id("Add"), DISPATCH_METHOD, {Long(1)}, &result), S_OK);
    EXPECT_EQ(result.lVal, 10);
}

TEST_F(Dispatching, ReturnsAVariantRetval)
{
    VARIANT when;
    VariantInit(&when);
    when.vt = VT_R8;
    when.dblVal = 45000.5;
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(Id("Echo"), DISPATCH_METHOD, {when}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_DATE);
    EXPECT_EQ(result.date, 45000.5);
}

TEST_F(Dispatching, TheVtableViewInvokesToo)
{
    ComRef<ITypeInfo> view = VtableView(m_info.get());
    VARIANT amount = Long(4);
    DISPPARAMS params {&amount, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(view->Invoke(static_cast<IResettableCounter*>(m_object.get()), 3, DISPATCH_METHOD, &params,
                  &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result.lVal, 4);
}

} // namespace
} // namespace kodrin::test

namespace kodrin::test {
namespace {

// The outer object of a standard dispatch: counts the references its IDispatch takes.
struct Outer : public IUnknown {
    LONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

TEST_F(Dispatching, StandardDispatchCallsTheObjectThroughItsTypeInformation)
{
    Outer outer;
    IUnknown* inner = nullptr;
    ASSERT_EQ(
        CreateStdDispatch(&outer, static_cast<IResettableCounter*>(m_object.get()), m_info.get(), &inner),
        S_OK);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(outer.refs, 2); // the IDispatch's references are the outer object's

    std::u16string name = Wide("add");
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 3);
    VARIANT amount = Long(5);
    DISPPARAMS params {&amount, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.lVal, 5);
    EXPECT_EQ(m_object->value, 5);
    UINT count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);

    dispatch->Release();
    EXPECT_EQ(outer.refs, 1);
    EXPECT_EQ(inner->Release(), 0u);
    EXPECT_EQ(CreateStdDispatch(&outer, nullptr, m_info.get(), &inner), E_INVALIDARG);
    EXPECT_EQ(inner, nullptr);
}

} // namespace
} // namespace kodrin::test
