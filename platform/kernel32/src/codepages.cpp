// Windows-1252 and UTF-8, to and from UTF-16; CP_ACP is whichever of them GetACP says.
#include "winbase.h"

#include "kodrin_cp1252.h"
#include "kodrin_host.h"
#include "kodrin_utf8.h"

#include <climits>
#include <cstring>

namespace {

// The code page a caller's identifier stands for; 0 for one we do not have.
UINT Resolved(UINT codePage)
{
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP)
        return GetACP();
    if (codePage == 1252 || codePage == CP_UTF8)
        return codePage;
    return 0;
}

bool IsSurrogateHigh(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsSurrogateLow(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Where a conversion goes: counted always, written while there is room. Nothing is allocated, so a
// conversion of any size costs no memory of its own.
template <typename Char> class Output {
public:
    Output(Char* out, int capacity)
        : m_out(out)
        , m_capacity(static_cast<size_t>(capacity))
    {
    }
    void push_back(Char c)
    {
        if (m_count < m_capacity)
            m_out[m_count] = c;
        ++m_count;
    }
    // Windows' rules: a zero-sized output asks for the size; an output too small for all of it is
    // filled and the call fails.
    int Finish() const;

private:
    Char* m_out;
    size_t m_capacity;
    size_t m_count = 0;
};

void AppendUtf16(char32_t code, Output<char16_t>& out)
{
    if (code >= 0x10000) {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(code));
    }
}

// Decodes UTF-8; an ill-formed sequence becomes U+FFFD, or fails the whole conversion when the
// caller asked for strictness.
bool DecodeUtf8(const unsigned char* s, size_t n, bool strict, Output<char16_t>& out)
{
    for (size_t i = 0; i < n;) {
        size_t used = 0;
        bool bad = false;
        char32_t code = kodrin::DecodeUtf8Sequence(s + i, n - i, used, &bad);
        if (bad && strict)
            return false;
        AppendUtf16(code, out);
        i += used;
    }
    return true;
}

void AppendUtf8(char32_t code, Output<char>& out)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// A lone surrogate becomes U+FFFD, or fails the conversion when the caller asked for strictness.
bool EncodeUtf8(const char16_t* s, size_t n, bool strict, Output<char>& out)
{
    for (size_t i = 0; i < n; ++i) {
        char32_t c = s[i];
        if (IsSurrogateHigh(c) && i + 1 < n && IsSurrogateLow(s[i + 1])) {
            AppendUtf8(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00), out);
            ++i;
        } else if (IsSurrogateHigh(c) || IsSurrogateLow(c)) {
            if (strict)
                return false;
            AppendUtf8(0xFFFD, out);
        } else {
            AppendUtf8(c, out);
        }
    }
    return true;
}

int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

template <typename Char> int Output<Char>::Finish() const
{
    if (m_count > static_cast<size_t>(INT_MAX))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (m_capacity == 0)
        return static_cast<int>(m_count);
    if (m_capacity < m_count)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int>(m_count);
}

} // namespace

extern "C" {

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
    LPWSTR lpWideCharStr, int cchWideChar)
{
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0
        || (cchWideChar && !lpWideCharStr))
        return Fail(ERROR_INVALID_PARAMETER);
    // -1 means a NUL-terminated string, and the NUL is converted with it.
    size_t length = cbMultiByte == -1 ? strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    const auto* bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);

    Output<char16_t> wide(lpWideCharStr, cchWideChar);
    UINT codePage = Resolved(CodePage);
    if (codePage == 1252) {
        if (dwFlags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS))
            return Fail(ERROR_INVALID_FLAGS);
        for (size_t i = 0; i < length; ++i)
            wide.push_back(kodrin::UnicodeOf1252(bytes[i]));
    } else if (codePage == CP_UTF8) {
        if (dwFlags & ~MB_ERR_INVALID_CHARS)
            return Fail(ERROR_INVALID_FLAGS);
        if (!DecodeUtf8(bytes, length, dwFlags & MB_ERR_INVALID_CHARS, wide))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return wide.Finish();
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
    LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0
        || (cbMultiByte && !lpMultiByteStr))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t length = cchWideChar == -1 ? static_cast<size_t>(lstrlenW(lpWideCharStr)) + 1
                                      : static_cast<size_t>(cchWideChar);

    Output<char> narrow(lpMultiByteStr, cbMultiByte);
    UINT codePage = Resolved(CodePage);
    if (codePage == 1252) {
        if (dwFlags
            & ~(WC_COMPOSITECHECK | WC_NO_BEST_FIT_CHARS | WC_DEFAULTCHAR | WC_DISCARDNS | WC_SEPCHARS))
            return Fail(ERROR_INVALID_FLAGS);
        char fallback = lpDefaultChar ? *lpDefaultChar : '?';
        bool usedDefault = false;
        for (size_t i = 0; i < length; ++i) {
            unsigned char byte;
            if (!kodrin::ByteOf1252(lpWideCharStr[i], byte)) {
                byte = static_cast<unsigned char>(fallback);
                usedDefault = true;
            }
            narrow.push_back(static_cast<char>(byte));
        }
        if (lpUsedDefaultChar)
            *lpUsedDefaultChar = usedDefault;
    } else if (codePage == CP_UTF8) {
        // UTF-8 has a character for everything; Windows refuses a default character for it.
        if (lpDefaultChar || lpUsedDefaultChar)
            return Fail(ERROR_INVALID_PARAMETER);
        if (dwFlags & ~WC_ERR_INVALID_CHARS)
            return Fail(ERROR_INVALID_FLAGS);
        if (!EncodeUtf8(lpWideCharStr, length, dwFlags & WC_ERR_INVALID_CHARS, narrow))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return narrow.Finish();
}

BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo)
{
    UINT codePage = Resolved(CodePage);
    if (!lpCPInfo || !codePage) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    memset(lpCPInfo, 0, sizeof *lpCPInfo);
    // Neither code page has lead bytes: UTF-8's sequences are no double-byte characters.
    lpCPInfo->MaxCharSize = codePage == CP_UTF8 ? 4 : 1;
    lpCPInfo->DefaultChar[0] = '?';
    return TRUE;
}

BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar)
{
    (void)TestChar;
    if (!Resolved(CodePage))
        SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar)
{
    return IsDBCSLeadByteEx(CP_ACP, TestChar);
}

} // extern "C"

namespace kodrin {

char32_t AnsiCharCode(UINT codePage, const char* text, size_t size, size_t* length)
{
    if (size == 0) {
        if (length)
            *length = 0;
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t used = 1;
    char32_t code = 0;
    if (Resolved(codePage) == CP_UTF8)
        code = kodrin::DecodeUtf8Sequence(bytes, size, used);
    else
        code = kodrin::UnicodeOf1252(bytes[0]);
    if (length)
        *length = used;
    return code;
}

size_t AnsiCharLength(UINT codePage, const char* text, size_t size)
{
    size_t length = 0;
    AnsiCharCode(codePage, text, size, &length);
    return length;
}

bool AnsiCharIncomplete(UINT codePage, const char* text, size_t size)
{
    if (size == 0 || Resolved(codePage) != CP_UTF8)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (bytes[0] < 0xC2 || bytes[0] > 0xF4)
        return false;
    size_t used = 0;
    bool bad = false;
    kodrin::DecodeUtf8Sequence(bytes, size, used, &bad);
    // Broken off only by the end of the bytes, not by one that could not follow.
    return bad && used == size;
}

size_t AnsiCharBefore(UINT codePage, const char* text, size_t offset)
{
    if (offset == 0)
        return 0;
    if (Resolved(codePage) != CP_UTF8)
        return offset - 1;
    // Every byte that is no continuation byte starts a character, so the characters before offset
    // are found from the last such byte within a character's length, or from the text's start.
    auto continuation = [&](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    size_t from = offset - 1;
    while (from > 0 && offset - from < 4 && continuation(from))
        --from;
    if (continuation(from) && from > 0)
        return offset - 1; // four continuation bytes: the last one stands alone
    // Only the bytes before offset are read; a character they cut short still starts where it did.
    size_t start = from;
    for (size_t at = from; at < offset;) {
        start = at;
        at += AnsiCharLength(codePage, text + at, offset - at);
    }
    return start;
}

} // namespace kodrin
