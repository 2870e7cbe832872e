// CString: a counted string of bytes in the ANSI code page. Included by afx.h.
//
// The bytes may hold NUL; every search, comparison and edit works on the whole length. Copies share
// one buffer until one of them changes (the counts are atomic, so copies may live on other threads).
// A string that is refilled again and again keeps its buffer while it is the only owner.
//
// A CString cannot travel through "..." on this compiler: pass (LPCTSTR)str to Format and printf.
#pragma once

#ifndef __AFX_H__
#error afxstr_.h is included by afx.h
#endif

struct CStringData {
    LONG nRefs; // -1: locked (or the shared empty string), never shared
    int nDataLength;
    int nAllocLength;
    TCHAR* data() { return reinterpret_cast<TCHAR*>(this + 1); }
};

class CString {
public:
    CString();
    CString(const CString& stringSrc);
    CString(CString&& stringSrc) noexcept;
    CString(TCHAR ch, int nRepeat = 1);
    // A MAKEINTRESOURCE value loads that string from the resource module.
    CString(LPCSTR lpsz);
    CString(LPCSTR lpch, int nLength);
    CString(const unsigned char* psz);
    // Wide text is converted to the ANSI code page.
    CString(LPCWSTR lpsz);
    CString(LPCWSTR lpch, int nLength);
    ~CString();

    int GetLength() const { return GetData()->nDataLength; }
    BOOL IsEmpty() const { return GetData()->nDataLength == 0; }
    void Empty();
    LPCTSTR GetString() const { return m_pchData; }
    operator LPCTSTR() const { return m_pchData; }

    // Index 0 to GetLength() is readable (the last is the terminating NUL); others throw
    // CInvalidArgException.
    TCHAR GetAt(int nIndex) const;
    TCHAR operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, TCHAR ch);

    CString& operator=(const CString& stringSrc);
    CString& operator=(CString&& stringSrc) noexcept;
    CString& operator=(TCHAR ch);
    CString& operator=(LPCSTR lpsz);
    CString& operator=(const unsigned char* psz);
    CString& operator=(LPCWSTR lpsz);

    CString& operator+=(const CString& string);
    CString& operator+=(TCHAR ch);
    CString& operator+=(LPCTSTR lpsz);
    CString& Append(LPCTSTR lpch, int nLength);

    friend CString operator+(const CString& string1, const CString& string2);
    friend CString operator+(const CString& string, TCHAR ch);
    friend CString operator+(TCHAR ch, const CString& string);
    friend CString operator+(const CString& string, LPCTSTR lpsz);
    friend CString operator+(LPCTSTR lpsz, const CString& string);

    // Byte order, then length; the NoCase forms fold ASCII letters. Collation is byte order, as in
    // the C locale.
    int Compare(LPCTSTR lpsz) const;
    int Compare(const CString& string) const;
    int CompareNoCase(LPCTSTR lpsz) const;
    int CompareNoCase(const CString& string) const;
    int Collate(LPCTSTR lpsz) const { return Compare(lpsz); }
    int CollateNoCase(LPCTSTR lpsz) const { return CompareNoCase(lpsz); }

    CString Mid(int nFirst, int nCount) const;
    CString Mid(int nFirst) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCTSTR lpszCharSet) const;
    CString SpanExcluding(LPCTSTR lpszCharSet) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    int Replace(TCHAR chOld, TCHAR chNew);
    int Replace(LPCTSTR lpszOld, LPCTSTR lpszNew);
    int Remove(TCHAR chRemove);
    int Insert(int nIndex, TCHAR ch);
    int Insert(int nIndex, LPCTSTR pstr);
    int Delete(int nIndex, int nCount = 1);

    // Without an argument: white space (blank, tab, CR, LF, vertical tab, form feed).
    CString& TrimRight();
    CString& TrimRight(TCHAR chTarget);
    CString& TrimRight(LPCTSTR lpszTargets);
    CString& TrimLeft();
    CString& TrimLeft(TCHAR chTarget);
    CString& TrimLeft(LPCTSTR lpszTargets);
    CString& Trim() { return TrimRight().TrimLeft(); }

    // -1 when not found. A start past the end finds nothing; a negative start counts as 0.
    int Find(TCHAR ch) const { return Find(ch, 0); }
    int Find(TCHAR ch, int nStart) const;
    int Find(LPCTSTR lpszSub) const { return Find(lpszSub, 0); }
    int Find(LPCTSTR lpszSub, int nStart) const;
    int ReverseFind(TCHAR ch) const;
    int FindOneOf(LPCTSTR lpszCharSet) const;

    void Format(LPCTSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));
    void Format(UINT nFormatID, ...);
    void FormatV(LPCTSTR lpszFormat, va_list argList) __attribute__((format(printf, 2, 0)));

    // From the string table of the current resource module (AfxGetResourceHandle).
    BOOL LoadString(UINT nID);

    LPTSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);
    LPTSTR GetBufferSetLength(int nNewLength);
    void FreeExtra();
    LPTSTR LockBuffer();
    void UnlockBuffer();

private:
    friend class CStdioFile;
    friend class CArchive;
    friend CArchive& operator<<(CArchive& ar, const CString& string);
    friend CArchive& operator>>(CArchive& ar, CString& string);

    CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }
    void Init();
    void AllocBuffer(int nLen);
    void Release();
    static void Release(CStringData* pData);
    void CopyBeforeWrite();
    // Makes the buffer this string's own with room for nLen bytes; the old text is lost.
    void AllocBeforeWrite(int nLen);
    void AssignCopy(int nSrcLen, LPCTSTR lpszSrcData);
    void AssignWide(LPCWSTR lpsz, int nLength);
    void SetLengthUnchecked(int nLength);
    // An owned buffer of exactly nLength bytes to be filled by the caller; the old text is lost but
    // the buffer is kept when it is large enough. Inline for the line readers, which call it per line.
    LPTSTR PrepareOverwrite(int nLength)
    {
        CStringData* data = GetData();
        if (nLength < 0 || data->nRefs != 1 || nLength > data->nAllocLength)
            return PrepareOverwriteSlow(nLength);
        data->nDataLength = nLength;
        m_pchData[nLength] = '\0';
        return m_pchData;
    }
    LPTSTR PrepareOverwriteSlow(int nLength);
    // Grows the string by nExtra bytes, keeping its text, and returns where the new bytes go.
    // Capacity grows geometrically, so repeated appends are linear.
    LPTSTR PrepareAppend(int nExtra);

    LPTSTR m_pchData;
};

bool operator==(const CString& s1, const CString& s2);
bool operator==(const CString& s1, LPCTSTR s2);
bool operator==(LPCTSTR s1, const CString& s2);
bool operator!=(const CString& s1, const CString& s2);
bool operator!=(const CString& s1, LPCTSTR s2);
bool operator!=(LPCTSTR s1, const CString& s2);
bool operator<(const CString& s1, const CString& s2);
bool operator<(const CString& s1, LPCTSTR s2);
bool operator<(LPCTSTR s1, const CString& s2);
bool operator>(const CString& s1, const CString& s2);
bool operator>(const CString& s1, LPCTSTR s2);
bool operator>(LPCTSTR s1, const CString& s2);
bool operator<=(const CString& s1, const CString& s2);
bool operator<=(const CString& s1, LPCTSTR s2);
bool operator<=(LPCTSTR s1, const CString& s2);
bool operator>=(const CString& s1, const CString& s2);
bool operator>=(const CString& s1, LPCTSTR s2);
bool operator>=(LPCTSTR s1, const CString& s2);
