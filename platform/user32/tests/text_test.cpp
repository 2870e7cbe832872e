// The character helpers of the ANSI code page: stepping, cases, and wsprintf's wide strings.
#include "kodrin_test_env.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kodrin::test::EnvGuard;

std::vector<int> StepsForwards(const char* text)
{
    std::vector<int> at;
    for (const char* p = text; *p; p = CharNextA(p))
        at.push_back(static_cast<int>(p - text));
    return at;
}

std::vector<int> StepsBackwards(const char* text)
{
    std::vector<int> at;
    const char* end = text + strlen(text);
    for (const char* p = end; p > text;) {
        p = CharPrevA(text, p);
        at.insert(at.begin(), static_cast<int>(p - text));
    }
    return at;
}

TEST(CharSteps, FollowTheCodePage)
{
    EnvGuard env;
    const char text[] = "a\xC3\xA9\xE2\x82\xAC\xFF\xF0\x9F\x98\x80z";
    env.Set("KODRIN_CODEPAGE", "65001");
    EXPECT_EQ(StepsForwards(text), (std::vector<int> {0, 1, 3, 6, 7, 11}));
    EXPECT_EQ(StepsBackwards(text), StepsForwards(text));
    // A sequence cut short by the end of the string stops there, at its NUL.
    const char cut[] = "\xE2\x82";
    EXPECT_EQ(CharNextA(cut), cut + 2);
    EXPECT_EQ(CharNextA(cut + 2), cut + 2);
    EXPECT_EQ(CharPrevA(text, text), text);
    EXPECT_EQ(CharNextExA(1252, text + 1, 0), text + 2);

    env.Set("KODRIN_CODEPAGE", "1252");
    EXPECT_EQ(StepsForwards(text).size(), strlen(text));
    EXPECT_EQ(CharNextExA(CP_UTF8, text + 1, 0), text + 3);
    EXPECT_EQ(CharPrevExA(CP_UTF8, text, text + 6, 0), text + 3);
}

TEST(CharCases, Utf8TextKeepsItsBytes)
{
    EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    char text[] = "caf\xC3\xA9.cpp \xE3\xA9\xB8";
    CharUpperA(text);
    EXPECT_STREQ(text, "CAF\xC3\xA9.CPP \xE3\xA9\xB8");
    CharLowerBuffA(text, static_cast<DWORD>(strlen(text)));
    EXPECT_STREQ(text, "caf\xC3\xA9.cpp \xE3\xA9\xB8");
    EXPECT_FALSE(IsCharAlphaA('\xC3'));
    EXPECT_TRUE(IsCharAlphaA('q'));

    env.Set("KODRIN_CODEPAGE", "1252");
    char latin[] = "caf\xE9";
    CharUpperA(latin);
    EXPECT_STREQ(latin, "CAF\xC9");
    EXPECT_TRUE(IsCharAlphaA('\xE9'));
}

TEST(Wsprintf, WideStringsAreWrittenInTheCodePage)
{
    EnvGuard env;
    char out[64];
    env.Set("KODRIN_CODEPAGE", "65001");
    wsprintfA(out, "[%ws]", u"Caf\u00E9 \u20AC \u4E2D");
    EXPECT_STREQ(out, "[Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD]");
    env.Set("KODRIN_CODEPAGE", "1252");
    wsprintfA(out, "[%ws]", u"Caf\u00E9 \u20AC \u4E2D");
    EXPECT_STREQ(out, "[Caf\xE9 \x80 ?]");
}

} // namespace
