// MessageBeep: recorded, so that tests and scripts can see that the program refused something.
#include "window.h"

#include <kodrin_ui.h>

namespace user32 {

namespace {

std::vector<UINT>& Recorded()
{
    static std::vector<UINT> beeps;
    return beeps;
}

} // namespace

void RecordBeep(UINT type)
{
    if (Recorded().size() < 100000)
        Recorded().push_back(type);
}

} // namespace user32

namespace kodrin::ui {

std::vector<UINT> Beeps()
{
    return user32::Recorded();
}

void ClearBeeps()
{
    user32::Recorded().clear();
}

} // namespace kodrin::ui

extern "C" BOOL WINAPI MessageBeep(UINT type)
{
    user32::RecordBeep(type);
    return TRUE;
}
