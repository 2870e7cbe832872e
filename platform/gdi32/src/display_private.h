// What gdi32 itself needs of the displays.
#pragma once

#include "kodrin_display.h"

namespace kodrin::gdi {

// The size of the installed display's screen, or of the screen one would have; never opens one.
SIZE ScreenSize();
// The size $KODRIN_SCREEN_SIZE asks for ("1024x768" when unset or unreadable).
SIZE ConfiguredScreenSize();
// Milliseconds of a monotonic clock, the time stamp of display events.
DWORD EventClock();

} // namespace kodrin::gdi
