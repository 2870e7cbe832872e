// CFile: a kernel32 file handle with exceptions for its failures.
#include "afx.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// The absolute form of a name, or the name itself when the system cannot make one.
CString FullPath(LPCTSTR lpszFileName)
{
    DWORD needed = GetFullPathNameA(lpszFileName, 0, nullptr, nullptr);
    if (needed == 0)
        return CString(lpszFileName);
    CString full;
    DWORD n = GetFullPathNameA(lpszFileName, needed, full.GetBuffer(static_cast<int>(needed)), nullptr);
    if (n == 0 || n >= needed)
        return CString(lpszFileName);
    full.ReleaseBuffer(static_cast<int>(n));
    return full;
}

void CopyName(TCHAR (&target)[MAX_PATH], LPCTSTR lpszName)
{
    size_t n = strnlen(lpszName, MAX_PATH - 1);
    memcpy(target, lpszName, n);
    target[n] = '\0';
}

CTime TimeOf(const FILETIME& fileTime)
{
    return CTime(fileTime);
}

// A status's attributes and times from the file system's answer; a time it does not keep reads as the
// last write.
void SetAttributesAndTimes(CFileStatus& status, const WIN32_FILE_ATTRIBUTE_DATA& data)
{
    status.m_attribute = static_cast<BYTE>(data.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
    status.m_mtime = TimeOf(data.ftLastWriteTime);
    status.m_ctime = TimeOf(data.ftCreationTime);
    status.m_atime = TimeOf(data.ftLastAccessTime);
    if (status.m_ctime.GetTime() == 0)
        status.m_ctime = status.m_mtime;
    if (status.m_atime.GetTime() == 0)
        status.m_atime = status.m_mtime;
}

FILETIME FileTimeOf(const CTime& time)
{
    // 100 ns units since 1601.
    ULONGLONG units = static_cast<ULONGLONG>(time.GetTime()) * 10000000ull + 116444736000000000ull;
    return FILETIME {static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

[[noreturn]] void ThrowLastError(LPCTSTR lpszFileName)
{
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}

} // namespace

CFile::CFile()
    : m_hFile(hFileNull)
    , m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(HANDLE hFile)
    : m_hFile(hFile)
    , m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
    : CFile()
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        CloseHandleOnly();
}

void CFile::CloseHandleOnly()
{
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_hFile != hFileNull)
        Abort();
    m_strFileName.Empty();

    DWORD access = 0;
    switch (nOpenFlags & 3) {
    case modeRead:
        access = GENERIC_READ;
        break;
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        access = 0;
        break;
    }
    // Compatibility mode is exclusive, as it is on Win32.
    DWORD share = 0;
    bool validShare = true;
    switch (nOpenFlags & 0x70) {
    case shareCompat:
    case shareExclusive:
        share = 0;
        break;
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    default:
        validShare = false;
        break;
    }
    if (!lpszFileName || access == 0 || !validShare) {
        if (pError) {
            pError->m_lOsError = ERROR_INVALID_PARAMETER;
            pError->m_cause = CFileException::generic;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }

    SECURITY_ATTRIBUTES security = {sizeof(SECURITY_ATTRIBUTES), nullptr, (nOpenFlags & modeNoInherit) == 0};
    DWORD disposition = OPEN_EXISTING;
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    HANDLE hFile
        = CreateFileA(lpszFileName, access, share, &security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        if (pError) {
            pError->m_lOsError = static_cast<LONG>(GetLastError());
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
            // The name as the caller gave it, for the message.
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = hFile;
    m_bCloseOnDelete = TRUE;
    m_strFileName = FullPath(lpszFileName);
    return TRUE;
}

void CFile::Close()
{
    CString name = m_strFileName;
    BOOL failed = FALSE;
    DWORD error = NO_ERROR;
    if (m_hFile != hFileNull && !CloseHandle(m_hFile)) {
        failed = TRUE;
        error = GetLastError();
    }
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
    if (failed)
        CFileException::ThrowOsError(static_cast<LONG>(error), name);
}

void CFile::Abort()
{
    CloseHandleOnly();
    m_strFileName.Empty();
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (!FlushFileBuffers(m_hFile))
        ThrowLastError(m_strFileName);
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    DWORD read = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        ThrowLastError(m_strFileName);
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD written = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        ThrowLastError(m_strFileName);
    if (written != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

LONG CFile::Seek(LONG lOff, UINT nFrom)
{
    DWORD position = SetFilePointer(m_hFile, lOff, nullptr, nFrom);
    if (position == INVALID_SET_FILE_POINTER)
        ThrowLastError(m_strFileName);
    return static_cast<LONG>(position);
}

DWORD CFile::GetPosition() const
{
    DWORD position = SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT);
    if (position == INVALID_SET_FILE_POINTER)
        ThrowLastError(m_strFileName);
    return position;
}

DWORD CFile::GetLength() const
{
    DWORD high = 0;
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(m_hFile, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        ThrowLastError(m_strFileName);
    return high ? 0xFFFFFFFFu : low;
}

void CFile::SetLength(DWORD dwNewLen)
{
    Seek(static_cast<LONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError(m_strFileName);
}

CString CFile::GetFileName() const
{
    int last = -1;
    for (int i = 0; i < m_strFileName.GetLength(); i++) {
        TCHAR ch = m_strFileName[i];
        if (ch == '\\' || ch == '/' || ch == ':')
            last = i;
    }
    return m_strFileName.Mid(last + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

// ---- Status ------------------------------------------------------------------------------------------

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus {};
    CopyName(rStatus.m_szFullName, m_strFileName);
    if (m_hFile == hFileNull)
        return FALSE;
    DWORD high = 0;
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(m_hFile, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return FALSE;
    rStatus.m_size = static_cast<LONG>(low);

    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!m_strFileName.IsEmpty() && GetFileAttributesExA(m_strFileName, GetFileExInfoStandard, &data))
        SetAttributesAndTimes(rStatus, data);
    return TRUE;
}

BOOL PASCAL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus {};
    if (!lpszFileName || !*lpszFileName)
        return FALSE;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(lpszFileName, GetFileExInfoStandard, &data))
        return FALSE;
    CopyName(rStatus.m_szFullName, FullPath(lpszFileName));
    rStatus.m_size = static_cast<LONG>(data.nFileSizeLow);
    SetAttributesAndTimes(rStatus, data);
    return TRUE;
}

void PASCAL CFile::SetStatus(LPCTSTR lpszFileName, const CFileStatus& status)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!lpszFileName || !GetFileAttributesExA(lpszFileName, GetFileExInfoStandard, &data))
        ThrowLastError(lpszFileName);
    DWORD current = data.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL;
    DWORD wanted = status.m_attribute;

    // Clear a read-only bit before touching the times, set one after.
    if (wanted != current && (current & readOnly) && !SetFileAttributesA(lpszFileName, wanted))
        ThrowLastError(lpszFileName);

    // Times are written only when they change: CTime holds whole seconds, and writing back what was
    // read would cut the file's own finer time.
    bool newWriteTime = status.m_mtime.GetTime() != 0 && status.m_mtime != TimeOf(data.ftLastWriteTime);
    bool newAccessTime = status.m_atime.GetTime() != 0 && status.m_atime != TimeOf(data.ftLastAccessTime);
    if (newWriteTime || newAccessTime) {
        FILETIME writeTime = FileTimeOf(status.m_mtime);
        FILETIME accessTime = FileTimeOf(status.m_atime);
        HANDLE hFile = CreateFileA(lpszFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            ThrowLastError(lpszFileName);
        BOOL ok = SetFileTime(
            hFile, nullptr, newAccessTime ? &accessTime : nullptr, newWriteTime ? &writeTime : nullptr);
        DWORD error = GetLastError();
        CloseHandle(hFile);
        if (!ok)
            CFileException::ThrowOsError(static_cast<LONG>(error), lpszFileName);
    }

    if (wanted != current && !(current & readOnly) && !SetFileAttributesA(lpszFileName, wanted))
        ThrowLastError(lpszFileName);
}

void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (!MoveFileA(lpszOldName, lpszNewName))
        ThrowLastError(lpszOldName);
}

void PASCAL CFile::Remove(LPCTSTR lpszFileName)
{
    if (!DeleteFileA(lpszFileName))
        ThrowLastError(lpszFileName);
}
