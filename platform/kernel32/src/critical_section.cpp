// Critical sections: a host mutex behind LockSemaphore, with ownership and recursion kept in the
// public fields so that a caller (or a debugger) can read them as on Windows.
#include "winbase.h"

#include <new>

#include <pthread.h>

namespace {

// A section that was zero-filled instead of initialised still works: its lock is made on first use.
pthread_mutex_t* LockOf(LPCRITICAL_SECTION cs)
{
    auto* lock = static_cast<pthread_mutex_t*>(__atomic_load_n(&cs->LockSemaphore, __ATOMIC_ACQUIRE));
    if (lock)
        return lock;
    auto* fresh = new pthread_mutex_t;
    pthread_mutex_init(fresh, nullptr);
    void* expected = nullptr;
    if (__atomic_compare_exchange_n(
            &cs->LockSemaphore, &expected, fresh, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return fresh;
    pthread_mutex_destroy(fresh);
    delete fresh;
    return static_cast<pthread_mutex_t*>(expected);
}

HANDLE ThreadToken()
{
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
}

bool OwnedByCaller(LPCRITICAL_SECTION cs)
{
    return __atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) == ThreadToken();
}

void TakeOwnership(LPCRITICAL_SECTION cs)
{
    __atomic_store_n(&cs->OwningThread, ThreadToken(), __ATOMIC_RELAXED);
    cs->RecursionCount = 1;
}

} // namespace

extern "C" {

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    cs->DebugInfo = nullptr;
    cs->LockCount = -1;
    cs->RecursionCount = 0;
    cs->OwningThread = nullptr;
    cs->SpinCount = 0;
    auto* lock = new pthread_mutex_t;
    pthread_mutex_init(lock, nullptr);
    cs->LockSemaphore = lock;
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    auto* lock = static_cast<pthread_mutex_t*>(cs->LockSemaphore);
    if (lock) {
        pthread_mutex_destroy(lock);
        delete lock;
    }
    cs->LockSemaphore = nullptr;
    cs->LockCount = -1;
    cs->RecursionCount = 0;
    cs->OwningThread = nullptr;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    if (OwnedByCaller(cs)) {
        ++cs->RecursionCount;
        return;
    }
    pthread_mutex_t* lock = LockOf(cs);
    // LockCount is -1 when free, 0 when held, and counts the waiters beyond that.
    __atomic_add_fetch(&cs->LockCount, 1, __ATOMIC_SEQ_CST);
    pthread_mutex_lock(lock);
    TakeOwnership(cs);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    if (OwnedByCaller(cs)) {
        ++cs->RecursionCount;
        return TRUE;
    }
    if (pthread_mutex_trylock(LockOf(cs)) != 0)
        return FALSE;
    __atomic_add_fetch(&cs->LockCount, 1, __ATOMIC_SEQ_CST);
    TakeOwnership(cs);
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    // Leaving a section the caller does not hold would release another thread's lock.
    if (!OwnedByCaller(cs) || cs->RecursionCount <= 0)
        return;
    if (--cs->RecursionCount > 0)
        return;
    __atomic_store_n(&cs->OwningThread, nullptr, __ATOMIC_RELAXED);
    __atomic_sub_fetch(&cs->LockCount, 1, __ATOMIC_SEQ_CST);
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(cs->LockSemaphore));
}

} // extern "C"
