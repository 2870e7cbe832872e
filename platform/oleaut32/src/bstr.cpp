// BSTR: UTF-16 text preceded by its length in bytes and followed by a NUL character.
//
// Each allocation is [4 bytes padding][4-byte byte length][text][2-byte NUL], so that the BSTR itself
// is 8-byte aligned and the length is in the four bytes right before it.
#include "oleauto.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHeader = 8;
// Keeps header + bytes + NUL within a DWORD-sized byte count.
constexpr UINT kMaxBytes = 0xFFFFFFFFu - 16;

DWORD* LengthField(BSTR bstr)
{
    return reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(bstr) - sizeof(DWORD));
}

BYTE* Block(BSTR bstr)
{
    return reinterpret_cast<BYTE*>(bstr) - kHeader;
}

// A BSTR of `bytes` bytes, zero-filled, or null when memory is short.
BSTR Allocate(UINT bytes)
{
    if (bytes > kMaxBytes)
        return nullptr;
    size_t total = kHeader + bytes + sizeof(OLECHAR);
    auto* block = static_cast<BYTE*>(std::calloc(1, total));
    if (!block)
        return nullptr;
    BSTR bstr = reinterpret_cast<BSTR>(block + kHeader);
    *LengthField(bstr) = bytes;
    return bstr;
}

UINT WideLength(const OLECHAR* s)
{
    UINT n = 0;
    while (s[n])
        ++n;
    return n;
}

} // namespace

BSTR WINAPI SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    return SysAllocStringLen(psz, WideLength(psz));
}

BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    if (ui > kMaxBytes / sizeof(OLECHAR))
        return nullptr;
    BSTR bstr = Allocate(ui * sizeof(OLECHAR));
    if (bstr && strIn)
        std::memcpy(bstr, strIn, ui * sizeof(OLECHAR));
    return bstr;
}

BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len)
{
    BSTR bstr = Allocate(len);
    if (bstr && psz)
        std::memcpy(bstr, psz, len);
    return bstr;
}

INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (!pbstr)
        return FALSE;
    // The new string is built before the old one goes: psz may point into it.
    BSTR fresh = SysAllocStringLen(nullptr, len);
    if (!fresh)
        return FALSE;
    const OLECHAR* from = psz ? psz : *pbstr;
    UINT count = psz ? len : (len < SysStringLen(*pbstr) ? len : SysStringLen(*pbstr));
    if (from && count)
        std::memcpy(fresh, from, count * sizeof(OLECHAR));
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!pbstr)
        return FALSE;
    if (!psz) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    return SysReAllocStringLen(pbstr, psz, WideLength(psz));
}

void WINAPI SysFreeString(BSTR bstrString)
{
    if (bstrString)
        std::free(Block(bstrString));
}

UINT WINAPI SysStringLen(BSTR pbstr)
{
    return pbstr ? *LengthField(pbstr) / sizeof(OLECHAR) : 0;
}

UINT WINAPI SysStringByteLen(BSTR bstr)
{
    return bstr ? *LengthField(bstr) : 0;
}
