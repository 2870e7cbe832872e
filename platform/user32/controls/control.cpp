// What the standard controls share.
#include "control.h"

#include <algorithm>
#include <cstring>

namespace user32 {

namespace {

unsigned char FoldCase(unsigned char c)
{
    char s[2] = {static_cast<char>(c), 0};
    CharUpperBuffA(s, 1);
    return static_cast<unsigned char>(s[0]);
}

} // namespace

LRESULT Control::Dispatch(Control* self, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = self->m_hwnd;
    ++self->m_depth;
    LRESULT result
        = self->m_destroyed ? DefWindowProcA(hwnd, msg, wParam, lParam) : self->Handle(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        self->m_destroyed = true;
        SetWindowLongPtrA(hwnd, 0, 0);
    }
    if (--self->m_depth == 0 && self->m_destroyed)
        delete self;
    return result;
}

WNDCLASSEXA ControlClass(const char* name, WNDPROC proc, UINT style)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = Control::kExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return wc;
}

HBRUSH ControlColor(HWND control, HDC hdc, UINT msg)
{
    return ControlColorFrom(GetParent(control), control, hdc, msg);
}

HBRUSH ControlColorFrom(HWND parent, HWND control, HDC hdc, UINT msg)
{
    LRESULT brush = 0;
    if (parent)
        brush = SendMessageA(parent, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control));
    if (!brush)
        brush
            = DefWindowProcA(control, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control));
    return reinterpret_cast<HBRUSH>(brush);
}

HFONT ControlFont(HWND, HFONT own)
{
    return own ? own : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

void NotifyWindow(HWND target, HWND control, UINT code)
{
    if (!target)
        return;
    WPARAM wParam = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), static_cast<WORD>(code));
    SendMessageA(target, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(control));
}

void NotifyParent(HWND control, UINT code)
{
    NotifyWindow(GetParent(control), control, code);
}

FontMetrics MeasureFont(HFONT font)
{
    FontMetrics m;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return m;
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm = {};
    if (GetTextMetricsA(dc, &tm)) {
        m.height = std::max<int>(1, tm.tmHeight);
        m.ascent = tm.tmAscent;
        m.averageWidth = std::max<int>(1, tm.tmAveCharWidth);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return m;
}

void DrawDisabledText(HDC hdc, std::string_view text, RECT rect, UINT format)
{
    int mode = SetBkMode(hdc, TRANSPARENT);
    COLORREF color = GetTextColor(hdc);
    RECT shifted = rect;
    OffsetRect(&shifted, 1, 1);
    SetTextColor(hdc, GetSysColor(COLOR_3DHILIGHT));
    DrawTextA(hdc, text.data(), static_cast<int>(text.size()), &shifted, format);
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(hdc, text.data(), static_cast<int>(text.size()), &rect, format);
    SetTextColor(hdc, color);
    SetBkMode(hdc, mode);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (FoldCase(static_cast<unsigned char>(text[i])) != FoldCase(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

LRESULT CopyText(std::string_view text, WPARAM size, LPARAM buffer)
{
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0)
        return 0;
    size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    memcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

int ThumbPosition(HWND hwnd, int bar, WPARAM wParam)
{
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    if (GetScrollInfo(hwnd, bar, &si) && si.nMax > 0xFFFF)
        return si.nTrackPos;
    return HIWORD(wParam);
}

int TakeWheelNotches(int& rest, int delta)
{
    rest += delta;
    int notches = rest / WHEEL_DELTA;
    rest -= notches * WHEEL_DELTA;
    return notches;
}

} // namespace user32
