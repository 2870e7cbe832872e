// The static control: text, icon and bitmap statics, rectangles, frames and etched lines.
//
// Before it paints, a static asks its parent with WM_CTLCOLORSTATIC; the parent may select a font,
// set the text colour and background mode and return the brush to fill with (NULL_BRUSH fills
// nothing), and the text is drawn with what the parent left in the DC.
#include "control.h"

#include <algorithm>
#include <cstdlib>

namespace user32 {

namespace {

// The resource an icon or bitmap static names by its title: an id (0xFF and the ordinal, as a
// dialog template gives it, or "#123"), or a name.
LPCSTR ImageName(LPCSTR title)
{
    if (!title || IS_INTRESOURCE(title))
        return title;
    auto bytes = reinterpret_cast<const unsigned char*>(title);
    if (bytes[0] == 0xFF)
        return MAKEINTRESOURCEA(bytes[1] | (bytes[2] << 8));
    if (bytes[0] == '#' && bytes[1]) {
        char* end = nullptr;
        unsigned long id = strtoul(title + 1, &end, 10);
        if (*end == 0 && id > 0 && id <= 0xFFFF)
            return MAKEINTRESOURCEA(id);
    }
    return title;
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP bm = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm))
        return {0, 0};
    return {bm.bmWidth, bm.bmHeight};
}

SIZE IconSize(HICON icon)
{
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info))
        return {0, 0};
    SIZE size = BitmapSize(info.hbmColor ? info.hbmColor : info.hbmMask);
    if (!info.hbmColor)
        size.cy /= 2; // a monochrome icon keeps its AND and XOR masks in one bitmap
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

class Static final : public Control {
public:
    Static(HWND hwnd, const CREATESTRUCTA&)
        : Control(hwnd)
    {
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    UINT Type() const { return Style() & SS_TYPEMASK; }
    bool IsText() const;
    RECT Client() const;
    std::string Text() const;

    void OnCreate(const CREATESTRUCTA& cs);
    void SizeToImage(SIZE size);
    HANDLE SetImage(UINT type, HANDLE image);

    void Paint(HDC dc);
    void PaintText(HDC dc, HBRUSH background);
    void PaintBitmap(HDC dc);

    HFONT m_font = nullptr;
    HICON m_icon = nullptr;
    HBITMAP m_bitmap = nullptr;
};

bool Static::IsText() const
{
    UINT t = Type();
    return t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP;
}

RECT Static::Client() const
{
    RECT r = {};
    GetClientRect(Hwnd(), &r);
    return r;
}

std::string Static::Text() const
{
    int length = GetWindowTextLengthA(Hwnd());
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    int got = GetWindowTextA(Hwnd(), text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

void Static::SizeToImage(SIZE size)
{
    if (size.cx <= 0 || size.cy <= 0 || (Style() & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)))
        return;
    RECT window = {}, client = Client();
    GetWindowRect(Hwnd(), &window);
    int frameX = (window.right - window.left) - client.right;
    int frameY = (window.bottom - window.top) - client.bottom;
    SetWindowPos(Hwnd(), nullptr, 0, 0, size.cx + frameX, size.cy + frameY,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Static::OnCreate(const CREATESTRUCTA& cs)
{
    LPCSTR name = ImageName(cs.lpszName);
    if (!name || (!IS_INTRESOURCE(name) && !name[0]))
        return;
    if (Type() == SS_ICON) {
        HICON icon = LoadIconA(cs.hInstance, name);
        if (!icon && cs.hInstance)
            icon = LoadIconA(nullptr, name); // one of the system's icons
        if (icon)
            SetImage(IMAGE_ICON, icon);
    } else if (Type() == SS_BITMAP) {
        if (HBITMAP bitmap = LoadBitmapA(cs.hInstance, name))
            SetImage(IMAGE_BITMAP, bitmap);
    }
}

HANDLE Static::SetImage(UINT type, HANDLE image)
{
    HANDLE old = nullptr;
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        old = m_icon;
        m_icon = static_cast<HICON>(image);
        if (Type() == SS_ICON)
            SizeToImage(IconSize(m_icon));
    } else if (type == IMAGE_BITMAP) {
        old = m_bitmap;
        m_bitmap = static_cast<HBITMAP>(image);
        if (Type() == SS_BITMAP)
            SizeToImage(BitmapSize(m_bitmap));
    } else {
        return nullptr;
    }
    InvalidateRect(Hwnd(), nullptr, TRUE);
    return old;
}

// ---- Painting -----------------------------------------------------------------------------------

void Static::PaintText(HDC dc, HBRUSH background)
{
    RECT c = Client();
    if (background && Type() != SS_SIMPLE)
        FillRect(dc, &c, background);
    UINT format = 0;
    switch (Type()) {
    case SS_CENTER:
        format = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
        break;
    case SS_RIGHT:
        format = DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS;
        break;
    case SS_SIMPLE:
        format = DT_LEFT | DT_SINGLELINE;
        break;
    case SS_LEFTNOWORDWRAP:
        format = DT_LEFT | DT_EXPANDTABS;
        break;
    default:
        format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
        break;
    }
    if (Style() & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if ((Style() & SS_CENTERIMAGE) && Type() != SS_SIMPLE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    switch (Style() & SS_WORDELLIPSIS) {
    case SS_ENDELLIPSIS:
        format |= DT_END_ELLIPSIS;
        break;
    case SS_PATHELLIPSIS:
        format |= DT_PATH_ELLIPSIS;
        break;
    case SS_WORDELLIPSIS:
        format |= DT_WORD_ELLIPSIS;
        break;
    }
    std::string text = Text();
    if (!Enabled()) {
        DrawDisabledText(dc, text, c, format);
        return;
    }
    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &c, format);
}

void Static::PaintBitmap(HDC dc)
{
    SIZE size = BitmapSize(m_bitmap);
    if (size.cx <= 0)
        return;
    RECT c = Client();
    int x = (Style() & SS_CENTERIMAGE) ? (c.right - size.cx) / 2 : 0;
    int y = (Style() & SS_CENTERIMAGE) ? (c.bottom - size.cy) / 2 : 0;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_bitmap);
    BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void Static::Paint(HDC dc)
{
    RECT c = Client();
    UINT type = Type();
    if (type == SS_OWNERDRAW) {
        UINT id = static_cast<UINT>(GetDlgCtrlID(Hwnd()));
        DRAWITEMSTRUCT dis
            = {ODT_STATIC, id, 0, ODA_DRAWENTIRE, Enabled() ? 0u : ODS_DISABLED, Hwnd(), dc, c, 0};
        SendMessageA(GetParent(Hwnd()), WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    SelectObject(dc, ControlFont(Hwnd(), m_font));
    HBRUSH background = ControlColor(Hwnd(), dc, WM_CTLCOLORSTATIC);
    if (Destroyed())
        return;
    if (IsText()) {
        PaintText(dc, background);
        return;
    }
    switch (type) {
    case SS_ICON: {
        if (background)
            FillRect(dc, &c, background);
        SIZE size = IconSize(m_icon);
        int x = (Style() & SS_CENTERIMAGE) ? (c.right - size.cx) / 2 : 0;
        int y = (Style() & SS_CENTERIMAGE) ? (c.bottom - size.cy) / 2 : 0;
        if (m_icon)
            DrawIcon(dc, x, y, m_icon);
        break;
    }
    case SS_BITMAP:
        if (background)
            FillRect(dc, &c, background);
        PaintBitmap(dc);
        break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        int color = type == SS_BLACKRECT ? COLOR_WINDOWFRAME
            : type == SS_GRAYRECT        ? COLOR_3DSHADOW
                                         : COLOR_WINDOW;
        FillRect(dc, &c, GetSysColorBrush(color));
        break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        int color = type == SS_BLACKFRAME ? COLOR_WINDOWFRAME
            : type == SS_GRAYFRAME        ? COLOR_3DSHADOW
                                          : COLOR_WINDOW;
        FrameRect(dc, &c, GetSysColorBrush(color));
        break;
    }
    case SS_ETCHEDHORZ:
        DrawEdge(dc, &c, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
        break;
    case SS_ETCHEDVERT:
        DrawEdge(dc, &c, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
        break;
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &c, EDGE_ETCHED, BF_RECT);
        break;
    default:
        if (background)
            FillRect(dc, &c, background);
        break;
    }
}

// ---- Messages -----------------------------------------------------------------------------------

LRESULT Static::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE:
        // A sunken static is framed by the window manager, a half-sunken edge outside its client.
        if (Style() & SS_SUNKEN) {
            LONG ex = GetWindowLongA(Hwnd(), GWL_EXSTYLE);
            SetWindowLongA(Hwnd(), GWL_EXSTYLE, ex | WS_EX_STATICEDGE);
        }
        if (Type() == SS_ICON || Type() == SS_BITMAP) {
            // The title names a resource; it is not text to keep.
            CREATESTRUCTA cs = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
            cs.lpszName = "";
            return Default(msg, wParam, reinterpret_cast<LPARAM>(&cs));
        }
        return Default(msg, wParam, lParam);
    case WM_CREATE:
        OnCreate(*reinterpret_cast<const CREATESTRUCTA*>(lParam));
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        PAINTSTRUCT ps;
        // A DC in wParam asks for the control drawn into it.
        HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(Hwnd(), &ps);
        if (dc) {
            int saved = SaveDC(dc);
            Paint(dc);
            RestoreDC(dc, saved);
        }
        if (!wParam)
            EndPaint(Hwnd(), &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        // Without SS_NOTIFY a click falls through to the parent; the style may be set at any time.
        return (Style() & SS_NOTIFY) ? Default(msg, wParam, lParam) : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: // a click on the sunken frame counts as well
        if (Style() & SS_NOTIFY)
            NotifyParent(Hwnd(), STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
        if (Style() & SS_NOTIFY)
            NotifyParent(Hwnd(), STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        InvalidateRect(Hwnd(), nullptr, TRUE);
        if (Style() & SS_NOTIFY)
            NotifyParent(Hwnd(), wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(Hwnd(), nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SETTEXT: {
        if (Type() == SS_ICON || Type() == SS_BITMAP)
            return TRUE; // an image static shows no text
        LRESULT r = Default(msg, wParam, lParam);
        InvalidateRect(Hwnd(), nullptr, TRUE);
        return r;
    }
    case STM_SETICON:
        return reinterpret_cast<LRESULT>(SetImage(IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(m_icon);
    case STM_SETIMAGE:
        return reinterpret_cast<LRESULT>(
            SetImage(static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE:
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(m_bitmap);
        if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR)
            return reinterpret_cast<LRESULT>(m_icon);
        return 0;
    }
    return Default(msg, wParam, lParam);
}

} // namespace

void RegisterStaticClass()
{
    RegisterSystemClass(ControlClass(WC_STATICA, Control::Procedure<Static>, CS_DBLCLKS));
}

} // namespace user32
