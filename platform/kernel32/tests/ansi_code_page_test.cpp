// Which code page CP_ACP is, and how ANSI text falls into characters in each.
#include "kodrin_host.h"
#include "kodrin_test_env.h"
#include "kodrin_test_locale.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using kodrin::test::EnvGuard;

struct LocaleCase {
    const char* forced; // KODRIN_CODEPAGE
    const char* all; // LC_ALL
    const char* ctype; // LC_CTYPE
    const char* lang; // LANG
    UINT codePage;
};

void Use(EnvGuard& env, const LocaleCase& c)
{
    env.Set("KODRIN_CODEPAGE", c.forced);
    env.Set("LC_ALL", c.all);
    env.Set("LC_CTYPE", c.ctype);
    env.Set("LANG", c.lang);
}

std::string Describe(const LocaleCase& c)
{
    auto show
        = [](const char* value) { return value ? "\"" + std::string(value) + "\"" : std::string("unset"); };
    return "KODRIN_CODEPAGE " + show(c.forced) + ", LC_ALL " + show(c.all) + ", LC_CTYPE " + show(c.ctype)
        + ", LANG " + show(c.lang);
}

TEST(AnsiCodePage, FollowsTheLocaleOfCharacters)
{
    const LocaleCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, 1252},
        {nullptr, "C", nullptr, nullptr, 1252},
        {nullptr, "POSIX", nullptr, nullptr, 1252},
        {nullptr, "C.UTF-8", nullptr, nullptr, CP_UTF8},
        {nullptr, nullptr, nullptr, "C.utf8", CP_UTF8},
        // Locales that are not installed say their character set in their names.
        {nullptr, nullptr, nullptr, "xx_NOWHERE.UTF-8", CP_UTF8},
        {nullptr, nullptr, nullptr, "xx_NOWHERE.utf8@euro", CP_UTF8},
        {nullptr, nullptr, nullptr, "xx_NOWHERE.ISO-8859-1", 1252},
        {nullptr, nullptr, nullptr, "xx_NOWHERE", 1252},
        // LC_ALL wins over LC_CTYPE, which wins over LANG; empty ones do not count.
        {nullptr, "C", "C.UTF-8", "C.UTF-8", 1252},
        {nullptr, "", "C.UTF-8", "C", CP_UTF8},
        {nullptr, "", "", "C.UTF-8", CP_UTF8},
        // The variable forces either, whatever the locale; another value is no choice.
        {"65001", "C", nullptr, nullptr, CP_UTF8},
        {"1252", nullptr, nullptr, "C.UTF-8", 1252},
        {"932", nullptr, nullptr, "C.UTF-8", CP_UTF8},
        {"", nullptr, nullptr, "C", 1252},
    };
    for (const LocaleCase& c : cases) {
        EnvGuard env;
        Use(env, c);
        EXPECT_EQ(GetACP(), c.codePage) << Describe(c);
    }
}

// An installed locale tells its character set itself, whatever its name says or does not say.
TEST(AnsiCodePage, AnInstalledLocaleSaysItsCharacterSet)
{
    kodrin::test::LocaleFolder locales({"de_DE.ISO-8859-1", "de_DE.UTF-8"});
    ASSERT_EQ(locales.error(), "");
    EnvGuard env;
    env.Set("LOCPATH", locales.path().c_str());
    env.Set("KODRIN_CODEPAGE", nullptr);
    env.Set("LC_ALL", nullptr);
    env.Set("LC_CTYPE", nullptr);
    env.Set("LANG", "de_DE.ISO-8859-1");
    EXPECT_EQ(GetACP(), 1252u);
    env.Set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

class Utf8Ansi : public testing::Test {
protected:
    void SetUp() override { m_env.Set("KODRIN_CODEPAGE", "65001"); }
    EnvGuard m_env;
};

TEST_F(Utf8Ansi, ConvertsAsUtf8WithUtf8sRules)
{
    const char text[] = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    WCHAR wide[16] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 16), 10);
    EXPECT_EQ(std::u16string(wide), u"Caf\u00E9 \u20AC \U0001F600");
    char back[32] = {};
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, nullptr, nullptr), 15);
    EXPECT_STREQ(back, text);

    // UTF-8 takes neither a default character nor the single-byte flags, as on Windows.
    BOOL usedDefault = FALSE;
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, nullptr, &usedDefault), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, wide, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));

    CPINFO info {};
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    EXPECT_EQ(info.MaxCharSize, 4u);
    EXPECT_EQ(info.LeadByte[0], 0);
    EXPECT_FALSE(IsDBCSLeadByte(0xC3));
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0xE2));

    m_env.Set("KODRIN_CODEPAGE", "1252");
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    EXPECT_EQ(info.MaxCharSize, 1u);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 16), 15);
    EXPECT_EQ(wide[3], 0x00C3);
}

// Where one character ends and the next begins, read forwards from the start.
std::vector<size_t> Starts(UINT codePage, const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size();
         at += kodrin::AnsiCharLength(codePage, text.data() + at, text.size() - at))
        starts.push_back(at);
    return starts;
}

TEST(AnsiCharacters, UnitsOfUtf8)
{
    struct Case {
        std::string text;
        std::vector<size_t> starts;
        std::u32string codes;
    } cases[] = {
        {"a\xC3\xA9z", {0, 1, 3}, U"a\u00E9z"},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", {0, 3}, U"\u20AC\U0001F600"},
        // A broken sequence is one character up to the byte that cannot continue it.
        {"\xE2\x82z", {0, 2}, U"\uFFFDz"},
        {"\xE2\x82", {0}, U"\uFFFD"},
        {"\xC3", {0}, U"\uFFFD"},
        // Stray continuation bytes, and bytes that never start anything, stand alone.
        {"\x80\x80", {0, 1}, U"\uFFFD\uFFFD"},
        {"\xC0\xAF", {0, 1}, U"\uFFFD\uFFFD"},
        {"\xFF\xFE", {0, 1}, U"\uFFFD\uFFFD"},
        // Overlong forms and encoded surrogates end at their first byte.
        {"\xE0\x80\xAF", {0, 1, 2}, U"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", {0, 1, 2}, U"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", {0, 1, 2, 3}, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x9F\x98", {0}, U"\uFFFD"},
        {std::string("a\0b", 3), {0, 1, 2}, std::u32string(U"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Starts(CP_UTF8, c.text), c.starts);
        std::u32string codes;
        for (size_t start : c.starts)
            codes += kodrin::AnsiCharCode(CP_UTF8, c.text.data() + start, c.text.size() - start, nullptr);
        EXPECT_EQ(codes, c.codes);
        // As many replacement characters as MultiByteToWideChar writes.
        std::u16string wide(c.text.size() * 2, u'\0');
        int units = MultiByteToWideChar(CP_UTF8, 0, c.text.data(), static_cast<int>(c.text.size()),
            wide.data(), static_cast<int>(wide.size()));
        wide.resize(static_cast<size_t>(units));
        EXPECT_EQ(std::count(wide.begin(), wide.end(), u'\uFFFD'),
            std::count(codes.begin(), codes.end(), U'\uFFFD'));
    }
    EXPECT_EQ(Starts(1252, "a\xC3\xA9z"), (std::vector<size_t> {0, 1, 2, 3}));
    EXPECT_EQ(kodrin::AnsiCharCode(1252, "\x80", 1, nullptr), U'\u20AC');
}

// Stepping back finds the same characters as reading forwards, in any bytes.
TEST(AnsiCharacters, SteppingBackFindsTheSameCharacters)
{
    std::mt19937 random(17);
    const unsigned char pieces[]
        = {'a', 0x80, 0x9F, 0xA9, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int i = static_cast<int>(random() % 12); i >= 0; --i)
            text += static_cast<char>(pieces[random() % sizeof pieces]);
        for (UINT codePage : {static_cast<UINT>(CP_UTF8), 1252u}) {
            std::vector<size_t> forwards = Starts(codePage, text);
            std::vector<size_t> backwards;
            for (size_t at = text.size(); at > 0; at = kodrin::AnsiCharBefore(codePage, text.data(), at))
                backwards.insert(backwards.begin(), kodrin::AnsiCharBefore(codePage, text.data(), at));
            ASSERT_EQ(backwards, forwards) << testing::PrintToString(text) << " in " << codePage;
        }
    }
}

} // namespace
