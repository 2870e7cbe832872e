// The outline dialog's window: filling its controls, the handlers that end it with an action, the
// options and About boxes, and keeping its window rectangle between runs.
#include "stdafx.h"

#include "OutlineDialog.h"

#include "about/AboutDialog.h"
#include "actions/rules/CompanionFile.h"
#include "res/resource.h"
#include "options/OptionPropertySheet.h"
#include "settings/Settings.h"

COutlineDialog::COutlineDialog(CWnd* parent)
    : CDialog(IDD_KODRIN_OUTLINE, parent)
    , m_includeNames(10)
    , m_includeLines(10)
    , m_outlineTexts(10)
    , m_outlineLines(10)
    , m_outlineColors(10)
{
}

COutlineDialog::~COutlineDialog() = default;

BEGIN_MESSAGE_MAP(COutlineDialog, CDialog)
ON_LBN_SELCHANGE(IDC_OUTLINE_LIST, OnSelectOutline)
ON_LBN_DBLCLK(IDC_OUTLINE_LIST, OnSelectOutline)
ON_CBN_SELCHANGE(IDC_INCLUDE_COMBO, OnSelectInclude)
ON_BN_CLICKED(IDC_OPTIONS, OnOptions)
ON_BN_CLICKED(IDC_CPPH, OnCppH)
ON_BN_CLICKED(IDC_STDAFX, OnStdAfx)
ON_BN_CLICKED(IDC_BMKSAVE, OnBmkSave)
ON_BN_CLICKED(IDC_BMKLOAD, OnBmkLoad)
ON_BN_CLICKED(IDC_COMMENT, OnComment)
ON_BN_CLICKED(IDC_REVISION, OnRevision)
ON_BN_CLICKED(IDC_ABOUT, OnAbout)
ON_WM_SIZE()
END_MESSAGE_MAP()

void COutlineDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL COutlineDialog::OnInitDialog()
{
    CDialog::OnInitDialog();

    // Each button shows its own bitmaps, named after its text: normal, pressed, focused, disabled.
    m_btnCppH.AutoLoad(IDC_CPPH, this);
    m_btnStdAfx.AutoLoad(IDC_STDAFX, this);
    m_btnBmkSave.AutoLoad(IDC_BMKSAVE, this);
    m_btnBmkLoad.AutoLoad(IDC_BMKLOAD, this);
    m_btnComment.AutoLoad(IDC_COMMENT, this);
    m_btnRevision.AutoLoad(IDC_REVISION, this);

    m_listOutline.SubclassDlgItem(IDC_OUTLINE_LIST, this);
    m_comboIncludes.SubclassDlgItem(IDC_INCLUDE_COMBO, this);

    FillControls();
    SetWindowText(m_strDocumentName);

    CString count;
    count.Format("%u", static_cast<unsigned>(m_nTotalLines));
    SetDlgItemText(IDC_TOTAL_LINES, count);
    count.Format("%u", static_cast<unsigned>(m_nProgramLines));
    SetDlgItemText(IDC_PROGRAM_LINES, count);

    RestoreWindowPos();

    CRect dialog, list;
    GetWindowRect(&dialog);
    m_listOutline.GetWindowRect(&list);
    m_nRightMargin = dialog.right - list.right;
    m_nBottomMargin = dialog.bottom - list.bottom;

    m_bInitialized = true;
    return TRUE;
}

// Puts the dialog where it last was, if that place still lies on the screen, and sizes the list to
// it (the size handler is not yet active).
void COutlineDialog::RestoreWindowPos()
{
    RECT saved = LoadWindowPos();
    if (saved.left < 0 || saved.top < 0 || saved.left >= saved.right || saved.top >= saved.bottom)
        return;
    if (saved.right >= GetSystemMetrics(SM_CXSCREEN) || saved.bottom >= GetSystemMetrics(SM_CYSCREEN))
        return;

    SetWindowPos(nullptr, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top,
        SWP_NOZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    CRect list;
    m_listOutline.GetWindowRect(&list);
    ScreenToClient(&list);
    m_listOutline.MoveWindow(list.left, list.top, (saved.right - saved.left) - list.left - 20,
        (saved.bottom - saved.top) - list.top - 30, TRUE);
}

void COutlineDialog::FillControls()
{
    POSITION textPos = m_outlineTexts.GetHeadPosition();
    POSITION colorPos = m_outlineColors.GetHeadPosition();
    while (textPos && colorPos) {
        CString text = m_outlineTexts.GetNext(textPos);
        text.TrimLeft(" \t\r\n\v\f");
        m_listOutline.AddColorString(text, m_outlineColors.GetNext(colorPos));
    }

    m_comboIncludes.ResetContent();
    m_comboIncludes.AddString("*** Include Files ***");
    for (POSITION pos = m_includeNames.GetHeadPosition(); pos;) {
        CString name = m_includeNames.GetNext(pos);
        name.TrimLeft(" \t\r\n\v\f");
        m_comboIncludes.AddString(name);
    }
    m_comboIncludes.SetCurSel(0);
}

void COutlineDialog::ClearOutline()
{
    m_listOutline.ResetContent();
    m_outlineTexts.RemoveAll();
    m_outlineLines.RemoveAll();
    m_outlineColors.RemoveAll();
    m_includeNames.RemoveAll();
    m_includeLines.RemoveAll();
}

void COutlineDialog::EndWithAction(int action)
{
    m_nAction = action;
    EndDialog(IDOK);
}

// Entry `index` of a pair of parallel lists: its text goes to `text`, and its line, when it has
// one, ends the dialog with `action`.
void COutlineDialog::ChooseEntry(
    const CStringList& texts, const CList<int, int>& lines, int index, CString& text, int action)
{
    if (POSITION pos = texts.FindIndex(index))
        text = texts.GetAt(pos);
    if (POSITION pos = lines.FindIndex(index)) {
        m_nLine = lines.GetAt(pos);
        EndWithAction(action);
    }
}

// A click or a keyboard move in the list chooses that line at once.
void COutlineDialog::OnSelectOutline()
{
    int index = m_listOutline.GetCurSel();
    if (index < 0)
        return;
    ChooseEntry(m_outlineTexts, m_outlineLines, index, m_strSelectedText, OA_GOTO_LINE);
}

void COutlineDialog::OnSelectInclude()
{
    int selection = m_comboIncludes.GetCurSel();
    if (selection < 0 || m_comboIncludes.GetCount() <= 0)
        return;
    // Item 0 is the header; item k + 1 is include k.
    int include = selection - 1;
    if (include < 0)
        return;
    ChooseEntry(m_includeNames, m_includeLines, include, m_strFileName, OA_OPEN_FILE);
}

// From a source file to its header and back. The search runs on an upper-case copy, so any ".CPP"
// in the name wins over a ".H"; the new extension is written in capitals.
void COutlineDialog::OnCppH()
{
    if (!CompanionFileName(m_strDocumentName, m_strFileName))
        return;
    EndWithAction(OA_OPEN_FILE);
}

void COutlineDialog::OnStdAfx()
{
    m_strFileName = STDAFX_FILE_NAME;
    EndWithAction(OA_OPEN_FILE);
}

void COutlineDialog::OnBmkSave()
{
    EndWithAction(OA_SAVE_BOOKMARKS);
}
void COutlineDialog::OnBmkLoad()
{
    EndWithAction(OA_LOAD_BOOKMARKS);
}
void COutlineDialog::OnComment()
{
    EndWithAction(OA_INSERT_COMMENT);
}
void COutlineDialog::OnRevision()
{
    EndWithAction(OA_INSERT_REVISION);
}

void COutlineDialog::OnOptions()
{
    COptionPropertySheet sheet(nullptr);
    sheet.SetTitle("Kodrin", PSH_PROPTITLE);
    if (sheet.DoModal() != IDOK || m_strSourcePath.IsEmpty())
        return;
    // The counts do not depend on the settings; only the outline and the includes are rebuilt.
    ClearOutline();
    BuildOutline(m_strSourcePath);
    FillControls();
}

void COutlineDialog::OnAbout()
{
    CAboutDialog about;
    about.DoModal();
}

void COutlineDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (!m_bInitialized)
        return;
    CRect list;
    m_listOutline.GetWindowRect(&list);
    ScreenToClient(&list);
    m_listOutline.MoveWindow(
        list.left, list.top, cx - m_nRightMargin - list.left, cy - m_nBottomMargin - list.top, TRUE);
}

BOOL COutlineDialog::DestroyWindow()
{
    CRect rect;
    GetWindowRect(&rect);
    SaveWindowPos(rect);
    return CDialog::DestroyWindow();
}
