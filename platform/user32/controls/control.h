// What the standard controls share: the record behind each control window, its window procedure
// wrapper, and a few drawing and text helpers.
#pragma once

#include "controls.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace user32 {

// Every control keeps its state in an object behind the first pointer of its window extra bytes.
// The object outlives a WM_NCDESTROY that arrives while one of its handlers is still running (a
// parent that destroys the control from a notification), so a handler checks Destroyed() after
// anything that may call out.
class Control {
public:
    explicit Control(HWND hwnd)
        : m_hwnd(hwnd)
    {
    }
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Hwnd() const { return m_hwnd; }
    bool Destroyed() const { return m_destroyed; }
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_STYLE)); }
    bool Enabled() const { return IsWindowEnabled(m_hwnd) != FALSE; }
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProcA(m_hwnd, msg, wParam, lParam);
    }

    virtual LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

    static constexpr int kExtraBytes = sizeof(void*);

    // The window procedure of a control class T, constructed as T(hwnd, createStruct).
    template <class T> static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        Control* self = FromWindow(hwnd);
        if (!self) {
            if (msg != WM_NCCREATE || !lParam)
                return DefWindowProcA(hwnd, msg, wParam, lParam);
            self = new (std::nothrow) T(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
            if (!self)
                return FALSE; // the window is not made
            SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
        }
        return Dispatch(self, msg, wParam, lParam);
    }

    static Control* FromWindow(HWND hwnd) { return reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, 0)); }

private:
    static LRESULT Dispatch(Control* self, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd;
    int m_depth = 0;
    bool m_destroyed = false;
};

// The WNDCLASSEX of a system control class with the shared defaults filled in.
WNDCLASSEXA ControlClass(const char* name, WNDPROC proc, UINT style);

// WM_CTLCOLOR* to `parent` for `control`, falling back to the defaults when the parent gives no brush.
HBRUSH ControlColorFrom(HWND parent, HWND control, HDC hdc, UINT msg);

// Sends a WM_COMMAND notification to `target` on behalf of `control` (its id and handle).
void NotifyWindow(HWND target, HWND control, UINT code);

// The font's height and average character width, measured once per font handle.
struct FontMetrics {
    int height = 16;
    int ascent = 13;
    int averageWidth = 7;
};
FontMetrics MeasureFont(HFONT font);

// Text drawn the way a disabled control shows it: etched, a light copy below and right of a grey one.
void DrawDisabledText(HDC hdc, std::string_view text, RECT rect, UINT format);

// lstrcmpi on the Windows-1252 text of list items, and the prefix match of LB_FINDSTRING.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);

// A string argument that may be null.
inline std::string_view TextArgument(LPARAM lParam)
{
    const char* s = reinterpret_cast<const char*>(lParam);
    return s ? std::string_view(s) : std::string_view();
}

// Copies text into a WM_GETTEXT style buffer of `size` bytes, NUL-terminated; returns the length copied.
LRESULT CopyText(std::string_view text, WPARAM size, LPARAM buffer);

// Points of mouse messages, signed.
inline POINT PointFromLParam(LPARAM lParam)
{
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The position of SB_THUMBTRACK and SB_THUMBPOSITION: 16 bits of wParam, or for a longer range
// the bar's own track position.
int ThumbPosition(HWND hwnd, int bar, WPARAM wParam);

// The number of whole wheel notches in `delta` plus what was left over last time.
int TakeWheelNotches(int& rest, int delta);

} // namespace user32
