// VARIANT lifetime: what clearing and copying free, release and reference.
#include "counted_object.h"

#include "ole2.h"
#include "olectl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kodrin::test::CountedDispatch;

TEST(Variant, LayoutIsTheStandardOne)
{
    static_assert(sizeof(VARIANT) == (sizeof(void*) == 8 ? 24 : 16));
    static_assert(offsetof(VARIANT, vt) == 0);
    static_assert(offsetof(VARIANT, lVal) == 8);
    static_assert(sizeof(DECIMAL) == 16);
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearFreesTheStringAndReleasesTheInterface)
{
    CountedDispatch object;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = &object;
    object.AddRef();
    ASSERT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(object.refs, 1);
    EXPECT_EQ(v.vt, VT_EMPTY);

    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"freed by clear"); // the leak checker sees it if not
    ASSERT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, ClearLeavesWhatAByReferenceVariantPointsAt)
{
    CountedDispatch object;
    IDispatch* held = &object;
    BSTR text = SysAllocString(u"kept");
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH | VT_BYREF;
    v.ppdispVal = &held;
    ASSERT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(object.refs, 1);
    v.vt = VT_BSTR | VT_BYREF;
    v.pbstrVal = &text;
    ASSERT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(std::u16string(text), u"kept");
    SysFreeString(text);
}

TEST(Variant, ClearRefusesUnknownTypes)
{
    for (VARTYPE vt : {VARTYPE(15), VARTYPE(VT_VARIANT), VARTYPE(VT_EMPTY | VT_BYREF), VARTYPE(0x0FFF)}) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
        EXPECT_EQ(v.vt, vt);
    }
}

TEST(Variant, CopyDuplicatesTheStringAndAddsAReference)
{
    CountedDispatch object;
    VARIANT source, copy;
    VariantInit(&source);
    VariantInit(&copy);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringByteLen("odd", 3);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    ASSERT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(SysStringByteLen(copy.bstrVal), 3u);

    // Copying over a variant clears what it held first.
    source.vt = VT_UNKNOWN;
    SysFreeString(source.bstrVal);
    source.punkVal = &object;
    object.AddRef();
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_UNKNOWN);
    EXPECT_EQ(copy.punkVal, &object);
    EXPECT_EQ(object.refs, 3);
    VariantClear(&copy);
    VariantClear(&source);
    EXPECT_EQ(object.refs, 1);
}

TEST(Variant, CopyOfAByReferenceVariantSharesThePointer)
{
    LONG value = 7;
    VARIANT source, copy;
    VariantInit(&copy);
    source.vt = VT_I4 | VT_BYREF;
    source.plVal = &value;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_I4 | VT_BYREF);
    EXPECT_EQ(copy.plVal, &value);
}

TEST(Variant, CopyIndFollowsTheReference)
{
    CountedDispatch object;
    IDispatch* held = &object;
    BSTR text = SysAllocString(u"pointed at");
    LONG number = 42;
    VARIANT inner;
    inner.vt = VT_I4;
    inner.lVal = 9;

    struct Case {
        VARTYPE vt;
        void* target;
        VARTYPE expected;
    } cases[] = {
        {VT_I4 | VT_BYREF, &number, VT_I4},
        {VT_BSTR | VT_BYREF, &text, VT_BSTR},
        {VT_DISPATCH | VT_BYREF, &held, VT_DISPATCH},
        {VT_VARIANT | VT_BYREF, &inner, VT_I4},
    };
    for (const Case& c : cases) {
        VARIANT source, copy;
        VariantInit(&copy);
        source.vt = c.vt;
        source.byref = c.target;
        ASSERT_EQ(VariantCopyInd(&copy, &source), S_OK) << c.vt;
        EXPECT_EQ(copy.vt, c.expected);
        if (c.expected == VT_BSTR) {
            EXPECT_NE(copy.bstrVal, text);
            EXPECT_EQ(std::u16string(copy.bstrVal), u"pointed at");
        }
        if (c.expected == VT_DISPATCH) {
            EXPECT_EQ(object.refs, 2);
        }
        if (c.vt == (VT_I4 | VT_BYREF)) {
            EXPECT_EQ(copy.lVal, 42);
        }
        if (c.vt == (VT_VARIANT | VT_BYREF)) {
            EXPECT_EQ(copy.lVal, 9);
        }
        VariantClear(&copy);
    }
    EXPECT_EQ(object.refs, 1);
    SysFreeString(text);
}

TEST(Variant, CopyIndInPlaceReplacesTheReferenceByTheValue)
{
    BSTR text = SysAllocString(u"same variant");
    VARIANT v;
    v.vt = VT_BSTR | VT_BYREF;
    v.pbstrVal = &text;
    ASSERT_EQ(VariantCopyInd(&v, &v), S_OK);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_NE(v.bstrVal, text);
    EXPECT_EQ(std::u16string(v.bstrVal), u"same variant");
    VariantClear(&v);
    SysFreeString(text);
}

TEST(Variant, CopyIndRefusesAReferenceToAReference)
{
    LONG number = 1;
    VARIANT inner, source, copy;
    inner.vt = VT_I4 | VT_BYREF;
    inner.plVal = &number;
    source.vt = VT_VARIANT | VT_BYREF;
    source.pvarVal = &inner;
    VariantInit(&copy);
    EXPECT_EQ(VariantCopyInd(&copy, &source), E_INVALIDARG);
}

} // namespace
