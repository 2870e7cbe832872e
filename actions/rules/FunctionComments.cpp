#include "FunctionComments.h"

CFunctionComments::CFunctionComments(const CString& commentTemplate, COLORREF functionColor)
    : m_template(commentTemplate)
    , m_functionColor(functionColor)
    , m_header(commentTemplate)
{
    for (int i = 0; i < m_template.GetLength(); ++i)
        m_lineFeeds += m_template[i] == '\n';
}

BOOL CFunctionComments::HeaderFor(const CString& text, COLORREF color, CString& header)
{
    // Every row drawn in the function colour counts, not only the function rule's own lines.
    if (color != m_functionColor)
        return FALSE;
    int paren = text.Find('(');
    if (paren >= 0) {
        m_header = m_template;
        m_header.Replace("Function name", text.Left(paren));
    }
    header = m_header;
    return TRUE;
}
