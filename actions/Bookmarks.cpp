// Keeping a document's bookmarks in a side file, "BookMarks\<name>.bmk": an archive of one
// CDWordArray of line numbers.
#include "stdafx.h"

#include "CommandRun.h"

#include "ide/IdeCall.h"

#include <set>

namespace {

const char BOOKMARK_DIRECTORY[] = "BookMarks";

// The system's sentence for an error code.
CString SystemMessage(DWORD error)
{
    char text[512] = "";
    if (!FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                       sizeof(text), nullptr))
        wsprintf(text, "Error %lu.", static_cast<unsigned long>(error));
    CString message(text);
    message.TrimRight(" \r\n");
    return message;
}

CString FullPath(const CString& fileName)
{
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathName(fileName, sizeof(full), full, nullptr);
    return length > 0 && length < sizeof(full) ? CString(full) : fileName;
}

void ReportBookmarkFile(LPCTSTR what, const CString& fileName, const CString& reason)
{
    CString message;
    message.Format("Kodrin cannot %s the bookmarks\n%s\n\n%s", what, static_cast<LPCTSTR>(FullPath(fileName)),
                   static_cast<LPCTSTR>(reason));
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

// The folder the bookmark files go in is written into only when it is a folder of that name
// itself. A link there (a cloned project may hold one) would let whoever made it choose where the
// files go.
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

// Writes the list beside the old file and renames it over, so that a failed write leaves the old
// list. The temporary is always a new file: a stale one is removed first, and one that cannot be
// (or a link planted in its place) fails the save rather than being written through.
BOOL WriteBookmarkFile(const CString& fileName, CDWordArray& lines, CString& reason)
{
    if (!CheckBookmarkDirectory(reason))
        return FALSE;
    CString temporary = fileName + ".new";
    DeleteFile(temporary);
    HANDLE handle = CreateFile(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS)
            reason.Format("%s is in the way and cannot be replaced.", static_cast<LPCTSTR>(FullPath(temporary)));
        else
            reason = SystemMessage(error);
        return FALSE;
    }
    CFile file(handle);
    try {
        CArchive archive(&file, CArchive::store);
        archive.WriteObject(&lines);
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

} // namespace

BOOL CCommandRun::BookmarkFileName(const CString& documentName, CString& fileName)
{
    // A document name is a file name; one with a directory part could write anywhere.
    if (documentName.IsEmpty() || documentName == "." || documentName == ".." ||
        documentName.FindOneOf("\\/") >= 0 || documentName.Find('\0') >= 0)
        return FALSE;
    fileName = CString(BOOKMARK_DIRECTORY) + "\\" + documentName + ".bmk";
    return TRUE;
}

void CCommandRun::SaveBookmarks(const CString& documentName)
{
    ITextSelection* selection = RequireIde(m_selection.GetInterfacePtr());
    CreateDirectory(BOOKMARK_DIRECTORY, nullptr);

    CDWordArray lines;
    LONG original = 0;
    CheckIde(selection->get_CurrentLine(&original), selection);
    CheckIde(selection->GoToLine(1, MissingArgument()), selection);

    // The IDE's next-bookmark moves down to the next bookmark, wraps from the last to the first, and
    // stays put when there is none: the walk ends back at the first bookmark or on line 1.
    std::set<LONG> seen;
    LONG first = 0;
    for (;;) {
        VARIANT_BOOL found = VARIANT_FALSE;
        CheckIde(selection->NextBookmark(&found), selection);
        LONG line = 0;
        CheckIde(selection->get_CurrentLine(&line), selection);
        if (line == 1)
            break;
        if (lines.GetSize() == 0)
            first = line;
        else if (line == first)
            break;
        // An IDE that never comes back to the first bookmark would otherwise keep us here.
        if (!seen.insert(line).second)
            break;
        lines.Add(static_cast<DWORD>(line));
    }
    CheckIde(selection->GoToLine(original, MissingArgument()), selection);

    CString fileName;
    if (!BookmarkFileName(documentName, fileName))
        return;
    // A list that was not saved must not pass for one that was.
    CString reason;
    if (!WriteBookmarkFile(fileName, lines, reason))
        ReportBookmarkFile("save", fileName, reason);
}

void CCommandRun::LoadBookmarks(const CString& documentName)
{
    ITextSelection* selection = RequireIde(m_selection.GetInterfacePtr());
    LONG original = 0;
    CheckIde(selection->get_CurrentLine(&original), selection);

    CString fileName;
    CFile file;
    if (BookmarkFileName(documentName, fileName) && file.Open(fileName, CFile::modeRead | CFile::shareExclusive)) {
        // A FIFO or a device would hold the first read until someone wrote to it.
        if (GetFileType(file.m_hFile) != FILE_TYPE_DISK) {
            file.Close();
            ReportBookmarkFile("load", fileName, "It is not a file but a pipe or a device.");
            CheckIde(selection->GoToLine(original, MissingArgument()), selection);
            return;
        }
        CArchive archive(&file, CArchive::load);
        // Tag, class and schema are checked before anything is set: a foreign file sets nothing.
        CObject* object = archive.ReadObject(RUNTIME_CLASS(CDWordArray));
        CDWordArray* lines = static_cast<CDWordArray*>(object);
        try {
            for (INT_PTR i = 0; lines && i < lines->GetSize(); ++i) {
                CheckIde(selection->GoToLine(static_cast<LONG>(lines->GetAt(i)), MissingArgument()), selection);
                CheckIde(selection->SetBookmark(), selection);
            }
        } catch (...) {
            delete lines;
            throw;
        }
        delete lines;
        archive.Close();
        file.Close();
    }
    CheckIde(selection->GoToLine(original, MissingArgument()), selection);
}
