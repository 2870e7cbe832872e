// A second client of the X server of $DISPLAY, for tests that check what a program really shows
// there and what it makes of the server's input. Xlib stays inside x11_probe.cpp: its macros (Expose,
// None, Status...) clash with the names of the code under test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kodrin::test {

struct ShownPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top-down rows
    int tolerance = 0; // how far a channel may be off on this visual (0 at 8 bits a channel)
};

class X11Probe {
public:
    // Null, with the reason, when $DISPLAY names no server that answers.
    static std::unique_ptr<X11Probe> Connect(std::string* error);
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    // The top-level window titled `title` once it is mapped, or 0 when none shows up in time.
    unsigned long WaitForWindow(const std::string& title, int timeoutMs);
    // What the server shows in the window, read back from it. Where another window lies on top,
    // the server gives that one's pixels: raise the window first, and let its owner repaint.
    ShownPixels Pixels(unsigned long window);
    void Raise(unsigned long window);

    // Input as the server would deliver it to the window; x and y are window coordinates.
    void PressKey(unsigned long window, const char* keysymName, bool shift);
    void Click(unsigned long window, int x, int y, unsigned button); // X's buttons: 4 and 5 are the wheel
    void MoveMouse(unsigned long window, int x, int y);
    void Resize(unsigned long window, int width, int height);
    // What a window manager sends when the user closes the window.
    void Close(unsigned long window);

private:
    explicit X11Probe(void* display)
        : m_display(display)
    {
    }
    void* m_display;
};

} // namespace kodrin::test
