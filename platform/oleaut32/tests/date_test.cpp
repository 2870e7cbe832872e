// Dates: DATE and SYSTEMTIME, and VarBstrFromDate in the C locale and in another installed locale.
#include "kodrin_test_env.h"
#include "kodrin_test.h"

#include "oleauto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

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
        SYSTEMTIME back{};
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
        {2026, 13, 0, 1, 0, 0, 0, 0}, {2026, 0, 0, 1, 0, 0, 0, 0}, {2025, 2, 0, 29, 0, 0, 0, 0},
        {2026, 4, 0, 31, 0, 0, 0, 0}, {2026, 1, 0, 1, 24, 0, 0, 0}, {99, 1, 0, 1, 0, 0, 0, 0},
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

// Builds the German locale into a temporary folder; skips when the machine cannot.
class InstalledLocale : public testing::Test {
protected:
    void SetUp() override
    {
        std::string target = m_dir.file("de_DE.UTF-8");
        std::string command = "localedef -c -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        struct stat info;
        if (std::system(command.c_str()) == -1 || stat(target.c_str(), &info) != 0)
            GTEST_SKIP() << "no de_DE locale source to build";
        m_env.Set("LOCPATH", m_dir.path().c_str());
    }

    kodrin::test::TempDir m_dir;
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

} // namespace
