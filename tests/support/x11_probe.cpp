#include "kodrin_x11_probe.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kodrin::test {

namespace {

::Display* Dpy(void* display)
{
    return static_cast<::Display*>(display);
}

int ShiftOf(unsigned long mask)
{
    return mask ? __builtin_ctzl(mask) : 0;
}

// Events sent with XSendEvent reach the window as the server's own would, to the clients that
// selected them.
void Send(::Display* dpy, Window window, XEvent& event, long mask)
{
    XSendEvent(dpy, window, True, mask, &event);
    XFlush(dpy);
}

// Key and button events share their layout up to the key code or button.
XEvent PointerEvent(::Display* dpy, Window window, int type, int x, int y, unsigned state)
{
    XEvent event {};
    event.xbutton.type = type;
    event.xbutton.display = dpy;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(dpy);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = x;
    event.xbutton.y_root = y;
    event.xbutton.state = state;
    event.xbutton.same_screen = True;
    return event;
}

} // namespace

std::unique_ptr<X11Probe> X11Probe::Connect(std::string* error)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        *error = "no X server ($DISPLAY is not set)";
        return nullptr;
    }
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        *error = std::string("cannot open the X display \"") + name + "\"";
        return nullptr;
    }
    return std::unique_ptr<X11Probe>(new X11Probe(dpy));
}

X11Probe::~X11Probe()
{
    XCloseDisplay(Dpy(m_display));
}

unsigned long X11Probe::WaitForWindow(const std::string& title, int timeoutMs)
{
    ::Display* dpy = Dpy(m_display);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        Window root, parent;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes attributes;
                if (XFetchName(dpy, children[i], &name) && name) {
                    if (title == name && XGetWindowAttributes(dpy, children[i], &attributes)
                        && attributes.map_state == IsViewable)
                        found = children[i];
                    XFree(name);
                }
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

ShownPixels X11Probe::Pixels(unsigned long window)
{
    ::Display* dpy = Dpy(m_display);
    ShownPixels shown;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, window, &attributes))
        return shown;
    XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attributes.width),
        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return shown;
    const Visual* visual = attributes.visual;
    auto channel = [](unsigned long pixel, unsigned long mask) {
        unsigned long max = mask >> ShiftOf(mask);
        return max ? static_cast<uint32_t>(((pixel & mask) >> ShiftOf(mask)) * 255 / max) : 0u;
    };
    unsigned long coarsest = visual->red_mask >> ShiftOf(visual->red_mask);
    for (unsigned long mask : {visual->green_mask, visual->blue_mask})
        coarsest = std::min(coarsest, mask >> ShiftOf(mask));
    shown.tolerance = coarsest >= 255 ? 0 : static_cast<int>((255 + coarsest - 1) / coarsest);
    shown.width = attributes.width;
    shown.height = attributes.height;
    shown.pixels.reserve(static_cast<size_t>(shown.width) * shown.height);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            shown.pixels.push_back(channel(p, visual->red_mask) << 16 | channel(p, visual->green_mask) << 8
                | channel(p, visual->blue_mask));
        }
    XDestroyImage(image);
    return shown;
}

void X11Probe::Raise(unsigned long window)
{
    XRaiseWindow(Dpy(m_display), window);
    XFlush(Dpy(m_display));
}

void X11Probe::PressKey(unsigned long window, const char* keysymName, bool shift)
{
    ::Display* dpy = Dpy(m_display);
    XEvent event = PointerEvent(dpy, window, KeyPress, 1, 1, shift ? ShiftMask : 0);
    event.xkey.keycode = XKeysymToKeycode(dpy, XStringToKeysym(keysymName));
    Send(dpy, window, event, KeyPressMask);
    event.xkey.type = KeyRelease;
    Send(dpy, window, event, KeyReleaseMask);
}

void X11Probe::Click(unsigned long window, int x, int y, unsigned button)
{
    ::Display* dpy = Dpy(m_display);
    XEvent event = PointerEvent(dpy, window, ButtonPress, x, y, 0);
    event.xbutton.button = button;
    Send(dpy, window, event, ButtonPressMask);
    event.xbutton.type = ButtonRelease;
    event.xbutton.state = button <= 3 ? Button1Mask << (button - 1) : 0;
    Send(dpy, window, event, ButtonReleaseMask);
}

void X11Probe::MoveMouse(unsigned long window, int x, int y)
{
    ::Display* dpy = Dpy(m_display);
    XEvent event = PointerEvent(dpy, window, MotionNotify, x, y, 0);
    Send(dpy, window, event, PointerMotionMask);
}

void X11Probe::Resize(unsigned long window, int width, int height)
{
    ::Display* dpy = Dpy(m_display);
    XResizeWindow(dpy, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(dpy);
}

void X11Probe::Close(unsigned long window)
{
    ::Display* dpy = Dpy(m_display);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XFlush(dpy);
}

} // namespace kodrin::test
