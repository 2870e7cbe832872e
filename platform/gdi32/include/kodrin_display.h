// Pixel buffers and displays: what gdi32 draws into and what user32 shows windows on.
// Windows has no names for these; they are ours.
//
// Every top-level window of user32 owns a pixel buffer that it and its children draw into; user32
// composes the buffers in z-order onto the display's one screen buffer and presents the parts that
// changed. A display is either headless (memory, for tests and scripts) or an X11 window that
// shows the screen buffer.
#pragma once

#include "windef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kodrin {

// Top-down rows of 32-bit pixels 0x00RRGGBB (a COLORREF with red and blue swapped).
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    void Resize(int w, int h, uint32_t fill = 0);
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

inline uint32_t PixelFromColorref(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorrefFromPixel(uint32_t p)
{
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// A device context drawing into `buffer`: logical (0, 0) lies at `origin` in the buffer, and every
// drawing operation is clipped to the union of `clip` (buffer coordinates). The DC does not own the
// buffer. Released with DeleteDC (or ReleaseDC / EndPaint in user32).
HDC CreateBufferDC(PixelBuffer* buffer, POINT origin, const std::vector<RECT>& clip);
// Moves an existing buffer DC to a new origin and clip (user32 reuses DCs for a window).
void SetBufferDCGeometry(HDC dc, POINT origin, const std::vector<RECT>& clip);

bool SavePng(const PixelBuffer& buffer, const std::string& path, std::string* error = nullptr);

enum class CursorShape { Arrow, Wait, IBeam, SizeNS, SizeWE, SizeNWSE, SizeNESW, Hand };

// Modifier bits of an event (the MK_* values of user32 where they exist): the keys and mouse buttons
// held down when the event happened.
enum : UINT {
    MOD_LBUTTON_DOWN = 0x0001,
    MOD_RBUTTON_DOWN = 0x0002,
    MOD_SHIFT_DOWN = 0x0004,
    MOD_CONTROL_DOWN = 0x0008,
    MOD_MBUTTON_DOWN = 0x0010,
    MOD_ALT_DOWN = 0x0020,
};

struct DisplayEvent {
    enum class Type { MouseMove, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Char, Expose, Resize, Close };
    Type type = Type::MouseMove;
    int x = 0, y = 0; // screen pixels (mouse events); new size for Resize
    int button = 0; // 1 left, 2 right, 3 middle
    int wheelDelta = 0; // multiples of 120, positive away from the user
    UINT vk = 0; // virtual-key code for KeyDown/KeyUp
    char32_t ch = 0; // character for Char, in Unicode (user32 gives it as the ANSI code page's bytes)
    UINT modifiers = 0; // MOD_* bits
    DWORD time = 0; // milliseconds, monotonic; Inject stamps an event that has none
};

class Display {
public:
    virtual ~Display() = default;
    virtual const char* Name() const = 0; // "headless" or "x11"
    virtual PixelBuffer& Screen() = 0; // the one surface every window is composed onto
    virtual void Present(const RECT& dirty) = 0; // shows the screen pixels of `dirty`
    // The next input event; false when none arrives within timeoutMs (-1 waits without limit). A
    // display repaints exposed parts of itself from the screen; Expose is reported after that, for
    // a caller that wants to know. Resize comes after the screen buffer has taken the new size.
    virtual bool NextEvent(DisplayEvent& event, int timeoutMs) = 0;
    virtual void SetCursor(CursorShape shape) = 0;
    // The X window's title ("Kodrin Studio" unless $KODRIN_DISPLAY_TITLE says otherwise).
    virtual void SetTitle(const std::string& title) = 0;

    // The selections other programs share, where the display has them (X11): the clipboard and the
    // primary selection (the text last selected with the mouse), as UTF-8 text. While it owns one,
    // the display gives it to whoever asks as it takes its events, large texts in parts. A display
    // without them (headless) says so, and user32 keeps its clipboard in memory.
    enum class Selection { Clipboard, Primary };
    virtual bool HasSelections() const { return false; }
    // Takes the selection with this text; false when the server would not give it.
    virtual bool OwnSelection(Selection, std::string /*utf8*/) { return false; }
    // Whether the display still owns it: another program may have taken it since.
    virtual bool OwnsSelection(Selection) const { return false; }
    // Whether any program owns it.
    virtual bool SelectionHasOwner(Selection) const { return false; }
    // Asks the owner for its text; false when there is none, or no answer within the time.
    virtual bool ReadSelection(Selection, std::string& /*utf8*/, int /*timeoutMs*/) { return false; }
};

// The headless display also takes input from the program itself, from any thread: NextEvent waits
// for an injection up to its timeout.
class HeadlessDisplay : public Display {
public:
    virtual void Inject(const DisplayEvent& event) = 0;
    virtual size_t PendingEvents() const = 0;
    virtual CursorShape Cursor() const = 0; // the shape last set
    virtual const std::string& Title() const = 0;
};

std::unique_ptr<HeadlessDisplay> CreateHeadlessDisplay(int width, int height);
// Opens an X11 window of the given size that shows the screen; null with a reason when there is no X
// server to talk to. When the window is resized the screen buffer takes the new size before the
// Resize event is returned, and its pixels are kept where they fit.
std::unique_ptr<Display> CreateX11Display(int width, int height, std::string* error);

// The process's display. SetDisplay installs one (tests and --headless do); SetDisplay(nullptr) leaves
// the process without one, so GetDisplay returns null from then on. Otherwise the first call
// opens one from the environment: KODRIN_DISPLAY=headless gives a headless display, =x11 an X11 one,
// =none none; unset, an X11 display when $DISPLAY is set. The screen is $KODRIN_SCREEN_SIZE
// ("1024x768" unless set). Null when there is none, with the reason in *whyNot; a program that needs
// one says so. The outcome is kept, so that later calls do not try again.
Display* GetDisplay(std::string* whyNot = nullptr);
void SetDisplay(std::unique_ptr<Display> display);

} // namespace kodrin
