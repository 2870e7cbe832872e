// For the tests of the X selections: the process's display on a real X server, and the wait for
// another program (xclip putting text there) to take a selection.
#pragma once

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace kodrin::test {

// Makes a display of the given size on the X server the process's display; null, with the reason
// in `error`, when there is no X server.
inline kodrin::Display* UseX11Display(int width, int height, std::string& error)
{
    std::unique_ptr<kodrin::Display> display = kodrin::CreateX11Display(width, height, &error);
    kodrin::Display* used = display.get();
    if (used)
        kodrin::SetDisplay(std::move(display));
    return used;
}

// Takes the process's events until another program owns `which`: false when none does within
// about five seconds.
inline bool TakenByPeer(kodrin::Display& display, kodrin::Display::Selection which)
{
    for (int i = 0; i < 2500; ++i) {
        kodrin::ui::ProcessPending();
        if (display.SelectionHasOwner(which) && !display.OwnsSelection(which))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace kodrin::test
