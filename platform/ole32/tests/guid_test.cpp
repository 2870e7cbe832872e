// GUIDs as registry text, both ways.
#include "objbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr GUID kSample = {0x46D4BB47, 0x8185, 0x4CE4, {0x8D, 0xAB, 0x05, 0xD4, 0x6F, 0xEE, 0x28, 0xC0}};

std::u16string Text(const GUID& g)
{
    OLECHAR buffer[CHARS_IN_GUID];
    EXPECT_EQ(StringFromGUID2(g, buffer, CHARS_IN_GUID), CHARS_IN_GUID);
    return buffer;
}

TEST(Guid, EqualityLooksAtEveryByte)
{
    for (int byte = 0; byte < 16; ++byte) {
        GUID other = kSample;
        reinterpret_cast<BYTE*>(&other)[byte] ^= 0x01;
        EXPECT_FALSE(IsEqualGUID(kSample, other)) << "byte " << byte;
        EXPECT_TRUE(kSample != other);
    }
    GUID copy = kSample;
    EXPECT_TRUE(IsEqualGUID(kSample, copy));
    EXPECT_TRUE(copy == kSample);
}

TEST(Guid, UuidOfNamesTheDeclaredInterfaceId)
{
    EXPECT_EQ(__uuidof(IUnknown), IID_IUnknown);
    EXPECT_EQ(__uuidof(IClassFactory*), IID_IClassFactory);
    EXPECT_EQ(__uuidof(const IConnectionPoint&), IID_IConnectionPoint);
    EXPECT_EQ(&__uuidof(IUnknown), &IID_IUnknown);
}

TEST(Guid, StringFromClsidIsBracedUpperCaseInTaskMemory)
{
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"{46D4BB47-8185-4CE4-8DAB-05D46FEE28C0}");
    CoTaskMemFree(text);

    EXPECT_EQ(Text(IID_IConnectionPointContainer), u"{B196B284-BAB4-101A-B69C-00AA00341D07}");
    EXPECT_EQ(Text(GUID_NULL), u"{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, StringFromGuid2NeedsRoomForTheNul)
{
    OLECHAR buffer[CHARS_IN_GUID] = {u'x'};
    EXPECT_EQ(StringFromGUID2(kSample, buffer, CHARS_IN_GUID - 1), 0);
    EXPECT_EQ(buffer[0], u'x');
    EXPECT_EQ(StringFromGUID2(kSample, nullptr, CHARS_IN_GUID), 0);
}

TEST(Guid, TextRoundTripsInEitherCase)
{
    const GUID samples[] = {kSample, IID_IUnknown, IID_IEnumConnections,
        {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const GUID& g : samples) {
        std::u16string text = Text(g);
        GUID back {};
        ASSERT_EQ(IIDFromString(text.c_str(), &back), S_OK);
        EXPECT_EQ(back, g);
        for (char16_t& c : text) {
            if (c >= u'A' && c <= u'F')
                c = c - u'A' + u'a';
        }
        GUID lower {};
        ASSERT_EQ(IIDFromString(text.c_str(), &lower), S_OK);
        EXPECT_EQ(lower, g);
    }
}

TEST(Guid, MalformedTextIsRefusedAndLeavesTheResult)
{
    const char16_t* bad[] = {
        u"",
        u"46D4BB47-8185-4CE4-8DAB-05D46FEE28C0", // no braces
        u"{46D4BB47-8185-4CE4-8DAB-05D46FEE28C0", // no closing brace
        u"{46D4BB47-8185-4CE4-8DAB-05D46FEE28C0}x", // trailing text
        u"{46D4BB4-78185-4CE4-8DAB-05D46FEE28C0}", // hyphen misplaced
        u"{46D4BB47-8185-4CE4-8DAB05D46FEE28C0}", // hyphen missing
        u"{46D4BB47-8185-4CE4-8DAB-05D46FEE28CG}", // not hex
        u"{46D4BB47-8185-4CE4-8DAB-05D46FEE28C}", // a digit short
        u"{ 6D4BB47-8185-4CE4-8DAB-05D46FEE28C0}",
    };
    for (const char16_t* text : bad) {
        GUID out = kSample;
        EXPECT_EQ(IIDFromString(text, &out), CO_E_IIDSTRING) << std::string(text, text + 10);
        EXPECT_EQ(out, kSample);
    }
}

TEST(Guid, NullTextIsTheNullId)
{
    GUID out = kSample;
    EXPECT_EQ(IIDFromString(nullptr, &out), S_OK);
    EXPECT_EQ(out, GUID_NULL);
}

TEST(TaskMemory, ZeroBytesStillGiveAPointerAndReallocMoves)
{
    void* p = CoTaskMemAlloc(0);
    ASSERT_NE(p, nullptr);
    p = CoTaskMemRealloc(p, 64);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 64);
    p = CoTaskMemRealloc(p, 128);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<BYTE*>(p)[63], 0xAB);
    EXPECT_EQ(CoTaskMemRealloc(p, 0), nullptr);
    CoTaskMemFree(nullptr);
}

} // namespace
