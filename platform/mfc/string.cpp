// CString: storage, sharing and the edits.
#include "afx.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The one empty string every CString starts from; never written and never freed.
struct {
    // The header must sit directly before the text, because data() has to land on text from the
    // header's address. The count of -1 is the same value a locked buffer carries, so code that
    // cares about the difference also compares the pointer with NilData().
    CStringData header;
    TCHAR text[4];
} g_nilString = {{-1, 0, 0}, {0, 0, 0, 0}};

CStringData* NilData()
{
    return &g_nilString.header;
}

// A null pointer counts as length 0, which lets callers treat null as an empty string. The strnlen
// bound keeps the result within int.
int SafeLength(LPCTSTR lpsz)
{
    return lpsz ? static_cast<int>(strnlen(lpsz, INT_MAX)) : 0;
}

// The range from '\t' to '\r' covers codes 9 to 13. The test ignores the locale, so bytes from 128
// up never count as white.
bool IsWhite(unsigned char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

unsigned char FoldAscii(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? ch + ('a' - 'A') : ch;
}

// Orders by unsigned bytes, then by length when one string is a prefix of the other: "ab" against
// "abc" matches over n = 2 and gives -1. Lengths are explicit, so embedded NULs take part. With n
// = 0 memcmp is skipped, since either pointer may then be null.
int CompareBytes(LPCTSTR a, int nA, LPCTSTR b, int nB)
{
    int n = nA < nB ? nA : nB;
    if (int result = n ? memcmp(a, b, static_cast<size_t>(n)) : 0)
        return result;
    return nA < nB ? -1 : (nA > nB ? 1 : 0);
}

// Folds to lower case before comparing, which affects the order as well as equality: "Z" against
// "_" compares 122 with 95 and gives 1, whereas CompareBytes sees 90 against 95 and gives a
// negative result.
int CompareBytesNoCase(LPCTSTR a, int nA, LPCTSTR b, int nB)
{
    int n = nA < nB ? nA : nB;
    for (int i = 0; i < n; i++) {
        unsigned char ca = FoldAscii(static_cast<unsigned char>(a[i]));
        unsigned char cb = FoldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return nA < nB ? -1 : (nA > nB ? 1 : 0);
}

// A set of bytes, for the FindOneOf/Span/Trim family.
struct ByteSet {
    // One bit per byte value, 32 * 8 = 256 in all. For '0', code 48, the byte is 48 >> 3 = 6 and
    // the bit is 48 & 7 = 0. The loop stops at the terminator, so NUL is never a member; a null
    // list gives an empty set.
    explicit ByteSet(LPCTSTR chars)
    {
        memset(bits, 0, sizeof bits);
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(chars ? chars : ""); *p; p++)
            bits[*p >> 3] |= static_cast<unsigned char>(1u << (*p & 7));
    }
    bool Has(TCHAR ch) const
    {
        // TCHAR may be signed; without the cast a byte above 127 would give a negative index.
        unsigned char c = static_cast<unsigned char>(ch);
        return bits[c >> 3] & (1u << (c & 7));
    }
    unsigned char bits[32];
};

// Both arguments must be non-negative. The test subtracts before adding, so the sum is never
// formed when it would pass INT_MAX.
int CheckedSum(int a, int b)
{
    if (b > INT_MAX - a)
        AfxThrowMemoryException();
    return a + b;
}

} // namespace

// ---- Storage ---------------------------------------------------------------------------------------

void CString::Init()
{
    m_pchData = NilData()->data();
}

CString::CString()
{
    Init();
}

// Copying shares the source's buffer and raises its count; the text is duplicated later, when one
// of the holders is about to change it.
CString::CString(const CString& stringSrc)
{
    CStringData* src = stringSrc.GetData();
    if (src->nRefs >= 0) {
        InterlockedIncrement(&src->nRefs);
        m_pchData = stringSrc.m_pchData;
        return;
    }
    // Locked (or the empty string): copy the text.
    Init();
    AssignCopy(src->nDataLength, stringSrc.m_pchData);
}

// Takes over the source's reference without touching the count, then points the source at the
// empty string so that its destructor releases nothing.
CString::CString(CString&& stringSrc) noexcept
{
    if (stringSrc.GetData()->nRefs < 0) {
        // A locked buffer stays with its owner.
        Init();
        if (stringSrc.GetData() != NilData())
            AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
        return;
    }
    m_pchData = stringSrc.m_pchData;
    stringSrc.Init();
}

CString::CString(TCHAR ch, int nRepeat)
{
    Init();
    if (nRepeat <= 0)
        return;
    // AllocBuffer already sets the length and the terminator, so filling the nRepeat bytes
    // completes the string.
    AllocBuffer(nRepeat);
    memset(m_pchData, ch, static_cast<size_t>(nRepeat));
}

CString::CString(LPCSTR lpsz)
{
    Init();
    // A pointer whose value fits in 16 bits is a resource number made with MAKEINTRESOURCE, not an
    // address. It must be caught before SafeLength would read from it.
    if (lpsz && IS_INTRESOURCE(lpsz)) {
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(lpsz)));
        return;
    }
    AssignCopy(SafeLength(lpsz), lpsz);
}

// Takes nLength bytes as they are, embedded NULs included, so the caller must have that many
// readable. Null or a non-positive length leaves the string empty.
CString::CString(LPCSTR lpch, int nLength)
{
    Init();
    if (lpch && nLength > 0)
        AssignCopy(nLength, lpch);
}

CString::CString(const unsigned char* psz)
    : CString(reinterpret_cast<LPCSTR>(psz))
{
}

CString::CString(LPCWSTR lpsz)
{
    Init();
    int n = 0;
    if (lpsz)
        while (lpsz[n] && n < INT_MAX)
            n++;
    AssignWide(lpsz, n);
}

CString::CString(LPCWSTR lpch, int nLength)
{
    Init();
    AssignWide(lpch, nLength);
}

CString::~CString()
{
    Release();
}

// Makes a buffer with count 1 whose length and capacity are both nLen. Apart from the terminator
// the text is uninitialised, so the caller has to fill it or set a shorter length. m_pchData is
// simply overwritten, which is why the old buffer must already be released or held elsewhere.
void CString::AllocBuffer(int nLen)
{
    // Callers have released the old buffer.
    if (nLen <= 0) {
        Init();
        return;
    }
    // The extra byte is for the terminator; nAllocLength leaves it out, so a capacity of 10 means
    // 10 characters plus NUL.
    size_t bytes = sizeof(CStringData) + static_cast<size_t>(nLen) + 1;
    auto* data = static_cast<CStringData*>(malloc(bytes));
    if (!data)
        AfxThrowMemoryException();
    data->nRefs = 1;
    data->nDataLength = nLen;
    data->nAllocLength = nLen;
    data->data()[nLen] = '\0';
    m_pchData = data->data();
}

// Drops one reference and frees the buffer with the last one. A locked buffer has a single owner
// and no real count, so it is freed directly. The empty string is static storage and must be
// turned away before either test.
void CString::Release(CStringData* pData)
{
    if (pData == NilData())
        return;
    if (pData->nRefs < 0 || InterlockedDecrement(&pData->nRefs) <= 0)
        free(pData);
}

void CString::Release()
{
    Release(GetData());
    Init();
}

// Afterwards an unlocked string points at the shared empty string and has no capacity left, while
// a locked one keeps its address and capacity.
void CString::Empty()
{
    if (GetData()->nRefs < 0 && GetData() != NilData()) {
        // A locked buffer stays; only the text goes.
        SetLengthUnchecked(0);
        return;
    }
    Release();
}

// Must run before any in-place change, or the other holders of a shared buffer would see it. A
// count of 1 or a lock needs no copy. The empty string passes this test as well, so callers must
// have no byte to write when the length is 0.
void CString::CopyBeforeWrite()
{
    CStringData* data = GetData();
    if (data->nRefs <= 1)
        return;
    Init();
    AllocBuffer(data->nDataLength);
    // The copy is made before this string's reference is given up, because another holder could
    // otherwise let the source go first.
    memcpy(m_pchData, data->data(), static_cast<size_t>(data->nDataLength) + 1);
    Release(data);
}

// Provides room for nLen characters in an unshared buffer but does not keep the old text when it
// has to replace it. PrepareAppend is the variant that preserves the contents. The length is not
// settled here either; callers follow with SetLengthUnchecked.
void CString::AllocBeforeWrite(int nLen)
{
    CStringData* data = GetData();
    if (data != NilData() && data->nRefs <= 1 && nLen <= data->nAllocLength)
        return;
    bool locked = data->nRefs < 0 && data != NilData();
    Release();
    AllocBuffer(nLen);
    // The lock carries over to the larger buffer, but the address changes, so a pointer obtained
    // from LockBuffer earlier no longer applies.
    if (locked && nLen > 0)
        GetData()->nRefs = -1;
}

// Sets length and terminator together so that the two agree. The caller guarantees that the buffer
// is unshared and nLength is within its capacity. For the shared empty string the call does
// nothing, as that storage must not be written.
void CString::SetLengthUnchecked(int nLength)
{
    if (GetData() == NilData())
        return;
    GetData()->nDataLength = nLength;
    m_pchData[nLength] = '\0';
}

void CString::AssignCopy(int nSrcLen, LPCTSTR lpszSrcData)
{
    if (nSrcLen <= 0) {
        Empty();
        return;
    }
    // The source may lie inside this very buffer (s = s.Mid(...) done by hand).
    if (lpszSrcData >= m_pchData && lpszSrcData <= m_pchData + GetLength()) {
        // Copying first also avoids a memcpy between overlapping ranges. The copy has its own
        // buffer, so the assignment below cannot come back to this branch.
        CString copy(lpszSrcData, nSrcLen);
        *this = copy;
        return;
    }
    AllocBeforeWrite(nSrcLen);
    memcpy(m_pchData, lpszSrcData, static_cast<size_t>(nSrcLen));
    SetLengthUnchecked(nSrcLen);
}

void CString::AssignWide(LPCWSTR lpsz, int nLength)
{
    if (!lpsz || nLength <= 0) {
        Empty();
        return;
    }
    // The first call, with no output buffer, returns the size in bytes, which can exceed nLength
    // in a multibyte code page. As the input length is explicit, no terminator is counted.
    int needed = WideCharToMultiByte(CP_ACP, 0, lpsz, nLength, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        Empty();
        return;
    }
    AllocBeforeWrite(needed);
    int written = WideCharToMultiByte(CP_ACP, 0, lpsz, nLength, m_pchData, needed, nullptr, nullptr);
    SetLengthUnchecked(written > 0 ? written : 0);
}

// Returns a buffer of nLength characters for the caller to fill completely; the previous text is
// not preserved.
LPTSTR CString::PrepareOverwriteSlow(int nLength)
{
    if (nLength <= 0) {
        // An owned buffer stays for the next fill.
        if (GetData() != NilData() && GetData()->nRefs <= 1)
            SetLengthUnchecked(0);
        else
            Release();
        // This may be the shared empty string's text, so nothing may be written through the
        // pointer.
        return m_pchData;
    }
    AllocBeforeWrite(nLength);
    SetLengthUnchecked(nLength);
    return m_pchData;
}

// Extends the string by nExtra and returns the address of the first new character. The length is
// already raised on return, so the caller must fill exactly those bytes. The old text stays in
// front of them.
LPTSTR CString::PrepareAppend(int nExtra)
{
    int oldLength = GetLength();
    if (nExtra <= 0)
        return m_pchData + oldLength;
    int newLength = CheckedSum(oldLength, nExtra);
    CStringData* data = GetData();
    // A locked buffer takes this path too: realloc carries the header along, so its count stays
    // -1, though the address can change.
    if (data != NilData() && data->nRefs <= 1) {
        if (newLength > data->nAllocLength) {
            // Grow by half again, so that a string built piece by piece is copied O(log n) times;
            // realloc can often move a large block without copying it at all.
            int capacity = data->nAllocLength + data->nAllocLength / 2;
            // With a capacity of 10, a new length of 11 gives 15, while a new length of 40 is more
            // than 15 and is used as it is.
            if (capacity < newLength || capacity > INT_MAX - 64)
                capacity = newLength;
            auto* grown = static_cast<CStringData*>(
                realloc(data, sizeof(CStringData) + static_cast<size_t>(capacity) + 1));
            // When realloc fails the old block remains valid and m_pchData still points to it, so
            // the string is unchanged when the exception leaves.
            if (!grown)
                AfxThrowMemoryException();
            grown->nAllocLength = capacity;
            m_pchData = grown->data();
        }
    } else {
        // Shared or empty: a buffer of our own, of just the size needed.
        Init();
        AllocBuffer(newLength);
        memcpy(m_pchData, data->data(), static_cast<size_t>(oldLength));
        // Released after the memcpy, since this may be the last reference. For the empty string
        // the call has no effect.
        Release(data);
    }
    SetLengthUnchecked(newLength);
    return m_pchData + oldLength;
}

// ---- Assignment and concatenation ------------------------------------------------------------------

CString& CString::operator=(const CString& stringSrc)
{
    // Equal pointers mean self-assignment or two strings that already share a buffer; either way
    // there is nothing to do.
    if (m_pchData == stringSrc.m_pchData)
        return *this;
    CStringData* src = stringSrc.GetData();
    CStringData* dst = GetData();
    // An empty source also has a negative count and comes here; AssignCopy then sees length 0 and
    // calls Empty.
    if ((dst->nRefs < 0 && dst != NilData()) || src->nRefs < 0) {
        // A locked string on either side keeps its own buffer.
        AssignCopy(src->nDataLength, stringSrc.m_pchData);
        return *this;
    }
    InterlockedIncrement(&src->nRefs);
    Release();
    m_pchData = stringSrc.m_pchData;
    return *this;
}

CString& CString::operator=(CString&& stringSrc) noexcept
{
    if (this == &stringSrc)
        return *this;
    // Stealing a locked buffer would take it from its owner, and replacing a locked target would
    // change its address, so both cases fall back to copying.
    if (stringSrc.GetData()->nRefs < 0 || (GetData()->nRefs < 0 && GetData() != NilData()))
        return *this = static_cast<const CString&>(stringSrc);
    Release();
    m_pchData = stringSrc.m_pchData;
    stringSrc.Init();
    return *this;
}

CString& CString::operator=(TCHAR ch)
{
    AssignCopy(1, &ch);
    return *this;
}

CString& CString::operator=(LPCSTR lpsz)
{
    AssignCopy(SafeLength(lpsz), lpsz);
    return *this;
}

CString& CString::operator=(const unsigned char* psz)
{
    return *this = reinterpret_cast<LPCSTR>(psz);
}

CString& CString::operator=(LPCWSTR lpsz)
{
    int n = 0;
    if (lpsz)
        while (lpsz[n] && n < INT_MAX)
            n++;
    AssignWide(lpsz, n);
    return *this;
}

// Appends exactly nLength bytes, embedded NULs included. Null or a non-positive length changes
// nothing.
CString& CString::Append(LPCTSTR lpch, int nLength)
{
    if (!lpch || nLength <= 0)
        return *this;
    // The source may be this string's own buffer, which PrepareAppend can move.
    if (lpch >= m_pchData && lpch <= m_pchData + GetLength()) {
        // Covers s += s: the text is duplicated first, and the nested call then reads from a
        // buffer that PrepareAppend does not touch.
        CString copy(lpch, nLength);
        return Append(copy.m_pchData, nLength);
    }
    memcpy(PrepareAppend(nLength), lpch, static_cast<size_t>(nLength));
    return *this;
}

CString& CString::operator+=(const CString& string)
{
    // An empty string with an ordinary buffer can share the right-hand buffer instead of copying.
    // Negative counts go through Append, which keeps a locked buffer locked.
    if (IsEmpty() && GetData()->nRefs >= 0)
        return *this = string;
    return Append(string.m_pchData, string.GetLength());
}

CString& CString::operator+=(TCHAR ch)
{
    *PrepareAppend(1) = ch;
    return *this;
}

CString& CString::operator+=(LPCTSTR lpsz)
{
    return Append(lpsz, SafeLength(lpsz));
}

namespace {
// Allocates once for both parts. The length tests keep memcpy away from a null pointer, and from
// the shared empty text when both parts are empty.
CString Concat(LPCTSTR a, int nA, LPCTSTR b, int nB)
{
    CString result;
    LPTSTR p = result.GetBufferSetLength(CheckedSum(nA, nB));
    if (nA)
        memcpy(p, a, static_cast<size_t>(nA));
    if (nB)
        memcpy(p + nA, b, static_cast<size_t>(nB));
    return result;
}
} // namespace

CString operator+(const CString& string1, const CString& string2)
{
    return Concat(string1, string1.GetLength(), string2, string2.GetLength());
}

CString operator+(const CString& string, TCHAR ch)
{
    return Concat(string, string.GetLength(), &ch, 1);
}

CString operator+(TCHAR ch, const CString& string)
{
    return Concat(&ch, 1, string, string.GetLength());
}

CString operator+(const CString& string, LPCTSTR lpsz)
{
    return Concat(string, string.GetLength(), lpsz, SafeLength(lpsz));
}

CString operator+(LPCTSTR lpsz, const CString& string)
{
    return Concat(lpsz, SafeLength(lpsz), string, string.GetLength());
}

// ---- Characters ----------------------------------------------------------------------------------

TCHAR CString::GetAt(int nIndex) const
{
    // An index equal to the length is accepted and returns the terminator; SetAt refuses it, since
    // overwriting the terminator would break the string.
    if (nIndex < 0 || nIndex > GetLength())
        AfxThrowInvalidArgException();
    return m_pchData[nIndex];
}

void CString::SetAt(int nIndex, TCHAR ch)
{
    if (nIndex < 0 || nIndex >= GetLength())
        AfxThrowInvalidArgException();
    // Comes after the range check, so a bad index does not cost a copy, and an empty string never
    // reaches the write.
    CopyBeforeWrite();
    m_pchData[nIndex] = ch;
}

// ---- Comparison ------------------------------------------------------------------------------------

int CString::Compare(LPCTSTR lpsz) const
{
    return CompareBytes(m_pchData, GetLength(), lpsz, SafeLength(lpsz));
}

int CString::Compare(const CString& string) const
{
    return CompareBytes(m_pchData, GetLength(), string.m_pchData, string.GetLength());
}

int CString::CompareNoCase(LPCTSTR lpsz) const
{
    return CompareBytesNoCase(m_pchData, GetLength(), lpsz, SafeLength(lpsz));
}

int CString::CompareNoCase(const CString& string) const
{
    return CompareBytesNoCase(m_pchData, GetLength(), string.m_pchData, string.GetLength());
}

bool operator==(const CString& s1, const CString& s2)
{
    // Different lengths settle the answer without looking at the bytes.
    return s1.GetLength() == s2.GetLength() && s1.Compare(s2) == 0;
}
bool operator==(const CString& s1, LPCTSTR s2)
{
    // The right side ends at its first NUL, so a CString holding "a", NUL, "b" has length 3 and
    // differs from "a".
    return s1.Compare(s2) == 0;
}
bool operator==(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) == 0;
}
bool operator!=(const CString& s1, const CString& s2)
{
    return !(s1 == s2);
}
bool operator!=(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) != 0;
}
bool operator!=(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) != 0;
}
bool operator<(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) < 0;
}
bool operator<(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) < 0;
}
bool operator<(LPCTSTR s1, const CString& s2)
{
    // The operands are swapped, so the sign is reversed: s1 < s2 holds when s2 compares greater
    // than s1. The other operators with a pointer on the left work the same way.
    return s2.Compare(s1) > 0;
}
bool operator>(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) > 0;
}
bool operator>(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) > 0;
}
bool operator>(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) < 0;
}
bool operator<=(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) <= 0;
}
bool operator<=(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) <= 0;
}
bool operator<=(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) >= 0;
}
bool operator>=(const CString& s1, const CString& s2)
{
    return s1.Compare(s2) >= 0;
}
bool operator>=(const CString& s1, LPCTSTR s2)
{
    return s1.Compare(s2) >= 0;
}
bool operator>=(LPCTSTR s1, const CString& s2)
{
    return s2.Compare(s1) <= 0;
}

// ---- Extraction ------------------------------------------------------------------------------------

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, INT_MAX);
}

// Out-of-range arguments are clamped, not rejected. For "hello", Mid(2, INT_MAX) leaves nCount = 5
// - 2 = 3 and returns "llo".
CString CString::Mid(int nFirst, int nCount) const
{
    int length = GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (nFirst > length)
        nFirst = length;
    // Compares against what remains instead of adding nFirst and nCount, which could overflow with
    // the INT_MAX passed by the one-argument form.
    if (nCount > length - nFirst)
        nCount = length - nFirst;
    // Returning the whole string by copy lets the result share the buffer, unless this one is
    // locked.
    if (nFirst == 0 && nCount == length)
        return *this;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    int length = GetLength();
    if (nCount < 0)
        nCount = 0;
    if (nCount > length)
        nCount = length;
    // For "hello", Right(3) becomes Mid(2, 3). The count is clamped above so that the start cannot
    // be negative.
    return Mid(length - nCount, nCount);
}

// Returns the longest prefix made up of characters in the set; a null or empty set gives an empty
// result.
CString CString::SpanIncluding(LPCTSTR lpszCharSet) const
{
    ByteSet set(lpszCharSet);
    int n = 0;
    while (n < GetLength() && set.Has(m_pchData[n]))
        n++;
    return Left(n);
}

// Returns the prefix before the first character in the set, or the whole string when none occurs.
CString CString::SpanExcluding(LPCTSTR lpszCharSet) const
{
    ByteSet set(lpszCharSet);
    int n = 0;
    while (n < GetLength() && !set.Has(m_pchData[n]))
        n++;
    return Left(n);
}

// ---- Searching ------------------------------------------------------------------------------------

int CString::Find(TCHAR ch, int nStart) const
{
    int length = GetLength();
    if (nStart < 0)
        nStart = 0;
    if (nStart >= length)
        return -1;
    // The search runs over the stored length, so it can look for NUL and passes beyond embedded
    // ones.
    const void* hit = memchr(m_pchData + nStart, ch, static_cast<size_t>(length - nStart));
    return hit ? static_cast<int>(static_cast<LPCTSTR>(hit) - m_pchData) : -1;
}

int CString::Find(LPCTSTR lpszSub, int nStart) const
{
    int length = GetLength();
    if (nStart < 0)
        nStart = 0;
    // Starting exactly at the end is allowed, unlike in the character version, so that an empty
    // substring is found there: searching "abc" from 3 returns 3.
    if (nStart > length)
        return -1;
    int subLength = SafeLength(lpszSub);
    if (subLength == 0)
        return nStart;
    const void* hit = memmem(
        m_pchData + nStart, static_cast<size_t>(length - nStart), lpszSub, static_cast<size_t>(subLength));
    return hit ? static_cast<int>(static_cast<LPCTSTR>(hit) - m_pchData) : -1;
}

int CString::ReverseFind(TCHAR ch) const
{
    const void* hit = memrchr(m_pchData, ch, static_cast<size_t>(GetLength()));
    return hit ? static_cast<int>(static_cast<LPCTSTR>(hit) - m_pchData) : -1;
}

int CString::FindOneOf(LPCTSTR lpszCharSet) const
{
    ByteSet set(lpszCharSet);
    for (int i = 0; i < GetLength(); i++)
        if (set.Has(m_pchData[i]))
            return i;
    return -1;
}

// ---- Edits -----------------------------------------------------------------------------------------

CString& CString::MakeUpper()
{
    CopyBeforeWrite();
    for (int i = 0; i < GetLength(); i++)
        if (m_pchData[i] >= 'a' && m_pchData[i] <= 'z')
            m_pchData[i] = static_cast<TCHAR>(m_pchData[i] - ('a' - 'A'));
    return *this;
}

CString& CString::MakeLower()
{
    CopyBeforeWrite();
    for (int i = 0; i < GetLength(); i++)
        if (m_pchData[i] >= 'A' && m_pchData[i] <= 'Z')
            m_pchData[i] = static_cast<TCHAR>(m_pchData[i] + ('a' - 'A'));
    return *this;
}

// Swaps from both ends toward the middle, byte by byte. For an empty string j starts at -1 and the
// loop does not run.
CString& CString::MakeReverse()
{
    CopyBeforeWrite();
    for (int i = 0, j = GetLength() - 1; i < j; i++, j--) {
        TCHAR t = m_pchData[i];
        m_pchData[i] = m_pchData[j];
        m_pchData[j] = t;
    }
    return *this;
}

int CString::Replace(TCHAR chOld, TCHAR chNew)
{
    // Looking first means a string without a match keeps sharing its buffer.
    if (chOld == chNew || Find(chOld) < 0)
        return 0;
    CopyBeforeWrite();
    int count = 0;
    for (int i = 0; i < GetLength(); i++) {
        if (m_pchData[i] == chOld) {
            m_pchData[i] = chNew;
            count++;
        }
    }
    return count;
}

// Works in two passes, one to count the matches and size the result, one to build it. Both resume
// after the whole match, so matches do not overlap: replacing "aa" in "aaa" counts 1.
int CString::Replace(LPCTSTR lpszOld, LPCTSTR lpszNew)
{
    int oldLength = SafeLength(lpszOld);
    if (oldLength == 0)
        return 0;
    int newLength = SafeLength(lpszNew);
    int count = 0;
    for (int at = Find(lpszOld); at >= 0; at = Find(lpszOld, at + oldLength))
        count++;
    if (count == 0)
        return 0;

    // For "a-b-c" with "-" replaced by "--" this is 5 + 2 * (2 - 1) = 7. The product is computed
    // in long long because it could exceed int before the check.
    long long resultLength = GetLength() + static_cast<long long>(count) * (newLength - oldLength);
    if (resultLength > INT_MAX)
        AfxThrowMemoryException();
    // Build into a fresh string: the replacement may be part of this one.
    CString result;
    LPTSTR out = result.GetBufferSetLength(static_cast<int>(resultLength));
    int from = 0;
    for (int at = Find(lpszOld); at >= 0; at = Find(lpszOld, at + oldLength)) {
        memcpy(out, m_pchData + from, static_cast<size_t>(at - from));
        out += at - from;
        if (newLength)
            memcpy(out, lpszNew, static_cast<size_t>(newLength));
        out += newLength;
        from = at + oldLength;
    }
    // Copies the tail after the last match; the terminator was already set by GetBufferSetLength.
    memcpy(out, m_pchData + from, static_cast<size_t>(GetLength() - from));
    *this = result;
    return count;
}

// Compacts in place: kept never passes i, so no byte is overwritten before it has been read.
// Removing 'a' from "banana" leaves "bnn" and returns 3.
int CString::Remove(TCHAR chRemove)
{
    if (Find(chRemove) < 0)
        return 0;
    CopyBeforeWrite();
    int length = GetLength();
    int kept = 0;
    for (int i = 0; i < length; i++)
        if (m_pchData[i] != chRemove)
            m_pchData[kept++] = m_pchData[i];
    SetLengthUnchecked(kept);
    return length - kept;
}

// Positions outside the string are clamped, so a large index appends. The return value is the new
// length.
int CString::Insert(int nIndex, TCHAR ch)
{
    TCHAR text[2] = {ch, 0};
    // A NUL byte is a character here too.
    CString piece(text, 1);
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex > GetLength())
        nIndex = GetLength();
    *this = Left(nIndex) + piece + Mid(nIndex);
    return GetLength();
}

int CString::Insert(int nIndex, LPCTSTR pstr)
{
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex > GetLength())
        nIndex = GetLength();
    int n = SafeLength(pstr);
    if (n == 0)
        return GetLength();
    CString piece(pstr, n);
    *this = Left(nIndex) + piece + Mid(nIndex);
    return GetLength();
}

// Returns the resulting length. Deleting 2 at index 1 of "hello" moves the last 5 - 1 - 2 = 2
// bytes down and leaves "hlo".
int CString::Delete(int nIndex, int nCount)
{
    int length = GetLength();
    if (nIndex < 0)
        nIndex = 0;
    if (nCount <= 0 || nIndex >= length)
        return length;
    if (nCount > length - nIndex)
        nCount = length - nIndex;
    CopyBeforeWrite();
    // Source and destination can overlap here, so this has to be memmove.
    memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, static_cast<size_t>(length - nIndex - nCount));
    SetLengthUnchecked(length - nCount);
    return length - nCount;
}

// ---- Trimming --------------------------------------------------------------------------------------

namespace {
// Returns the length that remains once the trailing run is cut. The predicate returns true for
// characters to drop, despite the parameter's type name.
template <typename Keep> int TrailingCut(LPCTSTR s, int length, Keep isTrimmed)
{
    int end = length;
    while (end > 0 && isTrimmed(s[end - 1]))
        end--;
    return end;
}

// Returns how many leading characters to drop, which is the full length if all of them match.
template <typename Keep> int LeadingCut(LPCTSTR s, int length, Keep isTrimmed)
{
    int start = 0;
    while (start < length && isTrimmed(s[start]))
        start++;
    return start;
}
} // namespace

CString& CString::TrimRight()
{
    int end
        = TrailingCut(m_pchData, GetLength(), [](TCHAR c) { return IsWhite(static_cast<unsigned char>(c)); });
    // With nothing to trim the count is 0 and Delete returns before CopyBeforeWrite, so a shared
    // buffer stays shared. The other trims rely on this too.
    Delete(end, GetLength() - end);
    return *this;
}

CString& CString::TrimRight(TCHAR chTarget)
{
    int end = TrailingCut(m_pchData, GetLength(), [chTarget](TCHAR c) { return c == chTarget; });
    Delete(end, GetLength() - end);
    return *this;
}

CString& CString::TrimRight(LPCTSTR lpszTargets)
{
    ByteSet set(lpszTargets);
    int end = TrailingCut(m_pchData, GetLength(), [&set](TCHAR c) { return set.Has(c); });
    Delete(end, GetLength() - end);
    return *this;
}

CString& CString::TrimLeft()
{
    int start
        = LeadingCut(m_pchData, GetLength(), [](TCHAR c) { return IsWhite(static_cast<unsigned char>(c)); });
    Delete(0, start);
    return *this;
}

CString& CString::TrimLeft(TCHAR chTarget)
{
    int start = LeadingCut(m_pchData, GetLength(), [chTarget](TCHAR c) { return c == chTarget; });
    Delete(0, start);
    return *this;
}

CString& CString::TrimLeft(LPCTSTR lpszTargets)
{
    ByteSet set(lpszTargets);
    int start = LeadingCut(m_pchData, GetLength(), [&set](TCHAR c) { return set.Has(c); });
    Delete(0, start);
    return *this;
}

// ---- Formatting ------------------------------------------------------------------------------------

void CString::FormatV(LPCTSTR lpszFormat, va_list argList)
{
    if (!lpszFormat) {
        Empty();
        return;
    }
    // Format into a separate buffer: an argument may be this string's own text.
    char stackBuffer[512];
    va_list args;
    // vsnprintf uses up the list it is given, so each of the two passes needs its own copy of
    // argList.
    va_copy(args, argList);
    int needed = vsnprintf(stackBuffer, sizeof stackBuffer, lpszFormat, args);
    va_end(args);
    if (needed < 0) {
        Empty();
        return;
    }
    // The returned size leaves out the terminator: 511 characters fit in the stack buffer, 512 do
    // not.
    if (static_cast<size_t>(needed) < sizeof stackBuffer) {
        AssignCopy(needed, stackBuffer);
        return;
    }
    CString result;
    LPTSTR out = result.GetBufferSetLength(needed);
    va_copy(args, argList);
    vsnprintf(out, static_cast<size_t>(needed) + 1, lpszFormat, args);
    va_end(args);
    *this = result;
}

void CString::Format(LPCTSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    FormatV(lpszFormat, args);
    va_end(args);
}

// If the resource cannot be loaded, format is empty and so is the result.
void CString::Format(UINT nFormatID, ...)
{
    CString format;
    format.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(format, args);
    va_end(args);
}

// Returns FALSE and leaves the string empty when nothing could be loaded.
BOOL CString::LoadString(UINT nID)
{
    HINSTANCE module = AfxGetResourceHandle();
    // LoadStringA tells only how much it copied: grow until the text fits with room to spare.
    for (int size = 256;; size *= 2) {
        CString buffer;
        int n = ::LoadStringA(module, nID, buffer.GetBuffer(size), size);
        // With size 256, a result of 255 may have been cut off, so the next round tries 512; 254
        // or less must be complete. The second test ends the doubling at 65536.
        if (n < size - 1 || size >= (1 << 16)) {
            buffer.ReleaseBuffer(n > 0 ? n : 0);
            *this = buffer;
            return n > 0;
        }
    }
}

// ---- Direct access to the buffer ----------------------------------------------------------------------

LPTSTR CString::GetBuffer(int nMinBufLength)
{
    CStringData* data = GetData();
    if (nMinBufLength < 0)
        nMinBufLength = 0;
    if (data->nRefs > 1 || nMinBufLength > data->nAllocLength) {
        int length = data->nDataLength;
        // A shared buffer can come here with a small request; the new one must still hold the
        // whole text, so length 10 with a request for 4 allocates 10.
        if (nMinBufLength < length)
            nMinBufLength = length;
        bool locked = data->nRefs < 0 && data != NilData();
        Init();
        AllocBuffer(nMinBufLength);
        memcpy(m_pchData, data->data(), static_cast<size_t>(length) + 1);
        // AllocBuffer set the length to the full capacity; this restores the real one.
        GetData()->nDataLength = length;
        Release(data);
        if (locked)
            GetData()->nRefs = -1;
    }
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength)
{
    CopyBeforeWrite();
    CStringData* data = GetData();
    if (data == NilData())
        return;
    // A negative length means the text ends at its first NUL. The search stops at the capacity, in
    // case the caller filled the buffer without a terminator.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(data->nAllocLength)));
    if (nNewLength > data->nAllocLength)
        nNewLength = data->nAllocLength;
    SetLengthUnchecked(nNewLength);
}

// Sets the length at once, so no ReleaseBuffer is needed. Characters beyond the old length are
// uninitialised until the caller writes them.
LPTSTR CString::GetBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = 0;
    GetBuffer(nNewLength);
    SetLengthUnchecked(nNewLength);
    return m_pchData;
}

void CString::FreeExtra()
{
    CStringData* data = GetData();
    if (data == NilData() || data->nDataLength == data->nAllocLength)
        return;
    // This constructor allocates exactly the length given; copying the CString itself would just
    // share the oversized buffer.
    CString copy(m_pchData, data->nDataLength);
    bool locked = data->nRefs < 0;
    if (locked)
        data->nRefs = 1;
    *this = copy;
    if (locked && GetData() != NilData())
        GetData()->nRefs = -1;
}

// GetBuffer(0) first gives this string a buffer of its own, since a count of -1 leaves no room for
// other holders. From then on copies duplicate the text. An empty string without a buffer stays
// unlocked.
LPTSTR CString::LockBuffer()
{
    LPTSTR buffer = GetBuffer(0);
    if (GetData() != NilData())
        GetData()->nRefs = -1;
    return buffer;
}

void CString::UnlockBuffer()
{
    // The count returns to 1 because a locked buffer has one owner. The NilData() test matters, as
    // the empty string also holds -1 and must keep it.
    if (GetData() != NilData() && GetData()->nRefs == -1)
        GetData()->nRefs = 1;
}
