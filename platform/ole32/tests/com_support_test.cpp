// The compiler's COM support: _bstr_t, _variant_t, _com_error and _com_ptr_t.
#include "widget.h"

#include "comdef.h"
#include "kodrin_test_env.h"
#include "kodrin_test_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

using kodrin::test::Widget;

_COM_SMARTPTR_TYPEDEF(IWidget, __uuidof(IWidget));

std::u16string Wide(const OLECHAR* s)
{
    return s ? std::u16string(s) : u"<null>";
}

TEST(BstrT, AnsiTextRoundTripsThroughTheAnsiCodePage)
{
    const char* ansi = "Caf\xE9 \x80 5";
    _bstr_t text(ansi);
    EXPECT_EQ(Wide(text), u"Caf\u00E9 \u20AC 5");
    EXPECT_EQ(text.length(), 8u);
    EXPECT_STREQ(static_cast<const char*>(text), ansi);
    _bstr_t wide(u"\u00FCber");
    EXPECT_STREQ(static_cast<const char*>(wide),
        "\xFC"
        "ber");
}

// In UTF-8 a character takes more bytes than UTF-16 units: the BSTR has exactly its characters.
TEST(BstrT, Utf8TextMakesABstrOfItsCharacters)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    const char* ansi = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    _bstr_t text(ansi);
    EXPECT_EQ(text.length(), 9u);
    EXPECT_EQ(
        std::u16string(static_cast<const OLECHAR*>(text), text.length()), u"Caf\u00E9 \u20AC \U0001F600");
    EXPECT_STREQ(static_cast<const char*>(text), ansi);
    _bstr_t wide(u"\u00FCber \u4E2D");
    EXPECT_STREQ(static_cast<const char*>(wide),
        "\xC3\xBC"
        "ber \xE4\xB8\xAD");
}

TEST(BstrT, CopiesShareOneString)
{
    _bstr_t a("shared");
    _bstr_t b = a;
    EXPECT_EQ(static_cast<const OLECHAR*>(a), static_cast<const OLECHAR*>(b));
    b = "other";
    EXPECT_EQ(Wide(a), u"shared");
    EXPECT_EQ(Wide(b), u"other");
}

TEST(BstrT, ConcatenationAndComparison)
{
    _bstr_t a("Kod");
    _bstr_t joined = a + "rin";
    EXPECT_EQ(Wide(joined), u"Kodrin");
    a += _bstr_t(u"rin");
    EXPECT_TRUE(a == joined);
    EXPECT_TRUE(a == "Kodrin");
    EXPECT_TRUE(a != "kodrin");
    EXPECT_TRUE(_bstr_t("a") < _bstr_t("b"));
    EXPECT_EQ(Wide("x" + _bstr_t("y")), u"xy");
    // Null and empty are the same string.
    _bstr_t none;
    EXPECT_TRUE(none == _bstr_t(""));
    EXPECT_TRUE(!none);
    EXPECT_EQ(none.length(), 0u);
    EXPECT_EQ(static_cast<const char*>(none), nullptr);
}

TEST(BstrT, AttachDetachAndOutSlots)
{
    BSTR raw = SysAllocString(u"owned");
    _bstr_t text(raw, false);
    EXPECT_EQ(static_cast<const OLECHAR*>(text), raw);
    _bstr_t other = text;
    // Shared: Detach hands over a copy and the other holder keeps its string.
    BSTR detached = text.Detach();
    EXPECT_NE(detached, raw);
    EXPECT_EQ(Wide(detached), u"owned");
    EXPECT_EQ(static_cast<const OLECHAR*>(other), raw);
    SysFreeString(detached);
    // Sole holder: Detach hands over the string itself.
    BSTR same = other.Detach();
    EXPECT_EQ(same, raw);
    EXPECT_EQ(other.length(), 0u);

    _bstr_t slot("old");
    BSTR* address = slot.GetAddress();
    EXPECT_EQ(*address, nullptr);
    *address = same;
    EXPECT_EQ(Wide(slot), u"owned");
    BSTR copy = slot.copy();
    EXPECT_NE(copy, same);
    SysFreeString(copy);
}

TEST(BstrT, FromAVariantConvertsTheValue)
{
    _variant_t number(LONG(42));
    _bstr_t text(number);
    EXPECT_EQ(Wide(text), u"42");
    EXPECT_THROW(_bstr_t {vtMissing}, _com_error);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(BstrT, ConversionRaisesOutOfMemoryWhenMemoryIsShort)
{
    EXPECT_EXIT(
        {
            std::string big(16 << 20, 'x');
            // Room for little more than is mapped now: the 32 MB BSTR cannot fit.
            if (!kodrin::test::LimitAddressSpace(8u << 20))
                _exit(3);
            try {
                _bstr_t text(big.c_str());
                _exit(1);
            } catch (const _com_error& e) {
                _exit(e.Error() == E_OUTOFMEMORY ? 0 : 2);
            }
        },
        testing::ExitedWithCode(0), "");
}
#endif

TEST(VariantT, ConstructorsChooseTheType)
{
    EXPECT_EQ(_variant_t(LONG(7)).vt, VT_I4);
    EXPECT_EQ(_variant_t(7L).vt, VT_I4);
    EXPECT_EQ(_variant_t(7L).lVal, 7);
    EXPECT_EQ(_variant_t(short(3)).vt, VT_I2);
    _variant_t yes(true);
    EXPECT_EQ(yes.vt, VT_BOOL);
    EXPECT_EQ(yes.boolVal, VARIANT_TRUE);
    _variant_t text("Caf\xE9");
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(Wide(text.bstrVal), u"Caf\u00E9");
    _bstr_t shared("copied");
    _variant_t fromBstr(shared);
    EXPECT_NE(fromBstr.bstrVal, static_cast<const OLECHAR*>(shared));
    EXPECT_EQ(Wide(fromBstr.bstrVal), u"copied");
    _variant_t error(LONG(DISP_E_PARAMNOTFOUND), VT_ERROR);
    EXPECT_EQ(error.vt, VT_ERROR);
    EXPECT_EQ(error.scode, DISP_E_PARAMNOTFOUND);
    EXPECT_THROW(_variant_t(LONG(1), VT_BSTR), _com_error);
}

TEST(VariantT, MissingArgumentIsTheParamNotFoundError)
{
    EXPECT_EQ(vtMissing.vt, VT_ERROR);
    EXPECT_EQ(vtMissing.scode, DISP_E_PARAMNOTFOUND);
    VARIANT byValue = vtMissing;
    EXPECT_EQ(byValue.vt, VT_ERROR);
}

TEST(VariantT, HoldsAReferenceOnItsInterface)
{
    Widget object;
    {
        _variant_t held(object.dispatch());
        EXPECT_EQ(held.vt, VT_DISPATCH);
        EXPECT_EQ(object.refs, 2);
        _variant_t copy(held);
        EXPECT_EQ(object.refs, 3);
        copy = LONG(5);
        EXPECT_EQ(object.refs, 2);
        EXPECT_EQ(copy.vt, VT_I4);
    }
    EXPECT_EQ(object.refs, 1);
    {
        object.AddRef();
        _variant_t adopted(object.dispatch(), false);
    }
    EXPECT_EQ(object.refs, 1);
}

TEST(VariantT, ExtractionConvertsOrRaises)
{
    _variant_t text("123");
    EXPECT_EQ(static_cast<LONG>(text), 123);
    EXPECT_EQ(static_cast<double>(text), 123.0);
    EXPECT_TRUE(static_cast<bool>(text));
    try {
        LONG missing = static_cast<LONG>(vtMissing);
        FAIL() << "no error raised, but " << missing;
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
    _variant_t number(LONG(9));
    number.ChangeType(VT_BSTR);
    EXPECT_EQ(number.vt, VT_BSTR);
    EXPECT_EQ(Wide(number.bstrVal), u"9");
}

TEST(ComError, CarriesTheCodeTheInterfaceAndTheSystemText)
{
    _com_error plain(E_ACCESSDENIED);
    EXPECT_EQ(plain.Error(), E_ACCESSDENIED);
    EXPECT_EQ(plain.GUID(), GUID_NULL);
    EXPECT_STREQ(plain.ErrorMessage(), "Access is denied.");

    _com_error named(E_FAIL, IID_IWidget);
    _com_error copy = named;
    EXPECT_EQ(copy.GUID(), IID_IWidget);
    EXPECT_EQ(copy.Error(), E_FAIL);

    _com_error unknown(static_cast<HRESULT>(0x8004ABCD));
    EXPECT_STREQ(unknown.ErrorMessage(), "Unknown error 0x8004ABCD");
}

TEST(ComError, CheckErrorRaisesOnlyOnFailure)
{
    EXPECT_NO_THROW(_com_util::CheckError(S_FALSE, IID_IWidget));
    try {
        _com_util::CheckError(E_INVALIDARG, IID_IWidget);
        FAIL() << "no error raised";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
        EXPECT_EQ(e.GUID(), IID_IWidget);
    }
}

TEST(ComPtr, UsingANullPointerRaisesEPointer)
{
    IWidgetPtr none;
    for (auto use : {+[](IWidgetPtr& p) { p->Poke(1); }, +[](IWidgetPtr& p) { (*p).Poke(1); },
             +[](IWidgetPtr& p) { p.Release(); }, +[](IWidgetPtr& p) { p.AddRef(); }}) {
        try {
            use(none);
            FAIL() << "no error raised";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
    }
}

TEST(ComPtr, AMethodsFailureBecomesAComErrorWithTheInterface)
{
    Widget object;
    IWidgetPtr widget(object.widget());
    widget->Poke(5);
    EXPECT_EQ(object.lastPoke, 5);
    try {
        _com_util::CheckError(widget->Poke(-1), __uuidof(widget.GetInterfacePtr()));
        FAIL() << "no error raised";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
        EXPECT_EQ(e.GUID(), IID_IWidget);
    }
}

TEST(ComPtr, CountsItsReferences)
{
    Widget object;
    {
        IWidgetPtr a(object.widget());
        EXPECT_EQ(object.refs, 2);
        IWidgetPtr b = a;
        EXPECT_EQ(object.refs, 3);
        IWidgetPtr c = std::move(b);
        EXPECT_EQ(object.refs, 3);
        EXPECT_FALSE(b);
        EXPECT_TRUE(b == NULL);
        EXPECT_TRUE(c != nullptr);
        a = nullptr;
        EXPECT_EQ(object.refs, 2);
        c = NULL;
        EXPECT_EQ(object.refs, 1);
        a = object.widget();
        a = 0;
        EXPECT_EQ(object.refs, 1);
    }
    EXPECT_EQ(object.refs, 1);
}

TEST(ComPtr, AnotherInterfaceIsQueried)
{
    Widget object;
    IDispatchPtr dispatch(object.dispatch());
    IWidgetPtr widget(dispatch);
    EXPECT_EQ(widget.GetInterfacePtr(), object.widget());
    EXPECT_EQ(object.refs, 3);
    IWidgetPtr fromRaw(static_cast<IDispatch*>(&object));
    EXPECT_EQ(object.refs, 4);
    IClassFactoryPtr none(dispatch);
    EXPECT_FALSE(none);
    EXPECT_EQ(object.refs, 4);
    object.brokenIid = IID_IClassFactory;
    EXPECT_THROW(IClassFactoryPtr broken(dispatch), _com_error);
    IWidgetPtr assigned;
    assigned = dispatch;
    EXPECT_EQ(object.refs, 5);
}

TEST(ComPtr, AttachDetachAndTheOutSlot)
{
    Widget object;
    IWidgetPtr p;
    object.AddRef();
    p.Attach(object.widget());
    EXPECT_EQ(object.refs, 2);
    IWidget* raw = p.Detach();
    EXPECT_EQ(raw, object.widget());
    EXPECT_EQ(object.refs, 2);
    p.Attach(raw, true);
    EXPECT_EQ(object.refs, 3);
    raw->Release();
    // operator& lets go of what is held before a call writes into it.
    IWidget** slot = &p;
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(object.refs, 1);
}

TEST(ComPtr, UuidOfExpressions)
{
    Widget object;
    IWidgetPtr p(object.widget());
    EXPECT_EQ(__uuidof(*p), IID_IWidget);
    EXPECT_EQ(IWidgetPtr::GetIID(), IID_IWidget);
    EXPECT_EQ(__uuidof(IDispatchPtr::Interface), IID_IDispatch);
}

} // namespace
