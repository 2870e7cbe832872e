// The process's display, and the headless one.
#include "display_private.h"

#include "wingdi.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace kodrin {

namespace {

uint32_t DesktopPixel()
{
    return PixelFromColorref(GetSysColor(COLOR_DESKTOP));
}

const char* DefaultTitle()
{
    const char* title = getenv("KODRIN_DISPLAY_TITLE");
    return title && *title ? title : "Kodrin Studio";
}

class Headless : public HeadlessDisplay {
public:
    Headless(int width, int height)
        : m_title(DefaultTitle())
    {
        m_screen.Resize(width, height, DesktopPixel());
    }

    const char* Name() const override { return "headless"; }
    PixelBuffer& Screen() override { return m_screen; }
    // Nothing to show: the screen buffer is all there is.
    void Present(const RECT&) override { }

    bool NextEvent(DisplayEvent& event, int timeoutMs) override
    {
        std::unique_lock lock(m_mutex);
        auto ready = [&] { return !m_events.empty(); };
        if (timeoutMs < 0)
            m_arrived.wait(lock, ready);
        else if (!m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
            return false;
        event = m_events.front();
        m_events.pop_front();
        lock.unlock();
        if (event.type == DisplayEvent::Type::Resize)
            ResizeScreen(event.x, event.y);
        return true;
    }

    void SetCursor(CursorShape shape) override { m_cursor = shape; }
    void SetTitle(const std::string& title) override { m_title = title; }

    void Inject(const DisplayEvent& event) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(event);
            if (!m_events.back().time)
                m_events.back().time = gdi::EventClock();
        }
        m_arrived.notify_one();
    }

    size_t PendingEvents() const override
    {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }
    CursorShape Cursor() const override { return m_cursor; }
    const std::string& Title() const override { return m_title; }

private:
    void ResizeScreen(int width, int height)
    {
        if (width <= 0 || height <= 0 || (width == m_screen.width && height == m_screen.height))
            return;
        PixelBuffer resized;
        resized.Resize(width, height, DesktopPixel());
        for (int y = 0; y < std::min(height, m_screen.height); ++y)
            memcpy(resized.Row(y), m_screen.Row(y), sizeof(uint32_t) * std::min(width, m_screen.width));
        m_screen = std::move(resized);
    }

    PixelBuffer m_screen;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<DisplayEvent> m_events;
    CursorShape m_cursor = CursorShape::Arrow;
    std::string m_title;
};

struct ProcessDisplay {
    std::mutex mutex;
    std::unique_ptr<Display> display;
    bool settled = false; // installed, opened, or known to be missing
    std::string whyNot;
};

// Never destroyed: windows may still be torn down while the process exits.
ProcessDisplay& Process()
{
    static auto* process = new ProcessDisplay;
    return *process;
}

void OpenFromEnvironment(ProcessDisplay& p)
{
    SIZE size = gdi::ConfiguredScreenSize();
    const char* kind = getenv("KODRIN_DISPLAY");
    std::string wanted = kind ? kind : "";
    if (wanted == "headless") {
        p.display = CreateHeadlessDisplay(size.cx, size.cy);
        return;
    }
    if (wanted == "none") {
        p.whyNot = "no display: KODRIN_DISPLAY is none";
        return;
    }
    if (wanted.empty()) {
        const char* x = getenv("DISPLAY");
        if (!x || !*x) {
            p.whyNot = "no display: $DISPLAY is not set (KODRIN_DISPLAY=headless runs without one)";
            return;
        }
    } else if (wanted != "x11") {
        p.whyNot = "no display: KODRIN_DISPLAY is \"" + wanted + "\", not headless, x11 or none";
        return;
    }
    std::string error;
    p.display = CreateX11Display(size.cx, size.cy, &error);
    if (!p.display)
        p.whyNot = "no display: " + error;
}

} // namespace

std::unique_ptr<HeadlessDisplay> CreateHeadlessDisplay(int width, int height)
{
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > 64LL * 1024 * 1024)
        return nullptr;
    return std::make_unique<Headless>(width, height);
}

Display* GetDisplay(std::string* whyNot)
{
    ProcessDisplay& p = Process();
    std::lock_guard lock(p.mutex);
    if (!p.settled) {
        OpenFromEnvironment(p);
        p.settled = true;
    }
    if (!p.display && whyNot)
        *whyNot = p.whyNot;
    return p.display.get();
}

void SetDisplay(std::unique_ptr<Display> display)
{
    ProcessDisplay& p = Process();
    std::unique_ptr<Display> previous;
    {
        std::lock_guard lock(p.mutex);
        previous = std::move(p.display);
        p.display = std::move(display);
        p.settled = true;
        p.whyNot = p.display ? "" : "no display: none is installed";
    }
}

namespace gdi {

SIZE ConfiguredScreenSize()
{
    SIZE size {1024, 768};
    const char* text = getenv("KODRIN_SCREEN_SIZE");
    int w = 0, h = 0;
    if (text && sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384)
        size = {w, h};
    return size;
}

SIZE ScreenSize()
{
    ProcessDisplay& p = Process();
    std::lock_guard lock(p.mutex);
    if (p.display) {
        PixelBuffer& screen = p.display->Screen();
        return {screen.width, screen.height};
    }
    return ConfiguredScreenSize();
}

DWORD EventClock()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace gdi

} // namespace kodrin
