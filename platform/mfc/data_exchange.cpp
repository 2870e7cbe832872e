// Dialog data exchange: UpdateData, CDataExchange and the DDX_ functions.
#include "thread_state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

void CWnd::DoDataExchange(CDataExchange*) { }

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange exchange(this, bSaveAndValidate);
    afx::ThreadState& thread = afx::CurrentThread();
    HWND previousLockout = thread.lockoutNotifyWindow;
    thread.lockoutNotifyWindow = m_hWnd;
    BOOL ok = FALSE;
    try {
        DoDataExchange(&exchange);
        ok = TRUE;
    } catch (CException* exception) {
        // A failed check has told the user already; anything else has not.
        if (!exception->IsKindOf(RUNTIME_CLASS(CUserException))) {
            TCHAR text[512];
            if (!exception->GetErrorMessage(text, sizeof text))
                lstrcpynA(text, "The dialog's data could not be exchanged.", sizeof text);
            thread.lockoutNotifyWindow = previousLockout;
            exception->Delete();
            AfxMessageBox(text, MB_ICONEXCLAMATION);
            return FALSE;
        }
        exception->Delete();
    }
    thread.lockoutNotifyWindow = previousLockout;
    return ok;
}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate)
    , m_pDlgWnd(pDlgWnd)
    , m_idLastControl(0)
    , m_bEditLastControl(FALSE)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    // A control that the template lacks is the program's mistake, not the user's.
    if (!control)
        AfxThrowNotSupportedException();
    m_idLastControl = static_cast<UINT>(nIDC);
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND control = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    if (m_idLastControl) {
        HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl));
        ::SetFocus(control);
        if (m_bEditLastControl)
            ::SendMessageA(control, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

namespace {

CString ControlText(HWND control)
{
    CString text;
    int length = ::GetWindowTextLengthA(control);
    ::GetWindowTextA(control, text.GetBufferSetLength(length), length + 1);
    text.ReleaseBuffer();
    return text;
}

// Only a changed text is set, so that the control does not flicker or notify for nothing.
void SetControlText(HWND control, LPCTSTR text)
{
    if (ControlText(control) != text)
        ::SetWindowTextA(control, text);
}

// A whole number with optional blanks around it; false for anything else or out of range.
bool ParseNumber(const CString& text, bool allowSign, long long minimum, long long maximum, long long& value)
{
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (!allowSign && *begin == '-')
        return false;
    if (*begin == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

} // namespace

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(control);
    else
        SetControlText(control, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        text.Format("%d", value);
        SetControlText(control, text);
        return;
    }
    long long parsed = 0;
    if (!ParseNumber(ControlText(control), true, INT32_MIN, INT32_MAX, parsed)) {
        AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = static_cast<int>(parsed);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        text.Format("%u", value);
        SetControlText(control, text);
        return;
    }
    long long parsed = 0;
    if (!ParseNumber(ControlText(control), false, 0, UINT32_MAX, parsed)) {
        AfxMessageBox("Please enter a positive integer.", MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = static_cast<UINT>(parsed);
}

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
        return;
    }
    // Only unchecked, checked and indeterminate exist.
    if (value < 0 || value > 2)
        value = 0;
    ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd)
        return;
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(control))
        AfxThrowNotSupportedException();
}
