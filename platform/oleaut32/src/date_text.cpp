// VarBstrFromDate: a date as the user's locale writes it.
//
// In the C locale, and wherever the user's locale is not installed or is English (United States), the
// text is that of English-US Windows: "12/22/2026", "4:05:09 AM". Other installed locales give their
// own date and time forms, with the year in four digits as Windows writes short dates and without
// the time zone, which Windows' forms never show.
//
// The programs here are ANSI: where the ANSI code page cannot hold a locale's words (Japanese or
// Arabic ones under Windows-1252) its text would reach them as "?". The date is then the locale's
// numeric form, its day, month and year in the locale's order, and the time is 24-hour digits.
#include "ansi_text.h"
#include "dates.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace {

// The user's locale for times, named as POSIX resolves LC_TIME.
std::string UserTimeLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

bool IsEnglishUs(const std::string& name)
{
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("en_US", 0) == 0;
}

std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string TwoDigits(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02u", value);
    return text;
}

std::string EnglishUsDate(const SYSTEMTIME& st)
{
    return std::to_string(st.wMonth) + "/" + std::to_string(st.wDay) + "/" + std::to_string(st.wYear);
}

std::string EnglishUsTime(const SYSTEMTIME& st)
{
    unsigned hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u:%02u %s", hour12, unsigned(st.wMinute), unsigned(st.wSecond),
        st.wHour < 12 ? "AM" : "PM");
    return text;
}

std::string NumericTime(const SYSTEMTIME& st)
{
    return TwoDigits(st.wHour) + ":" + TwoDigits(st.wMinute) + ":" + TwoDigits(st.wSecond);
}

// The day, month and year in the order of a date format, between the format's own separator where
// it is one that digits are written with (".", "/", "-"), else "/".
std::string NumericDate(const std::string& format, const SYSTEMTIME& st)
{
    std::string order; // 'd', 'm' and 'y' as the format has them
    char separator = 0;
    bool afterField = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            if (afterField && !separator && std::strchr("./-", format[i]))
                separator = format[i];
            continue;
        }
        if (++i >= format.size())
            break;
        if (format[i] == 'E' || format[i] == 'O') {
            if (++i >= format.size())
                break;
        }
        char field = 0;
        switch (format[i]) {
        case 'd':
        case 'e':
            field = 'd';
            break;
        case 'm':
        case 'b':
        case 'B':
        case 'h':
            field = 'm';
            break;
        case 'y':
        case 'Y':
            field = 'y';
            break;
        case 'D':
            order += "mdy";
            separator = separator ? separator : '/';
            break;
        case 'F':
            order += "ymd";
            separator = separator ? separator : '-';
            break;
        default:
            break;
        }
        if (field && order.find(field) == std::string::npos)
            order += field;
        afterField = field || format[i] == 'D' || format[i] == 'F';
    }
    // A format that lacks a field keeps the order of the ones it has and ends with the others.
    for (char field : {'d', 'm', 'y'}) {
        if (order.find(field) == std::string::npos)
            order += field;
    }
    std::string text;
    for (char field : order) {
        if (!text.empty())
            text += separator ? separator : '/';
        text += field == 'd' ? TwoDigits(st.wDay)
            : field == 'm'   ? TwoDigits(st.wMonth)
                             : std::to_string(st.wYear);
    }
    return text;
}

// Whether text survives the ANSI code page: converted there and back, it is itself.
bool FitsAnsiCodePage(const std::u16string& text)
{
    return kodrin::WideFromAnsi(kodrin::AnsiFromWide(text.data(), static_cast<int>(text.size()))) == text;
}

class LocaleFormatter {
public:
    explicit LocaleFormatter(const std::string& name)
    {
        if (!IsEnglishUs(name))
            m_locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
    }
    ~LocaleFormatter()
    {
        if (m_locale)
            freelocale(m_locale);
    }
    LocaleFormatter(const LocaleFormatter&) = delete;
    LocaleFormatter& operator=(const LocaleFormatter&) = delete;

    std::u16string Format(const SYSTEMTIME& st, bool date, bool time) const
    {
        std::u16string text;
        if (date)
            text = m_locale ? InCodePage(DateFormat(), st, NumericDate(DateFormat(), st))
                            : Ascii(EnglishUsDate(st));
        if (time) {
            if (!text.empty())
                text += u' ';
            text += m_locale ? InCodePage(TimeFormat(), st, NumericTime(st)) : Ascii(EnglishUsTime(st));
        }
        return text;
    }

private:
    std::string DateFormat() const
    {
        std::string format = WithoutZone(nl_langinfo_l(D_FMT, m_locale));
        if (format.empty())
            format = "%m/%d/%Y";
        for (size_t at = format.find("%y"); at != std::string::npos; at = format.find("%y", at + 2))
            format[at + 1] = 'Y';
        return format;
    }

    std::string TimeFormat() const
    {
        std::string format = WithoutZone(nl_langinfo_l(T_FMT, m_locale));
        return format.empty() ? "%H:%M:%S" : format;
    }

    // The format without its time zone ("%Z", "%z") and the blank beside it.
    static std::string WithoutZone(std::string format)
    {
        for (const char* zone : {"%Z", "%z"}) {
            for (size_t at = format.find(zone); at != std::string::npos; at = format.find(zone)) {
                size_t from = at, to = at + 2;
                if (to < format.size() && format[to] == ' ')
                    ++to;
                else if (from > 0 && format[from - 1] == ' ')
                    --from;
                format.erase(from, to - from);
            }
        }
        return format;
    }

    // The locale's text, or `numeric` when the ANSI code page cannot hold it.
    std::u16string InCodePage(
        const std::string& format, const SYSTEMTIME& st, const std::string& numeric) const
    {
        std::u16string text = Strftime(format, st);
        if (text.empty() || !FitsAnsiCodePage(text))
            return Ascii(numeric);
        return text;
    }

    // The locale's own text, read in the locale's own character set.
    std::u16string Strftime(const std::string& format, const SYSTEMTIME& st) const
    {
        std::tm tm {};
        tm.tm_year = st.wYear - 1900;
        tm.tm_mon = st.wMonth - 1;
        tm.tm_mday = st.wDay;
        tm.tm_hour = st.wHour;
        tm.tm_min = st.wMinute;
        tm.tm_sec = st.wSecond;
        tm.tm_wday = st.wDayOfWeek;
        locale_t previous = uselocale(m_locale);
        std::u16string text;
        std::mbstate_t state {};
        const char* from = format.c_str();
        size_t length = mbsrtowcs(nullptr, &from, 0, &state);
        if (length != static_cast<size_t>(-1)) {
            std::wstring wide(length, L'\0');
            from = format.c_str();
            state = std::mbstate_t {};
            mbsrtowcs(wide.data(), &from, length, &state);
            wchar_t buffer[256];
            size_t written = wcsftime(buffer, sizeof buffer / sizeof buffer[0], wide.c_str(), &tm);
            for (size_t i = 0; i < written; ++i) {
                char32_t c = static_cast<char32_t>(buffer[i]);
                if (c >= 0x10000) {
                    text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                    text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                } else {
                    text.push_back(static_cast<char16_t>(c));
                }
            }
        }
        uselocale(previous);
        return text;
    }

    locale_t m_locale = static_cast<locale_t>(0);
};

bool FollowsUserLocale(LCID lcid)
{
    lcid &= 0xFFFF;
    return lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL;
}

} // namespace

HRESULT WINAPI VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut)
{
    if (!pbstrOut)
        return E_INVALIDARG;
    *pbstrOut = nullptr;
    SYSTEMTIME st;
    if (!kodrin::oleaut::DateToSystemTime(dateIn, st))
        return E_INVALIDARG;
    bool hasTime = st.wHour || st.wMinute || st.wSecond;
    // Day zero alone is a time of day; a midnight alone is a date.
    bool date = st.wYear != 1899 || st.wMonth != 12 || st.wDay != 30;
    bool time = hasTime || !date;
    if (dwFlags & VAR_DATEVALUEONLY) {
        date = true;
        time = false;
    } else if (dwFlags & VAR_TIMEVALUEONLY) {
        date = false;
        time = true;
    }
    LocaleFormatter formatter(FollowsUserLocale(lcid) ? UserTimeLocaleName() : "C");
    std::u16string text = formatter.Format(st, date, time);
    *pbstrOut = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pbstrOut ? S_OK : E_OUTOFMEMORY;
}
