// Keeping a document's bookmarks in a side file, "BookMarks\<name>.bmk": an archive of one
// CDWordArray of line numbers.
#include "stdafx.h"

#include "CommandRun.h"

#include "ide/IdeCall.h"

#include <set>

namespace {

const char BOOKMARK_DIRECTORY[] = "BookMarks";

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
    // Written beside the old file and renamed over it, so a failed write leaves the old list.
    CString temporary = fileName + ".new";
    CFile file;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return;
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
}

void CCommandRun::LoadBookmarks(const CString& documentName)
{
    ITextSelection* selection = RequireIde(m_selection.GetInterfacePtr());
    LONG original = 0;
    CheckIde(selection->get_CurrentLine(&original), selection);

    CString fileName;
    CFile file;
    if (BookmarkFileName(documentName, fileName) && file.Open(fileName, CFile::modeRead | CFile::shareExclusive)) {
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
