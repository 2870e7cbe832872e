// SYSTEMTIME and FILETIME.
#include "winbase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

uint64_t Ticks(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FromTicks(uint64_t t)
{
    return FILETIME {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kUnixEpoch = 116444736000000000ull;

// The same instant computed through the host's calendar, independently of ours.
uint64_t TicksOf(int year, int month, int day, int hour, int minute, int second, int ms)
{
    tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<uint64_t>(
               static_cast<int64_t>(timegm(&t)) * 10000000 + static_cast<int64_t>(kUnixEpoch))
        + static_cast<uint64_t>(ms) * 10000;
}

TEST(FileTime, ConvertsBothWaysWithSystemTime)
{
    struct Case {
        SYSTEMTIME st;
        uint64_t ticks;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, kUnixEpoch},
        {{2000, 2, 2, 29, 12, 34, 56, 789}, TicksOf(2000, 2, 29, 12, 34, 56, 789)},
        {{2024, 12, 2, 31, 23, 59, 59, 999}, TicksOf(2024, 12, 31, 23, 59, 59, 999)},
        {{2100, 3, 1, 1, 0, 0, 0, 0}, TicksOf(2100, 3, 1, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.st.wYear << "-" << c.st.wMonth << "-" << c.st.wDay);
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ(Ticks(ft), c.ticks);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    }
}

TEST(FileTime, RefusesDatesThatDoNotExist)
{
    SYSTEMTIME bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0},
        {2023, 2, 0, 29, 0, 0, 0, 0},
        {2024, 13, 0, 1, 0, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0, 0, 0},
        {2024, 1, 0, 1, 24, 0, 0, 0},
        {2024, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& st : bad) {
        FILETIME ft;
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    FILETIME tooLate = FromTicks(0x8000000000000000ull);
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
}

TEST(FileTime, SystemClockIsUtcSince1601)
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    uint64_t now = static_cast<uint64_t>(time(nullptr)) * kTicksPerSecond + kUnixEpoch;
    EXPECT_LT(Ticks(ft) > now ? Ticks(ft) - now : now - Ticks(ft), 60 * kTicksPerSecond);
}

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* previous = getenv("TZ"))
            m_previous = previous;
        m_hadPrevious = getenv("TZ") != nullptr;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadPrevious)
            setenv("TZ", m_previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_previous;
    bool m_hadPrevious = false;
};

TEST(LocalTime, FollowsTz)
{
    struct Case {
        const char* tz;
        uint64_t utc;
        int64_t offsetHours;
    } cases[] = {
        {"UTC0", TicksOf(2024, 7, 1, 12, 0, 0, 0), 0},
        {"EST5", TicksOf(2024, 7, 1, 12, 0, 0, 0), -5},
        {"CET-1CEST,M3.5.0,M10.5.0/3", TicksOf(2024, 7, 1, 12, 0, 0, 0), 2},
        {"CET-1CEST,M3.5.0,M10.5.0/3", TicksOf(2024, 1, 15, 12, 0, 0, 0), 1},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.tz);
        SCOPED_TRACE(c.tz);
        FILETIME utc = FromTicks(c.utc), local, back;
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        EXPECT_EQ(static_cast<int64_t>(Ticks(local) - c.utc), c.offsetHours * 3600 * 10000000LL);
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(Ticks(back), c.utc);
    }
}

TEST(LocalTime, ClockReadsInTheLocalZone)
{
    ScopedTimeZone zone("EST5");
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    FILETIME localTicks, utcTicks;
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localTicks));
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &utcTicks));
    int64_t difference = static_cast<int64_t>(Ticks(utcTicks) - Ticks(localTicks)) / 10000000;
    EXPECT_NEAR(static_cast<double>(difference), 5 * 3600.0, 60.0);
}

} // namespace
