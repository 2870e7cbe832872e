// Open files: dispositions, reading and writing, share modes between opens and processes.
#include "kodrin_test.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <string>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition)
{
    return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(FileOpen, FollowsEachDisposition)
{
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD lastError;
        const char* contentAfter; // null: no file
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.file("f.txt");
        if (c.exists)
            WriteFileBytes(path, "old");
        SetLastError(0xDEAD);
        HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        DWORD error = GetLastError();
        SCOPED_TRACE(testing::Message()
            << "disposition " << c.disposition << (c.exists ? " on a file" : " on nothing"));
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(error, c.lastError);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        if (c.contentAfter) {
            EXPECT_EQ(ReadFileBytes(path), c.contentAfter);
        } else {
            EXPECT_EQ(access(path.c_str(), F_OK), -1);
        }
    }
}

TEST(FileOpen, RefusesBadArgumentsAndMissingFolders)
{
    TempDir dir;
    EXPECT_EQ(Open(dir.file("f"), GENERIC_READ, 0, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Open(dir.file("f"), GENERIC_READ, 0, 9), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Open(dir.file("no/f"), GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FileOpen, NewFilesTakeTheUmask)
{
    TempDir dir;
    mode_t previous = umask(027);
    HANDLE h = Open(dir.file("new"), GENERIC_WRITE, 0, CREATE_NEW);
    umask(previous);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    struct stat st;
    ASSERT_EQ(stat(dir.file("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(FileHandle, ReadsWritesSeeksAndTruncates)
{
    TempDir dir;
    HANDLE h = Open(dir.file("data"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 11u);
    EXPECT_EQ(high, 0u);

    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(buffer, n), "world");
    // At the end, a read succeeds with nothing.
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u);

    EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(ReadFileBytes(dir.file("data")), "hello");
}

TEST(FileHandle, SeeksPastFourGigabytesWithTheHighPart)
{
    TempDir dir;
    HANDLE h = Open(dir.file("sparse"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    high = 0;
    EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_CURRENT), 16u);
    EXPECT_EQ(high, 1);
    CloseHandle(h);
}

TEST(FileHandle, AccessIsWhatWasAskedFor)
{
    TempDir dir;
    WriteFileBytes(dir.file("f"), "abc");
    HANDLE reader = Open(dir.file("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(reader);

    HANDLE writer = Open(dir.file("f"), GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    char c;
    EXPECT_FALSE(ReadFile(writer, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(writer);
}

TEST(FileHandle, ADirectoryOpensButFailsOnTheFirstRead)
{
    TempDir dir;
    HANDLE h = Open(dir.path(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[64];
    DWORD n = 99;
    EXPECT_FALSE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u);
    DWORD error = GetLastError();
    EXPECT_TRUE(error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_FUNCTION) << error;
    CloseHandle(h);

    EXPECT_EQ(Open(dir.path(), GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(FileHandle, WrongHandlesFailWithoutHarm)
{
    TempDir dir;
    HANDLE closed = Open(dir.file("f"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(closed, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(closed));
    int local = 0;
    HANDLE wrong[] = {closed, INVALID_HANDLE_VALUE, nullptr, &local, reinterpret_cast<HANDLE>(0x1001)};
    for (HANDLE h : wrong) {
        char c;
        DWORD n;
        EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
        EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

TEST(ShareMode, AnExclusiveOpenExcludesEveryOtherOpen)
{
    TempDir dir;
    std::string path = dir.file("shared");
    WriteFileBytes(path, "x");
    HANDLE first = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);

    EXPECT_EQ(Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(first);
    EXPECT_EQ(Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    CloseHandle(second);

    HANDLE exclusive = Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(
        Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // A refused CREATE_ALWAYS leaves the held file as it was.
    EXPECT_EQ(Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadFileBytes(path), "x");
    CloseHandle(exclusive);

    HANDLE again = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

// Runs `body` in a child process and returns what it exits with.
template <typename Body> int InChild(Body body)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShareMode, HoldsBetweenProcesses)
{
    TempDir dir;
    std::string path = dir.file("shared");
    WriteFileBytes(path, "x");
    auto openFromChild = [&](DWORD share) {
        return InChild([&] {
            HANDLE h = Open(path, GENERIC_READ, share, OPEN_EXISTING);
            return h == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 0;
        });
    };

    HANDLE reader = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(openFromChild(0), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(openFromChild(FILE_SHARE_READ), 0);
    CloseHandle(reader);

    HANDLE exclusive = Open(path, GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(openFromChild(FILE_SHARE_READ), ERROR_SHARING_VIOLATION);
    CloseHandle(exclusive);
    EXPECT_EQ(openFromChild(0), 0);
}

TEST(ShareMode, AnotherProcessesOpenExcludesOurs)
{
    TempDir dir;
    std::string path = dir.file("held");
    WriteFileBytes(path, "x");
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t pid = fork();
    if (pid == 0) {
        HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        char c = h == INVALID_HANDLE_VALUE ? 'n' : 'y';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    (void)!write(release[1], &c, 1);
    waitpid(pid, nullptr, 0);

    HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

// A new file is made where the name is, never through a link planted under that name, whether
// the link names a file or nothing yet.
TEST(FileOpen, ANewFileIsNeverMadeThroughALink)
{
    TempDir dir;
    const std::string outside = dir.file("outside.txt");
    WriteFileBytes(outside, "keep");
    ASSERT_EQ(symlink(outside.c_str(), dir.file("to-file").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("would-be-made").c_str(), dir.file("to-nothing").c_str()), 0);
    for (const char* name : {"to-file", "to-nothing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Open(dir.file(name), GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    }
    EXPECT_EQ(ReadFileBytes(outside), "keep");
    struct stat st;
    EXPECT_NE(lstat(dir.file("would-be-made").c_str(), &st), 0);
}

// Opening a FIFO waits for no writer (a blocked open could never be refused); GetFileType then
// tells it, and a device, from a file on disk.
TEST(FileHandle, AFifoOpensAtOnceAndIsAPipe)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteFileBytes(dir.file("plain"), "x");
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(10); // a blocked open ends the child with SIGALRM
        struct Case {
            std::string path;
            DWORD type;
        } cases[]
            = {{fifo, FILE_TYPE_PIPE}, {dir.file("plain"), FILE_TYPE_DISK}, {"/dev/null", FILE_TYPE_CHAR}};
        for (const Case& c : cases) {
            HANDLE h = Open(c.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
            if (h == INVALID_HANDLE_VALUE)
                _exit(2);
            if (GetFileType(h) != c.type)
                _exit(3);
            CloseHandle(h);
        }
        SetLastError(0);
        if (GetFileType(nullptr) != FILE_TYPE_UNKNOWN || GetLastError() != ERROR_INVALID_HANDLE)
            _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

} // namespace
