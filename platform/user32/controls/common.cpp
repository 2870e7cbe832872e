// What the controls share: their colours from the parent, their font, their notifications.
#include "controls.h"

namespace user32 {

HBRUSH ControlColor(HWND control, HDC hdc, UINT msg)
{
    HWND parent = GetParent(control);
    if (!parent)
        parent = control;
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(parent, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)));
    if (!brush || GetObjectType(brush) != OBJ_BRUSH)
        brush = reinterpret_cast<HBRUSH>(
            DefWindowProcA(parent, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)));
    return brush;
}

HFONT ControlFont(HWND, HFONT own)
{
    return own ? own : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

void NotifyParent(HWND control, UINT code)
{
    HWND parent = GetParent(control);
    if (!parent)
        return;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

} // namespace user32
