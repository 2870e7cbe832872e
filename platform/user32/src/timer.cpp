// Timers: WM_TIMER, with the lowest priority of all messages, once for each time a timer comes due.
#include "window.h"

#include <algorithm>

namespace user32 {

namespace {

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    ULONGLONG due;
};

std::vector<Timer>& Timers()
{
    static std::vector<Timer> timers;
    return timers;
}

UINT_PTR g_nextThreadTimer = 0x7FFF;

} // namespace

bool TakeDueTimer(MSG* msg, HWND filter, bool remove)
{
    ULONGLONG now = GetTickCount64();
    Timer* best = nullptr;
    for (Timer& t : Timers()) {
        if (t.due > now)
            continue;
        if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd))
            continue;
        if (!best || t.due < best->due)
            best = &t;
    }
    if (!best)
        return false;
    *msg = MSG {best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
        CursorPosition()};
    if (remove)
        best->due = now + best->elapse;
    return true;
}

int MillisecondsToNextTimer()
{
    if (Timers().empty())
        return -1;
    ULONGLONG now = GetTickCount64();
    ULONGLONG next = Timers().front().due;
    for (const Timer& t : Timers())
        next = std::min(next, t.due);
    return next <= now ? 0 : static_cast<int>(std::min<ULONGLONG>(next - now, 0x7FFFFFFF));
}

bool IsTimerProcedure(TIMERPROC proc)
{
    for (const Timer& t : Timers()) {
        if (t.proc == proc)
            return true;
    }
    return false;
}

void KillTimersOf(HWND hwnd)
{
    auto& timers = Timers();
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
        timers.end());
}

} // namespace user32

using namespace user32;

extern "C" {

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (hwnd && !FromHandle(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
    ULONGLONG due = GetTickCount64() + elapse;
    if (hwnd) {
        for (Timer& t : Timers()) {
            if (t.hwnd == hwnd && t.id == id) {
                t.elapse = elapse;
                t.proc = proc;
                t.due = due;
                return id ? id : 1;
            }
        }
    } else {
        id = g_nextThreadTimer++;
    }
    Timers().push_back({hwnd, id, elapse, proc, due});
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->hwnd == hwnd && it->id == id) {
            timers.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // extern "C"
