#include "stdafx.h"

#include "AboutDialog.h"

#include "res/resource.h"

CAboutDialog::CAboutDialog()
    : CDialog(IDD_ABOUTBOX)
{
}

BEGIN_MESSAGE_MAP(CAboutDialog, CDialog)
END_MESSAGE_MAP()

BOOL CAboutDialog::OnInitDialog()
{
    CDialog::OnInitDialog();

    m_webLink.SubclassDlgItem(IDC_WEB_LINK, this);
    m_webIconLink.SubclassDlgItem(IDC_WEB_ICON_LINK, this);
    m_mailLink.SubclassDlgItem(IDC_MAIL_LINK, this);
    m_mailIconLink.SubclassDlgItem(IDC_MAIL_ICON_LINK, this);

    // The icons open exactly what the text beside them opens.
    m_webLink.m_link = KODRIN_MAKER_WEB;
    m_webIconLink.m_link = KODRIN_MAKER_WEB;
    m_mailLink.m_link = KODRIN_MAKER_MAIL;
    m_mailIconLink.m_link = KODRIN_MAKER_MAIL;
    return TRUE;
}
