// Keeping a document's bookmarks in a side file, "BookMarks\<name>.bmk": an archive of one
// CDWordArray of line numbers.
#include "stdafx.h"

#include "CommandRun.h"

#include "actions/rules/BookmarkFile.h"
#include "ide/IdeCall.h"

#include <set>

namespace {

void ReportBookmarkFile(LPCTSTR what, const CString& fileName, const CString& reason)
{
    CString message;
    message.Format("Kodrin cannot %s the bookmarks\n%s\n\n%s", what,
        static_cast<LPCTSTR>(BookmarkFilePath(fileName)), static_cast<LPCTSTR>(reason));
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

BOOL CCommandRun::BookmarkFileName(const CString& documentName, CString& fileName)
{
    return ::BookmarkFileName(documentName, fileName);
}

void CCommandRun::SaveBookmarks(const CString& documentName)
{
    ITextSelection* selection = RequireIde(m_selection.GetInterfacePtr());
    CreateBookmarkDirectory();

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
    CDWordArray lines;
    CString refusal;
    if (BookmarkFileName(documentName, fileName) && ReadBookmarkFile(fileName, lines, refusal)) {
        for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
            CheckIde(selection->GoToLine(static_cast<LONG>(lines.GetAt(i)), MissingArgument()), selection);
            CheckIde(selection->SetBookmark(), selection);
        }
    }
    if (!refusal.IsEmpty())
        ReportBookmarkFile("load", fileName, refusal);
    CheckIde(selection->GoToLine(original, MissingArgument()), selection);
}
