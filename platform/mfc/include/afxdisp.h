// OLE Automation support of MFC: COleDateTime and COleDateTimeSpan.
//
// A DATE counts days from midnight of 1899-12-30; its fraction is the time of day. Before that day
// the whole part is negative and the fraction still counts forward from midnight, so -1.25 is
// 1899-12-29 06:00. Dates run from year 100 to 9999 and are exact to the second.
#pragma once

#include "afx.h"

#define AFX_OLE_DATETIME_ERROR (-1)

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan()
        : m_span(0)
        , m_status(valid)
    {
    }
    COleDateTimeSpan(double dblSpanSrc)
        : m_span(dblSpanSrc)
        , m_status(valid)
    {
    }
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);
    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 24 * 60; }
    double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
    LONG GetDays() const;
    LONG GetHours() const;
    LONG GetMinutes() const;
    LONG GetSeconds() const;

    operator double() const { return m_span; }
    COleDateTimeSpan operator+(const COleDateTimeSpan& span) const
    {
        return COleDateTimeSpan(m_span + span.m_span);
    }
    COleDateTimeSpan operator-(const COleDateTimeSpan& span) const
    {
        return COleDateTimeSpan(m_span - span.m_span);
    }
    COleDateTimeSpan operator-() const { return COleDateTimeSpan(-m_span); }
    bool operator==(const COleDateTimeSpan& span) const { return m_span == span.m_span; }
    bool operator!=(const COleDateTimeSpan& span) const { return m_span != span.m_span; }
    bool operator<(const COleDateTimeSpan& span) const { return m_span < span.m_span; }
    bool operator>(const COleDateTimeSpan& span) const { return m_span > span.m_span; }

    double m_span; // days
    DateTimeSpanStatus m_status;
};

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    // Now, in local time, to the second.
    static COleDateTime PASCAL GetCurrentTime();

    COleDateTime()
        : m_dt(0)
        , m_status(valid)
    {
    }
    COleDateTime(DATE dtSrc);
    COleDateTime(time_t timeSrc); // read in local time
    COleDateTime(const SYSTEMTIME& systimeSrc);
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    COleDateTime& operator=(DATE dtSrc);
    COleDateTime& operator=(time_t timeSrc);
    COleDateTime& operator=(const SYSTEMTIME& systimeSrc);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    operator DATE() const { return m_dt; }

    // Each part, or AFX_OLE_DATETIME_ERROR when the date is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 is Sunday
    int GetDayOfYear() const; // 1 is January 1
    BOOL GetAsSystemTime(SYSTEMTIME& sysTime) const;

    // 0 when the parts make a valid date; otherwise the date becomes invalid and 1 is returned.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

    // strftime conversions; empty for a date that is not valid.
    CString Format(LPCTSTR lpszFormat) const;

    COleDateTime operator+(const COleDateTimeSpan& dateSpan) const;
    COleDateTime operator-(const COleDateTimeSpan& dateSpan) const;
    COleDateTime& operator+=(const COleDateTimeSpan& dateSpan) { return *this = *this + dateSpan; }
    COleDateTime& operator-=(const COleDateTimeSpan& dateSpan) { return *this = *this - dateSpan; }
    COleDateTimeSpan operator-(const COleDateTime& date) const;

    bool operator==(const COleDateTime& date) const;
    bool operator!=(const COleDateTime& date) const { return !(*this == date); }
    bool operator<(const COleDateTime& date) const;
    bool operator>(const COleDateTime& date) const { return date < *this; }
    bool operator<=(const COleDateTime& date) const { return !(date < *this); }
    bool operator>=(const COleDateTime& date) const { return !(*this < date); }

    DATE m_dt;
    DateTimeStatus m_status;
};
