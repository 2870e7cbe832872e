// CStdioFile: a CFile with one block buffer, for reading and writing text by lines.
//
// The buffer holds either bytes read ahead or bytes waiting to be written, never both: a write
// first gives the read-ahead back to the file, a read first writes what waits.
#include "afx.h"

#include <cstdlib>
#include <cstring>

// Buffers a CFile so that small reads and writes do not each reach the system. The block is
// allocated on first use; m_nReadPos and m_nReadEnd bound the bytes still unread, and m_nWritten
// counts those waiting. Text mode, the default, turns CR LF into LF on reading and LF into CR LF
// on writing, while binary mode passes bytes through. The CFile position can differ from the
// caller's, so operations that depend on it settle the buffer first or allow for the difference. A
// failed write may surface only at a later flush or at Close.
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile()
    : m_bText(TRUE)
    , m_pBuffer(nullptr)
    , m_nReadPos(0)
    , m_nReadEnd(0)
    , m_nWritten(0)
{
}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
    : CStdioFile()
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete) {
        // Nobody is left to hear about a failed last write; Close reports it to those who ask.
        try {
            FlushWrites();
        } catch (CException* e) {
            e->Delete();
        }
    }
    FreeBuffer();
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    FreeBuffer();
    // Text or binary is decided here, so CFile does not see the two flags.
    if (!CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError))
        return FALSE;
    m_bText = (nOpenFlags & typeBinary) == 0;
    return TRUE;
}

void CStdioFile::FreeBuffer()
{
    free(m_pBuffer);
    m_pBuffer = nullptr;
    m_nReadPos = m_nReadEnd = m_nWritten = 0;
}

void CStdioFile::Close()
{
    CException* pending = nullptr;
    try {
        FlushWrites();
    } catch (CException* e) {
        // Held back so that the buffer and the handle are released before the error goes on.
        pending = e;
    }
    FreeBuffer();
    if (pending) {
        CFile::Abort();
        throw pending;
    }
    CFile::Close();
}

void CStdioFile::Abort()
{
    FreeBuffer();
    CFile::Abort();
}

void CStdioFile::Flush()
{
    FlushWrites();
}

// ---- The buffer --------------------------------------------------------------------------------------

BOOL CStdioFile::FillBuffer()
{
    if (!m_pBuffer) {
        m_pBuffer = static_cast<BYTE*>(malloc(bufferSize));
        if (!m_pBuffer)
            AfxThrowMemoryException();
    }
    // Emptied before reading, so a Read that throws leaves no stale bytes to be consumed.
    m_nReadPos = m_nReadEnd = 0;
    m_nReadEnd = CFile::Read(m_pBuffer, bufferSize);
    return m_nReadEnd != 0;
}

// Does not consume the byte; the callers advance m_nReadPos. It may refill the block, so pointers
// into the old contents are no longer good afterwards.
BOOL CStdioFile::PeekByte(BYTE& b)
{
    if (m_nReadPos == m_nReadEnd && !FillBuffer())
        return FALSE;
    b = m_pBuffer[m_nReadPos];
    return TRUE;
}

void CStdioFile::FlushWrites()
{
    if (m_nWritten == 0)
        return;
    UINT n = m_nWritten;
    // Forget the bytes first, so that a failure is reported once.
    m_nWritten = 0;
    CFile::Write(m_pBuffer, n);
}

void CStdioFile::DropReadAhead()
{
    UINT unread = m_nReadEnd - m_nReadPos;
    m_nReadPos = m_nReadEnd = 0;
    // With 100 bytes read and 30 consumed, the file moves back 70, to where the caller believes it
    // is.
    if (unread)
        CFile::Seek(-static_cast<LONG>(unread), current);
}

void CStdioFile::WriteBytes(const BYTE* p, UINT n)
{
    // A large piece skips the buffer only when nothing waits, or it would overtake earlier bytes.
    if (m_nWritten == 0 && n >= bufferSize) {
        CFile::Write(p, n);
        return;
    }
    if (!m_pBuffer) {
        m_pBuffer = static_cast<BYTE*>(malloc(bufferSize));
        if (!m_pBuffer)
            AfxThrowMemoryException();
    }
    while (n) {
        if (m_nWritten == bufferSize)
            FlushWrites();
        UINT room = bufferSize - m_nWritten;
        UINT chunk = n < room ? n : room;
        memcpy(m_pBuffer + m_nWritten, p, chunk);
        m_nWritten += chunk;
        p += chunk;
        n -= chunk;
    }
}

// ---- Lines -------------------------------------------------------------------------------------------

BOOL CStdioFile::ReadString(CString& rString)
{
    if (m_nWritten)
        FlushWrites();
    // FALSE means nothing is left at all; an empty line gives TRUE and an empty string.
    if (m_nReadPos == m_nReadEnd && !FillBuffer()) {
        rString.PrepareOverwrite(0);
        return FALSE;
    }
    const BYTE* start = m_pBuffer + m_nReadPos;
    UINT available = m_nReadEnd - m_nReadPos;
    const BYTE* lineEnd = static_cast<const BYTE*>(memchr(start, '\n', available));
    if (lineEnd) {
        // The usual case: the whole line is in the block.
        UINT take = static_cast<UINT>(lineEnd - start);
        // The LF is consumed but not returned. For a, b, CR, LF, take is 3 and the position moves
        // 4; in text mode the CR is then cut off, leaving 2.
        m_nReadPos += take + 1;
        if (m_bText && take && start[take - 1] == '\r')
            take--;
        memcpy(rString.PrepareOverwrite(static_cast<int>(take)), start, take);
        return TRUE;
    }
    return ReadLongLine(rString);
}

BOOL CStdioFile::ReadLongLine(CString& rString)
{
    // The line runs past the block: gather it block by block.
    rString.PrepareOverwrite(0);
    for (;;) {
        // The last line may end without an LF; what was gathered still counts as a line.
        if (m_nReadPos == m_nReadEnd && !FillBuffer())
            return TRUE;
        const BYTE* start = m_pBuffer + m_nReadPos;
        UINT available = m_nReadEnd - m_nReadPos;
        const BYTE* lineEnd = static_cast<const BYTE*>(memchr(start, '\n', available));
        UINT take = lineEnd ? static_cast<UINT>(lineEnd - start) : available;
        // CString lengths are ints, so the sum must not pass 0x7FFFFFFF.
        if (take > 0x7FFFFFFFu - static_cast<UINT>(rString.GetLength()))
            AfxThrowMemoryException();
        if (take)
            memcpy(rString.PrepareAppend(static_cast<int>(take)), start, take);
        m_nReadPos += take;
        if (!lineEnd)
            continue;
        m_nReadPos++;
        // The CR of a CR LF may have come in the block before.
        int length = rString.GetLength();
        if (m_bText && length > 0 && rString.m_pchData[length - 1] == '\r')
            rString.SetLengthUnchecked(length - 1);
        return TRUE;
    }
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    FlushWrites();
    if (!lpsz || nMax == 0)
        return nullptr;
    UINT n = 0;
    BYTE b;
    // One place is kept for the terminator, so nMax 5 takes at most 4 characters and the next call
    // goes on from there. Unlike the CString form, this one keeps the LF.
    while (n + 1 < nMax && PeekByte(b)) {
        m_nReadPos++;
        BYTE next;
        // b is already copied and consumed, as peeking past it may replace the block. A CR without
        // an LF stays a CR.
        if (b == '\r' && m_bText && PeekByte(next) && next == '\n') {
            m_nReadPos++;
            b = '\n';
        }
        lpsz[n++] = static_cast<TCHAR>(b);
        if (b == '\n')
            break;
    }
    lpsz[n] = '\0';
    // Null marks the end of the file; with nMax 1 no byte could be tried, so the empty string is
    // returned.
    return n || nMax == 1 ? lpsz : nullptr;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (lpsz)
        Write(lpsz, static_cast<UINT>(strlen(lpsz)));
}

// ---- Bytes -------------------------------------------------------------------------------------------

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    FlushWrites();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT n = 0;
    if (!m_bText) {
        UINT buffered = m_nReadEnd - m_nReadPos;
        if (buffered > nCount)
            buffered = nCount;
        if (buffered)
            memcpy(out, m_pBuffer + m_nReadPos, buffered);
        m_nReadPos += buffered;
        n = buffered;
        // A large read goes straight to the file.
        while (nCount - n >= bufferSize) {
            UINT got = CFile::Read(out + n, nCount - n);
            if (got == 0)
                return n;
            n += got;
        }
    }
    while (n < nCount) {
        if (m_nReadPos == m_nReadEnd && !FillBuffer())
            break;
        const BYTE* start = m_pBuffer + m_nReadPos;
        UINT available = m_nReadEnd - m_nReadPos;
        if (available > nCount - n)
            available = nCount - n;
        // Text is copied in runs up to the next CR, whose fate depends on the byte after it,
        // perhaps in the next block.
        const BYTE* cr = m_bText ? static_cast<const BYTE*>(memchr(start, '\r', available)) : nullptr;
        UINT run = cr ? static_cast<UINT>(cr - start) : available;
        memcpy(out + n, start, run);
        n += run;
        m_nReadPos += run;
        if (!cr)
            continue;
        m_nReadPos++;
        BYTE next;
        if (PeekByte(next) && next == '\n') {
            m_nReadPos++;
            // Two file bytes give one here: a, CR, LF, b read with nCount 3 yields a, LF, b.
            out[n++] = '\n';
        } else {
            out[n++] = '\r';
        }
    }
    return n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    DropReadAhead();
    const BYTE* p = static_cast<const BYTE*>(lpBuf);
    if (!m_bText) {
        WriteBytes(p, nCount);
        return;
    }
    static const BYTE crlf[2] = {'\r', '\n'};
    while (nCount) {
        // Only the LF is looked at: a, LF, b goes out as 4 bytes, and a CR already in the text is
        // written as it stands.
        const BYTE* lf = static_cast<const BYTE*>(memchr(p, '\n', nCount));
        UINT run = lf ? static_cast<UINT>(lf - p) : nCount;
        WriteBytes(p, run);
        p += run;
        nCount -= run;
        if (!lf)
            break;
        WriteBytes(crlf, 2);
        p++;
        nCount--;
    }
}

LONG CStdioFile::Seek(LONG lOff, UINT nFrom)
{
    FlushWrites();
    DropReadAhead();
    return CFile::Seek(lOff, nFrom);
}

DWORD CStdioFile::GetPosition() const
{
    // With 100 bytes read and 30 consumed this gives 100 - 70 = 30; with 100 in the file and 20
    // waiting, 120.
    return CFile::GetPosition() - (m_nReadEnd - m_nReadPos) + m_nWritten;
}

DWORD CStdioFile::GetLength() const
{
    // Waiting bytes belong to the length, so even this const call writes them and can throw.
    const_cast<CStdioFile*>(this)->FlushWrites();
    return CFile::GetLength();
}

void CStdioFile::SetLength(DWORD dwNewLen)
{
    FlushWrites();
    // Read-ahead could hold bytes beyond the new end.
    DropReadAhead();
    CFile::SetLength(dwNewLen);
}
