// VariantChangeType: conversions between the types that dispatch calls carry.
#include "counted_object.h"
#include "kodrin_test_env.h"

#include "oleauto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kodrin::test::CountedDispatch;

VARIANT I4(LONG v)
{
    VARIANT x;
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

VARIANT R8(double v)
{
    VARIANT x;
    x.vt = VT_R8;
    x.dblVal = v;
    return x;
}

VARIANT Bool(bool v)
{
    VARIANT x;
    x.vt = VT_BOOL;
    x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
}

// The owner frees its string when it goes.
struct BstrVariant {
    VARIANT v;
    explicit BstrVariant(const char16_t* text)
    {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text);
    }
    ~BstrVariant() { VariantClear(&v); }
};

std::u16string AsText(const VARIANT& v)
{
    return v.vt == VT_BSTR ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : u"<not a string>";
}

TEST(ChangeType, NumbersToText)
{
    struct Case {
        VARIANT in;
        USHORT flags;
        const char16_t* text;
    } cases[] = {
        {I4(42), 0, u"42"},
        {I4(-2147483647 - 1), 0, u"-2147483648"},
        {R8(1.5), 0, u"1.5"},
        {R8(0.1), 0, u"0.1"},
        {R8(1e20), 0, u"1E+20"},
        {Bool(true), 0, u"-1"},
        {Bool(false), 0, u"0"},
        {Bool(true), VARIANT_ALPHABOOL, u"True"},
        {Bool(false), VARIANT_ALPHABOOL, u"False"},
    };
    for (Case& c : cases) {
        VARIANT out;
        VariantInit(&out);
        ASSERT_EQ(VariantChangeType(&out, &c.in, c.flags, VT_BSTR), S_OK);
        EXPECT_EQ(AsText(out), c.text);
        VariantClear(&out);
    }
}

LONGLONG IntegerOf(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I2:
        return v.iVal;
    case VT_BOOL:
        return v.boolVal;
    case VT_UI4:
        return v.ulVal;
    default:
        return v.lVal;
    }
}

TEST(ChangeType, TextToNumbers)
{
    struct Case {
        const char16_t* text;
        VARTYPE vt;
        HRESULT hr;
        LONGLONG value;
    } cases[] = {
        {u" -17 ", VT_I4, S_OK, -17},
        {u"+8", VT_I2, S_OK, 8},
        {u"2.5", VT_I4, S_OK, 2}, // half to even
        {u"3.5", VT_I4, S_OK, 4},
        {u"1e3", VT_I4, S_OK, 1000},
        {u"70000", VT_I2, DISP_E_OVERFLOW, 0},
        {u"-1", VT_UI4, DISP_E_OVERFLOW, 0},
        {u"4294967295", VT_UI4, S_OK, 4294967295LL},
        {u"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"1.2.3", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"true", VT_BOOL, S_OK, -1},
        {u"False", VT_BOOL, S_OK, 0},
        {u"0", VT_BOOL, S_OK, 0},
        {u"12", VT_BOOL, S_OK, -1},
        {u"\u00e9", VT_I4, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        BstrVariant in(c.text);
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(VariantChangeType(&out, &in.v, 0, c.vt), c.hr) << std::string(c.text, c.text + 2);
        if (c.hr != S_OK) {
            EXPECT_EQ(out.vt, VT_EMPTY);
            continue;
        }
        ASSERT_EQ(out.vt, c.vt);
        EXPECT_EQ(IntegerOf(out), c.value);
    }
}

TEST(ChangeType, NumbersAmongThemselves)
{
    VARIANT out;
    VariantInit(&out);
    VARIANT in = R8(2.5);
    ASSERT_EQ(VariantChangeType(&out, &in, 0, VT_I2), S_OK);
    EXPECT_EQ(out.iVal, 2);
    in = I4(70000);
    EXPECT_EQ(VariantChangeType(&out, &in, 0, VT_I2), DISP_E_OVERFLOW);
    in = Bool(true);
    ASSERT_EQ(VariantChangeType(&out, &in, 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, -1);
    in = I4(5);
    ASSERT_EQ(VariantChangeType(&out, &in, 0, VT_BOOL), S_OK);
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);
    in = I4(46378);
    ASSERT_EQ(VariantChangeType(&out, &in, 0, VT_DATE), S_OK);
    EXPECT_EQ(out.date, 46378.0);
    in = R8(1e9);
    EXPECT_EQ(VariantChangeType(&out, &in, 0, VT_DATE), DISP_E_OVERFLOW);
}

TEST(ChangeType, EmptyIsZeroAndTheEmptyString)
{
    VARIANT empty, out;
    VariantInit(&empty);
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &empty, 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, 0);
    ASSERT_EQ(VariantChangeType(&out, &empty, 0, VT_BSTR), S_OK);
    EXPECT_EQ(AsText(out), u"");
    VariantClear(&out);
}

TEST(ChangeType, ErrorsAndNullConvertToNothingElse)
{
    VARIANT missing, null, out;
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    null.vt = VT_NULL;
    VariantInit(&out);
    for (VARTYPE vt : {VARTYPE(VT_I4), VARTYPE(VT_BSTR), VARTYPE(VT_BOOL)}) {
        EXPECT_EQ(VariantChangeType(&out, &missing, 0, vt), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(VariantChangeType(&out, &null, 0, vt), DISP_E_TYPEMISMATCH);
    }
    VARIANT number = I4(1);
    EXPECT_EQ(VariantChangeType(&out, &number, 0, VT_ERROR), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(VariantChangeType(&out, &missing, 0, VT_ERROR), S_OK);
    EXPECT_EQ(out.scode, DISP_E_PARAMNOTFOUND);
}

TEST(ChangeType, BadTargetTypes)
{
    VARIANT in = I4(1), out;
    VariantInit(&out);
    EXPECT_EQ(VariantChangeType(&out, &in, 0, VT_I4 | VT_BYREF), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantChangeType(&out, &in, 0, 15), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantChangeType(&out, &in, 0, VT_DECIMAL), DISP_E_TYPEMISMATCH);
}

TEST(ChangeType, InPlaceReplacesAndFreesTheOldValue)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"123");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 123);
}

TEST(ChangeType, ByReferenceSourcesAreFollowed)
{
    LONG number = 314;
    VARIANT in, out;
    in.vt = VT_I4 | VT_BYREF;
    in.plVal = &number;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &in, 0, VT_BSTR), S_OK);
    EXPECT_EQ(AsText(out), u"314");
    VariantClear(&out);
}

TEST(ChangeType, InterfacesAreQueried)
{
    CountedDispatch object;
    VARIANT in, out;
    in.vt = VT_UNKNOWN;
    in.punkVal = &object;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &in, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(out.pdispVal, static_cast<IDispatch*>(&object));
    EXPECT_EQ(object.refs, 2);
    VariantClear(&out);
    EXPECT_EQ(object.refs, 1);
    VARIANT number = I4(1);
    EXPECT_EQ(VariantChangeType(&out, &number, 0, VT_UNKNOWN), DISP_E_TYPEMISMATCH);
}

TEST(ChangeType, ADispatchObjectGivesItsValueProperty)
{
    CountedDispatch object;
    object.hasValue = true;
    object.value = 99;
    VARIANT in, out;
    in.vt = VT_DISPATCH;
    in.pdispVal = &object;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &in, 0, VT_BSTR), S_OK);
    EXPECT_EQ(AsText(out), u"99");
    VariantClear(&out);
    EXPECT_EQ(VariantChangeType(&out, &in, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    object.hasValue = false;
    EXPECT_EQ(VariantChangeType(&out, &in, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(object.refs, 1);
}

TEST(ChangeType, DatesBecomeTextInTheUsersLocale)
{
    kodrin::test::EnvGuard env;
    env.Set("LC_ALL", "C");
    VARIANT in, out;
    in.vt = VT_DATE;
    in.date = 46378.5;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &in, 0, VT_BSTR), S_OK);
    EXPECT_EQ(AsText(out), u"12/22/2026 12:00:00 PM");
    VariantClear(&out);
}

} // namespace
