// Critical sections: recursion, ownership and mutual exclusion.
#include "winbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

HANDLE CurrentThread()
{
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
}

TEST(CriticalSection, CountsRecursionAndNamesItsOwner)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EXPECT_NE(cs.LockSemaphore, nullptr);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_EQ(cs.RecursionCount, 2);
    EXPECT_EQ(cs.OwningThread, CurrentThread());
    LeaveCriticalSection(&cs);
    EXPECT_EQ(cs.RecursionCount, 1);
    EXPECT_EQ(cs.OwningThread, CurrentThread());
    LeaveCriticalSection(&cs);
    EXPECT_EQ(cs.RecursionCount, 0);
    EXPECT_EQ(cs.OwningThread, nullptr);
    DeleteCriticalSection(&cs);
    EXPECT_EQ(cs.LockSemaphore, nullptr);
}

TEST(CriticalSection, ExcludesOtherThreadsUntilTheLastLeave)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    auto otherCanEnter = [&] {
        BOOL entered = FALSE;
        std::thread other([&] {
            entered = TryEnterCriticalSection(&cs);
            if (entered)
                LeaveCriticalSection(&cs);
        });
        other.join();
        return entered;
    };
    EXPECT_FALSE(otherCanEnter());
    LeaveCriticalSection(&cs);
    EXPECT_FALSE(otherCanEnter());
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(otherCanEnter());
    DeleteCriticalSection(&cs);
}

TEST(CriticalSection, LeaveByAThreadThatDoesNotOwnItIsIgnored)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    std::thread([&] { LeaveCriticalSection(&cs); }).join();
    EXPECT_EQ(cs.RecursionCount, 1);
    EXPECT_EQ(cs.OwningThread, CurrentThread());
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

TEST(CriticalSection, SerialisesWritersIncludingAZeroFilledSection)
{
    for (bool initialised : {true, false}) {
        CRITICAL_SECTION cs;
        memset(&cs, 0, sizeof cs);
        if (initialised)
            InitializeCriticalSection(&cs);
        long counter = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 20000; ++i) {
                    EnterCriticalSection(&cs);
                    EnterCriticalSection(&cs);
                    long seen = counter;
                    counter = seen + 1;
                    LeaveCriticalSection(&cs);
                    LeaveCriticalSection(&cs);
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(counter, 80000) << (initialised ? "initialised" : "zero-filled");
        if (initialised) {
            EXPECT_EQ(cs.LockCount, -1);
        }
        DeleteCriticalSection(&cs);
    }
}

TEST(Interlocked, ReturnsWindowsValues)
{
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
}

} // namespace
