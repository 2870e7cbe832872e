// The options: which keyword rules are in force, their colours, and the two text templates.
// Every page that was opened applies its data and writes its registry value when the sheet ends
// with OK; colours change in memory at once.
#pragma once

#include <afxdlgs.h>

#include "controls/ColorListBox.h"
#include "outline/KeywordTable.h"

class COptionPropertyPage1 : public CPropertyPage {
    DECLARE_DYNCREATE(COptionPropertyPage1)

public:
    COptionPropertyPage1();
    virtual ~COptionPropertyPage1();

    // One check state per box, in the order of the boxes' ids.
    enum { CHECK_COUNT = 15 };
    BOOL m_bShow[CHECK_COUNT];

    // The keyword table row each box switches; the last two run against the row order.
    static const KeywordRow s_rows[CHECK_COUNT];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};

class COptionPropertyPage2 : public CPropertyPage {
    DECLARE_DYNCREATE(COptionPropertyPage2)

public:
    COptionPropertyPage2();
    virtual ~COptionPropertyPage2();

    CColorListBox m_listColors;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSelectColor();
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
};

// A page that edits one template: it shows the template in force (its own default text while
// none is set), and on OK that template and its registry value take the edited text.
class COptionTemplatePage : public CPropertyPage {
    DECLARE_DYNAMIC(COptionTemplatePage)

public:
    CString m_strText;

protected:
    COptionTemplatePage(UINT templateId, CString& stored, const char* valueName);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    CString& m_stored;
    const char* m_valueName;
};

// Pages 3 and 4 edit one template each.
class COptionPropertyPage3 : public COptionTemplatePage {
    DECLARE_DYNCREATE(COptionPropertyPage3)

public:
    COptionPropertyPage3();
    virtual ~COptionPropertyPage3();
};

class COptionPropertyPage4 : public COptionTemplatePage {
    DECLARE_DYNCREATE(COptionPropertyPage4)

public:
    COptionPropertyPage4();
    virtual ~COptionPropertyPage4();
};

class COptionPropertySheet : public CPropertySheet {
    DECLARE_DYNAMIC(COptionPropertySheet)

public:
    explicit COptionPropertySheet(CWnd* parent = nullptr);
    virtual ~COptionPropertySheet();

    COptionPropertyPage1 m_page1;
    COptionPropertyPage2 m_page2;
    COptionPropertyPage3 m_page3;
    COptionPropertyPage4 m_page4;

protected:
    DECLARE_MESSAGE_MAP()
};
