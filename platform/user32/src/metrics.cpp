// System metrics of the classic look at 96 dots per inch, and the fonts of captions and the system.
#include "window.h"

namespace user32 {

int ScreenWidth()
{
    kodrin::Display* d = kodrin::GetDisplay();
    return d && d->Screen().width > 0 ? d->Screen().width : 1024;
}

int ScreenHeight()
{
    kodrin::Display* d = kodrin::GetDisplay();
    return d && d->Screen().height > 0 ? d->Screen().height : 768;
}

HFONT CaptionFont(bool small)
{
    static HFONT normal = nullptr;
    static HFONT tool = nullptr;
    HFONT& font = small ? tool : normal;
    if (!font)
        font = CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
    return font;
}

HFONT SystemFont()
{
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

} // namespace user32

using namespace user32;

extern "C" {

int WINAPI GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN:
        return ScreenWidth();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return ScreenHeight();
    case SM_CYFULLSCREEN:
        return ScreenHeight() - 19;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
        return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
    case SM_CYSMCAPTION:
        return 16;
    case SM_CXSMSIZE:
        return 12;
    case SM_CYSMSIZE:
        return 15;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXMAXTRACK:
        return ScreenWidth() + 12;
    case SM_CYMAXTRACK:
        return ScreenHeight() + 12;
    case SM_CXMAXIMIZED:
        return ScreenWidth() + 8;
    case SM_CYMAXIMIZED:
        return ScreenHeight() + 8;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINIMIZED:
        return 24;
    case SM_CXMINSPACING:
        return 160;
    case SM_CYMINSPACING:
        return 24;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    }
    return 0;
}

UINT WINAPI GetDoubleClickTime(void)
{
    return 500;
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT, PVOID param, UINT)
{
    if (action == SPI_GETWORKAREA && param) {
        *static_cast<RECT*>(param) = {0, 0, ScreenWidth(), ScreenHeight()};
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // extern "C"
