// Files and directories by name.
#include "kodrin_test.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(FileAttributes, ReadOnlyIsTheOwnersWriteBit)
{
    TempDir dir;
    std::string path = dir.file("notes.txt");
    WriteFileBytes(path, "text");
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

    // Setting read-only takes only the owner's write bit; the group's stays.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(ModeOf(path), 0464u);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));

    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(ModeOf(path), 0664u);

    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

TEST(FileAttributes, AReadOnlyFileIsNeitherWrittenNorDeleted)
{
    TempDir dir;
    std::string path = dir.file("locked.txt");
    WriteFileBytes(path, "keep");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    HANDLE reader
        = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    EXPECT_EQ(kodrin::test::ReadFileBytes(path), "keep");
}

TEST(FileAttributes, DirectoriesAndMissingFiles)
{
    TempDir dir;
    EXPECT_EQ(GetFileAttributesA(dir.path().c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    EXPECT_EQ(GetFileAttributesA(dir.file("missing.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA(dir.file("missing/file.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// A symbolic link is a reparse point, as on Windows; the rest of its attributes are its target's.
TEST(FileAttributes, ALinkIsAReparsePoint)
{
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryA(dir.file("real").c_str(), nullptr));
    WriteFileBytes(dir.file("file"), "x");
    ASSERT_EQ(chmod(dir.file("file").c_str(), 0444), 0);
    ASSERT_EQ(symlink(dir.file("real").c_str(), dir.file("folder-link").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("file").c_str(), dir.file("file-link").c_str()), 0);
    EXPECT_EQ(GetFileAttributesA(dir.file("folder-link").c_str()),
        static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_EQ(GetFileAttributesA(dir.file("file-link").c_str()),
        static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_EQ(GetFileAttributesA(dir.file("real").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(dir.file("folder-link").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(
        data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    ASSERT_EQ(chmod(dir.file("file").c_str(), 0644), 0);
}

TEST(FileAttributes, ExtendedDataHasSizeAndTimes)
{
    TempDir dir;
    std::string path = dir.file("sized.bin");
    WriteFileBytes(path, std::string(70000, 'x'));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.nFileSizeLow, 70000u);
    uint64_t written = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32)
        | data.ftLastWriteTime.dwLowDateTime;
    uint64_t expected = static_cast<uint64_t>(st.st_mtim.tv_sec) * 10000000u + st.st_mtim.tv_nsec / 100
        + 116444736000000000ull;
    EXPECT_EQ(written, expected);
}

TEST(Directories, CreateRefusesAnExistingName)
{
    TempDir dir;
    std::string path = dir.file("BookMarks");
    EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    EXPECT_FALSE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The existing folder is found whatever the case it is asked for in.
    EXPECT_FALSE(CreateDirectoryA(dir.file("BOOKMARKS").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    WriteFileBytes(dir.file("plain"), "");
    EXPECT_FALSE(CreateDirectoryA(dir.file("plain").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    EXPECT_FALSE(CreateDirectoryA(dir.file("no/such/parent").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(Directories, RemoveRefusesAFolderWithContents)
{
    TempDir dir;
    std::string path = dir.file("full");
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    WriteFileBytes(dir.file("full/item"), "");
    EXPECT_FALSE(RemoveDirectoryA(path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(RemoveDirectoryA(dir.file("full/item").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

    ASSERT_TRUE(DeleteFileA(dir.file("full/item").c_str()));
    EXPECT_TRUE(RemoveDirectoryA(path.c_str()));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Files, DeleteRefusesADirectoryAndReportsMissingFiles)
{
    TempDir dir;
    EXPECT_FALSE(DeleteFileA(dir.path().c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileA(dir.file("gone").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Files, MoveNeverReplaces)
{
    TempDir dir;
    WriteFileBytes(dir.file("from"), "one");
    WriteFileBytes(dir.file("to"), "two");
    EXPECT_FALSE(MoveFileA(dir.file("from").c_str(), dir.file("to").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(kodrin::test::ReadFileBytes(dir.file("to")), "two");

    EXPECT_TRUE(MoveFileA(dir.file("FROM").c_str(), dir.file("moved").c_str()));
    EXPECT_EQ(kodrin::test::ReadFileBytes(dir.file("moved")), "one");
    EXPECT_EQ(GetFileAttributesA(dir.file("from").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Files, MoveExReplacesAWritableFileOnly)
{
    TempDir dir;
    WriteFileBytes(dir.file("new"), "fresh");
    WriteFileBytes(dir.file("old"), "stale");
    EXPECT_TRUE(MoveFileExA(dir.file("new").c_str(), dir.file("OLD").c_str(),
        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(kodrin::test::ReadFileBytes(dir.file("old")), "fresh");
    EXPECT_EQ(GetFileAttributesA(dir.file("new").c_str()), INVALID_FILE_ATTRIBUTES);

    // As on Windows, neither a read-only file nor a directory is replaced.
    WriteFileBytes(dir.file("again"), "again");
    ASSERT_TRUE(SetFileAttributesA(dir.file("old").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(MoveFileExA(dir.file("again").c_str(), dir.file("old").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(kodrin::test::ReadFileBytes(dir.file("old")), "fresh");
    ASSERT_TRUE(CreateDirectoryA(dir.file("folder").c_str(), nullptr));
    EXPECT_FALSE(
        MoveFileExA(dir.file("again").c_str(), dir.file("folder").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(MoveFileExA(dir.file("again").c_str(), dir.file("x").c_str(), 0x100));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

class ScopedCurrentDirectory {
public:
    ScopedCurrentDirectory()
    {
        char* previous = getcwd(nullptr, 0);
        m_previous = previous;
        free(previous);
    }
    ~ScopedCurrentDirectory() { EXPECT_EQ(chdir(m_previous.c_str()), 0); }

private:
    std::string m_previous;
};

TEST(CurrentDirectory, FollowsWindowsBufferRules)
{
    TempDir dir;
    ScopedCurrentDirectory restore;
    ASSERT_TRUE(SetCurrentDirectoryA(dir.path().c_str()));
    const std::string& cwd = dir.path();
    auto length = static_cast<DWORD>(cwd.size());

    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), length + 1);
    char buffer[4096];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetCurrentDirectoryA(length, buffer), length + 1);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetCurrentDirectoryA(length + 1, buffer), length);
    EXPECT_EQ(std::string(buffer), cwd);

    EXPECT_FALSE(SetCurrentDirectoryA(dir.file("missing").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(CurrentDirectory, RelativeNamesResolveAgainstIt)
{
    TempDir dir;
    ScopedCurrentDirectory restore;
    ASSERT_TRUE(SetCurrentDirectoryA(dir.path().c_str()));
    ASSERT_TRUE(CreateDirectoryA("BookMarks", nullptr));
    HANDLE file = CreateFileA("BookMarks\\Main.cpp.bmk", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(GetFileAttributesA(dir.file("BookMarks/Main.cpp.bmk").c_str()),
        static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
}

TEST(FullPathName, IsAbsoluteAndFoldedByName)
{
    TempDir dir;
    ScopedCurrentDirectory restore;
    ASSERT_TRUE(SetCurrentDirectoryA(dir.path().c_str()));
    char buffer[4096];
    LPSTR filePart = nullptr;
    std::string expected = dir.path() + "/a/c.txt";
    DWORD n = GetFullPathNameA("a\\b\\..\\.\\c.txt", sizeof buffer, buffer, &filePart);
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    ASSERT_NE(filePart, nullptr);
    EXPECT_STREQ(filePart, "c.txt");

    EXPECT_EQ(GetFullPathNameA("/x/y/", sizeof buffer, buffer, &filePart), 5u);
    EXPECT_STREQ(buffer, "/x/y/");
    EXPECT_EQ(filePart, nullptr);

    EXPECT_EQ(GetFullPathNameA("/x/y", 3, buffer, nullptr), 5u);
}

TEST(TempPath, EndsWithASeparator)
{
    char buffer[4096];
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, sizeof buffer);
    EXPECT_EQ(buffer[n - 1], '/');
    EXPECT_EQ(
        GetFileAttributesA(buffer) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetTempPathA(0, nullptr), n + 1);
}

} // namespace
