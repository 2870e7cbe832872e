// Conversions between host times and FILETIME, shared by the file and time functions.
#pragma once

#include "winbase.h"

#include <cstdint>
#include <ctime>

namespace kodrin {

// 100-ns intervals between 1601-01-01 and 1970-01-01, both UTC.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

inline FILETIME FileTimeFromTicks(uint64_t ticks)
{
    return FILETIME {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

inline uint64_t TicksFromFileTime(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

inline FILETIME FileTimeFromTimespec(const timespec& ts)
{
    int64_t ticks = static_cast<int64_t>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100 + kUnixEpochAsFileTime;
    return FileTimeFromTicks(ticks < 0 ? 0 : static_cast<uint64_t>(ticks));
}

inline timespec TimespecFromFileTime(const FILETIME& ft)
{
    int64_t sinceUnix = static_cast<int64_t>(TicksFromFileTime(ft)) - kUnixEpochAsFileTime;
    int64_t seconds = sinceUnix / 10000000LL;
    int64_t rest = sinceUnix % 10000000LL;
    if (rest < 0) {
        rest += 10000000LL;
        --seconds;
    }
    return timespec {static_cast<time_t>(seconds), static_cast<long>(rest * 100)};
}

} // namespace kodrin
