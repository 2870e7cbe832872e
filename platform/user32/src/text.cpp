// Character helpers of the Windows-1252 code page, and wsprintf.
#include "window.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace user32 {

namespace {

unsigned char Upper(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    }
    return c;
}

unsigned char Lower(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    }
    return c;
}

bool Alpha(unsigned char c)
{
    return Upper(c) != c || Lower(c) != c || c == 0xDF || c == 0xAA || c == 0xBA || c == 0x83;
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
                // A wide string: each unit below 256 as its byte.
                std::string narrow;
                for (const WCHAR* w = reinterpret_cast<const WCHAR*>(s); w && *w; ++w)
                    narrow += *w < 256 ? static_cast<char>(*w) : '?';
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
        return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(Upper(static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(s)))));
    for (char* p = s; *p; ++p)
        *p = static_cast<char>(Upper(static_cast<unsigned char>(*p)));
    return s;
}

LPSTR WINAPI CharLowerA(LPSTR s)
{
    if (IS_INTRESOURCE(s))
        return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(Lower(static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(s)))));
    for (char* p = s; *p; ++p)
        *p = static_cast<char>(Lower(static_cast<unsigned char>(*p)));
    return s;
}

DWORD WINAPI CharUpperBuffA(LPSTR s, DWORD n)
{
    for (DWORD i = 0; s && i < n; ++i)
        s[i] = static_cast<char>(Upper(static_cast<unsigned char>(s[i])));
    return s ? n : 0;
}

DWORD WINAPI CharLowerBuffA(LPSTR s, DWORD n)
{
    for (DWORD i = 0; s && i < n; ++i)
        s[i] = static_cast<char>(Lower(static_cast<unsigned char>(s[i])));
    return s ? n : 0;
}

LPSTR WINAPI CharNextA(LPCSTR s)
{
    return const_cast<LPSTR>(*s ? s + 1 : s);
}

LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR current)
{
    return const_cast<LPSTR>(current > start ? current - 1 : start);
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
    return Upper(u) != u || u == 0xDF;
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
