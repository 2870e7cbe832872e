// The ANSI code page (Windows-1252) and UTF-8.
#include "winbase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage, AnsiIs1252)
{
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(CodePage, EveryByteRoundTrips)
{
    char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<char>(i);
    WCHAR wide[256];
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes, 256, wide, 256), 256);

    struct Case {
        int byte;
        WCHAR unit;
    } samples[] = {
        {0x00, 0x0000},
        {0x41, 0x0041},
        {0x7F, 0x007F},
        {0x80, 0x20AC},
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
        {0x92, 0x2019},
        {0x9F, 0x0178},
        {0xA0, 0x00A0},
        {0xE9, 0x00E9},
        {0xFF, 0x00FF},
    };
    for (const Case& c : samples)
        EXPECT_EQ(wide[c.byte], c.unit) << "byte " << c.byte;

    char back[256];
    BOOL usedDefault = TRUE;
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, 256, back, 256, nullptr, &usedDefault), 256);
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(std::string(back, 256), std::string(bytes, 256));
}

TEST(CodePage, UnmappableCharactersTakeTheDefault)
{
    const WCHAR text[] = {u'A', 0x0100, u'B', 0x4E2D, 0};
    char out[8] = {};
    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, &usedDefault), 5);
    EXPECT_STREQ(out, "A?B?");
    EXPECT_TRUE(usedDefault);

    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 3, out, sizeof out, "#", nullptr), 3);
    EXPECT_EQ(std::string(out, 3), "A#B");
}

TEST(CodePage, LengthsFollowWindowsRules)
{
    // -1 converts the NUL too; a zero-sized output asks for the size.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0), 3);
    const WCHAR abc[] = u"abc";
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, abc, -1, nullptr, 0, nullptr, nullptr), 4);

    WCHAR small[2];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char narrow[2];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, abc, -1, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, Utf8RoundTripsSupplementaryCharacters)
{
    const char utf8[] = "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const WCHAR expected[] = {u'h', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0};
    WCHAR wide[16];
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 16), 6);
    EXPECT_EQ(std::u16string(wide, 6), std::u16string(expected, 6));

    char back[16];
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, sizeof back, nullptr, nullptr), 11);
    EXPECT_STREQ(back, utf8);
}

TEST(CodePage, IllFormedUtf8)
{
    struct Case {
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"a\xC3", u"a\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
        {"\xE2\x82x", u"\uFFFDx"}, // cut short
        {"\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        WCHAR wide[16];
        int n = MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), wide, 16);
        EXPECT_EQ(std::u16string(wide, n > 0 ? n : 0), c.wide);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(),
                      static_cast<int>(c.bytes.size()), wide, 16),
            0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
}

TEST(CodePage, Utf8RefusesADefaultCharacter)
{
    const WCHAR loneSurrogate[] = {0xD800, u'x', 0};
    char out[16];
    BOOL used;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, loneSurrogate, -1, out, sizeof out, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, loneSurrogate, -1, out, sizeof out, nullptr, nullptr), 5);
    EXPECT_STREQ(out, "\xEF\xBF\xBDx");
    EXPECT_EQ(WideCharToMultiByte(
                  CP_UTF8, WC_ERR_INVALID_CHARS, loneSurrogate, -1, out, sizeof out, nullptr, nullptr),
        0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

} // namespace
