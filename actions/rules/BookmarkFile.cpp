#include "BookmarkFile.h"

const char BOOKMARK_DIRECTORY[] = "BookMarks";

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

BOOL WriteBookmarkFile(const CString& fileName, const CDWordArray& lines)
{
    CString temporary = fileName + ".new";
    CFile file;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return FALSE;
    try {
        CArchive archive(&file, CArchive::store);
        archive.WriteObject(&lines);
        archive.Close();
        file.Flush();
        file.Close();
    } catch (CException*) {
        file.Abort();
        CFile::Remove(temporary);
        throw;
    }
    if (!MoveFileEx(temporary, fileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        CFile::Remove(temporary);
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), fileName);
    }
    return TRUE;
}

BOOL ReadBookmarkFile(const CString& fileName, CDWordArray& lines)
{
    CFile file;
    if (!file.Open(fileName, CFile::modeRead | CFile::shareExclusive))
        return FALSE;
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
