// CArchive: values, strings, classes and objects in MFC's archive format.
//
// Every class and object stored gets the next index of the archive (0 stands for null). A class is
// written once in full (new-class tag 0xFFFF, schema, name length, name) and after that as
// 0x8000 | index; an object already stored is written as its index. Indexes from 0x7FFF on take
// the big tag 0x7FFF and a DWORD (with 0x80000000 set for a class).
#include "afx.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <vector>

namespace {

constexpr WORD wNullTag = 0;
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
constexpr DWORD dwBigClassTag = 0x80000000;
constexpr WORD wBigObjectTag = 0x7FFF;
constexpr DWORD nMaxMapCount = 0x3FFFFFFE;
constexpr int nMinBufSize = 128;
constexpr WORD nMaxClassNameLength = 64;

} // namespace

struct CArchiveMaps {
    struct LoadEntry {
        void* p;
        bool isClass;
        UINT schema;
    };
    std::unordered_map<const void*, DWORD> store;
    std::vector<LoadEntry> load {LoadEntry {nullptr, false, 0}};
};

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_nMode(nMode)
    , m_pFile(pFile)
    , m_lpBufStart(nullptr)
    , m_lpBufMax(nullptr)
    , m_lpBufCur(nullptr)
    , m_nBufSize(nBufSize < nMinBufSize ? nMinBufSize : nBufSize)
    , m_bUserBuf(lpBuf != nullptr)
    , m_nObjectSchema(static_cast<UINT>(-1))
    , m_nMapCount(1)
    , m_pMaps(nullptr)
{
    if (!pFile)
        AfxThrowInvalidArgException();
    m_strFileName = pFile->GetFilePath();
    if (lpBuf && nBufSize >= nMinBufSize) {
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
    } else {
        m_bUserBuf = FALSE;
        m_lpBufStart = static_cast<BYTE*>(malloc(static_cast<size_t>(m_nBufSize)));
        if (!m_lpBufStart)
            AfxThrowMemoryException();
    }
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = IsStoring() ? m_lpBufStart + m_nBufSize : m_lpBufStart;
    m_pMaps = new CArchiveMaps;
}

CArchive::~CArchive() noexcept(false)
{
    CException* pending = nullptr;
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            pending = e;
        }
    }
    Abort();
    if (!m_bUserBuf)
        free(m_lpBufStart);
    if (pending) {
        if (std::uncaught_exceptions() == 0)
            throw pending;
        pending->Delete();
    }
}

void CArchive::FreeMaps()
{
    delete m_pMaps;
    m_pMaps = nullptr;
}

void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    FreeMaps();
    m_pFile = nullptr;
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = IsStoring() ? m_lpBufStart + m_nBufSize : m_lpBufStart;
}

UINT CArchive::GetObjectSchema()
{
    UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

// ---- The buffer --------------------------------------------------------------------------------------

void CArchive::Flush()
{
    if (IsLoading()) {
        // Give back what was read ahead, so the file stands after the last byte used.
        UINT unread = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        m_lpBufCur = m_lpBufMax;
        if (unread && m_pFile)
            m_pFile->Seek(-static_cast<LONG>(unread), CFile::current);
        return;
    }
    UINT pending = static_cast<UINT>(m_lpBufCur - m_lpBufStart);
    m_lpBufCur = m_lpBufStart;
    if (!m_pFile)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    if (pending)
        m_pFile->Write(m_lpBufStart, pending);
}

void CArchive::FillBuffer(UINT nBytesNeeded)
{
    UINT unread = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (unread)
        memmove(m_lpBufStart, m_lpBufCur, unread);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + unread;
    while (m_pFile && unread < nBytesNeeded) {
        UINT got = m_pFile->Read(m_lpBufMax, static_cast<UINT>(m_nBufSize) - unread);
        if (got == 0)
            break;
        unread += got;
        m_lpBufMax += got;
    }
    if (unread < nBytesNeeded)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (done > nMax)
        done = nMax;
    if (done)
        memcpy(out, m_lpBufCur, done);
    m_lpBufCur += done;
    const UINT bufSize = static_cast<UINT>(m_nBufSize);
    // Whole buffers go straight from the file; the rest comes through the buffer.
    while (m_pFile && nMax - done >= bufSize) {
        UINT got = m_pFile->Read(out + done, (nMax - done) / bufSize * bufSize);
        if (got == 0)
            return done;
        done += got;
    }
    while (m_pFile && done < nMax) {
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
        UINT got = m_pFile->Read(m_lpBufStart, bufSize);
        if (got == 0)
            break;
        m_lpBufMax = m_lpBufStart + got;
        UINT take = got < nMax - done ? got : nMax - done;
        memcpy(out + done, m_lpBufCur, take);
        m_lpBufCur += take;
        done += take;
    }
    return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax) {
        UINT room = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
        if (room == 0) {
            Flush();
            room = static_cast<UINT>(m_nBufSize);
            if (nMax >= room) {
                UINT direct = nMax / room * room;
                m_pFile->Write(in, direct);
                in += direct;
                nMax -= direct;
                continue;
            }
        }
        UINT chunk = nMax < room ? nMax : room;
        memcpy(m_lpBufCur, in, chunk);
        m_lpBufCur += chunk;
        in += chunk;
        nMax -= chunk;
    }
}

void CArchive::EnsureAvailable(ULONGLONG nBytes)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    ULONGLONG buffered = static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur);
    if (nBytes <= buffered)
        return;
    ULONGLONG rest = 0;
    if (m_pFile) {
        ULONGLONG length = m_pFile->GetLength();
        ULONGLONG position = m_pFile->GetPosition();
        rest = length > position ? length - position : 0;
    }
    if (nBytes - buffered > rest)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// ---- Counts and strings ------------------------------------------------------------------------------

DWORD CArchive::ReadCount()
{
    WORD wCount;
    *this >> wCount;
    if (wCount != 0xFFFF)
        return wCount;
    DWORD dwCount;
    *this >> dwCount;
    return dwCount;
}

void CArchive::WriteCount(DWORD dwCount)
{
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    *this << static_cast<WORD>(0xFFFF) << dwCount;
}

CArchive& AFXAPI operator<<(CArchive& ar, const CString& string)
{
    DWORD length = static_cast<DWORD>(string.GetLength());
    if (length < 0xFF) {
        ar << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << length;
    }
    ar.Write(string.m_pchData, length);
    return ar;
}

namespace {
// A string's length: a BYTE, or 0xFF and a WORD, or 0xFF 0xFFFF and a DWORD. 0xFF 0xFFFE marks
// a string of UTF-16 units, whose length follows.
DWORD ReadStringLength(CArchive& ar, bool& wide)
{
    BYTE bLength;
    ar >> bLength;
    if (bLength < 0xFF)
        return bLength;
    WORD wLength;
    ar >> wLength;
    if (wLength == 0xFFFE) {
        if (wide)
            AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
        wide = true;
        return ReadStringLength(ar, wide);
    }
    if (wLength != 0xFFFF)
        return wLength;
    DWORD dwLength;
    ar >> dwLength;
    return dwLength;
}
} // namespace

CArchive& AFXAPI operator>>(CArchive& ar, CString& string)
{
    bool wide = false;
    DWORD length = ReadStringLength(ar, wide);
    ULONGLONG bytes = static_cast<ULONGLONG>(length) * (wide ? 2 : 1);
    ar.EnsureAvailable(bytes);
    if (bytes > INT_MAX)
        AfxThrowMemoryException();
    if (!wide) {
        LPTSTR p = string.PrepareOverwrite(static_cast<int>(length));
        if (ar.Read(p, length) != length) {
            string.Empty();
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        }
        return ar;
    }
    std::vector<WCHAR> units(length);
    if (ar.Read(units.data(), static_cast<UINT>(bytes)) != bytes)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    string = CString(units.data(), static_cast<int>(length));
    return ar;
}

void CArchive::WriteString(LPCTSTR lpsz)
{
    if (lpsz)
        Write(lpsz, static_cast<UINT>(strlen(lpsz)));
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        return nullptr;
    CString line;
    if (!ReadString(line))
        return nullptr;
    UINT n = static_cast<UINT>(line.GetLength());
    if (n > nMax - 1)
        n = nMax - 1;
    memcpy(lpsz, static_cast<LPCTSTR>(line), n);
    lpsz[n] = '\0';
    return lpsz;
}

BOOL CArchive::ReadString(CString& rString)
{
    // A line ends at LF or at CR and the byte after it; the end is not kept.
    rString.PrepareOverwrite(0);
    // A byte to read, in the buffer or filled into it; false at the end of the file.
    auto byteAhead = [this] {
        if (m_lpBufCur != m_lpBufMax)
            return true;
        try {
            FillBuffer(1);
        } catch (CArchiveException* e) {
            if (e->m_cause != CArchiveException::endOfFile)
                throw;
            e->Delete();
            return false;
        }
        return true;
    };
    BOOL any = FALSE;
    for (;;) {
        if (!byteAhead())
            return any;
        any = TRUE;
        BYTE ch = *m_lpBufCur++;
        if (ch == '\r') {
            if (byteAhead())
                m_lpBufCur++;
            return TRUE;
        }
        if (ch == '\n')
            return TRUE;
        *rString.PrepareAppend(1) = static_cast<TCHAR>(ch);
    }
}

// ---- Classes -------------------------------------------------------------------------------------------

void CRuntimeClass::Store(CArchive& ar) const
{
    WORD length = static_cast<WORD>(strlen(m_lpszClassName));
    ar << static_cast<WORD>(m_wSchema) << length;
    ar.Write(m_lpszClassName, length);
}

CRuntimeClass* PASCAL CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD schema;
    WORD length;
    ar >> schema >> length;
    if (pwSchemaNum)
        *pwSchemaNum = schema;
    // No class of ours has a longer name; do not read what cannot match.
    if (length >= nMaxClassNameLength)
        return nullptr;
    char name[nMaxClassNameLength];
    if (ar.Read(name, length) != length)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    if (memchr(name, '\0', length))
        return nullptr;
    name[length] = '\0';
    return FromName(name);
}

void CArchive::CheckCount()
{
    if (m_nMapCount >= nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    if (!pClassRef || pClassRef->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException();
    if (!m_pMaps)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    auto known = m_pMaps->store.find(pClassRef);
    if (known != m_pMaps->store.end()) {
        DWORD index = known->second;
        if (index < wBigObjectTag)
            *this << static_cast<WORD>(wClassTag | index);
        else
            *this << wBigObjectTag << (dwBigClassTag | index);
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    CheckCount();
    m_pMaps->store.emplace(pClassRef, m_nMapCount++);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    if (!m_pMaps)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    WORD wTag;
    *this >> wTag;
    DWORD obTag;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag)) {
        // An object reference where a class was asked for.
        if (!pObTag)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef;
    UINT schema;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &schema);
        if (!pClassRef)
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != schema
            && !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
            AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
        CheckCount();
        m_pMaps->load.push_back({pClassRef, true, schema});
        m_nMapCount++;
    } else {
        DWORD index = obTag & ~dwBigClassTag;
        if (index == 0 || index >= m_pMaps->load.size() || !m_pMaps->load[index].isClass)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        pClassRef = static_cast<CRuntimeClass*>(m_pMaps->load[index].p);
        schema = m_pMaps->load[index].schema;
    }

    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if (pSchema)
        *pSchema = schema;
    else
        m_nObjectSchema = schema;
    if (pObTag)
        *pObTag = obTag;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

// ---- Objects -------------------------------------------------------------------------------------------

void CArchive::WriteObject(const CObject* pOb)
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    if (!m_pMaps)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    auto known = m_pMaps->store.find(pOb);
    if (known != m_pMaps->store.end()) {
        DWORD index = known->second;
        if (index < wBigObjectTag)
            *this << static_cast<WORD>(index);
        else
            *this << wBigObjectTag << index;
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    CheckCount();
    m_pMaps->store.emplace(pOb, m_nMapCount++);
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    UINT schema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &schema, &obTag);
    if (!pClassRef) {
        if (obTag >= m_pMaps->load.size() || m_pMaps->load[obTag].isClass)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        auto* pOb = static_cast<CObject*>(m_pMaps->load[obTag].p);
        if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        return pOb;
    }

    CObject* pOb = pClassRef->CreateObject();
    if (!pOb)
        AfxThrowMemoryException();
    // Mapped before it loads, so that what it holds may refer back to it.
    size_t slot = m_pMaps->load.size();
    try {
        CheckCount();
        m_pMaps->load.push_back({pOb, false, schema});
        m_nMapCount++;
        UINT savedSchema = m_nObjectSchema;
        m_nObjectSchema = schema;
        pOb->Serialize(*this);
        m_nObjectSchema = savedSchema;
    } catch (...) {
        // Half an object is no object: the caller never sees it.
        if (m_pMaps && slot < m_pMaps->load.size())
            m_pMaps->load[slot].p = nullptr;
        delete pOb;
        throw;
    }
    return pOb;
}

void CArchive::MapObject(const CObject* pOb)
{
    if (!m_pMaps)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    if (IsStoring()) {
        if (!pOb || m_pMaps->store.count(pOb))
            return;
        CheckCount();
        m_pMaps->store.emplace(pOb, m_nMapCount++);
        return;
    }
    CheckCount();
    m_pMaps->load.push_back({const_cast<CObject*>(pOb), false, 0});
    m_nMapCount++;
}
