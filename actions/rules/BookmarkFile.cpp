#include "BookmarkFile.h"

const char BOOKMARK_DIRECTORY[] = "BookMarks";

namespace {

// The system's sentence for an error code.
CString SystemMessage(DWORD error)
{
    char text[512] = "";
    CString message;
    if (FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
            sizeof(text), nullptr))
        message = text;
    else
        message.Format("Error %lu.", static_cast<unsigned long>(error));
    message.TrimRight(" \r\n");
    return message;
}

// A link there (a cloned project may hold one) would let whoever made it choose where the files go.
BOOL CheckBookmarkDirectory(CString& reason)
{
    DWORD attributes = GetFileAttributes(BOOKMARK_DIRECTORY);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        reason = SystemMessage(GetLastError());
        return FALSE;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        reason.Format("The folder %s is a symbolic link. Bookmarks are saved only in a folder of that name "
                      "itself, never through a link.",
            BOOKMARK_DIRECTORY);
        return FALSE;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason.Format("%s is not a folder.", BOOKMARK_DIRECTORY);
        return FALSE;
    }
    return TRUE;
}

// Why an exception from writing the file stopped it.
CString ReasonOf(CException* failure)
{
    if (failure->IsKindOf(RUNTIME_CLASS(CFileException))) {
        LONG error = static_cast<CFileException*>(failure)->m_lOsError;
        if (error != 0)
            return SystemMessage(static_cast<DWORD>(error));
    }
    char text[512] = "";
    if (!failure->GetErrorMessage(text, sizeof(text)))
        lstrcpyn(text, "The file could not be written.", sizeof(text));
    return text;
}

} // namespace

BOOL BookmarkFileName(const CString& documentName, CString& fileName)
{
    // A document name is a file name; one with a directory part could write anywhere.
    if (documentName.IsEmpty() || documentName == "." || documentName == ".."
        || documentName.FindOneOf("\\/") >= 0 || documentName.Find('\0') >= 0)
        return FALSE;
    fileName = CString(BOOKMARK_DIRECTORY) + "\\" + documentName + ".bmk";
    return TRUE;
}

void CreateBookmarkDirectory()
{
    CreateDirectory(BOOKMARK_DIRECTORY, nullptr);
}

CString BookmarkFilePath(const CString& fileName)
{
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathName(fileName, sizeof(full), full, nullptr);
    return length > 0 && length < sizeof(full) ? CString(full) : fileName;
}

BOOL WriteBookmarkFile(const CString& fileName, const CDWordArray& lines, CString& reason)
{
    if (!CheckBookmarkDirectory(reason))
        return FALSE;
    // A stale temporary goes first; one that cannot (a folder), or a link put back in between,
    // makes CREATE_NEW fail rather than be written through.
    CString temporary = fileName + ".new";
    DeleteFile(temporary);
    HANDLE handle
        = CreateFile(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS)
            reason.Format("%s is in the way and cannot be replaced.",
                static_cast<LPCTSTR>(BookmarkFilePath(temporary)));
        else
            reason = SystemMessage(error);
        return FALSE;
    }
    CFile file(handle);
    try {
        CArchive archive(&file, CArchive::store);
        archive.WriteObject(const_cast<CDWordArray*>(&lines));
        archive.Close();
        file.Flush();
        file.Close();
    } catch (CException* failure) {
        reason = ReasonOf(failure);
        failure->Delete();
        file.Abort();
        DeleteFile(temporary);
        return FALSE;
    }
    if (!MoveFileEx(temporary, fileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        reason = SystemMessage(GetLastError());
        DeleteFile(temporary);
        return FALSE;
    }
    return TRUE;
}

BOOL ReadBookmarkFile(const CString& fileName, CDWordArray& lines, CString& refusal)
{
    refusal.Empty();
    CFile file;
    if (!file.Open(fileName, CFile::modeRead | CFile::shareExclusive))
        return FALSE;
    // A FIFO or a device would hold the first read until someone wrote to it.
    if (GetFileType(file.m_hFile) != FILE_TYPE_DISK) {
        file.Close();
        refusal = "It is not a file but a pipe or a device.";
        return FALSE;
    }
    CArchive archive(&file, CArchive::load);
    // Tag, class and schema are checked before anything is read: a foreign file gives nothing.
    CObject* object = archive.ReadObject(RUNTIME_CLASS(CDWordArray));
    CDWordArray* stored = static_cast<CDWordArray*>(object);
    if (stored) {
        lines.Copy(*stored);
        delete stored;
    }
    archive.Close();
    file.Close();
    return TRUE;
}
