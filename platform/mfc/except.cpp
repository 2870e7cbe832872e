// The framework's exceptions: thrown as pointers, freed by the catcher with Delete.
#include "afx.h"

#include "kodrin_host.h"

#include <cerrno>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

CException::CException()
    : CException(TRUE)
{
}

CException::CException(BOOL bAutoDelete)
    : m_bAutoDelete(bAutoDelete)
    , m_bReadyForDelete(FALSE)
{
}

void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::CopyMessage(LPCTSTR lpszText, LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0)
        return FALSE;
    if (!lpszText) {
        lpszError[0] = '\0';
        return FALSE;
    }
    size_t n = strnlen(lpszText, nMaxError - 1);
    memcpy(lpszError, lpszText, n);
    lpszError[n] = '\0';
    return TRUE;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    return CopyMessage(nullptr, lpszError, nMaxError, pnHelpContext);
}

BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    return CopyMessage(GetMessageText(), lpszError, nMaxError, pnHelpContext);
}

LPCTSTR CSimpleException::GetMessageText() const
{
    return nullptr;
}
LPCTSTR CMemoryException::GetMessageText() const
{
    return "Out of memory.";
}
LPCTSTR CNotSupportedException::GetMessageText() const
{
    return "The operation is not supported.";
}
LPCTSTR CInvalidArgException::GetMessageText() const
{
    return "An invalid argument was given.";
}
LPCTSTR CResourceException::GetMessageText() const
{
    return "A required resource was not available.";
}

// ---- Files -----------------------------------------------------------------------------------------

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause)
    , m_lOsError(lOsError)
    , m_strFileName(lpszArchiveName)
{
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    static const char* const texts[] = {
        "No error occurred while accessing %s.",
        "An unexpected error occurred while accessing %s.",
        "%s was not found.",
        "%s is on a path that does not exist.",
        "%s could not be opened: too many files are open.",
        "Access to %s was denied.",
        "%s has an invalid file handle.",
        "%s is the current directory and cannot be removed.",
        "%s could not be created: the directory is full.",
        "Seeking failed in %s.",
        "A hardware input or output error occurred while accessing %s.",
        "%s is in use by another program.",
        "%s has a locked region.",
        "The disk is full while writing %s.",
        "%s ended before the data that was expected.",
    };
    const char* text = m_cause >= 0 && m_cause < static_cast<int>(sizeof texts / sizeof texts[0])
        ? texts[m_cause]
        : texts[generic];
    CString message;
    message.Format(text, m_strFileName.IsEmpty() ? "an unnamed file" : static_cast<LPCTSTR>(m_strFileName));
    return CopyMessage(message, lpszError, nMaxError, pnHelpContext);
}

int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_HANDLE:
    case ERROR_NO_MORE_FILES:
    case ERROR_OPEN_FAILED:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_WRITE_PROTECT:
    case ERROR_WRITE_FAULT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANNOT_MAKE:
        return accessDenied;
    case ERROR_BAD_FORMAT:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_READ_FAULT:
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
        return badSeek;
    case ERROR_GEN_FAILURE:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return generic;
    }
}

int PASCAL CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno) {
    case EPERM:
    case EACCES:
    case EROFS:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EDEADLK:
        return sharingViolation;
    case EMFILE:
        return tooManyOpenFiles;
    case ENOENT:
    case ENFILE:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return badPath;
    case ENOSPC:
        return diskFull;
    case EINVAL:
    case EIO:
        return hardIO;
    default:
        return generic;
    }
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    int cause = lOsError == NO_ERROR ? generic : OsErrorToException(lOsError);
    throw new CFileException(cause, lOsError, lpszFileName);
}

void PASCAL CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    throw new CFileException(
        ErrnoToException(nErrno), static_cast<LONG>(kodrin::Win32ErrorFromErrno(nErrno)), lpszFileName);
}

// ---- Archives ----------------------------------------------------------------------------------------

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause)
    , m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    static const char* const texts[] = {
        "No error occurred while reading or writing %s.",
        "An unexpected error occurred while reading or writing %s.",
        "%s was opened for loading and cannot be written.",
        "%s ended before the data that was expected.",
        "%s was opened for storing and cannot be read.",
        "%s holds an invalid object reference.",
        "%s holds an object of an unexpected class.",
        "%s holds an object of an unsupported version.",
    };
    const char* text = m_cause >= 0 && m_cause < static_cast<int>(sizeof texts / sizeof texts[0])
        ? texts[m_cause]
        : texts[generic];
    CString message;
    message.Format(text, m_strFileName.IsEmpty() ? "the archive" : static_cast<LPCTSTR>(m_strFileName));
    return CopyMessage(message, lpszError, nMaxError, pnHelpContext);
}

// ---- Throwing --------------------------------------------------------------------------------------

void AFXAPI AfxThrowMemoryException()
{
    // Kept for reuse: there may be no memory to make a new one.
    static CMemoryException s_memoryException(FALSE);
    throw &s_memoryException;
}

void AFXAPI AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}

void AFXAPI AfxThrowInvalidArgException()
{
    throw new CInvalidArgException;
}

void AFXAPI AfxThrowResourceException()
{
    throw new CResourceException;
}

void AFXAPI AfxThrowUserException()
{
    throw new CUserException;
}

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}
