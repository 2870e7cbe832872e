// The structures that cross module and file boundaries keep the layout Windows gives them: dialog
// templates come from rc's output byte for byte, and frameworks index dialog data by DWLP_*.
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <cstddef>

TEST(Layout, DialogTemplatesArePackedAsInAResource)
{
    EXPECT_EQ(sizeof(DLGTEMPLATE), 18u);
    EXPECT_EQ(offsetof(DLGTEMPLATE, cdit), 8u);
    EXPECT_EQ(offsetof(DLGTEMPLATE, x), 10u);
    EXPECT_EQ(sizeof(DLGITEMTEMPLATE), 18u);
    EXPECT_EQ(offsetof(DLGITEMTEMPLATE, id), 16u);
    EXPECT_EQ(sizeof(DLGTEMPLATEEX), 26u);
    EXPECT_EQ(offsetof(DLGTEMPLATEEX, style), 12u);
    EXPECT_EQ(offsetof(DLGTEMPLATEEX, cDlgItems), 16u);
    EXPECT_EQ(sizeof(DLGITEMTEMPLATEEX), 24u);
    EXPECT_EQ(offsetof(DLGITEMTEMPLATEEX, id), 20u);
}

TEST(Layout, DialogDataSlotsHoldPointers)
{
    EXPECT_EQ(DWLP_MSGRESULT, 0);
    EXPECT_EQ(DWLP_DLGPROC, sizeof(void*));
    EXPECT_EQ(DWLP_USER, 2 * sizeof(void*));
    EXPECT_GE(DLGWINDOWEXTRA, static_cast<int>(DWLP_USER + sizeof(void*)));
}

TEST(Layout, StyleBitsFitTheirDwordFields)
{
    // Templates and CREATESTRUCT carry styles as 32-bit fields; the high bits must survive.
    DLGTEMPLATE t = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, WS_EX_TOOLWINDOW, 0, 0, 0, 10, 10};
    EXPECT_EQ(t.style, 0x80C80040u);
    CREATESTRUCTA cs = {};
    cs.style = static_cast<LONG>(WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(static_cast<DWORD>(cs.style) & WS_CHILD, static_cast<DWORD>(WS_CHILD));
}
