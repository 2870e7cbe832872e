// The global heap: fixed blocks are their own handles, movable ones are reached through GlobalLock.
#include "winbase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(GlobalMemory, FixedBlockIsItsOwnAddress)
{
    HGLOBAL h = GlobalAlloc(GPTR, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_EQ(GlobalSize(h), 16u);
    const auto* bytes = static_cast<const unsigned char*>(h);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(GlobalFlags(h), 0u); // a fixed block never counts locks
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, MovableBlockCountsItsLocks)
{
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h);
    EXPECT_EQ(GlobalHandle(p), h);
    strcpy(p, "kodrin");
    EXPECT_EQ(static_cast<char*>(GlobalLock(h)), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);

    EXPECT_TRUE(GlobalUnlock(h)); // still locked once
    SetLastError(12345);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

    EXPECT_STREQ(static_cast<char*>(GlobalLock(h)), "kodrin"); // the data outlive the locks
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsAMovableHandleAndTheData)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(h, nullptr);
    memcpy(GlobalLock(h), "abcd", 4);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 4096u);
    const auto* p = static_cast<const char*>(GlobalLock(h));
    EXPECT_EQ(memcmp(p, "abcd", 4), 0);
    EXPECT_EQ(p[4095], 0);
    GlobalUnlock(h);
    GlobalFree(h);

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
    memcpy(fixed, "wxyz", 4);
    HGLOBAL grown = GlobalReAlloc(fixed, 1 << 20, 0);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(GlobalLock(grown), grown);
    EXPECT_EQ(memcmp(grown, "wxyz", 4), 0);
    GlobalFree(grown);
}

TEST(GlobalMemory, BadHandlesAndSizesFailCleanly)
{
    int local = 0;
    HGLOBAL bogus = &local;
    struct Case {
        const char* what;
        bool failed;
    } cases[] = {
        {"lock", GlobalLock(bogus) == nullptr},
        {"unlock", !GlobalUnlock(bogus)},
        {"size", GlobalSize(bogus) == 0},
        {"flags", GlobalFlags(bogus) == GMEM_INVALID_HANDLE},
        {"free", GlobalFree(bogus) == bogus},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.failed) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 1);
    GlobalFree(freed);
    EXPECT_EQ(GlobalLock(freed), nullptr);

    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

} // namespace
