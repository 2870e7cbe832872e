// The About box: the product's icon, name and version, the maker and its logo, and links to the
// maker's web page and mail address, each as text and as an icon.
#pragma once

#include <afxwin.h>

#include "StaticLink.h"

// The maker's addresses; the About box's links open them.
#define KODRIN_MAKER_WEB "https://kodrin.velmora.example/"
#define KODRIN_MAKER_MAIL "mailto:kodrin@velmora.example"

class CAboutDialog : public CDialog {
public:
    CAboutDialog();

    CStaticLink m_webLink;
    CStaticLink m_mailLink;
    CStaticLink m_webIconLink;
    CStaticLink m_mailIconLink;

protected:
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
};
