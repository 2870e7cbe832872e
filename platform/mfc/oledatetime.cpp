// COleDateTime: OLE Automation dates, counted in days from 1899-12-30.
#include "afxdisp.h"

#include <cmath>
#include <cstring>

namespace {

// Converts between OLE dates, calendar fields, time_t and SYSTEMTIME, and does span arithmetic on
// them. A DATE below zero keeps its time of day in the size of its fraction, so its value does not
// grow evenly with time; sums and comparisons therefore go through LinearFromDate, and sums come
// back through DateFromLinear. Fields are packed by DateFromParts and unpacked by PartsFromDate,
// both by way of a day count. An object carries a value and a status, and the getters check the
// status before they split the value.
constexpr double kMinDate = -657434.0; // 0100-01-01
constexpr double kMaxDate = 2958466.0; // the day after 9999-12-31
constexpr LONGLONG kSecondsPerDay = 24 * 60 * 60;
constexpr LONGLONG kDaysFrom1970 = 25569; // 1899-12-30 to 1970-01-01

// Rounds towards minus infinity, where C++ division rounds towards zero: -1 / 7 is 0, but
// FloorDiv(-1, 7) is -1. Days before an epoch need this.
LONGLONG FloorDiv(LONGLONG a, LONGLONG b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, in eras of 400 years.
LONGLONG DaysFromCivil(LONGLONG year, int month, int day)
{
    // Counting years from March puts the leap day at the end of the year, so it shifts no month's
    // start.
    year -= month <= 2;
    LONGLONG era = FloorDiv(year, 400);
    LONGLONG yearOfEra = year - era * 400;
    int shiftedMonth = month > 2 ? month - 3 : month + 9; // March is 0
    // The division yields the days before each month: 0 for March, 155 / 5 = 31 for April, 308 / 5
    // = 61 for May.
    LONGLONG dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    LONGLONG dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(LONGLONG days, int& year, int& month, int& day)
{
    days += 719468;
    LONGLONG era = FloorDiv(days, 146097);
    LONGLONG dayOfEra = days - era * 146097;
    // The three terms take out the leap days so that 365 divides evenly. On an era's last day,
    // 146096 - 100 + 4 - 1 = 145999 gives year 399; without the final 1 it would be 400.
    LONGLONG yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    LONGLONG dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverse of the month formula in DaysFromCivil: day 30 gives 152 / 153 = 0, March, and day 31
    // gives 157 / 153 = 1, April.
    LONGLONG shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// A DATE on a line that runs forward through 1899-12-30 (where -1.25 lies at -0.75), and back.
double LinearFromDate(DATE dt)
{
    if (dt >= 0)
        return dt;
    // For -1.25 the whole day is -1 and the result -1 + 0.25 = -0.75. Values between -1 and 0
    // mirror onto day 0, so -0.25 and 0.25 are the same moment.
    double whole = std::trunc(dt);
    return whole + (whole - dt);
}

DATE DateFromLinear(double linear)
{
    if (linear >= 0)
        return linear;
    // For -0.75 the floor is -1 and the fraction 0.25, which gives back -1.25.
    double whole = std::floor(linear);
    double fraction = linear - whole;
    return fraction == 0 ? whole : whole - fraction;
}

// dayOfWeek runs from 1 for Sunday to 7 for Saturday, and dayOfYear starts at 1.
struct Parts {
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

bool InRange(DATE dt)
{
    double linear = LinearFromDate(dt);
    return linear >= kMinDate && linear < kMaxDate; // false for NaN too
}

bool PartsFromDate(DATE dt, Parts& parts)
{
    if (!InRange(dt))
        return false;
    // Rounding to whole seconds before splitting keeps a fraction stored slightly low from showing
    // as 07:59:59 instead of 08:00:00.
    auto seconds = static_cast<LONGLONG>(std::llround(LinearFromDate(dt) * kSecondsPerDay));
    // Flooring keeps secondOfDay within 0 to 86399 before 1899-12-30 too: -64800 seconds is day -1
    // and second 21600, 06:00.
    LONGLONG days = FloorDiv(seconds, kSecondsPerDay);
    LONGLONG secondOfDay = seconds - days * kSecondsPerDay;
    CivilFromDays(days - kDaysFrom1970, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(secondOfDay / 3600);
    parts.minute = static_cast<int>(secondOfDay / 60 % 60);
    parts.second = static_cast<int>(secondOfDay % 60);
    // 1899-12-30 was a Saturday.
    parts.dayOfWeek = static_cast<int>(days - FloorDiv(days + 6, 7) * 7 + 6) + 1;
    parts.dayOfYear = static_cast<int>(days - kDaysFrom1970 - DaysFromCivil(parts.year, 1, 1)) + 1;
    return true;
}

bool DateFromParts(int year, int month, int day, int hour, int minute, int second, DATE& dt)
{
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    LONGLONG days = DaysFromCivil(year, month, day) + kDaysFrom1970;
    double time = static_cast<double>(hour * 3600 + minute * 60 + second) / kSecondsPerDay;
    // Before day 0 the time is subtracted: 1899-12-29 06:00 is -1 - 0.25 = -1.25.
    dt = static_cast<double>(days) + (days >= 0 ? time : -time);
    return true;
}

} // namespace

// ---- COleDateTimeSpan --------------------------------------------------------------------------------

COleDateTimeSpan::COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
{
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
{
    // The parts are not held to their usual ranges: 0 days and 36 hours make 1.5.
    m_span = lDays + (nHours + (nMins + nSecs / 60.0) / 60.0) / 24.0;
    m_status = valid;
}

namespace {
// The span getters all split this one rounded count, so they agree with each other. A negative
// span gives negative parts: -1.5 is -129600 seconds, -1 day and -12 hours.
LONGLONG SpanSeconds(double span)
{
    return std::llround(span * kSecondsPerDay);
}
} // namespace

LONG COleDateTimeSpan::GetDays() const
{
    return static_cast<LONG>(SpanSeconds(m_span) / kSecondsPerDay);
}
LONG COleDateTimeSpan::GetHours() const
{
    return static_cast<LONG>(SpanSeconds(m_span) / 3600 % 24);
}
LONG COleDateTimeSpan::GetMinutes() const
{
    return static_cast<LONG>(SpanSeconds(m_span) / 60 % 60);
}
LONG COleDateTimeSpan::GetSeconds() const
{
    return static_cast<LONG>(SpanSeconds(m_span) % 60);
}

// ---- COleDateTime ------------------------------------------------------------------------------------

COleDateTime PASCAL COleDateTime::GetCurrentTime()
{
    return COleDateTime(time(nullptr));
}

COleDateTime::COleDateTime(DATE dtSrc)
{
    *this = dtSrc;
}

COleDateTime::COleDateTime(time_t timeSrc)
{
    *this = timeSrc;
}

COleDateTime::COleDateTime(const SYSTEMTIME& systimeSrc)
{
    *this = systimeSrc;
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
    : m_dt(0)
    , m_status(valid)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime& COleDateTime::operator=(DATE dtSrc)
{
    m_dt = dtSrc;
    // An out-of-range number is kept in m_dt but marked invalid.
    m_status = InRange(dtSrc) ? valid : invalid;
    return *this;
}

COleDateTime& COleDateTime::operator=(time_t timeSrc)
{
    struct tm parts;
    memset(&parts, 0, sizeof parts);
    m_dt = 0;
    m_status = invalid;
    // The fields are local time. A leap second arrives as 60, which DateFromParts would refuse, so
    // it is held at 59.
    if (localtime_r(&timeSrc, &parts))
        SetDateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
            parts.tm_sec > 59 ? 59 : parts.tm_sec);
    return *this;
}

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& systimeSrc)
{
    m_dt = 0;
    SetDateTime(systimeSrc.wYear, systimeSrc.wMonth, systimeSrc.wDay, systimeSrc.wHour, systimeSrc.wMinute,
        systimeSrc.wSecond);
    return *this;
}

// Returns 0 on success and 1 on refusal, when the earlier m_dt stays and only the status changes.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    DATE dt;
    if (!DateFromParts(nYear, nMonth, nDay, nHour, nMin, nSec, dt)) {
        m_status = invalid;
        return 1;
    }
    m_dt = dt;
    m_status = valid;
    return 0;
}

namespace {
// Common path of the getters: pick runs only on a valid, in-range date, otherwise the error value
// is returned.
template <typename Pick> int PartOf(const COleDateTime& date, Pick pick)
{
    Parts parts;
    if (date.GetStatus() != COleDateTime::valid || !PartsFromDate(date.m_dt, parts))
        return AFX_OLE_DATETIME_ERROR;
    return pick(parts);
}
} // namespace

int COleDateTime::GetYear() const
{
    return PartOf(*this, [](const Parts& p) { return p.year; });
}
int COleDateTime::GetMonth() const
{
    return PartOf(*this, [](const Parts& p) { return p.month; });
}
int COleDateTime::GetDay() const
{
    return PartOf(*this, [](const Parts& p) { return p.day; });
}
int COleDateTime::GetHour() const
{
    return PartOf(*this, [](const Parts& p) { return p.hour; });
}
int COleDateTime::GetMinute() const
{
    return PartOf(*this, [](const Parts& p) { return p.minute; });
}
int COleDateTime::GetSecond() const
{
    return PartOf(*this, [](const Parts& p) { return p.second; });
}
int COleDateTime::GetDayOfWeek() const
{
    return PartOf(*this, [](const Parts& p) { return p.dayOfWeek; });
}
int COleDateTime::GetDayOfYear() const
{
    return PartOf(*this, [](const Parts& p) { return p.dayOfYear; });
}

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& sysTime) const
{
    Parts parts;
    if (m_status != valid || !PartsFromDate(m_dt, parts))
        return FALSE;
    sysTime.wYear = static_cast<WORD>(parts.year);
    sysTime.wMonth = static_cast<WORD>(parts.month);
    sysTime.wDayOfWeek = static_cast<WORD>(parts.dayOfWeek - 1);
    sysTime.wDay = static_cast<WORD>(parts.day);
    sysTime.wHour = static_cast<WORD>(parts.hour);
    sysTime.wMinute = static_cast<WORD>(parts.minute);
    sysTime.wSecond = static_cast<WORD>(parts.second);
    sysTime.wMilliseconds = 0;
    return TRUE;
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const
{
    Parts parts;
    if (!lpszFormat || m_status != valid || !PartsFromDate(m_dt, parts))
        return CString();
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = parts.year - 1900;
    t.tm_mon = parts.month - 1;
    t.tm_mday = parts.day;
    t.tm_hour = parts.hour;
    t.tm_min = parts.minute;
    t.tm_sec = parts.second;
    t.tm_wday = parts.dayOfWeek - 1;
    t.tm_yday = parts.dayOfYear - 1;
    t.tm_isdst = -1;
    char buffer[512];
    // strftime returns 0 when the text does not fit the buffer, and the result is then an empty
    // string.
    size_t n = strftime(buffer, sizeof buffer, lpszFormat, &t);
    return CString(buffer, static_cast<int>(n));
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& dateSpan) const
{
    COleDateTime result;
    if (m_status != valid || dateSpan.m_status != COleDateTimeSpan::valid) {
        result.m_status = invalid;
        return result;
    }
    // Added on the linear scale: -1.25 plus 0.5 becomes -0.25 and then -1.75, 18:00 on the same
    // day. The constructor marks a sum outside the range invalid.
    return COleDateTime(DateFromLinear(LinearFromDate(m_dt) + dateSpan.m_span));
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& dateSpan) const
{
    return *this + (-dateSpan);
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const
{
    COleDateTimeSpan span(LinearFromDate(m_dt) - LinearFromDate(date.m_dt));
    if (m_status != valid || date.m_status != valid)
        span.m_status = COleDateTimeSpan::invalid;
    return span;
}

bool COleDateTime::operator==(const COleDateTime& date) const
{
    return m_status == date.m_status && LinearFromDate(m_dt) == LinearFromDate(date.m_dt);
}

// Compares the moments alone; the status plays no part.
bool COleDateTime::operator<(const COleDateTime& date) const
{
    return LinearFromDate(m_dt) < LinearFromDate(date.m_dt);
}
