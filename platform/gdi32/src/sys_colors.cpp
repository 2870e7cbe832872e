// The system colours: the classic Windows 95 scheme.
#include "objects.h"

#include <iterator>
#include <mutex>

namespace {

constexpr COLORREF kScheme[] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128), // COLOR_BACKGROUND: teal desktop
    RGB(0, 0, 128), // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0), // COLOR_WINDOWFRAME
    RGB(0, 0, 0), // COLOR_MENUTEXT
    RGB(0, 0, 0), // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128), // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0), // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0), // COLOR_3DDKSHADOW
    RGB(192, 192, 192), // COLOR_3DLIGHT
    RGB(0, 0, 0), // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(0, 0, 0), // 25 has no colour
    RGB(0, 0, 255), // COLOR_HOTLIGHT
    RGB(16, 132, 208), // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181), // COLOR_GRADIENTINACTIVECAPTION
};

bool HasColor(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kScheme)) && index != 25;
}

} // namespace

WINEXPORT DWORD WINAPI GetSysColor(int nIndex)
{
    return HasColor(nIndex) ? kScheme[nIndex] : 0;
}

WINEXPORT HBRUSH WINAPI GetSysColorBrush(int nIndex)
{
    constexpr int kCount = static_cast<int>(std::size(kScheme));
    static std::once_flag once;
    static HBRUSH brushes[kCount];
    std::call_once(once, [] {
        for (int i = 0; i < kCount; ++i) {
            if (!HasColor(i))
                continue;
            brushes[i] = CreateSolidBrush(kScheme[i]);
            kodrin::gdi::Lookup(brushes[i])->stock = true;
        }
    });
    return nIndex >= 0 && nIndex < kCount ? brushes[nIndex] : nullptr;
}
