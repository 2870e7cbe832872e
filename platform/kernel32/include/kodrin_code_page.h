// Which ANSI code page the user's locale asks for. Windows takes it from the system locale; here it
// follows the user's locale as POSIX resolves LC_CTYPE (LC_ALL, then LC_CTYPE, then LANG): a UTF-8
// locale gives 65001, every other one (C, POSIX, the Latin-1 locales) 1252. KODRIN_CODEPAGE set to
// 65001 or 1252 forces either. GetACP answers by this rule; a program that maps no module (the
// command-line outline) asks it directly.
#pragma once

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace kodrin {

// What the rule reads, in this order; LOCPATH says where the locales are.
inline constexpr const char* kCodePageVariables[]
    = {"KODRIN_CODEPAGE", "LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"};
inline constexpr size_t kCodePageVariableCount = sizeof kCodePageVariables / sizeof kCodePageVariables[0];

// Whether a locale name's character set part (after "." and before "@") is UTF-8, in any of the
// spellings the C library accepts ("de_DE.UTF-8", "ja_JP.utf8@cjk").
inline bool NamesUtf8Locale(const char* name)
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

inline unsigned CodePageOfLocale(const char* name)
{
    if (strcmp(name, "C") == 0 || strcmp(name, "POSIX") == 0)
        return 1252;
    if (locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) {
        bool utf8 = strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
        freelocale(locale);
        return utf8 ? 65001 : 1252;
    }
    // A locale that is not installed still says its character set in its name.
    return NamesUtf8Locale(name) ? 65001 : 1252;
}

// The code page for the values of kCodePageVariables (null for one that is not set).
inline unsigned AnsiCodePageFor(const char* const (&values)[kCodePageVariableCount])
{
    if (const char* forced = values[0]) {
        if (strcmp(forced, "65001") == 0)
            return 65001;
        if (strcmp(forced, "1252") == 0)
            return 1252;
    }
    for (size_t i = 1; i <= 3; ++i) {
        if (values[i] && *values[i])
            return CodePageOfLocale(values[i]);
    }
    return 1252;
}

// The same, for the environment as it is now.
inline unsigned AnsiCodePageOfEnvironment()
{
    const char* values[kCodePageVariableCount];
    for (size_t i = 0; i < kCodePageVariableCount; ++i)
        values[i] = std::getenv(kCodePageVariables[i]);
    return AnsiCodePageFor(values);
}

} // namespace kodrin
