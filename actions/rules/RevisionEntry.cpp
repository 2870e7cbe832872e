#include "RevisionEntry.h"

#include <comdef.h>

namespace {

CString FormatNow(DATE now, DWORD flags)
{
    BSTR text = nullptr;
    HRESULT result = VarBstrFromDate(now, LANG_USER_DEFAULT, flags, &text);
    if (FAILED(result))
        _com_issue_error(result);
    CString formatted = text ? CString(text) : CString();
    SysFreeString(text);
    return formatted;
}

} // namespace

CString ExpandRevisionTemplate(const CString& revisionTemplate, DATE now)
{
    CString entry = revisionTemplate;
    entry.Replace("***time***", FormatNow(now, VAR_TIMEVALUEONLY));
    entry.Replace("***date***", FormatNow(now, VAR_DATEVALUEONLY));
    return entry;
}
