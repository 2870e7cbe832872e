// CTime and CTimeSpan: seconds since 1970, read in local time.
#include "afx.h"

#include <cstring>

namespace {

// FILETIME counts 100 ns units from 1601; time_t seconds from 1970.
constexpr LONGLONG kFileTimeUnitsPerSecond = 10000000;
constexpr LONGLONG kFileTimeAt1970 = 116444736000000000LL;

struct tm LocalParts(time_t t)
{
    struct tm parts;
    memset(&parts, 0, sizeof parts);
    localtime_r(&t, &parts);
    return parts;
}

CString FormatParts(LPCTSTR pFormat, const struct tm& parts)
{
    if (!pFormat || !*pFormat)
        return CString();
    for (size_t size = 128; size <= 64 * 1024; size *= 2) {
        CString result;
        size_t n = strftime(result.GetBuffer(static_cast<int>(size)), size, pFormat, &parts);
        if (n > 0 || size >= 64 * 1024) {
            result.ReleaseBuffer(static_cast<int>(n));
            return result;
        }
    }
    return CString();
}

} // namespace

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + static_cast<time_t>(24) * lDays)))
{
}

CTime PASCAL CTime::GetCurrentTime()
{
    return CTime(time(nullptr));
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm parts;
    memset(&parts, 0, sizeof parts);
    parts.tm_year = nYear - 1900;
    parts.tm_mon = nMonth - 1;
    parts.tm_mday = nDay;
    parts.tm_hour = nHour;
    parts.tm_min = nMin;
    parts.tm_sec = nSec;
    parts.tm_isdst = nDST;
    m_time = mktime(&parts);
}

CTime::CTime(const SYSTEMTIME& sysTime, int nDST)
{
    if (sysTime.wYear < 1900) {
        m_time = 0;
        return;
    }
    *this = CTime(
        sysTime.wYear, sysTime.wMonth, sysTime.wDay, sysTime.wHour, sysTime.wMinute, sysTime.wSecond, nDST);
}

CTime::CTime(const FILETIME& fileTime, int)
{
    LONGLONG units = (static_cast<LONGLONG>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    if (units == 0) {
        m_time = 0;
        return;
    }
    LONGLONG since1970 = units - kFileTimeAt1970;
    LONGLONG seconds = since1970 / kFileTimeUnitsPerSecond;
    if (since1970 % kFileTimeUnitsPerSecond < 0)
        seconds--;
    m_time = static_cast<time_t>(seconds);
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    static thread_local struct tm s_parts;
    struct tm* out = ptm ? ptm : &s_parts;
    *out = LocalParts(m_time);
    return out;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    static thread_local struct tm s_parts;
    struct tm* out = ptm ? ptm : &s_parts;
    memset(out, 0, sizeof *out);
    gmtime_r(&m_time, out);
    return out;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& timeDest) const
{
    struct tm parts = LocalParts(m_time);
    timeDest.wYear = static_cast<WORD>(parts.tm_year + 1900);
    timeDest.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    timeDest.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    timeDest.wDay = static_cast<WORD>(parts.tm_mday);
    timeDest.wHour = static_cast<WORD>(parts.tm_hour);
    timeDest.wMinute = static_cast<WORD>(parts.tm_min);
    timeDest.wSecond = static_cast<WORD>(parts.tm_sec);
    timeDest.wMilliseconds = 0;
    return TRUE;
}

int CTime::GetYear() const
{
    return LocalParts(m_time).tm_year + 1900;
}
int CTime::GetMonth() const
{
    return LocalParts(m_time).tm_mon + 1;
}
int CTime::GetDay() const
{
    return LocalParts(m_time).tm_mday;
}
int CTime::GetHour() const
{
    return LocalParts(m_time).tm_hour;
}
int CTime::GetMinute() const
{
    return LocalParts(m_time).tm_min;
}
int CTime::GetSecond() const
{
    return LocalParts(m_time).tm_sec;
}
int CTime::GetDayOfWeek() const
{
    return LocalParts(m_time).tm_wday + 1;
}

CString CTime::Format(LPCTSTR pFormat) const
{
    return FormatParts(pFormat, LocalParts(m_time));
}

CString CTime::FormatGmt(LPCTSTR pFormat) const
{
    struct tm parts;
    return FormatParts(pFormat, *GetGmtTm(&parts));
}
