// The framework's standard dialogs and property sheets, built on CDialog.
#pragma once

#include "afxwin.h"

#include <commctrl.h>
#include <commdlg.h>

class CPropertySheet;

// ---- Common dialogs ---------------------------------------------------------------------------------
// A dialog that a common dialog function makes and runs: OK and Cancel go to the common dialog's
// own procedure, which reads its controls and ends it.
class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd);

protected:
    void OnOK() override;
    void OnCancel() override;

    // The hook that gives the framework's OnInitDialog its turn.
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// The colour dialog. m_cc is the structure ChooseColor gets; its custom colours are those of
// GetSavedCustomColors, which last for the run of the program.
class CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = NULL);

    CHOOSECOLOR m_cc;

    // IDOK with the chosen colour in m_cc.rgbResult, else IDCANCEL.
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    // 16 colours, white until the user defines others.
    static COLORREF* PASCAL GetSavedCustomColors();
};

// ---- Property sheets ----------------------------------------------------------------------------------
// A page of a property sheet, made from its dialog template when its tab is first shown. The sheet's
// notifications arrive as virtual calls: OnSetActive when the page is shown (from the second time on
// it also refills the controls), OnKillActive when it is left (it reads the controls back, and a
// failed exchange keeps the page), OnApply for OK and Apply (it calls OnOK), OnReset for Cancel (it
// calls OnCancel), OnQueryCancel before Cancel. OnOK and OnCancel do nothing themselves.
class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
    ~CPropertyPage() override;
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
    void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

    PROPSHEETPAGE m_psp;

    // Enables the sheet's Apply button, or takes this page's part in it back.
    void SetModified(BOOL bChanged = TRUE);
    void CancelToClose();
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

    virtual BOOL OnApply();
    virtual void OnReset();
    void OnOK() override;
    void OnCancel() override;
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnQueryCancel();

    // The dialog keys are the sheet's, which handles Tab across its pages and buttons.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    CString m_strCaption;
    BOOL m_bFirstSetActive;

    DECLARE_MESSAGE_MAP()

private:
    friend class CPropertySheet;
    void CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption);
    CPropertySheet* GetParentSheet() const;
    CString m_strTemplateName; // keeps a named template's name alive
    static UINT CALLBACK PageCallback(HWND hWnd, UINT message, PROPSHEETPAGE* ppsp);
};

// A modal property sheet over its pages, in the order they were added. DoModal gives IDOK or
// IDCANCEL; OK applies every page whose window was made, and only those.
class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
    ~CPropertySheet() override;
    void Construct(UINT nIDCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
    void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);

    PROPSHEETHEADER m_psh;

    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.GetSize()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage);
    // The page shown, or before DoModal the one that will be shown first.
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    // nStyle PSH_PROPTITLE puts "Properties for " before the text.
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
    BOOL PressButton(int nButton);
    void EndDialog(int nEndID);

    virtual INT_PTR DoModal();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL ContinueModal() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CPtrArray m_pages;
    CString m_strCaption;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
    void BuildPages();

    PROPSHEETPAGE* m_pBuiltPages;
};
