// BSTR layout and lifetime.
#include "oleauto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reads the four bytes in front of the first character, where the byte length is stored. b must
// not be null.
DWORD PrefixOf(BSTR b)
{
    DWORD prefix;
    std::memcpy(&prefix, reinterpret_cast<BYTE*>(b) - 4, 4);
    return prefix;
}

TEST(Bstr, PrefixHoldsTheByteLengthAndANulFollows)
{
    BSTR b = SysAllocString(u"Kodrin");
    ASSERT_NE(b, nullptr);
    // Six characters of two bytes each.
    EXPECT_EQ(PrefixOf(b), 12u);
    EXPECT_EQ(SysStringLen(b), 6u);
    EXPECT_EQ(SysStringByteLen(b), 12u);
    EXPECT_EQ(b[6], 0);
    EXPECT_EQ(std::u16string(b), u"Kodrin");
    SysFreeString(b);
}

TEST(Bstr, LengthCountsEmbeddedNuls)
{
    // The array has no terminator, so the explicit length of 3 alone decides where the copy ends.
    const OLECHAR text[] = {u'a', 0, u'b'};
    BSTR b = SysAllocStringLen(text, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(b[2], u'b');
    EXPECT_EQ(b[3], 0);
    SysFreeString(b);
}

TEST(Bstr, ByteLengthsMayBeOdd)
{
    struct Case {
        const char* bytes;
        UINT length;
        // Whole characters only, the byte length halved and rounded down: 3 bytes count as 1
        // character, and 1 byte as 0.
        UINT chars;
    } cases[] = {{"abc", 3, 1}, {"a", 1, 0}, {"abcd", 4, 2}, {"", 0, 0}};
    for (const Case& c : cases) {
        BSTR b = SysAllocStringByteLen(c.bytes, c.length);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(PrefixOf(b), c.length);
        EXPECT_EQ(SysStringByteLen(b), c.length);
        EXPECT_EQ(SysStringLen(b), c.chars);
        EXPECT_EQ(std::memcmp(b, c.bytes, c.length), 0);
        // A whole NUL character follows the bytes, whatever their count.
        const BYTE* after = reinterpret_cast<const BYTE*>(b) + c.length;
        EXPECT_EQ(after[0], 0);
        EXPECT_EQ(after[1], 0);
        SysFreeString(b);
    }
}

TEST(Bstr, NullIsTheEmptyString)
{
    // Null text yields a null BSTR, unlike a zero-length byte string, which is allocated.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, AllocatingWithoutTextGivesZeroedRoom)
{
    BSTR b = SysAllocStringLen(nullptr, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 5u);
    // Index 5 is the terminator after the five characters.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(b[i], 0);
    SysFreeString(b);
}

TEST(Bstr, ImpossibleLengthsFailInsteadOfWrapping)
{
    // 0x80000000 characters are 2^32 bytes, which is 0 in 32 bits. The second length leaves no
    // room for the prefix and the terminator.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
    EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(Bstr, ReallocationCopiesEvenFromItself)
{
    BSTR b = SysAllocString(u"hello world");
    // The new text lies inside the old string, so the old block has to outlive the copy.
    ASSERT_TRUE(SysReAllocString(&b, b + 6));
    EXPECT_EQ(std::u16string(b), u"world");
    EXPECT_EQ(SysStringLen(b), 5u);

    ASSERT_TRUE(SysReAllocStringLen(&b, u"abcdef", 3));
    EXPECT_EQ(std::u16string(b), u"abc");

    // Without text the old characters are kept as far as they reach.
    ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 5));
    EXPECT_EQ(SysStringLen(b), 5u);
    // Only the first three characters are compared, as the two added ones have no promised value.
    EXPECT_EQ(std::u16string(b, 3), u"abc");
    EXPECT_EQ(b[5], 0);

    // Null text succeeds and leaves a null string, while a null address for the string fails.
    ASSERT_TRUE(SysReAllocString(&b, nullptr));
    EXPECT_EQ(b, nullptr);
    EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
}

} // namespace
