// The static control: text aligned left, centred or right, icons, bitmaps, rectangles and frames;
// STN_CLICKED when SS_NOTIFY is set, which is read at each click so that setting it later counts.
#include "controls.h"

#include <new>
#include <string>

namespace user32 {

namespace {

struct StaticData {
    HFONT font = nullptr;
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

StaticData* Data(HWND hwnd)
{
    return reinterpret_cast<StaticData*>(GetWindowLongPtrA(hwnd, 0));
}

DWORD Type(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

void FitToImage(HWND hwnd, int width, int height)
{
    if (GetWindowLongA(hwnd, GWL_STYLE) & (SS_CENTERIMAGE | SS_REALSIZEIMAGE))
        return;
    // The image sets the size of the client area; a frame, if any, comes on top.
    RECT r = {0, 0, width, height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)),
                       FALSE, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)));
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOZORDER);
}

HICON SetIcon(HWND hwnd, HICON icon)
{
    StaticData* d = Data(hwnd);
    HICON old = d->icon;
    d->icon = icon;
    if (icon) {
        ICONINFO info = {};
        if (GetIconInfo(icon, &info)) {
            BITMAP bm = {};
            HBITMAP shape = info.hbmColor ? info.hbmColor : info.hbmMask;
            GetObjectA(shape, sizeof bm, &bm);
            int height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
            FitToImage(hwnd, bm.bmWidth, height);
        }
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

HBITMAP SetBitmap(HWND hwnd, HBITMAP bitmap)
{
    StaticData* d = Data(hwnd);
    HBITMAP old = d->bitmap;
    d->bitmap = bitmap;
    if (bitmap) {
        BITMAP bm = {};
        if (GetObjectA(bitmap, sizeof bm, &bm))
            FitToImage(hwnd, bm.bmWidth, bm.bmHeight);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

UINT TextFormat(DWORD style)
{
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_LEFT: format |= DT_LEFT | DT_WORDBREAK; break;
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format = DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if ((style & SS_CENTERIMAGE) && (style & SS_TYPEMASK) != SS_SIMPLE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    switch (style & SS_WORDELLIPSIS) {
    case SS_ENDELLIPSIS: format |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: format |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: format |= DT_WORD_ELLIPSIS; break;
    }
    return format;
}

void PaintText(HWND hwnd, HDC hdc, const RECT& client, DWORD style)
{
    HBRUSH brush = ControlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    if ((style & SS_TYPEMASK) != SS_SIMPLE && brush)
        FillRect(hdc, &client, brush);
    int length = GetWindowTextLengthA(hwnd);
    if (length <= 0)
        return;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(hwnd, text.data(), length + 1);
    HGDIOBJ old = SelectObject(hdc, ControlFont(hwnd, Data(hwnd)->font));
    if (style & WS_DISABLED)
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    RECT r = client;
    DrawTextA(hdc, text.c_str(), -1, &r, TextFormat(style));
    SelectObject(hdc, old);
}

void PaintImage(HWND hwnd, HDC hdc, const RECT& client, DWORD style)
{
    HBRUSH brush = ControlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    if (brush)
        FillRect(hdc, &client, brush);
    StaticData* d = Data(hwnd);
    if ((style & SS_TYPEMASK) == SS_ICON && d->icon) {
        int x = 0, y = 0;
        if (style & SS_CENTERIMAGE) {
            x = (client.right - GetSystemMetrics(SM_CXICON)) / 2;
            y = (client.bottom - GetSystemMetrics(SM_CYICON)) / 2;
        }
        DrawIcon(hdc, x, y, d->icon);
        return;
    }
    if ((style & SS_TYPEMASK) == SS_BITMAP && d->bitmap) {
        BITMAP bm = {};
        GetObjectA(d->bitmap, sizeof bm, &bm);
        int x = 0, y = 0;
        if (style & SS_CENTERIMAGE) {
            x = (client.right - bm.bmWidth) / 2;
            y = (client.bottom - bm.bmHeight) / 2;
        }
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, d->bitmap);
        BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
}

void PaintShape(HDC hdc, const RECT& client, DWORD type)
{
    RECT r = client;
    switch (type) {
    case SS_BLACKRECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYRECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITERECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_3DHILIGHT)); break;
    case SS_BLACKFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DHILIGHT)); break;
    case SS_ETCHEDHORZ: DrawEdge(hdc, &r, EDGE_ETCHED, BF_TOP | BF_BOTTOM); break;
    case SS_ETCHEDVERT: DrawEdge(hdc, &r, EDGE_ETCHED, BF_LEFT | BF_RIGHT); break;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &r, EDGE_ETCHED, BF_RECT); break;
    }
}

void Paint(HWND hwnd, HDC hdc)
{
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    RECT client;
    GetClientRect(hwnd, &client);
    switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        PaintText(hwnd, hdc, client, style);
        break;
    case SS_ICON:
    case SS_BITMAP:
        PaintImage(hwnd, hdc, client, style);
        break;
    case SS_OWNERDRAW: {
        DRAWITEMSTRUCT dis = {ODT_STATIC, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, ODA_DRAWENTIRE,
                              (style & WS_DISABLED) ? static_cast<UINT>(ODS_DISABLED) : 0u, hwnd, hdc, client, 0};
        SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        break;
    }
    default:
        PaintShape(hdc, client, style & SS_TYPEMASK);
        break;
    }
}

void LoadImageFromName(HWND hwnd, const CREATESTRUCTA* cs)
{
    DWORD type = static_cast<DWORD>(cs->style) & SS_TYPEMASK;
    if (!cs->lpszName || (!IS_INTRESOURCE(cs->lpszName) && !cs->lpszName[0]))
        return;
    if (type == SS_ICON) {
        HICON icon = LoadIconA(cs->hInstance, cs->lpszName);
        if (!icon && cs->hInstance)
            icon = LoadIconA(nullptr, cs->lpszName);
        if (icon)
            SetIcon(hwnd, icon);
    } else if (type == SS_BITMAP) {
        if (HBITMAP bitmap = LoadBitmapA(cs->hInstance, cs->lpszName))
            SetBitmap(hwnd, bitmap);
    }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new (std::nothrow) StaticData));
        if (!Data(hwnd))
            return FALSE;
        if (cs->style & SS_SUNKEN)
            SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_STATICEDGE);
        DWORD type = static_cast<DWORD>(cs->style) & SS_TYPEMASK;
        if (type == SS_ICON || type == SS_BITMAP) {
            // The name names the image, not the text.
            CREATESTRUCTA copy = *cs;
            copy.lpszName = nullptr;
            return DefWindowProcA(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&copy));
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
        LoadImageFromName(hwnd, reinterpret_cast<CREATESTRUCTA*>(lParam));
        return 0;
    case WM_NCDESTROY:
        delete Data(hwnd);
        SetWindowLongPtrA(hwnd, 0, 0);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
        return (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
        if (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY)
            NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
        if (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY)
            NotifyParent(hwnd, STN_DBLCLK);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hwnd, hdc);
        if (!wParam)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        DWORD type = Type(hwnd);
        if (type == SS_ICON || type == SS_BITMAP)
            return TRUE;
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        Data(hwnd)->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(Data(hwnd)->font);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON:
        return reinterpret_cast<LRESULT>(SetIcon(hwnd, reinterpret_cast<HICON>(wParam)));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(Data(hwnd)->icon);
    case STM_SETIMAGE:
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(SetBitmap(hwnd, reinterpret_cast<HBITMAP>(lParam)));
        if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR)
            return reinterpret_cast<LRESULT>(SetIcon(hwnd, reinterpret_cast<HICON>(lParam)));
        return 0;
    case STM_GETIMAGE:
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(Data(hwnd)->bitmap);
        if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR)
            return reinterpret_cast<LRESULT>(Data(hwnd)->icon);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterStaticClass()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = StaticProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Static";
    RegisterSystemClass(wc);
}

} // namespace user32
