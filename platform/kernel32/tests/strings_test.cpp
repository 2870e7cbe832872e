// lstr* functions, the environment and debug output.
#include "kodrin_test.h"
#include "kodrin_test_env.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(Lstr, ComparesAsADictionary)
{
    struct Case {
        const char* a;
        const char* b;
        int cmp;
        int cmpi;
    } cases[] = {
        {"abc", "abc", 0, 0}, {"abc", "ABC", -1, 0}, {"a", "B", -1, -1}, {"B", "a", 1, 1},
        {"abc", "abd", -1, -1}, {"ab", "abc", -1, -1}, {"Zebra", "apple", 1, 1}, {"", "a", -1, -1},
        {nullptr, "a", -1, -1}, {nullptr, nullptr, 0, 0}, {"\xE9t\xE9", "\xC9T\xC9", -1, 0}, // été, ÉTÉ
        {"\x9A", "\x8A", -1, 0}, // š, Š
        {"\xD7", "\xF7", -1, -1}, // × and ÷ are not letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lstrcmpA(c.a, c.b), c.cmp) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
        EXPECT_EQ(lstrcmpiA(c.a, c.b), c.cmpi) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }
}

// In UTF-8 a byte above 0x7F is part of a character: folding it as a Windows-1252 letter would make
// different characters equal ("\xC3\xA9" is é, "\xE3\xA9" begins a CJK character).
TEST(Lstr, Utf8TextFoldsOnlyAscii)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    EXPECT_EQ(lstrcmpiA("Caf\xC3\xA9.CPP", "cAF\xC3\xA9.cpp"), 0);
    EXPECT_NE(lstrcmpiA("\xC3\xA9", "\xE3\xA9"), 0);
    EXPECT_NE(lstrcmpiA("\xC3\x89", "\xE3\x89"), 0);
    env.Set("KODRIN_CODEPAGE", "1252");
    EXPECT_EQ(lstrcmpiA("\xC9", "\xE9"), 0);
}

TEST(Lstr, CopiesWithinBounds)
{
    char buffer[8];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(lstrcpynA(buffer, "kodrin-studio", 5), buffer);
    EXPECT_STREQ(buffer, "kodr");
    EXPECT_EQ(buffer[5], 'x');
    EXPECT_EQ(lstrlenA(lstrcpyA(buffer, "abc")), 3);
    EXPECT_STREQ(lstrcatA(buffer, "de"), "abcde");
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenW(u"wide"), 4);
}

TEST(Environment, FollowsWindowsSizeRules)
{
    ASSERT_TRUE(SetEnvironmentVariableA("KODRIN_K32_TEST", "value"));
    char buffer[16];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetEnvironmentVariableA("KODRIN_K32_TEST", buffer, 5), 6u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetEnvironmentVariableA("KODRIN_K32_TEST", buffer, 6), 5u);
    EXPECT_STREQ(buffer, "value");

    ASSERT_TRUE(SetEnvironmentVariableA("KODRIN_K32_TEST", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("KODRIN_K32_TEST", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

// What OutputDebugStringA writes to stderr while it runs.
std::string DebugOutput(const char* text)
{
    kodrin::test::TempDir dir;
    std::string path = dir.file("stderr");
    fflush(stderr);
    int saved = dup(2);
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
    OutputDebugStringA(text);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return kodrin::test::ReadFileBytes(path);
}

TEST(DebugOutput, GoesToStderrOnlyWhenAskedFor)
{
    unsetenv("KODRIN_DEBUG_OUTPUT");
    EXPECT_EQ(DebugOutput("quiet\n"), "");
    setenv("KODRIN_DEBUG_OUTPUT", "1", 1);
    EXPECT_EQ(DebugOutput("heard\n"), "heard\n");
    unsetenv("KODRIN_DEBUG_OUTPUT");
}

TEST(Process, IdsAreTheHosts)
{
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
}

TEST(TickCount, NeverGoesBack)
{
    ULONGLONG before = GetTickCount64();
    Sleep(2);
    ULONGLONG after = GetTickCount64();
    EXPECT_GE(after, before + 2);
}

} // namespace
