// The clock as SYSTEMTIME and FILETIME. Local time is the host's, so it follows TZ.
#include "time_convert.h"

#include <cstdint>
#include <ctime>

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
// The largest FILETIME that SYSTEMTIME can hold (year 30827), as Windows limits it.
constexpr uint64_t kLargestFileTime = 0x7FFFFFFFFFFFFFFFull;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the well-known era-based algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Days between 1601-01-01 and 1970-01-01.
constexpr int64_t kDaysBeforeUnixEpoch = 134774;

bool IsLeap(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(unsigned year, unsigned month)
{
    static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

void SystemTimeFromTm(const tm& t, long nanoseconds, SYSTEMTIME& out)
{
    out.wYear = static_cast<WORD>(t.tm_year + 1900);
    out.wMonth = static_cast<WORD>(t.tm_mon + 1);
    out.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out.wDay = static_cast<WORD>(t.tm_mday);
    out.wHour = static_cast<WORD>(t.tm_hour);
    out.wMinute = static_cast<WORD>(t.tm_min);
    out.wSecond = static_cast<WORD>(t.tm_sec);
    out.wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

// The offset of local time from UTC at the given instant, in seconds.
long LocalOffsetAt(time_t when)
{
    tzset(); // TZ may have changed since the last call
    tm local;
    if (!localtime_r(&when, &local))
        return 0;
    return local.tm_gmtoff;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

} // namespace

extern "C" {

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc;
    gmtime_r(&now.tv_sec, &utc);
    SystemTimeFromTm(utc, now.tv_nsec, *lpSystemTime);
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tzset(); // TZ may have changed since the last call
    tm local;
    localtime_r(&now.tv_sec, &local);
    SystemTimeFromTm(local, now.tv_nsec, *lpSystemTime);
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    *lpSystemTimeAsFileTime = kodrin::FileTimeFromTimespec(now);
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (!lpFileTime || !lpSystemTime)
        return Fail(ERROR_INVALID_PARAMETER);
    uint64_t ticks = kodrin::TicksFromFileTime(*lpFileTime);
    if (ticks > kLargestFileTime)
        return Fail(ERROR_INVALID_PARAMETER);
    auto days = static_cast<int64_t>(ticks / kTicksPerDay);
    auto rest = static_cast<int64_t>(ticks % kTicksPerDay);
    int64_t year;
    unsigned month, day;
    CivilFromDays(days - kDaysBeforeUnixEpoch, year, month, day);
    lpSystemTime->wYear = static_cast<WORD>(year);
    lpSystemTime->wMonth = static_cast<WORD>(month);
    lpSystemTime->wDay = static_cast<WORD>(day);
    lpSystemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7); // 1601-01-01 was a Monday
    lpSystemTime->wHour = static_cast<WORD>(rest / (kTicksPerSecond * 3600));
    lpSystemTime->wMinute = static_cast<WORD>(rest / (kTicksPerSecond * 60) % 60);
    lpSystemTime->wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
    lpSystemTime->wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
    return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    if (!lpSystemTime || !lpFileTime)
        return Fail(ERROR_INVALID_PARAMETER);
    const SYSTEMTIME& st = *lpSystemTime;
    // The day of the week is ignored, as on Windows.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1
        || st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59
        || st.wMilliseconds > 999)
        return Fail(ERROR_INVALID_PARAMETER);
    int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysBeforeUnixEpoch;
    int64_t ticks = days * kTicksPerDay + ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * kTicksPerSecond
        + st.wMilliseconds * 10000LL;
    *lpFileTime = kodrin::FileTimeFromTicks(static_cast<uint64_t>(ticks));
    return TRUE;
}

// The offset in force at the file time itself, so that a summer date reads as summer time.
BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    if (!lpFileTime || !lpLocalFileTime)
        return Fail(ERROR_INVALID_PARAMETER);
    uint64_t ticks = kodrin::TicksFromFileTime(*lpFileTime);
    time_t when = kodrin::TimespecFromFileTime(*lpFileTime).tv_sec;
    int64_t local = static_cast<int64_t>(ticks) + static_cast<int64_t>(LocalOffsetAt(when)) * kTicksPerSecond;
    *lpLocalFileTime = kodrin::FileTimeFromTicks(local < 0 ? 0 : static_cast<uint64_t>(local));
    return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    if (!lpLocalFileTime || !lpFileTime)
        return Fail(ERROR_INVALID_PARAMETER);
    uint64_t ticks = kodrin::TicksFromFileTime(*lpLocalFileTime);
    time_t asIfUtc = kodrin::TimespecFromFileTime(*lpLocalFileTime).tv_sec;
    // The offset at the guessed instant, corrected once for a change of offset in between.
    long offset = LocalOffsetAt(asIfUtc - LocalOffsetAt(asIfUtc));
    int64_t utc = static_cast<int64_t>(ticks) - static_cast<int64_t>(offset) * kTicksPerSecond;
    *lpFileTime = kodrin::FileTimeFromTicks(utc < 0 ? 0 : static_cast<uint64_t>(utc));
    return TRUE;
}

} // extern "C"
