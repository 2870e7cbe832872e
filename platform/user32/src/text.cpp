// Character helpers of the ANSI code page, and wsprintf. In Windows-1252 every byte is a character
// and the Latin-1 letters have cases; in UTF-8 only ASCII has, since a byte above 0x7F is part of a
// character, and the Char functions step over whole characters.
#include "window.h"

#include "kodrin_host.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace user32 {

namespace {

bool Latin()
{
    return GetACP() == 1252;
}

unsigned char Upper(unsigned char c, bool latin = Latin())
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (!latin)
        return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    }
    return c;
}

unsigned char Lower(unsigned char c, bool latin = Latin())
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (!latin)
        return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    }
    return c;
}

bool Alpha(unsigned char c)
{
    bool latin = Latin();
    return Upper(c, latin) != c || Lower(c, latin) != c
        || (latin && (c == 0xDF || c == 0xAA || c == 0xBA || c == 0x83));
}

// Formats as wsprintf does: its integer conversions take 32-bit values ("l" changes nothing), "%s"
// takes a string, "%c" a character; at most 1024 bytes are written.
int Format(char* out, const char* format, va_list args)
{
    std::string result;
    const size_t limit = 1023;
    for (const char* p = format; *p && result.size() < limit; ++p) {
        if (*p != '%') {
            result += *p;
            continue;
        }
        const char* start = p++;
        std::string conversion = "%";
        while (*p == '-' || *p == '#' || *p == '0' || *p == ' ' || *p == '+')
            conversion += *p++;
        while (*p >= '0' && *p <= '9')
            conversion += *p++;
        if (*p == '.') {
            conversion += *p++;
            while (*p >= '0' && *p <= '9')
                conversion += *p++;
        }
        bool wide = false;
        if (*p == 'l' || *p == 'h')
            ++p;
        else if (*p == 'w') {
            wide = true;
            ++p;
        }
        char buffer[1100];
        buffer[0] = 0;
        switch (*p) {
        case 'd':
        case 'i':
            snprintf(buffer, sizeof buffer, (conversion + "d").c_str(), va_arg(args, int));
            break;
        case 'u':
        case 'x':
        case 'X':
            snprintf(buffer, sizeof buffer, (conversion + *p).c_str(), va_arg(args, unsigned int));
            break;
        case 'c':
            snprintf(buffer, sizeof buffer, (conversion + "c").c_str(), va_arg(args, int));
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            if (wide) {
                // A wide string, in the ANSI code page.
                std::string narrow;
                const WCHAR* w = reinterpret_cast<const WCHAR*>(s);
                if (w && *w) {
                    int bytes = WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
                    narrow.resize(static_cast<size_t>(bytes > 0 ? bytes : 1));
                    WideCharToMultiByte(CP_ACP, 0, w, -1, narrow.data(), bytes, nullptr, nullptr);
                }
                snprintf(buffer, sizeof buffer, (conversion + "s").c_str(), narrow.c_str());
            } else {
                snprintf(buffer, sizeof buffer, (conversion + "s").c_str(), s ? s : "(null)");
            }
            break;
        }
        case '%':
            buffer[0] = '%';
            buffer[1] = 0;
            break;
        case 0:
            --p;
            break;
        default:
            result.append(start, static_cast<size_t>(p - start + 1));
            continue;
        }
        result += buffer;
    }
    if (result.size() > limit)
        result.resize(limit);
    memcpy(out, result.c_str(), result.size() + 1);
    return static_cast<int>(result.size());
}

} // namespace

} // namespace user32

using namespace user32;

extern "C" {

LPSTR WINAPI CharUpperA(LPSTR s)
{
    if (IS_INTRESOURCE(s))
        return reinterpret_cast<LPSTR>(
            static_cast<ULONG_PTR>(Upper(static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(s)))));
    bool latin = Latin();
    for (char* p = s; *p; ++p)
        *p = static_cast<char>(Upper(static_cast<unsigned char>(*p), latin));
    return s;
}

LPSTR WINAPI CharLowerA(LPSTR s)
{
    if (IS_INTRESOURCE(s))
        return reinterpret_cast<LPSTR>(
            static_cast<ULONG_PTR>(Lower(static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(s)))));
    bool latin = Latin();
    for (char* p = s; *p; ++p)
        *p = static_cast<char>(Lower(static_cast<unsigned char>(*p), latin));
    return s;
}

DWORD WINAPI CharUpperBuffA(LPSTR s, DWORD n)
{
    bool latin = Latin();
    for (DWORD i = 0; s && i < n; ++i)
        s[i] = static_cast<char>(Upper(static_cast<unsigned char>(s[i]), latin));
    return s ? n : 0;
}

DWORD WINAPI CharLowerBuffA(LPSTR s, DWORD n)
{
    bool latin = Latin();
    for (DWORD i = 0; s && i < n; ++i)
        s[i] = static_cast<char>(Lower(static_cast<unsigned char>(s[i]), latin));
    return s ? n : 0;
}

LPSTR WINAPI CharNextExA(WORD CodePage, LPCSTR lpCurrentChar, DWORD dwFlags)
{
    (void)dwFlags;
    if (!lpCurrentChar || !*lpCurrentChar)
        return const_cast<LPSTR>(lpCurrentChar);
    // No character is longer than four bytes, and none goes on past the terminating NUL.
    size_t available = strnlen(lpCurrentChar, 4);
    return const_cast<LPSTR>(lpCurrentChar + kodrin::AnsiCharLength(CodePage, lpCurrentChar, available));
}

LPSTR WINAPI CharPrevExA(WORD CodePage, LPCSTR lpStart, LPCSTR lpCurrentChar, DWORD dwFlags)
{
    (void)dwFlags;
    if (!lpStart || !lpCurrentChar || lpCurrentChar <= lpStart)
        return const_cast<LPSTR>(lpStart);
    size_t offset = static_cast<size_t>(lpCurrentChar - lpStart);
    return const_cast<LPSTR>(lpStart + kodrin::AnsiCharBefore(CodePage, lpStart, offset));
}

LPSTR WINAPI CharNextA(LPCSTR s)
{
    return CharNextExA(CP_ACP, s, 0);
}

LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR current)
{
    return CharPrevExA(CP_ACP, start, current, 0);
}

BOOL WINAPI IsCharAlphaA(CHAR c)
{
    return Alpha(static_cast<unsigned char>(c));
}

BOOL WINAPI IsCharAlphaNumericA(CHAR c)
{
    return Alpha(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9');
}

BOOL WINAPI IsCharUpperA(CHAR c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return Lower(u) != u;
}

BOOL WINAPI IsCharLowerA(CHAR c)
{
    unsigned char u = static_cast<unsigned char>(c);
    bool latin = Latin();
    return Upper(u, latin) != u || (latin && u == 0xDF);
}

int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list args)
{
    if (!buffer || !format)
        return 0;
    va_list copy;
    va_copy(copy, args);
    int n = Format(buffer, format, copy);
    va_end(copy);
    return n;
}

int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    int n = wvsprintfA(buffer, format, args);
    va_end(args);
    return n;
}

} // extern "C"
