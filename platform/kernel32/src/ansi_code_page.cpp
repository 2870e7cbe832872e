// Which code page CP_ACP is. Windows takes it from the system locale; here it follows the user's
// locale as POSIX resolves LC_CTYPE: a UTF-8 locale gives 65001, every other one (C, POSIX, the
// Latin-1 locales) 1252. KODRIN_CODEPAGE set to 65001 or 1252 forces either.
#include "windows.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace {

const char* const kVariables[] = {"KODRIN_CODEPAGE", "LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"};
constexpr size_t kVariableCount = sizeof kVariables / sizeof kVariables[0];

UINT ForcedCodePage(const char* value)
{
    if (!value)
        return 0;
    if (strcmp(value, "65001") == 0)
        return CP_UTF8;
    if (strcmp(value, "1252") == 0)
        return 1252;
    return 0;
}

// Whether a locale name's character set part (after "." and before "@") is UTF-8, in any of the
// spellings the C library accepts ("de_DE.UTF-8", "ja_JP.utf8@cjk").
bool NamesUtf8Locale(const char* name)
{
    const char* dot = strchr(name, '.');
    if (!dot)
        return false;
    std::string folded;
    for (const char* p = dot + 1; *p && *p != '@'; ++p) {
        if (*p != '-' && *p != '_')
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return folded == "utf8";
}

UINT CodePageOfLocale(const char* name)
{
    if (strcmp(name, "C") == 0 || strcmp(name, "POSIX") == 0)
        return 1252;
    if (locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) {
        bool utf8 = strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
        freelocale(locale);
        return utf8 ? CP_UTF8 : 1252;
    }
    // A locale that is not installed still says its character set in its name.
    return NamesUtf8Locale(name) ? CP_UTF8 : 1252;
}

UINT ResolveAnsiCodePage(const char* const (&values)[kVariableCount])
{
    if (UINT forced = ForcedCodePage(values[0]))
        return forced;
    for (size_t i = 1; i <= 3; ++i) {
        if (values[i] && *values[i])
            return CodePageOfLocale(values[i]);
    }
    return 1252;
}

// The environment is read on every call, so that a program (or a test) that changes its locale
// variables is followed; the locale is opened again only when they changed.
struct CachedCodePage {
    bool valid = false;
    bool present[kVariableCount] = {};
    std::string values[kVariableCount];
    UINT codePage = 1252;

    bool Matches(const char* const (&now)[kVariableCount]) const
    {
        if (!valid)
            return false;
        for (size_t i = 0; i < kVariableCount; ++i) {
            if (present[i] != (now[i] != nullptr) || (now[i] && values[i] != now[i]))
                return false;
        }
        return true;
    }
};

} // namespace

extern "C" UINT WINAPI GetACP(void)
{
    thread_local CachedCodePage cache;
    const char* now[kVariableCount];
    for (size_t i = 0; i < kVariableCount; ++i)
        now[i] = std::getenv(kVariables[i]);
    if (cache.Matches(now))
        return cache.codePage;
    cache.codePage = ResolveAnsiCodePage(now);
    for (size_t i = 0; i < kVariableCount; ++i) {
        cache.present[i] = now[i] != nullptr;
        cache.values[i] = now[i] ? now[i] : "";
    }
    cache.valid = true;
    return cache.codePage;
}
