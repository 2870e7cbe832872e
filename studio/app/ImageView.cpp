#include "ImageView.h"

#include "MainFrame.h"

#include <algorithm>

namespace {

const char kClassName[] = "KodrinImageView";

// One channel of `over` laid on `under` with `alpha` from 0 to 255.
uint32_t Blend(uint32_t over, uint32_t under, uint32_t alpha)
{
    return (over * alpha + under * (255 - alpha) + 127) / 255;
}

} // namespace

CImageView::~CImageView()
{
    if (m_picture)
        DeleteObject(m_picture);
}

bool CImageView::Create(HWND parent, const RECT& rect)
{
    Register(kClassName, 0, nullptr, COLOR_APPWORKSPACE);
    return CStudioWindow::Create(
        kClassName, 0, "", WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_CLIPSIBLINGS, rect, parent, 0);
}

HBITMAP CImageView::Picture(HDC dc)
{
    if (m_picture)
        return m_picture;
    const CImage& image = m_document.Image();
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height; // top-down, as the image is
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_picture || !bits)
        return m_picture;
    auto* out = static_cast<uint32_t*>(bits);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint32_t pixel = image.At(x, y);
            uint32_t alpha = pixel >> 24;
            // Light and white squares of 8 pixels show what is transparent.
            uint32_t ground = ((x / 8 + y / 8) % 2) ? 0xC0 : 0xFF;
            uint32_t r = Blend((pixel >> 16) & 0xFF, ground, alpha);
            uint32_t g = Blend((pixel >> 8) & 0xFF, ground, alpha);
            uint32_t b = Blend(pixel & 0xFF, ground, alpha);
            out[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)]
                = r << 16 | g << 8 | b;
        }
    }
    return m_picture;
}

void CImageView::UpdateScrollBars()
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    const CImage& image = m_document.Image();
    m_left = std::clamp(m_left, 0, std::max(0, image.width - static_cast<int>(client.right)));
    m_top = std::clamp(m_top, 0, std::max(0, image.height - static_cast<int>(client.bottom)));
    SCROLLINFO vertical {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, image.height - 1,
        static_cast<UINT>(client.bottom), m_top, 0};
    SetScrollInfo(m_hwnd, SB_VERT, &vertical, TRUE);
    SCROLLINFO horizontal {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, image.width - 1,
        static_cast<UINT>(client.right), m_left, 0};
    SetScrollInfo(m_hwnd, SB_HORZ, &horizontal, TRUE);
}

void CImageView::OnPaint(HDC dc, const RECT&)
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    const CImage& image = m_document.Image();
    // Centred when it fits, scrolled when it does not.
    int x = image.width < client.right ? (static_cast<int>(client.right) - image.width) / 2 : -m_left;
    int y = image.height < client.bottom ? (static_cast<int>(client.bottom) - image.height) / 2 : -m_top;
    HBRUSH ground = GetSysColorBrush(COLOR_APPWORKSPACE);
    RECT parts[] = {{0, 0, client.right, y}, {0, y + image.height, client.right, client.bottom},
        {0, y, x, y + image.height}, {x + image.width, y, client.right, y + image.height}};
    for (const RECT& part : parts) {
        if (part.right > part.left && part.bottom > part.top)
            FillRect(dc, &part, ground);
    }
    HBITMAP picture = Picture(dc);
    if (!picture)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(dc, x, y, image.width, image.height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    // A thin frame marks where the picture ends.
    RECT frame {x - 1, y - 1, x + image.width + 1, y + image.height + 1};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_3DSHADOW));
}

LRESULT CImageView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        UpdateScrollBars();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(m_hwnd);
        return 0;
    case WM_KEYDOWN:
        if (SendMessageA(GetParent(m_hwnd), WM_STUDIO_KEY, wParam, 0))
            return 0;
        break;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        bool vertical = message == WM_VSCROLL;
        SCROLLINFO info {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(m_hwnd, vertical ? SB_VERT : SB_HORZ, &info);
        int& position = vertical ? m_top : m_left;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            position -= 16;
            break;
        case SB_LINEDOWN:
            position += 16;
            break;
        case SB_PAGEUP:
            position -= static_cast<int>(info.nPage);
            break;
        case SB_PAGEDOWN:
            position += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            position = info.nTrackPos;
            break;
        default:
            break;
        }
        UpdateScrollBars();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_MOUSEWHEEL:
        m_top -= GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 48;
        UpdateScrollBars();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    default:
        break;
    }
    return CPaintedWindow::HandleMessage(message, wParam, lParam);
}
