// CComPtr, CComQIPtr, CComBSTR and CComVariant.
#include "test_objects.h"

#include "kodrin_test_env.h"

#include <string>

namespace {

using kodrin::test::EventSink;

TEST(CComPtr, CountsAndQueries)
{
    EventSink sink;
    {
        CComPtr<IWidgetEvents> p(&sink);
        EXPECT_EQ(sink.refs, 2);
        CComPtr<IWidgetEvents> copy = p;
        EXPECT_EQ(sink.refs, 3);
        CComPtr<IUnknown> unknown;
        ASSERT_EQ(p.QueryInterface(&unknown), S_OK);
        EXPECT_EQ(sink.refs, 4);
        EXPECT_TRUE(p.IsEqualObject(unknown));
        copy.Release();
        EXPECT_TRUE(!copy);
        IWidgetEvents** slot = &p;
        EXPECT_EQ(*slot, nullptr);
        EXPECT_EQ(sink.refs, 2);
    }
    EXPECT_EQ(sink.refs, 1);
}

TEST(CComQIPtr, AsksForItsInterface)
{
    EventSink offers, refuses(false);
    CComQIPtr<IWidgetEvents> yes(static_cast<IUnknown*>(&offers));
    EXPECT_EQ(yes.p, static_cast<IWidgetEvents*>(&offers));
    CComQIPtr<IWidgetEvents> no(static_cast<IUnknown*>(&refuses));
    EXPECT_EQ(no.p, nullptr);
    CComQIPtr<IConnectionPointContainer> other(static_cast<IUnknown*>(&offers));
    EXPECT_EQ(other.p, nullptr);
    yes = static_cast<IUnknown*>(&refuses);
    EXPECT_EQ(yes.p, nullptr);
    EXPECT_EQ(offers.refs, 1);
}

TEST(CComBSTR, Utf8TextMakesABstrOfItsCharacters)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    CComBSTR text("Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(text.Length(), 6u);
    EXPECT_EQ(std::u16string(text.m_str, text.Length()), u"Caf\u00E9 \u20AC");
}

TEST(CComBSTR, ConvertsAppendsAndCompares)
{
    CComBSTR text("Caf\xE9");
    EXPECT_EQ(std::u16string(text.m_str), u"Caf\u00E9");
    EXPECT_EQ(text.Length(), 4u);
    text.Append(u" au lait");
    EXPECT_EQ(std::u16string(text.m_str), u"Caf\u00E9 au lait");
    CComBSTR copy = text;
    EXPECT_NE(copy.m_str, text.m_str);
    EXPECT_TRUE(copy == text);
    BSTR out = nullptr;
    ASSERT_EQ(copy.CopyTo(&out), S_OK);
    EXPECT_EQ(SysStringLen(out), 12u);
    SysFreeString(out);
    CComBSTR id(IID_IWidget);
    EXPECT_EQ(std::u16string(id.m_str), u"{2B1E4C10-6D0A-4F7B-8E51-0C339A74215D}");
    EXPECT_TRUE(!CComBSTR());
}

TEST(CComBSTR, LoadsAStringResource)
{
    CComBSTR description;
    ASSERT_TRUE(description.LoadString(GetModuleHandleA(nullptr), IDS_WIDGET_DESCRIPTION));
    EXPECT_EQ(std::u16string(description.m_str), u"Kodrin Test Widget");
    EXPECT_FALSE(description.LoadString(GetModuleHandleA(nullptr), 999));
}

TEST(CComVariant, OwnsItsValue)
{
    EventSink sink;
    {
        CComVariant v(static_cast<IUnknown*>(&sink));
        EXPECT_EQ(sink.refs, 2);
        CComVariant copy(v);
        EXPECT_EQ(sink.refs, 3);
        copy = 5;
        EXPECT_EQ(copy.vt, VT_I4);
        EXPECT_EQ(sink.refs, 2);
        CComVariant text("abc");
        ASSERT_EQ(text.vt, VT_BSTR);
        ASSERT_EQ(text.ChangeType(VT_I4), DISP_E_TYPEMISMATCH);
        CComVariant number(LONG(12));
        ASSERT_EQ(number.ChangeType(VT_BSTR), S_OK);
        EXPECT_EQ(std::u16string(number.bstrVal), u"12");
    }
    EXPECT_EQ(sink.refs, 1);
}

} // namespace
