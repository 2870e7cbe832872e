// Driving the user interface from a program: what tests, scripts and tools use on a headless display.
// Windows has no names for these; they are ours.
//
// A test installs a headless display (kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(w, h))), sets
// an idle hook, and runs the program's own message loop or modal dialog. Whenever that loop runs out
// of input, the hook is called: it looks at the windows, injects more input, or ends the dialog.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <kodrin_display.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kodrin::ui {

// ---- Running ----------------------------------------------------------------------------------------
// Called whenever a message loop on a headless display has nothing left to do. A hook that does
// nothing, time after time, ends the program with a message rather than let it wait forever; so
// does a loop that runs out of input with no hook at all.
using IdleHook = std::function<void()>;
void SetIdleHook(IdleHook hook);

// Installs a hook for its lifetime.
class ScopedIdleHook {
public:
    explicit ScopedIdleHook(IdleHook hook) { SetIdleHook(std::move(hook)); }
    ~ScopedIdleHook() { SetIdleHook(nullptr); }
    ScopedIdleHook(const ScopedIdleHook&) = delete;
    ScopedIdleHook& operator=(const ScopedIdleHook&) = delete;
};

// The process's display when it is headless, else null.
HeadlessDisplay* Headless();

// Processes every message, input event and paint that is pending, without waiting, then composes
// the screen. What a test calls between injecting input and looking at the result when it is not
// inside a message loop of the program.
void ProcessPending();

// ---- Finding windows ------------------------------------------------------------------------------------
// Visible windows only, searched in z-order (topmost first). `within` limits the search to one
// window's descendants; null searches every top-level window and its descendants.
struct WindowQuery {
    const char* className = nullptr; // compared without regard to case
    const char* text = nullptr; // exact window text; "&" prefixes are compared as written
    int id = -1; // control id
    HWND within = nullptr;
};
HWND FindWindowMatching(const WindowQuery& query);
HWND FindByClass(const char* className, HWND within = nullptr);
HWND FindByText(const char* text, HWND within = nullptr);
HWND FindById(int id, HWND within = nullptr);
std::vector<HWND> FindAll(const WindowQuery& query);

// ---- Input ----------------------------------------------------------------------------------------------
// Every injected event carries an input time that advances by a few milliseconds per event, so
// that two clicks in a row are a double click; AdvanceInputTime puts a longer pause between them.
void AdvanceInputTime(DWORD milliseconds);

void MoveMouse(POINT screen);
void Click(HWND hwnd, int button = 1); // at the centre of the window's visible rectangle
void ClickAt(POINT screen, int button = 1);
void DoubleClick(HWND hwnd);
void MouseDown(POINT screen, int button = 1);
void MouseUp(POINT screen, int button = 1);
void Drag(POINT from, POINT to, int steps = 4);
void Wheel(HWND hwnd, int delta);

// A chord such as "ctrl+s", "alt+o", "shift+tab", "down", "f5", "enter", "esc", "a": modifiers
// (ctrl, shift, alt) joined by "+" before one key. False when the text names no key.
bool ParseKeyChord(std::string_view chord, UINT* vk, UINT* modifiers);
// Presses and releases the chord, with the character it types when it types one.
bool PressKeys(std::string_view chord);
void KeyDown(UINT vk, UINT modifiers = 0);
void KeyUp(UINT vk, UINT modifiers = 0);
// Types each character (of the ANSI code page) as its key press; "\n" types Enter, "\t" Tab. A byte
// that is no character of UTF-8 types U+FFFD.
void TypeText(std::string_view text);

// ---- Looking --------------------------------------------------------------------------------------------
// The screen after everything pending has been painted and composed.
COLORREF ScreenPixel(int x, int y);
// A pixel of a window, in its client coordinates, as shown on the screen.
COLORREF ClientPixel(HWND hwnd, int x, int y);
// How many pixels of the window's client rectangle (or `rect`, client coordinates) are `color`.
int CountClientPixels(HWND hwnd, COLORREF color, const RECT* rect = nullptr);
bool SaveScreenPng(const std::string& path, std::string* error = nullptr);
// The window's rectangle as shown on the screen.
bool SaveWindowPng(HWND hwnd, const std::string& path, std::string* error = nullptr);

// ---- Beeps ------------------------------------------------------------------------------------------------
// MessageBeep calls so far, with their types.
std::vector<UINT> Beeps();
void ClearBeeps();

} // namespace kodrin::ui
