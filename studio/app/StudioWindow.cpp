#include "StudioWindow.h"

#include <new>
#include <set>
#include <string>

CStudioWindow::~CStudioWindow()
{
    if (m_hwnd && IsWindow(m_hwnd)) {
        SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

void CStudioWindow::Register(const char* className, UINT style, HCURSOR cursor, int background)
{
    static std::set<std::string> registered;
    if (!registered.insert(className).second)
        return;
    WNDCLASSA wc {};
    wc.style = style;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background >= 0 ? GetSysColorBrush(background) : nullptr;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
}

bool CStudioWindow::Create(const char* className, DWORD exStyle, const char* text, DWORD style,
    const RECT& rect, HWND parent, UINT id)
{
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    HWND made = CreateWindowExA(exStyle, className, text, style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, parent, menu, GetModuleHandleA(nullptr), this);
    return made != nullptr;
}

LRESULT CStudioWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(m_hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CStudioWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CStudioWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        self = static_cast<CStudioWindow*>(create->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        if (self)
            self->m_hwnd = hwnd;
    }
    if (!self)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        LRESULT result = self->Dispatch(message, wParam, lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->m_hwnd = nullptr;
        self->OnDestroyed();
        return result;
    }
    return self->Dispatch(message, wParam, lParam);
}

// Every key, click and command reaches the studio through here: one that memory ran short for is
// refused with a message, and the studio goes on with every document it has.
LRESULT CStudioWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return HandleMessage(message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(m_hwnd);
        return 0;
    }
}

void ReportOutOfMemory(HWND hwnd)
{
    const char text[] = "There is not enough memory for that, so it was not done.\n\n"
                        "Closing documents or other programs may make room.";
    HWND owner = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    try {
        MessageBoxA(owner, text, "Kodrin Studio", MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::bad_alloc&) {
        MessageBeep(MB_ICONEXCLAMATION);
    }
}

HFONT UiFont()
{
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
    return font;
}

HFONT EditorFont()
{
    static HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    return font;
}
