// The X11 display: one window on the X server that shows the screen buffer.
#include "display_private.h"
#include "libraries.h"

#include "wingdi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <poll.h>

namespace {
// Xlib defines Expose and CursorShape as macros; name ours before it does.
constexpr auto kExposeEvent = kodrin::DisplayEvent::Type::Expose;
using Shape = kodrin::CursorShape;
} // namespace

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace kodrin {

namespace {

using Type = DisplayEvent::Type;

// clang-format lays out a list of calls differently on every run.
// clang-format off
#define XLIB_CALLS(X)                                                                                     \
    X(XSetErrorHandler) X(XGetErrorText) X(XOpenDisplay) X(XCloseDisplay) X(XCreateSimpleWindow)          \
    X(XDestroyWindow) X(XSelectInput) X(XInternAtom) X(XSetWMProtocols) X(XSetClassHint) X(XStoreName)    \
    X(XkbSetDetectableAutoRepeat) X(XCreateGC) X(XFreeGC) X(XMapWindow) X(XFlush) X(XCreateImage)         \
    X(XPutImage) X(XPending) X(XNextEvent) X(XCheckTypedWindowEvent) X(XCreateFontCursor)                 \
    X(XFreeCursor) X(XDefineCursor) X(XLookupKeysym) X(XLookupString) X(XSetSelectionOwner)               \
    X(XGetSelectionOwner) X(XConvertSelection) X(XGetWindowProperty) X(XChangeProperty)                   \
    X(XDeleteProperty) X(XSendEvent) X(XFree) X(XMaxRequestSize) X(XSync)
// clang-format on

struct XlibCalls {
    XLIB_CALLS(KODRIN_DECLARE_CALL)
};

const gdi::LoadedCalls<XlibCalls>& LoadedXlib()
{
    static const gdi::LoadedCalls<XlibCalls> calls = gdi::LoadCalls<XlibCalls>(
        "libX11.so.6", [](XlibCalls& table, gdi::LoadedLibrary& library) { XLIB_CALLS(KODRIN_RESOLVE_CALL) });
    return calls;
}

// Only called once an X11 display has been opened through LoadedXlib().
const XlibCalls& Xlib()
{
    return LoadedXlib().table;
}

// Virtual-key codes of the keys that reach a window.
UINT VirtualKey(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<UINT>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<UINT>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<UINT>('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F12)
        return static_cast<UINT>(0x70 + (sym - XK_F1));
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return static_cast<UINT>(0x60 + (sym - XK_KP_0));
    switch (sym) {
    case XK_BackSpace:
        return 0x08;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return 0x09;
    case XK_Return:
    case XK_KP_Enter:
        return 0x0D;
    case XK_Shift_L:
    case XK_Shift_R:
        return 0x10;
    case XK_Control_L:
    case XK_Control_R:
        return 0x11;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return 0x12;
    case XK_Pause:
        return 0x13;
    case XK_Caps_Lock:
        return 0x14;
    case XK_Escape:
        return 0x1B;
    case XK_space:
        return 0x20;
    case XK_Prior:
    case XK_KP_Prior:
        return 0x21;
    case XK_Next:
    case XK_KP_Next:
        return 0x22;
    case XK_End:
    case XK_KP_End:
        return 0x23;
    case XK_Home:
    case XK_KP_Home:
        return 0x24;
    case XK_Left:
    case XK_KP_Left:
        return 0x25;
    case XK_Up:
    case XK_KP_Up:
        return 0x26;
    case XK_Right:
    case XK_KP_Right:
        return 0x27;
    case XK_Down:
    case XK_KP_Down:
        return 0x28;
    case XK_Insert:
    case XK_KP_Insert:
        return 0x2D;
    case XK_Delete:
    case XK_KP_Delete:
        return 0x2E;
    case XK_KP_Multiply:
        return 0x6A;
    case XK_KP_Add:
        return 0x6B;
    case XK_KP_Subtract:
        return 0x6D;
    case XK_KP_Decimal:
        return 0x6E;
    case XK_KP_Divide:
        return 0x6F;
    case XK_Num_Lock:
        return 0x90;
    case XK_Scroll_Lock:
        return 0x91;
    case XK_semicolon:
        return 0xBA;
    case XK_equal:
        return 0xBB;
    case XK_comma:
        return 0xBC;
    case XK_minus:
        return 0xBD;
    case XK_period:
        return 0xBE;
    case XK_slash:
        return 0xBF;
    case XK_grave:
        return 0xC0;
    case XK_bracketleft:
        return 0xDB;
    case XK_backslash:
        return 0xDC;
    case XK_bracketright:
        return 0xDD;
    case XK_apostrophe:
        return 0xDE;
    default:
        return 0;
    }
}

UINT Modifiers(unsigned state)
{
    UINT m = 0;
    if (state & ShiftMask)
        m |= MOD_SHIFT_DOWN;
    if (state & ControlMask)
        m |= MOD_CONTROL_DOWN;
    if (state & Mod1Mask)
        m |= MOD_ALT_DOWN;
    if (state & Button1Mask)
        m |= MOD_LBUTTON_DOWN;
    if (state & Button2Mask)
        m |= MOD_MBUTTON_DOWN;
    if (state & Button3Mask)
        m |= MOD_RBUTTON_DOWN;
    return m;
}

unsigned ShapeOf(Shape shape)
{
    switch (shape) {
    case Shape::Wait:
        return XC_watch;
    case Shape::IBeam:
        return XC_xterm;
    case Shape::SizeNS:
        return XC_sb_v_double_arrow;
    case Shape::SizeWE:
        return XC_sb_h_double_arrow;
    case Shape::SizeNWSE:
        return XC_bottom_right_corner;
    case Shape::SizeNESW:
        return XC_bottom_left_corner;
    case Shape::Hand:
        return XC_hand2;
    default:
        return XC_left_ptr;
    }
}

// A failed request (a window gone, a cursor the server lacks) must not end the program.
int ReportXError(::Display* dpy, XErrorEvent* error)
{
    char text[256];
    Xlib().XGetErrorText(dpy, error->error_code, text, sizeof text);
    fprintf(stderr, "kodrin: X error: %s (request %d)\n", text, error->request_code);
    return 0;
}

int Shift(unsigned long mask)
{
    return mask ? __builtin_ctzl(mask) : 0;
}

class X11 : public Display {
public:
    static std::unique_ptr<Display> Open(int width, int height, std::string* error)
    {
        Xlib().XSetErrorHandler(ReportXError);
        ::Display* dpy = Xlib().XOpenDisplay(nullptr);
        if (!dpy) {
            const char* name = getenv("DISPLAY");
            if (error)
                *error = std::string("cannot open the X display \"") + (name ? name : "") + "\"";
            return nullptr;
        }
        int screen = DefaultScreen(dpy);
        Visual* visual = DefaultVisual(dpy, screen);
        if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
            Xlib().XCloseDisplay(dpy);
            if (error)
                *error = "the X display has no true-colour visual";
            return nullptr;
        }
        width = std::min(width, DisplayWidth(dpy, screen));
        height = std::min(height, DisplayHeight(dpy, screen));
        return std::unique_ptr<Display>(new X11(dpy, screen, visual, width, height));
    }

    ~X11() override
    {
        for (Cursor c : m_cursors)
            if (c)
                Xlib().XFreeCursor(m_dpy, c);
        Xlib().XFreeGC(m_dpy, m_gc);
        Xlib().XDestroyWindow(m_dpy, m_window);
        Xlib().XCloseDisplay(m_dpy);
    }

    const char* Name() const override { return "x11"; }
    PixelBuffer& Screen() override { return m_screen; }

    void Present(const RECT& dirty) override
    {
        RECT r {std::max<LONG>(dirty.left, 0), std::max<LONG>(dirty.top, 0),
            std::min<LONG>(dirty.right, m_screen.width), std::min<LONG>(dirty.bottom, m_screen.height)};
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        // The image is made for each call: the caller may resize the screen buffer at any time.
        XImage* image = m_direct ? DirectImage() : ConvertedImage(r);
        if (!image)
            return;
        Xlib().XPutImage(m_dpy, m_window, m_gc, image, r.left, r.top, r.left, r.top,
            static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
        image->data = nullptr; // the pixels are ours
        XDestroyImage(image);
        Xlib().XFlush(m_dpy);
    }

    bool NextEvent(DisplayEvent& event, int timeoutMs) override
    {
        DWORD start = gdi::EventClock();
        for (;;) {
            while (m_pending.empty() && Xlib().XPending(m_dpy)) {
                XEvent xe;
                Xlib().XNextEvent(m_dpy, &xe);
                Translate(xe);
            }
            if (!m_pending.empty()) {
                event = m_pending.front();
                m_pending.pop_front();
                return true;
            }
            int wait = -1;
            if (timeoutMs >= 0) {
                int spent = static_cast<int>(gdi::EventClock() - start);
                if (spent >= timeoutMs)
                    return false;
                wait = timeoutMs - spent;
            }
            pollfd fd {ConnectionNumber(m_dpy), POLLIN, 0};
            if (poll(&fd, 1, wait) == 0 && timeoutMs >= 0)
                return false;
        }
    }

    void SetCursor(Shape shape) override
    {
        auto i = static_cast<size_t>(shape);
        if (i >= std::size(m_cursors))
            return;
        if (!m_cursors[i])
            m_cursors[i] = Xlib().XCreateFontCursor(m_dpy, ShapeOf(shape));
        Xlib().XDefineCursor(m_dpy, m_window, m_cursors[i]);
        Xlib().XFlush(m_dpy);
    }

    void SetTitle(const std::string& title) override
    {
        Xlib().XStoreName(m_dpy, m_window, title.c_str());
        Xlib().XFlush(m_dpy);
    }

    bool HasSelections() const override { return true; }

    bool OwnSelection(Selection which, std::string utf8) override
    {
        Owned& owned = m_owned[Index(which)];
        Xlib().XSetSelectionOwner(m_dpy, AtomOf(which), m_window, m_lastTime);
        if (Xlib().XGetSelectionOwner(m_dpy, AtomOf(which)) != m_window) {
            owned = Owned();
            return false;
        }
        owned.owned = true;
        owned.since = m_lastTime;
        owned.utf8 = std::move(utf8);
        Xlib().XFlush(m_dpy);
        return true;
    }

    // Asked of the server: the event that says another program took it may not have come yet.
    bool OwnsSelection(Selection which) const override
    {
        return m_owned[Index(which)].owned && Xlib().XGetSelectionOwner(m_dpy, AtomOf(which)) == m_window;
    }

    bool SelectionHasOwner(Selection which) const override
    {
        return m_owned[Index(which)].owned || Xlib().XGetSelectionOwner(m_dpy, AtomOf(which)) != None;
    }

    bool ReadSelection(Selection which, std::string& utf8, int timeoutMs) override
    {
        if (OwnsSelection(which)) {
            utf8 = m_owned[Index(which)].utf8;
            return true;
        }
        if (Xlib().XGetSelectionOwner(m_dpy, AtomOf(which)) == None)
            return false;
        // UTF-8 first; an owner that has only Latin-1 text gives STRING.
        for (Atom target : {m_utf8, static_cast<Atom>(XA_STRING)}) {
            std::string bytes;
            Atom type = None;
            if (!Convert(AtomOf(which), target, timeoutMs, bytes, type))
                continue;
            utf8 = type == XA_STRING ? Utf8FromLatin1(bytes) : std::move(bytes);
            return true;
        }
        return false;
    }

private:
    X11(::Display* dpy, int screen, Visual* visual, int width, int height)
        : m_dpy(dpy)
        , m_visual(visual)
        , m_depth(DefaultDepth(dpy, screen))
    {
        m_screen.Resize(width, height, PixelFromColorref(GetSysColor(COLOR_DESKTOP)));
        m_window
            = Xlib().XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(width),
                static_cast<unsigned>(height), 0, BlackPixel(dpy, screen), BlackPixel(dpy, screen));
        Xlib().XSelectInput(dpy, m_window,
            ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask
                | PointerMotionMask | StructureNotifyMask | PropertyChangeMask);
        m_deleteWindow = Xlib().XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        m_clipboard = Xlib().XInternAtom(dpy, "CLIPBOARD", False);
        m_targets = Xlib().XInternAtom(dpy, "TARGETS", False);
        m_utf8 = Xlib().XInternAtom(dpy, "UTF8_STRING", False);
        m_text = Xlib().XInternAtom(dpy, "TEXT", False);
        m_timestamp = Xlib().XInternAtom(dpy, "TIMESTAMP", False);
        m_incr = Xlib().XInternAtom(dpy, "INCR", False);
        m_transferProperty = Xlib().XInternAtom(dpy, "KODRIN_SELECTION", False);
        // Parts of a large text stay well below the largest request the server takes.
        m_chunk = std::max<size_t>(
            4096, std::min<size_t>(256 * 1024, static_cast<size_t>(Xlib().XMaxRequestSize(dpy)) * 4 / 2));
        Xlib().XSetWMProtocols(dpy, m_window, &m_deleteWindow, 1);
        XClassHint hint {const_cast<char*>("kodrin"), const_cast<char*>("Kodrin")};
        Xlib().XSetClassHint(dpy, m_window, &hint);
        const char* title = getenv("KODRIN_DISPLAY_TITLE");
        Xlib().XStoreName(dpy, m_window, title && *title ? title : "Kodrin Studio");
        // Held keys repeat as presses only, as Windows reports them.
        Xlib().XkbSetDetectableAutoRepeat(dpy, True, nullptr);
        m_gc = Xlib().XCreateGC(dpy, m_window, 0, nullptr);
        m_direct = m_depth >= 24 && m_visual->red_mask == 0xFF0000 && m_visual->green_mask == 0xFF00
            && m_visual->blue_mask == 0xFF;
        Xlib().XMapWindow(dpy, m_window);
        Xlib().XFlush(dpy);
    }

    // Our pixels as they are: host-order 32-bit words, which Xlib swaps for the server when it must.
    XImage* DirectImage()
    {
        XImage* image = Xlib().XCreateImage(m_dpy, m_visual, static_cast<unsigned>(m_depth), ZPixmap, 0,
            reinterpret_cast<char*>(m_screen.pixels.data()), static_cast<unsigned>(m_screen.width),
            static_cast<unsigned>(m_screen.height), 32, m_screen.width * 4);
        if (image)
            image->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
        return image;
    }

    // Any other visual (16-bit colour, say) packs its pixels in fewer bits than ours: each pixel of
    // `r` goes into an image of the layout that Xlib chooses for the visual.
    XImage* ConvertedImage(const RECT& r)
    {
        XImage* image = Xlib().XCreateImage(m_dpy, m_visual, static_cast<unsigned>(m_depth), ZPixmap, 0,
            nullptr, static_cast<unsigned>(m_screen.width), static_cast<unsigned>(m_screen.height), 32, 0);
        if (!image)
            return nullptr;
        m_converted.resize(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(m_screen.height));
        image->data = m_converted.data();
        auto channel = [](uint32_t v, unsigned long mask) {
            unsigned long max = mask >> Shift(mask);
            return (static_cast<unsigned long>(v) * max / 255) << Shift(mask);
        };
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* src = m_screen.Row(y);
            for (int x = r.left; x < r.right; ++x) {
                uint32_t p = src[x];
                XPutPixel(image, x, y,
                    channel((p >> 16) & 0xFF, m_visual->red_mask)
                        | channel((p >> 8) & 0xFF, m_visual->green_mask)
                        | channel(p & 0xFF, m_visual->blue_mask));
            }
        }
        return image;
    }

    void ResizeScreen(int width, int height)
    {
        if (width <= 0 || height <= 0 || (width == m_screen.width && height == m_screen.height))
            return;
        PixelBuffer resized;
        resized.Resize(width, height, PixelFromColorref(GetSysColor(COLOR_DESKTOP)));
        for (int y = 0; y < std::min(height, m_screen.height); ++y)
            memcpy(resized.Row(y), m_screen.Row(y), sizeof(uint32_t) * std::min(width, m_screen.width));
        m_screen = std::move(resized);
    }

    void Push(DisplayEvent e)
    {
        e.time = gdi::EventClock();
        m_pending.push_back(e);
    }

    void Translate(XEvent& xe)
    {
        DisplayEvent e;
        switch (xe.type) {
        case Expose:
            Present({xe.xexpose.x, xe.xexpose.y, xe.xexpose.x + xe.xexpose.width,
                xe.xexpose.y + xe.xexpose.height});
            // One report for a run of exposures: the caller has nothing to do for each part.
            if (xe.xexpose.count > 0)
                break;
            e.type = kExposeEvent;
            e.x = xe.xexpose.x;
            e.y = xe.xexpose.y;
            Push(e);
            break;
        case ConfigureNotify:
            // Only our window's: another program's window we follow for a selection says its own.
            if (xe.xconfigure.window == m_window
                && (xe.xconfigure.width != m_screen.width || xe.xconfigure.height != m_screen.height)) {
                ResizeScreen(xe.xconfigure.width, xe.xconfigure.height);
                e.type = Type::Resize;
                e.x = m_screen.width;
                e.y = m_screen.height;
                Push(e);
            }
            break;
        case ClientMessage:
            if (static_cast<Atom>(xe.xclient.data.l[0]) == m_deleteWindow) {
                e.type = Type::Close;
                Push(e);
            }
            break;
        case MotionNotify:
            // Only the latest position of a run of moves matters.
            while (Xlib().XCheckTypedWindowEvent(m_dpy, m_window, MotionNotify, &xe)) { }
            e.type = Type::MouseMove;
            e.x = xe.xmotion.x;
            e.y = xe.xmotion.y;
            e.modifiers = Modifiers(xe.xmotion.state);
            Push(e);
            break;
        case ButtonPress:
        case ButtonRelease:
            m_lastTime = xe.xbutton.time;
            TranslateButton(xe.xbutton, xe.type == ButtonPress);
            break;
        case KeyPress:
        case KeyRelease:
            m_lastTime = xe.xkey.time;
            TranslateKey(xe.xkey, xe.type == KeyPress);
            break;
        case SelectionRequest:
            Serve(xe.xselectionrequest);
            break;
        case SelectionClear:
            for (Selection which : {Selection::Clipboard, Selection::Primary}) {
                if (xe.xselectionclear.selection == AtomOf(which))
                    m_owned[Index(which)] = Owned();
            }
            break;
        case PropertyNotify:
            if (xe.xproperty.state == PropertyDelete)
                SendNextPart(xe.xproperty.window, xe.xproperty.atom);
            break;
        case DestroyNotify:
            std::erase_if(
                m_transfers, [&](const Transfer& t) { return t.requestor == xe.xdestroywindow.window; });
            break;
        default:
            break;
        }
    }

    void TranslateButton(XButtonEvent& b, bool down)
    {
        DisplayEvent e;
        e.x = b.x;
        e.y = b.y;
        e.modifiers = Modifiers(b.state);
        if (b.button == Button4 || b.button == Button5) {
            if (!down)
                return;
            e.type = Type::Wheel;
            e.wheelDelta = b.button == Button4 ? 120 : -120;
            Push(e);
            return;
        }
        static constexpr int kButtons[] = {0, 1, 3, 2}; // X: left, middle, right
        if (b.button < 1 || b.button > 3)
            return;
        e.type = down ? Type::ButtonDown : Type::ButtonUp;
        e.button = kButtons[b.button];
        Push(e);
    }

    void TranslateKey(XKeyEvent& k, bool down)
    {
        DisplayEvent e;
        e.modifiers = Modifiers(k.state);
        e.x = k.x;
        e.y = k.y;
        KeySym plain = Xlib().XLookupKeysym(&k, 0);
        e.vk = VirtualKey(plain);
        e.type = down ? Type::KeyDown : Type::KeyUp;
        if (e.vk)
            Push(e);
        if (!down)
            return;
        char text[16];
        KeySym sym = 0;
        int n = Xlib().XLookupString(&k, text, sizeof text, &sym, nullptr);
        DisplayEvent c;
        c.type = Type::Char;
        c.modifiers = e.modifiers;
        if (n > 0) {
            // Xlib's text is Latin-1, whose bytes are the first 256 characters of Unicode.
            for (int i = 0; i < n; ++i) {
                auto byte = static_cast<unsigned char>(text[i]);
                if (byte == 0x7F || (byte >= 0x80 && byte < 0xA0))
                    continue;
                c.ch = byte;
                Push(c);
            }
            return;
        }
        char32_t u = 0;
        if (sym == XK_EuroSign)
            u = 0x20AC;
        else if ((sym & 0xFF000000) == 0x01000000)
            u = static_cast<char32_t>(sym & 0x00FFFFFF);
        if (u >= 0x20) {
            c.ch = u;
            Push(c);
        }
    }

    // ---- Selections --------------------------------------------------------------------------------

    struct Owned {
        bool owned = false;
        Time since = CurrentTime;
        std::string utf8;
    };
    // A large text going to another program a part at a time, each when it has taken the last.
    struct Transfer {
        ::Window requestor;
        Atom property;
        Atom type;
        std::string data;
        size_t sent = 0;
        bool finished = false; // the empty part that ends it has gone
    };

    static size_t Index(Selection which) { return which == Selection::Clipboard ? 0 : 1; }
    Atom AtomOf(Selection which) const { return which == Selection::Clipboard ? m_clipboard : XA_PRIMARY; }

    static std::string Utf8FromLatin1(const std::string& latin1)
    {
        std::string out;
        for (unsigned char c : latin1) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    static std::string Latin1FromUtf8(const std::string& utf8)
    {
        std::string out;
        for (size_t i = 0; i < utf8.size();) {
            auto c = static_cast<unsigned char>(utf8[i]);
            unsigned long code = c;
            size_t length = 1;
            if (c >= 0xC0 && c < 0xE0 && i + 1 < utf8.size()) {
                code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
                length = 2;
            } else if (c >= 0xE0) {
                length = c >= 0xF0 ? 4 : 3;
                code = 0x100;
            }
            out += code < 0x100 ? static_cast<char>(code) : '?';
            i += length;
        }
        return out;
    }

    // Another program asks for a selection: the text, the targets there are, or the time it was
    // taken; anything else is refused with no property.
    void Serve(const XSelectionRequestEvent& request)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = request.display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        const Owned* owned = nullptr;
        for (Selection which : {Selection::Clipboard, Selection::Primary}) {
            if (request.selection == AtomOf(which) && m_owned[Index(which)].owned)
                owned = &m_owned[Index(which)];
        }
        // Clients from before ICCCM name no property: the target is the property.
        Atom property = request.property != None ? request.property : request.target;
        if (owned) {
            if (request.target == m_targets) {
                Atom targets[] = {m_targets, m_utf8, m_text, XA_STRING, m_timestamp};
                Xlib().XChangeProperty(m_dpy, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(targets), static_cast<int>(std::size(targets)));
                reply.xselection.property = property;
            } else if (request.target == m_timestamp) {
                long since = static_cast<long>(owned->since);
                Xlib().XChangeProperty(m_dpy, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&since), 1);
                reply.xselection.property = property;
            } else if (request.target == m_utf8 || request.target == m_text || request.target == XA_STRING) {
                bool latin1 = request.target == XA_STRING;
                Atom type = latin1 ? static_cast<Atom>(XA_STRING) : m_utf8;
                Give(request.requestor, property, type, latin1 ? Latin1FromUtf8(owned->utf8) : owned->utf8);
                reply.xselection.property = property;
            }
        }
        Xlib().XSendEvent(m_dpy, request.requestor, False, NoEventMask, &reply);
        Xlib().XFlush(m_dpy);
    }

    // Text that fits goes in one property; a larger one as INCR, then a part each time the
    // requestor deletes the last (ICCCM's incremental transfer).
    void Give(::Window requestor, Atom property, Atom type, std::string data)
    {
        if (data.size() <= m_chunk) {
            Xlib().XChangeProperty(m_dpy, requestor, property, type, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            return;
        }
        // Its deletions say when to send the next part; its going ends the transfer.
        Xlib().XSelectInput(m_dpy, requestor, PropertyChangeMask | StructureNotifyMask);
        long size = static_cast<long>(data.size());
        Xlib().XChangeProperty(m_dpy, requestor, property, m_incr, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&size), 1);
        std::erase_if(m_transfers,
            [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
        m_transfers.push_back(Transfer {requestor, property, type, std::move(data)});
    }

    void SendNextPart(::Window window, Atom property)
    {
        for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
            if (it->requestor != window || it->property != property)
                continue;
            if (it->finished) {
                Xlib().XSelectInput(m_dpy, window, NoEventMask);
                m_transfers.erase(it);
                return;
            }
            size_t part = std::min(m_chunk, it->data.size() - it->sent);
            Xlib().XChangeProperty(m_dpy, window, property, it->type, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(it->data.data() + it->sent), static_cast<int>(part));
            it->sent += part;
            // The empty part after the last says that it is all.
            if (part == 0)
                it->finished = true;
            Xlib().XFlush(m_dpy);
            return;
        }
    }

    // Waits for an event of the window that `wanted` accepts, taking every other event as it
    // comes; false when none came within the time.
    template <class Wanted> bool WaitFor(Wanted wanted, int timeoutMs, XEvent& found)
    {
        DWORD start = gdi::EventClock();
        for (;;) {
            while (Xlib().XPending(m_dpy)) {
                Xlib().XNextEvent(m_dpy, &found);
                if (wanted(found))
                    return true;
                Translate(found);
            }
            int spent = static_cast<int>(gdi::EventClock() - start);
            if (spent >= timeoutMs)
                return false;
            pollfd fd {ConnectionNumber(m_dpy), POLLIN, 0};
            poll(&fd, 1, timeoutMs - spent);
        }
    }

    // Reads our property as the owner left it; deleting it tells an INCR owner to send more.
    bool TakeProperty(std::string& bytes, Atom& type, bool append)
    {
        unsigned long offset = 0;
        for (;;) {
            Atom actual = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (Xlib().XGetWindowProperty(m_dpy, m_window, m_transferProperty, static_cast<long>(offset),
                    1 << 20, False, AnyPropertyType, &actual, &format, &items, &after, &data)
                != Success)
                return false;
            size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
            if (data && items > 0) {
                if (!append && offset == 0)
                    bytes.clear();
                bytes.append(reinterpret_cast<const char*>(data), items * unit);
            }
            if (data)
                Xlib().XFree(data);
            type = actual;
            // Units of 32 bits, whatever the format.
            offset += items * unit / 4;
            if (after == 0 || bytes.size() > kLargestSelection)
                break;
        }
        Xlib().XDeleteProperty(m_dpy, m_window, m_transferProperty);
        Xlib().XFlush(m_dpy);
        return bytes.size() <= kLargestSelection;
    }

    bool Convert(Atom selection, Atom target, int timeoutMs, std::string& bytes, Atom& type)
    {
        Xlib().XDeleteProperty(m_dpy, m_window, m_transferProperty);
        Xlib().XConvertSelection(m_dpy, selection, target, m_transferProperty, m_window, m_lastTime);
        Xlib().XFlush(m_dpy);
        XEvent event;
        ::Window self = m_window;
        if (!WaitFor(
                [&](const XEvent& e) {
                    return e.type == SelectionNotify && e.xselection.requestor == self
                        && e.xselection.selection == selection;
                },
                timeoutMs, event)
            || event.xselection.property == None)
            return false;
        if (!TakeProperty(bytes, type, false))
            return false;
        if (type != m_incr)
            return true;
        // INCR: each part comes as a new value of the property, and an empty one ends the text.
        bytes.clear();
        Atom property = m_transferProperty;
        for (;;) {
            if (!WaitFor(
                    [&](const XEvent& e) {
                        return e.type == PropertyNotify && e.xproperty.window == self
                            && e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                    },
                    timeoutMs, event))
                return false;
            size_t before = bytes.size();
            if (!TakeProperty(bytes, type, true))
                return false;
            if (bytes.size() == before)
                return true;
        }
    }

    static constexpr size_t kLargestSelection = size_t(1) << 30;

    ::Display* m_dpy;
    Visual* m_visual;
    int m_depth;
    Window m_window = 0;
    GC m_gc = nullptr;
    Atom m_deleteWindow = 0;
    Atom m_clipboard = 0, m_targets = 0, m_utf8 = 0, m_text = 0, m_timestamp = 0, m_incr = 0;
    Atom m_transferProperty = 0;
    size_t m_chunk = 65536;
    Time m_lastTime = CurrentTime;
    Owned m_owned[2];
    std::vector<Transfer> m_transfers;
    bool m_direct = false;
    PixelBuffer m_screen;
    std::vector<char> m_converted;
    std::deque<DisplayEvent> m_pending;
    Cursor m_cursors[8] = {};
};

} // namespace

std::unique_ptr<Display> CreateX11Display(int width, int height, std::string* error)
{
    if (width <= 0 || height <= 0) {
        if (error)
            *error = "the screen has no size";
        return nullptr;
    }
    if (!LoadedXlib().ok) {
        if (error)
            *error = LoadedXlib().error;
        return nullptr;
    }
    return X11::Open(width, height, error);
}

} // namespace kodrin
