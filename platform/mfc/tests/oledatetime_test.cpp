// COleDateTime: DATE values of known moments both ways, invalid dates, arithmetic across 1899-12-30.
#include "afxdisp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct KnownMoment {
    int year, month, day, hour, minute, second;
    // Days from 1899-12-30 to the moment's date, and seconds into that day (worked out apart from
    // this code, with a calendar library).
    LONG dayNumber;
    // From 0 to 86399, so the fraction made from it stays below 1.
    LONG secondsOfDay;
    int dayOfWeek; // 1 is Sunday
};

// The DATE of a moment: before 1899-12-30 the fraction still counts forward, with the sign of the day.
DATE ExpectedDate(const KnownMoment& m)
{
    double fraction = m.secondsOfDay / 86400.0;
    // For 1800-07-04 18:30:15 the day is -36338 and the seconds are 66615, about 0.771 of a day.
    // The DATE is then about -36338.771, not -36337.229 as plain addition would give. Day 0 takes
    // the first branch.
    return m.dayNumber >= 0 ? m.dayNumber + fraction : m.dayNumber - fraction;
}

// The rows sit where mistakes are likely: both sides of day 0, the first and last supported days
// (-657434 and 2958465), the day after a leap day in a century year, and a leap day itself. The
// row for 1899-12-29 06:00 gives -1.25.
const KnownMoment kMoments[] = {
    {1899, 12, 30, 0, 0, 0, 0, 0, 7},
    {1899, 12, 30, 12, 0, 0, 0, 43200, 7},
    {1899, 12, 31, 0, 0, 0, 1, 0, 1},
    {1900, 1, 1, 0, 0, 0, 2, 0, 2},
    {1899, 12, 29, 6, 0, 0, -1, 21600, 6},
    {1800, 7, 4, 18, 30, 15, -36338, 66615, 6},
    {1600, 3, 1, 0, 0, 0, -109511, 0, 4},
    {100, 1, 1, 0, 0, 0, -657434, 0, 6},
    {1970, 1, 1, 0, 0, 0, 25569, 0, 5},
    {2000, 1, 1, 0, 0, 0, 36526, 0, 7},
    {2024, 2, 29, 0, 0, 0, 45351, 0, 5},
    {2026, 12, 22, 4, 5, 9, 46378, 14709, 3},
    {9999, 12, 31, 23, 59, 59, 2958465, 86399, 6},
};

// Both tests below run once for each row of the table, one in each direction.
class COleDateTimeKnown : public testing::TestWithParam<KnownMoment> { };

TEST_P(COleDateTimeKnown, PartsGiveTheDate)
{
    const KnownMoment& m = GetParam();
    COleDateTime date(m.year, m.month, m.day, m.hour, m.minute, m.second);
    ASSERT_EQ(date.GetStatus(), COleDateTime::valid);
    // 1e-9 of a day is about 0.09 milliseconds: wide enough for the rounding of a double near the
    // year 9999, far too narrow to hide a wrong second.
    EXPECT_NEAR(date.m_dt, ExpectedDate(m), 1e-9);
    EXPECT_DOUBLE_EQ(static_cast<DATE>(date), date.m_dt);
}

TEST_P(COleDateTimeKnown, DateGivesTheParts)
{
    const KnownMoment& m = GetParam();
    COleDateTime date(ExpectedDate(m));
    ASSERT_EQ(date.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(date.GetYear(), m.year);
    EXPECT_EQ(date.GetMonth(), m.month);
    EXPECT_EQ(date.GetDay(), m.day);
    EXPECT_EQ(date.GetHour(), m.hour);
    EXPECT_EQ(date.GetMinute(), m.minute);
    EXPECT_EQ(date.GetSecond(), m.second);
    EXPECT_EQ(date.GetDayOfWeek(), m.dayOfWeek);
    SYSTEMTIME st;
    ASSERT_TRUE(date.GetAsSystemTime(st));
    EXPECT_EQ(st.wYear, m.year);
    // SYSTEMTIME counts weekdays from Sunday as 0, COleDateTime from Sunday as 1.
    EXPECT_EQ(st.wDayOfWeek, m.dayOfWeek - 1);
    EXPECT_EQ(COleDateTime(st).m_dt, date.m_dt);
}

INSTANTIATE_TEST_SUITE_P(Table, COleDateTimeKnown, testing::ValuesIn(kMoments),
    [](const testing::TestParamInfo<KnownMoment>& info) {
        const KnownMoment& m = info.param;
        char name[32];
        // Test names have to be unique and made of letters, digits and underscores. The time is
        // part of the name because 1899-12-30 appears twice. A name takes 16 characters, so the
        // buffer is ample.
        snprintf(name, sizeof name, "d%04d%02d%02d_%02d%02d%02d", m.year, m.month, m.day, m.hour, m.minute,
            m.second);
        return std::string(name);
    });

TEST(COleDateTimeTest, EveryDayRoundTrips)
{
    // A day every 997 from year 100 to 9999, at a time that moves through the day.
    for (LONG day = -657434; day <= 2958465; day += 997) {
        // The product needs 64 bits: the last day times 7919 is over 23 thousand million. The
        // remainder takes the sign of the day, so negative ones are moved up by a day. The first
        // day gives -15046, which becomes 71354, or 19:49:14.
        LONG seconds = static_cast<LONG>((static_cast<LONGLONG>(day) * 7919) % 86400);
        if (seconds < 0)
            seconds += 86400;
        double fraction = seconds / 86400.0;
        DATE dt = day >= 0 ? day + fraction : day - fraction;
        COleDateTime date(dt);
        // Goes from DATE to parts and back, so a mistake in either direction shows unless the
        // other undoes it exactly.
        COleDateTime rebuilt(date.GetYear(), date.GetMonth(), date.GetDay(), date.GetHour(), date.GetMinute(),
            date.GetSecond());
        ASSERT_EQ(rebuilt.GetStatus(), COleDateTime::valid) << dt;
        ASSERT_NEAR(rebuilt.m_dt, dt, 1e-9) << dt;
    }
}

TEST(COleDateTimeTest, TimesRoundToTheNearestSecond)
{
    // 14709 seconds is 04:05:09, and the value lies 0.4 before it. Cutting off the fraction would
    // give second 8.
    COleDateTime almost(46378.0 + (14709 - 0.4) / 86400.0);
    EXPECT_EQ(almost.GetSecond(), 9);
    // 86399.7 seconds round to 86400, which is no time of this day, so the carry has to reach the
    // date: the 22nd becomes the 23rd at hour 0.
    COleDateTime endOfDay(46378.0 + (86400 - 0.3) / 86400.0);
    EXPECT_EQ(endOfDay.GetDay(), 23) << "rounding up passes midnight";
    EXPECT_EQ(endOfDay.GetHour(), 0);
}

TEST(COleDateTimeTest, InvalidPartsMakeAnInvalidDate)
{
    // Each row has one part just out of range. 2026 is no leap year, nor is 1900, being divisible
    // by 100 but not by 400. The years 99 and 10000 lie right outside the supported 100 to 9999.
    struct {
        int year, month, day, hour, minute, second;
    } cases[] = {
        {2026, 13, 1, 0, 0, 0},
        {2026, 0, 1, 0, 0, 0},
        {2026, 2, 29, 0, 0, 0},
        {1900, 2, 29, 0, 0, 0},
        {2026, 4, 31, 0, 0, 0},
        {99, 12, 31, 0, 0, 0},
        {10000, 1, 1, 0, 0, 0},
        {2026, 1, 1, 24, 0, 0},
        {2026, 1, 1, 0, 60, 0},
        {2026, 1, 1, 0, 0, 60},
        {2026, 1, 1, -1, 0, 0},
    };
    for (const auto& c : cases) {
        COleDateTime date(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(date.GetStatus(), COleDateTime::invalid) << c.year << "-" << c.month << "-" << c.day;
        // An invalid date has no parts to give, so the getter returns the error value and not a
        // leftover year.
        EXPECT_EQ(date.GetYear(), AFX_OLE_DATETIME_ERROR);
        EXPECT_EQ(date.SetDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second), 1);
    }
    // The counterpart to 1900: 2000 is divisible by 400 and has its leap day.
    EXPECT_EQ(COleDateTime(2000, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::valid);
    // One day beyond each end of the supported range.
    EXPECT_EQ(COleDateTime(2958466.0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(-657435.0).GetStatus(), COleDateTime::invalid);
    // NAN compares false with both limits, so a range check has to be written so that a false
    // comparison means invalid.
    EXPECT_EQ(COleDateTime(NAN).GetStatus(), COleDateTime::invalid);
}

TEST(COleDateTimeTest, ArithmeticRunsStraightThroughTheEpoch)
{
    COleDateTime morning(0.25); // 1899-12-30 06:00
    // Subtracting the raw values would give -0.25, which as a DATE means day 0 at 06:00, the same
    // moment as before. The arithmetic has to go through a continuous count of days and turn the
    // result back into -1.75.
    COleDateTime before = morning - COleDateTimeSpan(0.5);
    EXPECT_DOUBLE_EQ(before.m_dt, -1.75) << "1899-12-29 18:00";
    EXPECT_EQ(before.GetDay(), 29);
    EXPECT_EQ(before.GetHour(), 18);
    // The raw values differ by 2.0 although the moments are half a day apart.
    COleDateTimeSpan gap = morning - before;
    EXPECT_DOUBLE_EQ(gap.GetTotalDays(), 0.5);
    EXPECT_LT(before, morning);
    // Below zero the raw order within a day is reversed: -1.25 is the larger number but the
    // earlier moment.
    EXPECT_LT(COleDateTime(-1.25), COleDateTime(-1.75)) << "06:00 comes before 18:00 of the same day";

    COleDateTime date(2026, 12, 22, 4, 5, 9);
    // 9 and 51 seconds make a minute, 5, 54 and 1 minutes an hour, 4, 19 and 1 hours a day. The
    // carry runs through each part, and 22 + 9 + 1 days pass the end of the year.
    COleDateTime later = date + COleDateTimeSpan(9, 19, 54, 51);
    EXPECT_STREQ(later.Format("%Y-%m-%d %H:%M:%S"), "2027-01-01 00:00:00");
    EXPECT_STREQ(
        (later - COleDateTimeSpan(9, 19, 54, 51)).Format("%Y-%m-%d %H:%M:%S"), "2026-12-22 04:05:09");
    COleDateTimeSpan span(1, 2, 3, 4);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 3);
    EXPECT_EQ(span.GetSeconds(), 4);
}

TEST(COleDateTimeTest, CurrentTimeIsLocalTime)
{
    // The clock is read on both sides of the call, so a second that ticks over in between doesn't
    // fail the test.
    time_t before = time(nullptr);
    COleDateTime now = COleDateTime::GetCurrentTime();
    time_t after = time(nullptr);
    ASSERT_EQ(now.GetStatus(), COleDateTime::valid);
    EXPECT_GE(now, COleDateTime(before));
    EXPECT_LE(now, COleDateTime(after));
    struct tm local;
    localtime_r(&before, &local);
    // tm counts years from 1900 and months from 0.
    COleDateTime expected(
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // The allowance is the time that passed between the two readings plus half a second for
    // rounding.
    EXPECT_LE(std::fabs((now - expected).GetTotalSeconds()), static_cast<double>(after - before) + 0.5);
}

TEST(COleDateTimeTest, FormatsWithStrftime)
{
    COleDateTime date(2026, 12, 22, 4, 5, 9);
    // December 22 is nine days before the end of a 365-day year, hence day 356.
    EXPECT_STREQ(date.Format("%Y-%m-%d %H:%M:%S %A %j"), "2026-12-22 04:05:09 Tuesday 356");
    COleDateTime invalid(2026, 2, 30, 0, 0, 0);
    // An invalid date formats as an empty string.
    EXPECT_STREQ(invalid.Format("%Y"), "");
}

} // namespace
