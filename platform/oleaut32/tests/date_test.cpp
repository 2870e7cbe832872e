// Dates: DATE and SYSTEMTIME, and VarBstrFromDate in the C locale and in another installed locale.
#include "kodrin_test_env.h"
#include "kodrin_test.h"
#include "kodrin_test_locale.h"

#include "oleauto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kodrin::test::EnvGuard;

constexpr double kDay = 46378; // 22 December 2026

double At(double day, int h, int m, int s)
{
    return day + (h * 3600 + m * 60 + s) / 86400.0;
}

std::string Text(DATE date, ULONG flags = 0, LCID lcid = LOCALE_USER_DEFAULT)
{
    BSTR out = nullptr;
    HRESULT hr = VarBstrFromDate(date, lcid, flags, &out);
    if (FAILED(hr))
        return "failed";
    std::string text(out, out + SysStringLen(out));
    SysFreeString(out);
    return text;
}

std::u16string Wide(DATE date, ULONG flags = 0)
{
    BSTR out = nullptr;
    if (FAILED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, flags, &out)))
        return u"failed";
    std::u16string text(out, SysStringLen(out));
    SysFreeString(out);
    return text;
}

void UseLocale(EnvGuard& env, const char* all, const char* time, const char* lang)
{
    env.Set("LC_ALL", all);
    env.Set("LC_TIME", time);
    env.Set("LANG", lang);
}

TEST(VariantTime, SystemTimesAndDatesRoundTrip)
{
    struct Case {
        SYSTEMTIME st;
        double date;
    } cases[] = {
        {{1899, 12, 6, 30, 0, 0, 0, 0}, 0.0},
        {{1900, 1, 1, 1, 0, 0, 0, 0}, 2.0},
        {{2026, 12, 2, 22, 4, 5, 9, 0}, At(kDay, 4, 5, 9)},
        {{2026, 12, 2, 22, 23, 59, 59, 0}, At(kDay, 23, 59, 59)},
        {{1899, 12, 5, 29, 6, 0, 0, 0}, -1.25},
        {{2000, 2, 2, 29, 12, 0, 0, 0}, 36585.5},
        {{100, 1, 5, 1, 0, 0, 0, 0}, -657434.0},
        {{9999, 12, 5, 31, 0, 0, 0, 0}, 2958465.0},
    };
    for (const Case& c : cases) {
        SYSTEMTIME st = c.st;
        double date = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&st, &date)) << c.st.wYear;
        EXPECT_DOUBLE_EQ(date, c.date);
        SYSTEMTIME back {};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek) << c.st.wYear << "-" << c.st.wMonth << "-" << c.st.wDay;
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
    }
}

TEST(VariantTime, ImpossibleTimesAreRefused)
{
    SYSTEMTIME bad[] = {
        {2026, 13, 0, 1, 0, 0, 0, 0},
        {2026, 0, 0, 1, 0, 0, 0, 0},
        {2025, 2, 0, 29, 0, 0, 0, 0},
        {2026, 4, 0, 31, 0, 0, 0, 0},
        {2026, 1, 0, 1, 24, 0, 0, 0},
        {99, 1, 0, 1, 0, 0, 0, 0},
        {2026, 1, 0, 1, 0, 60, 0, 0},
    };
    for (SYSTEMTIME& st : bad) {
        double date = 7;
        EXPECT_FALSE(SystemTimeToVariantTime(&st, &date));
        EXPECT_EQ(date, 7);
    }
    SYSTEMTIME st;
    EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &st));
    EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &st));
}

TEST(VarBstrFromDate, CLocaleWritesEnglishUsForms)
{
    EnvGuard env;
    UseLocale(env, "C", nullptr, nullptr);
    struct Case {
        double date;
        ULONG flags;
        const char* text;
    } cases[] = {
        {kDay, 0, "12/22/2026"},
        {At(kDay, 4, 5, 9), 0, "12/22/2026 4:05:09 AM"},
        {At(kDay, 4, 5, 9), VAR_TIMEVALUEONLY, "4:05:09 AM"},
        {At(kDay, 4, 5, 9), VAR_DATEVALUEONLY, "12/22/2026"},
        {kDay, VAR_TIMEVALUEONLY, "12:00:00 AM"},
        {At(kDay, 12, 0, 0), 0, "12/22/2026 12:00:00 PM"},
        {At(kDay, 13, 30, 0), 0, "12/22/2026 1:30:00 PM"},
        {At(kDay, 23, 59, 59), VAR_TIMEVALUEONLY, "11:59:59 PM"},
        {At(0, 16, 5, 9), 0, "4:05:09 PM"},
        {0.0, 0, "12:00:00 AM"},
        {2.0, 0, "1/1/1900"},
        {-1.25, 0, "12/29/1899 6:00:00 AM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.date, c.flags), c.text) << c.date << " flags " << c.flags;
}

TEST(VarBstrFromDate, OutOfRangeDatesFail)
{
    BSTR out = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(VarBstrFromDate(1e7, LOCALE_USER_DEFAULT, 0, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(VarBstrFromDate(kDay, LOCALE_USER_DEFAULT, 0, nullptr), E_INVALIDARG);
}

TEST(VarBstrFromDate, UnknownLocaleFallsBackToEnglishUs)
{
    EnvGuard env;
    UseLocale(env, "xx_NOWHERE.UTF-8", nullptr, nullptr);
    EXPECT_EQ(Text(At(kDay, 4, 5, 9)), "12/22/2026 4:05:09 AM");
}

// The locales the tests read dates in, built once for each test that needs them.
class InstalledLocale : public testing::Test {
protected:
    explicit InstalledLocale(std::vector<std::string> names = {"de_DE.UTF-8"})
        : m_locales(names)
    {
    }
    void SetUp() override
    {
        ASSERT_EQ(m_locales.error(), "");
        m_env.Set("LOCPATH", m_locales.path().c_str());
    }

    kodrin::test::LocaleFolder m_locales;
    EnvGuard m_env;
};

TEST_F(InstalledLocale, UserDefaultFollowsTheLocale)
{
    UseLocale(m_env, "de_DE.UTF-8", nullptr, nullptr);
    EXPECT_EQ(Text(At(kDay, 4, 5, 9)), "22.12.2026 04:05:09");
    EXPECT_EQ(Text(At(kDay, 4, 5, 9), VAR_DATEVALUEONLY, LANG_USER_DEFAULT), "22.12.2026");
    EXPECT_EQ(Text(At(kDay, 16, 5, 9), VAR_TIMEVALUEONLY), "16:05:09");
    // A named locale is not the user's.
    EXPECT_EQ(Text(At(kDay, 4, 5, 9), 0, 0x0409), "12/22/2026 4:05:09 AM");
}

TEST_F(InstalledLocale, LcAllWinsOverLcTimeWhichWinsOverLang)
{
    UseLocale(m_env, "C", "de_DE.UTF-8", "de_DE.UTF-8");
    EXPECT_EQ(Text(kDay), "12/22/2026");
    UseLocale(m_env, nullptr, "de_DE.UTF-8", "C");
    EXPECT_EQ(Text(kDay), "22.12.2026");
    UseLocale(m_env, "", "", "de_DE.UTF-8");
    EXPECT_EQ(Text(kDay), "22.12.2026");
}

// Each locale's own text in the ANSI code page when the code page holds it, its numeric form when
// not: never a "?".
class LocalesAroundTheWorld : public InstalledLocale {
protected:
    LocalesAroundTheWorld()
        : InstalledLocale({"de_DE.UTF-8", "de_DE.ISO-8859-1", "en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.EUC-JP",
            "ar_EG.UTF-8", "he_IL.UTF-8"})
    {
    }
};

TEST_F(LocalesAroundTheWorld, EachWritesItsOwnFormOrItsNumericOne)
{
    struct Case {
        const char* locale;
        const char* codePage;
        std::u16string date;
        std::u16string time;
    } cases[] = {
        {"C", "65001", u"12/22/2026", u"4:05:09 PM"},
        {"de_DE.UTF-8", "65001", u"22.12.2026", u"16:05:09"},
        {"de_DE.ISO-8859-1", "1252", u"22.12.2026", u"16:05:09"},
        {"en_GB.UTF-8", "1252", u"22/12/2026", u"16:05:09"},
        {"ja_JP.UTF-8", "65001", u"2026\u5E7412\u670822\u65E5", u"16\u664205\u520609\u79D2"},
        {"ja_JP.UTF-8", "1252", u"2026/12/22", u"16:05:09"},
        {"ja_JP.EUC-JP", "1252", u"2026/12/22", u"16:05:09"},
        {"ja_JP.EUC-JP", "65001", u"2026\u5E7412\u670822\u65E5", u"16\u664205\u520609\u79D2"},
        {"ar_EG.UTF-8", "65001", u"22 \u062F\u064A\u0633, 2026", u"04:05:09 \u0645"},
        {"ar_EG.UTF-8", "1252", u"22/12/2026", u"16:05:09"},
        {"he_IL.UTF-8", "1252", u"22/12/2026", u"16:05:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " in " + c.codePage);
        UseLocale(m_env, c.locale, nullptr, nullptr);
        m_env.Set("KODRIN_CODEPAGE", c.codePage);
        EXPECT_EQ(Wide(At(kDay, 16, 5, 9), VAR_DATEVALUEONLY), c.date);
        EXPECT_EQ(Wide(At(kDay, 16, 5, 9), VAR_TIMEVALUEONLY), c.time);
        EXPECT_EQ(Wide(At(kDay, 16, 5, 9)), c.date + u" " + c.time);
    }
}

} // namespace
