// The Comment action's rule: the comment template above every outline entry drawn in the function
// colour, naming the function by the entry's text before its first "(". The add-in inserts each
// header through the IDE's selection, kodrin-lsp as an edit; both place them by this rule.
#pragma once

#include <afx.h>

class CFunctionComments {
public:
    CFunctionComments(const CString& commentTemplate, COLORREF functionColor);

    // The header for the next outline entry, taken in outline order; FALSE when the entry gets
    // none. An entry without "(" gets the header last made (the plain template at first).
    BOOL HeaderFor(const CString& text, COLORREF color, CString& header);

    // Each header moves the lines below it down by the template's line feeds.
    int LinesPerHeader() const { return m_lineFeeds; }

private:
    CString m_template;
    COLORREF m_functionColor;
    CString m_header;
    int m_lineFeeds = 0;
};
