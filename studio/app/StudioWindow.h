// The base of the studio's own windows: one C++ object per window, found from the window through
// its user data, with the window's messages handed to the object.
#pragma once

#include <windows.h>

class CStudioWindow {
public:
    CStudioWindow() = default;
    virtual ~CStudioWindow();
    CStudioWindow(const CStudioWindow&) = delete;
    CStudioWindow& operator=(const CStudioWindow&) = delete;

    HWND Hwnd() const { return m_hwnd; }

protected:
    // Registers the class once per process; every class of the studio uses the same procedure.
    static void Register(const char* className, UINT style, HCURSOR cursor, int background);
    bool Create(const char* className, DWORD exStyle, const char* text, DWORD style, const RECT& rect,
        HWND parent, UINT id);
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window is gone; the object stays until its owner deletes it.
    virtual void OnDestroyed() { }

    HWND m_hwnd = nullptr;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
};

// Tells the user that memory ran short for what they asked, over the window's top-level window.
void ReportOutOfMemory(HWND hwnd);

// Coordinates of a mouse message.
inline int XOf(LPARAM lParam)
{
    return static_cast<short>(LOWORD(lParam));
}
inline int YOf(LPARAM lParam)
{
    return static_cast<short>(HIWORD(lParam));
}

// The fonts the studio draws with: the dialog font for its frame, a fixed one for text.
HFONT UiFont();
HFONT EditorFont();
