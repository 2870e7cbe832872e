// Function header comments above every function definition of the outline, and a dated revision
// entry at the top of the file, both from the user's templates.
#include "stdafx.h"

#include "CommandRun.h"

#include "ide/IdeCall.h"
#include "outline/KeywordTable.h"
#include "outline/dialog/OutlineDialog.h"
#include "settings/Settings.h"

namespace {

void InsertText(ITextSelection* selection, const CString& text)
{
    _bstr_t wide(static_cast<LPCTSTR>(text));
    CheckIde(selection->put_Text(wide), selection);
}

CString FormatNow(DATE now, DWORD flags)
{
    BSTR text = nullptr;
    HRESULT result = VarBstrFromDate(now, LANG_USER_DEFAULT, flags, &text);
    if (FAILED(result))
        _com_issue_error(result);
    CString formatted = TextFromIde(text);
    SysFreeString(text);
    return formatted;
}

} // namespace

void CCommandRun::InsertFunctionComments(const COutlineDialog& dialog)
{
    ITextSelection* selection = RequireIde(m_selection.GetInterfacePtr());
    CString header = CommentTemplate;
    int lineFeeds = 0;
    for (int i = 0; i < CommentTemplate.GetLength(); ++i)
        lineFeeds += CommentTemplate[i] == '\n';

    // Every entry drawn in the function colour gets a header; each header pushes the later lines
    // down by the template's line count.
    const COLORREF functionColor = g_keywordTable[ROW_FUNCTION].color;
    int offset = 0;
    POSITION textPos = dialog.m_outlineTexts.GetHeadPosition();
    POSITION linePos = dialog.m_outlineLines.GetHeadPosition();
    POSITION colorPos = dialog.m_outlineColors.GetHeadPosition();
    while (textPos) {
        const CString& text = dialog.m_outlineTexts.GetNext(textPos);
        if (!linePos || !colorPos)
            break;
        int line = dialog.m_outlineLines.GetNext(linePos);
        COLORREF color = dialog.m_outlineColors.GetNext(colorPos);
        if (color != functionColor)
            continue;

        CheckIde(selection->GoToLine(line + offset, MissingArgument()), selection);
        CheckIde(selection->SetBookmark(), selection);
        CheckIde(selection->StartOfLine(MissingArgument(), MissingArgument()), selection);
        int paren = text.Find('(');
        if (paren >= 0) {
            header = CommentTemplate;
            header.Replace("Function name", text.Left(paren));
        }
        InsertText(selection, header);
        offset += lineFeeds;
    }
}

void CCommandRun::InsertRevision()
{
    ITextSelection* selection = RequireIde(m_selection.GetInterfacePtr());
    CheckIde(selection->GoToLine(1, MissingArgument()), selection);
    CString entry = RevisionTemplate;
    DATE now = COleDateTime::GetCurrentTime();
    entry.Replace("***time***", FormatNow(now, VAR_TIMEVALUEONLY));
    entry.Replace("***date***", FormatNow(now, VAR_DATEVALUEONLY));
    InsertText(selection, entry);
}
