#include "stdafx.h"

#include "OptionPropertySheet.h"

#include "settings/Settings.h"
#include "res/resource.h"

namespace {

// Opens the settings key for a page's OnOK; creates it when missing.
HKEY OpenSettingsKey()
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
            KEY_ALL_ACCESS, nullptr, &key, &disposition)
        != ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

// ---- Page 1: which rules are in force ----------------------------------------------------------

IMPLEMENT_DYNCREATE(COptionPropertyPage1, CPropertyPage)

// The boxes in the order of their ids (IDC_SHOW_DEFINE + i). That is the table's order but for two
// things: the function row has no box (its rule is the fallback and is never switched off), and the
// page's template gives "public" the id before "private", where the table has private before public.
const KeywordRow COptionPropertyPage1::s_rows[CHECK_COUNT] = {
    ROW_DEFINE,
    ROW_IMPORT,
    ROW_PRAGMA,
    ROW_MESSAGE_MAP,
    ROW_INTERFACE,
    ROW_ASM,
    ROW_CLASS,
    ROW_STRUCT,
    ROW_TEMPLATE,
    ROW_CASE,
    ROW_EXTERN,
    ROW_USING_NAMESPACE,
    ROW_BEGIN_PROC,
    ROW_PUBLIC,
    ROW_PRIVATE,
};

COptionPropertyPage1::COptionPropertyPage1()
    : CPropertyPage(IDD_OPTIONS_DISPLAY)
{
    for (BOOL& show : m_bShow)
        show = FALSE;
}

COptionPropertyPage1::~COptionPropertyPage1() = default;

BEGIN_MESSAGE_MAP(COptionPropertyPage1, CPropertyPage)
END_MESSAGE_MAP()

void COptionPropertyPage1::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < CHECK_COUNT; ++i)
        DDX_Check(pDX, IDC_SHOW_DEFINE + i, m_bShow[i]);
}

BOOL COptionPropertyPage1::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (int i = 0; i < CHECK_COUNT; ++i)
        m_bShow[i] = g_keywordTable[s_rows[i]].enabled ? TRUE : FALSE;
    UpdateData(FALSE);
    return TRUE;
}

void COptionPropertyPage1::OnOK()
{
    HKEY key = OpenSettingsKey();
    if (!key)
        return;
    UpdateData(TRUE);
    for (int i = 0; i < CHECK_COUNT; ++i)
        g_keywordTable[s_rows[i]].enabled = m_bShow[i] ? 1 : 0;
    RegSetValueEx(key, KODRIN_VALUE_COLORS, 0, REG_BINARY, reinterpret_cast<const BYTE*>(g_keywordTable),
        sizeof(g_keywordTable));
    RegCloseKey(key);
    CPropertyPage::OnOK();
}

// ---- Page 2: the rules' colours ------------------------------------------------------------------

IMPLEMENT_DYNCREATE(COptionPropertyPage2, CPropertyPage)

COptionPropertyPage2::COptionPropertyPage2()
    : CPropertyPage(IDD_OPTIONS_COLORS)
{
}

COptionPropertyPage2::~COptionPropertyPage2() = default;

BEGIN_MESSAGE_MAP(COptionPropertyPage2, CPropertyPage)
ON_LBN_SELCHANGE(IDC_COLOR_LIST, OnSelectColor)
END_MESSAGE_MAP()

void COptionPropertyPage2::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
}

BOOL COptionPropertyPage2::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_listColors.SubclassDlgItem(IDC_COLOR_LIST, this);
    UpdateData(FALSE);
    FillList();
    return TRUE;
}

void COptionPropertyPage2::FillList()
{
    m_listColors.ResetContent();
    for (int row = 0; row < KEYWORD_COUNT; ++row) {
        CString keyword(g_keywordTable[row].keyword, static_cast<int>(KeywordLength(g_keywordTable[row])));
        m_listColors.AddColorString(keyword, g_keywordTable[row].color);
    }
}

void COptionPropertyPage2::OnSelectColor()
{
    int row = m_listColors.GetCurSel();
    if (row < 0 || row >= KEYWORD_COUNT)
        return;
    CColorDialog dialog(g_keywordTable[row].color, CC_RGBINIT | CC_FULLOPEN);
    if (dialog.DoModal() != IDOK)
        return;
    // White is the classifier's "no match": a rule coloured white could never show a line.
    COLORREF color = dialog.GetColor();
    if (color == NO_MATCH_COLOR)
        color = RGB(254, 254, 254);
    g_keywordTable[row].color = color;
    FillList();
}

// ---- Pages 3 and 4: the templates ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(COptionTemplatePage, CPropertyPage)

COptionTemplatePage::COptionTemplatePage(UINT templateId, CString& stored, const char* valueName)
    : CPropertyPage(templateId)
    , m_stored(stored)
    , m_valueName(valueName)
{
}

BEGIN_MESSAGE_MAP(COptionTemplatePage, CPropertyPage)
END_MESSAGE_MAP()

void COptionTemplatePage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEMPLATE_EDIT, m_strText);
}

BOOL COptionTemplatePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (!m_stored.IsEmpty())
        m_strText = m_stored;
    UpdateData(FALSE);
    return TRUE;
}

// The edited text becomes the template in memory and its registry value (the characters and the
// terminating NUL). Nothing is applied when the key cannot be opened.
void COptionTemplatePage::OnOK()
{
    HKEY key = OpenSettingsKey();
    if (!key)
        return;
    UpdateData(TRUE);
    m_stored = m_strText;
    RegSetValueEx(key, m_valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(m_stored)),
        static_cast<DWORD>(m_stored.GetLength() + 1));
    RegCloseKey(key);
    CPropertyPage::OnOK();
}

IMPLEMENT_DYNCREATE(COptionPropertyPage3, COptionTemplatePage)

COptionPropertyPage3::COptionPropertyPage3()
    : COptionTemplatePage(IDD_OPTIONS_COMMENT, CommentTemplate, KODRIN_VALUE_COMMENT)
{
    m_strText = DefaultCommentTemplate();
}

COptionPropertyPage3::~COptionPropertyPage3() = default;

IMPLEMENT_DYNCREATE(COptionPropertyPage4, COptionTemplatePage)

COptionPropertyPage4::COptionPropertyPage4()
    : COptionTemplatePage(IDD_OPTIONS_REVISION, RevisionTemplate, KODRIN_VALUE_REVISION)
{
}

COptionPropertyPage4::~COptionPropertyPage4() = default;

// ---- The sheet -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COptionPropertySheet, CPropertySheet)

COptionPropertySheet::COptionPropertySheet(CWnd* parent)
    : CPropertySheet(IDS_PROPSHT_CAPTION, parent, 0)
{
    LoadSettings();
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
    AddPage(&m_page4);
}

COptionPropertySheet::~COptionPropertySheet() = default;

BEGIN_MESSAGE_MAP(COptionPropertySheet, CPropertySheet)
END_MESSAGE_MAP()
