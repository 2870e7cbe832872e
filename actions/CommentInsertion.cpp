// Function header comments above every function definition of the outline, and a dated revision
// entry at the top of the file, both from the user's templates.
#include "stdafx.h"

#include "CommandRun.h"

#include "actions/rules/FunctionComments.h"
#include "actions/rules/RevisionEntry.h"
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

} // namespace

void CCommandRun::InsertFunctionComments(const COutlineDialog& dialog)
{
    ITextSelection* selection = RequireIde(m_selection.GetInterfacePtr());
    CFunctionComments comments(CommentTemplate, g_keywordTable[ROW_FUNCTION].color);

    // Each header pushes the later lines down by the template's line count.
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
        CString header;
        if (!comments.HeaderFor(text, color, header))
            continue;

        CheckIde(selection->GoToLine(line + offset, MissingArgument()), selection);
        CheckIde(selection->SetBookmark(), selection);
        CheckIde(selection->StartOfLine(MissingArgument(), MissingArgument()), selection);
        InsertText(selection, header);
        offset += comments.LinesPerHeader();
    }
}

void CCommandRun::InsertRevision()
{
    ITextSelection* selection = RequireIde(m_selection.GetInterfacePtr());
    CheckIde(selection->GoToLine(1, MissingArgument()), selection);
    InsertText(selection, ExpandRevisionTemplate(RevisionTemplate, COleDateTime::GetCurrentTime()));
}
