// lstr* functions, the environment and debug output.
#include "windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Upper to lower case in Windows-1252: ASCII, the Latin-1 letters, and the four pairs of 0x80-0x9F.
// In UTF-8 only ASCII folds: the other bytes are parts of characters, never letters alone.
unsigned char Fold(unsigned char c, bool latin)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 0x20);
    if (!latin)
        return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Windows compares words as a dictionary would: letters first without regard to case, and only
// when that ties, lower case before upper case. A null string sorts before every other.
int Compare(LPCSTR a, LPCSTR b, bool ignoreCase)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    const bool latin = GetACP() == 1252;
    int caseTie = 0;
    for (;; ++x, ++y) {
        unsigned char fx = Fold(*x, latin), fy = Fold(*y, latin);
        if (fx != fy)
            return Sign(fx - fy);
        if (!*x)
            return ignoreCase ? 0 : caseTie;
        if (!caseTie && *x != *y)
            caseTie = *x == fx ? -1 : 1;
    }
}

} // namespace

extern "C" {

int WINAPI lstrlenA(LPCSTR s)
{
    return s ? static_cast<int>(strlen(s)) : 0;
}

int WINAPI lstrlenW(LPCWSTR s)
{
    if (!s)
        return 0;
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

int WINAPI lstrcmpA(LPCSTR a, LPCSTR b)
{
    return Compare(a, b, false);
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b)
{
    return Compare(a, b, true);
}

LPSTR WINAPI lstrcpyA(LPSTR dst, LPCSTR src)
{
    if (!dst || !src)
        return nullptr;
    return strcpy(dst, src);
}

LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int n)
{
    if (!dst || !src || n <= 0)
        return dst;
    int i = 0;
    for (; i < n - 1 && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = '\0';
    return dst;
}

LPSTR WINAPI lstrcatA(LPSTR dst, LPCSTR src)
{
    if (!dst || !src)
        return nullptr;
    return strcat(dst, src);
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize)
{
    const char* value = lpName ? getenv(lpName) : nullptr;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    size_t length = strlen(value);
    if (!lpBuffer || nSize <= length)
        return static_cast<DWORD>(length + 1);
    memcpy(lpBuffer, value, length + 1);
    return static_cast<DWORD>(length);
}

BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue)
{
    if (!lpName || !*lpName || strchr(lpName, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int result = lpValue ? setenv(lpName, lpValue, 1) : unsetenv(lpName);
    if (result != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
    // There is no debugger to listen; KODRIN_DEBUG_OUTPUT sends the text to stderr instead.
    const char* wanted = getenv("KODRIN_DEBUG_OUTPUT");
    if (!lpOutputString || !wanted || !*wanted)
        return;
    fputs(lpOutputString, stderr);
    fflush(stderr);
}

} // extern "C"
