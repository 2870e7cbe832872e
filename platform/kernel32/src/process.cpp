// Thread and process identity, sleeping and the tick count.
#include "winbase.h"

#include <cerrno>
#include <ctime>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
thread_local DWORD t_threadId = 0;

// A forked child's thread has an id of its own.
void ForgetThreadId()
{
    t_threadId = 0;
}
[[maybe_unused]] const int g_atFork = pthread_atfork(nullptr, nullptr, ForgetThreadId);
} // namespace

extern "C" {

DWORD WINAPI GetCurrentThreadId(void)
{
    if (!t_threadId)
        t_threadId = static_cast<DWORD>(syscall(SYS_gettid));
    return t_threadId;
}

DWORD WINAPI GetCurrentProcessId(void)
{
    return static_cast<DWORD>(getpid());
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    timespec rest {
        static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) { }
}

ULONGLONG WINAPI GetTickCount64(void)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000u + static_cast<ULONGLONG>(now.tv_nsec) / 1000000u;
}

// Wraps after 49.7 days, as on Windows.
DWORD WINAPI GetTickCount(void)
{
    return static_cast<DWORD>(GetTickCount64());
}

} // extern "C"
