// VarBstrFromDate: a date as the user's locale writes it.
//
// In the C locale, and wherever the user's locale is not installed or is English (United States), the
// text is that of English-US Windows: "12/22/2026", "4:05:09 AM". Other installed locales give their
// own date and time forms, with the year in four digits as Windows writes short dates.
#include "dates.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// Text in a locale's own encoding, as UTF-16: UTF-8 decoded, any other encoding taken byte by byte.
std::u16string Widen(const std::string& text, bool utf8)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!utf8 || c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = c & (0x3F >> extra);
        size_t j = i + 1;
        for (; j < text.size() && j <= i + static_cast<size_t>(extra); ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        i = j;
        if (extra == 0)
            cp = 0xFFFD;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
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
        std::string text;
        if (date)
            text = m_locale ? Strftime(DateFormat(), st) : EnglishUsDate(st);
        if (time) {
            if (!text.empty())
                text += ' ';
            text += m_locale ? Strftime(TimeFormat(), st) : EnglishUsTime(st);
        }
        bool utf8 = m_locale && std::strcmp(nl_langinfo_l(CODESET, m_locale), "UTF-8") == 0;
        return Widen(text, utf8);
    }

private:
    std::string DateFormat() const
    {
        std::string format = nl_langinfo_l(D_FMT, m_locale);
        if (format.empty())
            format = "%m/%d/%Y";
        for (size_t at = format.find("%y"); at != std::string::npos; at = format.find("%y", at + 2))
            format[at + 1] = 'Y';
        return format;
    }

    std::string TimeFormat() const
    {
        std::string format = nl_langinfo_l(T_FMT, m_locale);
        return format.empty() ? "%H:%M:%S" : format;
    }

    std::string Strftime(const std::string& format, const SYSTEMTIME& st) const
    {
        std::tm tm{};
        tm.tm_year = st.wYear - 1900;
        tm.tm_mon = st.wMonth - 1;
        tm.tm_mday = st.wDay;
        tm.tm_hour = st.wHour;
        tm.tm_min = st.wMinute;
        tm.tm_sec = st.wSecond;
        tm.tm_wday = st.wDayOfWeek;
        char buffer[256];
        size_t n = strftime_l(buffer, sizeof buffer, format.c_str(), &tm, m_locale);
        return std::string(buffer, n);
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
