// CPropertySheet and CPropertyPage over comctl32's property sheets: the sheet runs modeless in the
// framework's own modal loop, and each window is attached to its C++ object as comctl32 makes it.
#include "afxdlgs.h"

// Runs a property sheet as a modal call. A page fills a PROPSHEETPAGE at construction with its own
// address in lParam; DoModal copies these into one array, creates the sheet and runs the
// framework's loop until EndDialog stops it or comctl32 no longer has a current page. Creation
// hooks tie the windows of sheet and pages to their objects. PSN_ notifications reach
// CPropertyPage::OnNotify, which turns them into calls of the page's virtual functions and the
// answers into comctl32's codes. Pages must be added before DoModal, since later additions do not
// reach the running sheet.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

// ---- CPropertyPage ------------------------------------------------------------------------------------

CPropertyPage::CPropertyPage()
{
    CommonConstruct(nullptr, 0);
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption)
{
    CommonConstruct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption)
{
    CommonConstruct(lpszTemplateName, nIDCaption);
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption)
{
    CommonConstruct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
}

void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption)
{
    CommonConstruct(lpszTemplateName, nIDCaption);
}

void CPropertyPage::CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption)
{
    // An integer identifier is kept as it is, for it points to no text; a name is copied, so the
    // caller's string may go once this returns.
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName)) {
        m_lpszTemplateName = lpszTemplateName;
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    } else if (lpszTemplateName) {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName;
    }
    memset(&m_psp, 0, sizeof m_psp);
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_USECALLBACK;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = m_lpszTemplateName;
    m_psp.pfnDlgProc = AfxDlgProc;
    // PageCallback finds the object again through this.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    m_psp.pfnCallback = PageCallback;
    // Without the title flag comctl32 takes the tab's text from the dialog template's caption.
    if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
        m_psp.pszTitle = m_strCaption;
        m_psp.dwFlags |= PSP_USETITLE;
    }
    m_bFirstSetActive = TRUE;
}

UINT CALLBACK CPropertyPage::PageCallback(HWND, UINT message, PROPSHEETPAGE* ppsp)
{
    if (message != PSPCB_CREATE)
        return TRUE;
    // The page's window, about to be made, belongs to its object from its first message.
    auto* page = reinterpret_cast<CPropertyPage*>(ppsp->lParam);
    // The page's window is made anew for each run of the sheet, so the flag must be set again.
    page->m_bFirstSetActive = TRUE;
    AfxHookWindowCreate(page);
    return TRUE;
}

// Null when no permanent CPropertySheet object stands behind the parent window.
CPropertySheet* CPropertyPage::GetParentSheet() const
{
    return DYNAMIC_DOWNCAST(CPropertySheet, CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    if (!m_hWnd)
        return;
    ::SendMessageA(
        ::GetParent(m_hWnd), bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CPropertyPage::CancelToClose()
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), PSM_CANCELTOCLOSE, 0, 0);
}

// comctl32 passes the query from page to page until one returns a nonzero value, which comes back
// here; 0 also stands for a page without a window.
LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam)
{
    return m_hWnd ? ::SendMessageA(::GetParent(m_hWnd), PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

void CPropertyPage::OnOK() { }

void CPropertyPage::OnCancel() { }

BOOL CPropertyPage::OnSetActive()
{
    // The first activation leaves the controls as they are; later ones reload them from the
    // members, which another page may have changed.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    // Moves the controls into the members; a failed check returns FALSE, and OnNotify then keeps
    // the page active.
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg)
{
    // Not the page's IsDialogMessage, which knows only the page: the sheet above it gets the keys.
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The message map has the first word.
    if (CDialog::OnNotify(wParam, lParam, pResult))
        return TRUE;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Notifications from the page's own controls carry codes of their own and are not the sheet's.
    if (header->hwndFrom != ::GetParent(m_hWnd))
        return FALSE;
    switch (header->code) {
    // 0 accepts the activation; -1 makes comctl32 go on to the next page.
    case PSN_SETACTIVE:
        *pResult = OnSetActive() ? 0 : -1;
        return TRUE;
    // A nonzero result means stay, so the answer is turned round; PSN_QUERYCANCEL does the same.
    case PSN_KILLACTIVE:
        *pResult = !OnKillActive();
        return TRUE;
    // A refused apply keeps the sheet open without switching pages.
    case PSN_APPLY:
        *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        return TRUE;
    case PSN_RESET:
        OnReset();
        *pResult = 0;
        return TRUE;
    case PSN_QUERYCANCEL:
        *pResult = !OnQueryCancel();
        return TRUE;
    }
    return FALSE;
}

// ---- CPropertySheet -------------------------------------------------------------------------------------

CPropertySheet::CPropertySheet()
{
    CommonConstruct(nullptr, 0);
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    Construct(pszCaption, pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet()
{
    // Only the array is freed; the pages stay with whoever added them.
    delete[] m_pBuiltPages;
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_strCaption.LoadString(nIDCaption);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_strCaption = pszCaption;
}

void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage)
{
    memset(&m_psh, 0, sizeof m_psh);
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
    m_pBuiltPages = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    m_pages.Add(pPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    if (nPage < 0 || nPage >= GetPageCount())
        return nullptr;
    return static_cast<CPropertyPage*>(m_pages[nPage]);
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage)
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (GetPage(i) == pPage)
            return i;
    }
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    // Before the window exists the start page stands for the active one.
    if (!m_hWnd)
        return GetPage(static_cast<int>(m_psh.nStartPage));
    HWND page = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    return DYNAMIC_DOWNCAST(CPropertyPage, CWnd::FromHandlePermanent(page));
}

int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd)
        return static_cast<int>(m_psh.nStartPage);
    HWND page = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    return static_cast<int>(::SendMessageA(m_hWnd, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0));
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage)
{
    // An unknown page gives index -1, which the other overload refuses.
    return SetActivePage(GetPageIndex(pPage));
}

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText;
    // The flag serves the next creation, the message below a sheet already on screen.
    if (nStyle & PSH_PROPTITLE)
        m_psh.dwFlags |= PSH_PROPTITLE;
    else
        m_psh.dwFlags &= ~static_cast<DWORD>(PSH_PROPTITLE);
    if (m_hWnd)
        ::SendMessageA(
            m_hWnd, PSM_SETTITLEA, nStyle, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(m_strCaption)));
}

BOOL CPropertySheet::PressButton(int nButton)
{
    // Posted, not sent, so the button acts after this returns.
    return m_hWnd && ::PostMessageA(m_hWnd, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0);
}

void CPropertySheet::EndDialog(int nEndID)
{
    // Only the loop ends here; DoModal then hides and destroys the window.
    EndModalLoop(nEndID);
}

// The pages' PROPSHEETPAGEs side by side, as PSH_PROPSHEETPAGE wants them, each from its current
// resource module.
void CPropertySheet::BuildPages()
{
    delete[] m_pBuiltPages;
    int count = GetPageCount();
    m_pBuiltPages = new PROPSHEETPAGE[count > 0 ? count : 1];
    for (int i = 0; i < count; ++i) {
        CPropertyPage* page = GetPage(i);
        if (page->m_psp.pszTemplate)
            page->m_psp.hInstance = AfxFindResourceHandle(page->m_psp.pszTemplate, RT_DIALOG);
        // A copy, so later changes to the page's m_psp show only at the next build.
        m_pBuiltPages[i] = page->m_psp;
    }
    m_psh.nPages = static_cast<UINT>(count);
    m_psh.ppsp = m_pBuiltPages;
    m_psh.pszCaption = m_strCaption;
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.dwFlags |= PSH_PROPSHEETPAGE;
}

INT_PTR CPropertySheet::DoModal()
{
    HWND hWndTop = nullptr;
    CWnd* ownerWnd = CWnd::GetSafeOwner(m_pParentWnd, &hWndTop);
    HWND owner = ownerWnd ? ownerWnd->m_hWnd : nullptr;
    // The owner takes no input while the sheet runs.
    bool enableOwner = false;
    // An owner already disabled, as by an outer modal window, is left so and not enabled at the
    // end.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        enableOwner = true;
    }

    BuildPages();
    m_psh.hwndParent = owner;
    // With PSH_MODELESS, PropertySheetA returns once the window is made instead of running its own
    // loop.
    m_psh.dwFlags |= PSH_MODELESS;
    // The answer if neither a button nor EndDialog sets another.
    m_nModalResult = IDCANCEL;
    AfxHookWindowCreate(this);
    INT_PTR created = ::PropertySheetA(&m_psh);
    // Removes a hook left over when creation failed before a window took it.
    AfxUnhookWindowCreate();
    m_psh.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);

    INT_PTR result = -1;
    if (created != -1 && m_hWnd) {
        RunModalLoop(MLF_SHOWONIDLE);
        result = m_nModalResult;
        SetWindowPos(
            nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);

    // The owner is enabled and activated while the sheet still exists; destroying the sheet first
    // would let Windows activate some other window, as a disabled owner cannot take over.
    if (enableOwner)
        ::EnableWindow(owner, TRUE);
    HWND active = ::GetActiveWindow();
    // Activation is moved only from the sheet or from nothing, not from another window of this
    // thread that holds it.
    if (owner && (active == m_hWnd || !active))
        ::SetActiveWindow(owner);
    DestroyWindow();
    if (hWndTop && ::IsWindow(hWndTop))
        ::EnableWindow(hWndTop, TRUE);
    return result;
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    // A page's window is made inside some message to the sheet, hooked by the page's callback; the
    // hook goes with the message, whether the page was made or comctl32 gave up on it.
    AfxUnhookWindowCreate();
    return result;
}

BOOL CPropertySheet::ContinueModal()
{
    // comctl32 forgets the current page once OK or Cancel has ended the sheet.
    return CWnd::ContinueModal() && m_hWnd && ::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) != 0;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    bool keyboard = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
    bool mouse = pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST;
    if (!keyboard && !mouse)
        return FALSE;
    // Input for windows outside the sheet must not be taken as its dialog keys.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    // Handles keys such as Tab, Enter and Escape. TRUE means the message has already been
    // dispatched and must not be again.
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // The push button that was pressed is what DoModal returns, once comctl32 has ended the sheet.
    HWND control = reinterpret_cast<HWND>(lParam);
    // Menu and accelerator commands come without a control window and do not change the result.
    if (control && HIWORD(wParam) == BN_CLICKED) {
        // Check boxes and radio buttons also send BN_CLICKED, so the style tells push buttons
        // apart.
        DWORD type = static_cast<DWORD>(::GetWindowLongA(control, GWL_STYLE)) & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
            m_nModalResult = LOWORD(wParam);
    }
    // FALSE leaves the button for comctl32 to act on.
    return FALSE;
}
