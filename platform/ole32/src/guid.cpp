// GUIDs as registry text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include "guid_text.h"

#include "objbase.h"

#include <cstring>

namespace {

constexpr char16_t kHex[] = u"0123456789ABCDEF";

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads 2 * bytes hex digits as one big-endian number.
bool ReadHex(const char16_t*& p, int digits, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int v = HexValue(p[i]);
        if (v < 0)
            return false;
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    p += digits;
    return true;
}

bool Expect(const char16_t*& p, char16_t c)
{
    if (*p != c)
        return false;
    ++p;
    return true;
}

void WriteHex(char16_t*& out, uint32_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i)
        *out++ = kHex[(value >> (i * 4)) & 0xF];
}

} // namespace

namespace kodrin::com {

void FormatGuid(const GUID& guid, char16_t out[kGuidTextChars])
{
    char16_t* p = out;
    *p++ = u'{';
    WriteHex(p, guid.Data1, 8);
    *p++ = u'-';
    WriteHex(p, guid.Data2, 4);
    *p++ = u'-';
    WriteHex(p, guid.Data3, 4);
    *p++ = u'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            *p++ = u'-';
        WriteHex(p, guid.Data4[i], 2);
    }
    *p++ = u'}';
    *p = 0;
}

bool ParseGuid(const char16_t* text, GUID& guid)
{
    const char16_t* p = text;
    uint32_t v = 0;
    GUID g {};
    if (!Expect(p, u'{') || !ReadHex(p, 8, v))
        return false;
    g.Data1 = v;
    if (!Expect(p, u'-') || !ReadHex(p, 4, v))
        return false;
    g.Data2 = static_cast<WORD>(v);
    if (!Expect(p, u'-') || !ReadHex(p, 4, v))
        return false;
    g.Data3 = static_cast<WORD>(v);
    if (!Expect(p, u'-'))
        return false;
    for (int i = 0; i < 8; ++i) {
        if (i == 2 && !Expect(p, u'-'))
            return false;
        if (!ReadHex(p, 2, v))
            return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    if (!Expect(p, u'}') || *p != 0)
        return false;
    guid = g;
    return true;
}

std::string GuidToAnsi(const GUID& guid)
{
    char16_t wide[kGuidTextChars];
    FormatGuid(guid, wide);
    return std::string(wide, wide + kGuidTextChars - 1);
}

} // namespace kodrin::com

using kodrin::com::kGuidTextChars;

int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    if (!lpsz || cchMax < kGuidTextChars)
        return 0;
    kodrin::com::FormatGuid(rguid, lpsz);
    return kGuidTextChars;
}

HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz)
{
    if (!lplpsz)
        return E_INVALIDARG;
    auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc(kGuidTextChars * sizeof(OLECHAR)));
    *lplpsz = text;
    if (!text)
        return E_OUTOFMEMORY;
    kodrin::com::FormatGuid(rclsid, text);
    return S_OK;
}

HRESULT WINAPI StringFromIID(REFIID riid, LPOLESTR* lplpsz)
{
    return StringFromCLSID(riid, lplpsz);
}

HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid)
{
    if (!lpiid)
        return E_INVALIDARG;
    if (!lpsz) {
        *lpiid = GUID_NULL;
        return S_OK;
    }
    if (!kodrin::com::ParseGuid(lpsz, *lpiid))
        return CO_E_IIDSTRING;
    return S_OK;
}
