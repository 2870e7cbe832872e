// Last error, system message texts and the errno mapping.
#include "kodrin_host.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace {

TEST(LastError, IsKeptPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenByOther = 1234;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_FILE_NOT_FOUND);
    });
    other.join();
    EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

std::string SystemText(DWORD id, DWORD flags = 0)
{
    char buffer[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | flags, nullptr, id,
        0, buffer, sizeof buffer, nullptr);
    return std::string(buffer, n);
}

TEST(SystemMessage, GivesTheTextOfWin32CodesAndHresults)
{
    struct Case {
        DWORD id;
        const char* text;
    } cases[] = {
        {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
        {static_cast<DWORD>(E_ACCESSDENIED), "Access is denied.\r\n"},
        {static_cast<DWORD>(E_NOINTERFACE), "No such interface supported.\r\n"},
        {static_cast<DWORD>(E_FAIL), "Unspecified error.\r\n"},
        {static_cast<DWORD>(REGDB_E_CLASSNOTREG), "The class is not registered.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemText(c.id), c.text) << std::hex << c.id;
}

TEST(SystemMessage, Win32HresultsShareTheirCodesText)
{
    for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_SHARING_VIOLATION,
             ERROR_DLL_INIT_FAILED, ERROR_MOD_NOT_FOUND, ERROR_DISK_FULL}) {
        std::string text = SystemText(code);
        EXPECT_GT(text.size(), 4u) << code;
        EXPECT_EQ(SystemText(static_cast<DWORD>(HRESULT_FROM_WIN32(code))), text) << code;
    }
}

// Whoever adds a code to winerror.h gives it a text, so that tools can always say what went wrong.
TEST(SystemMessage, EveryErrorCodeOfWinerrorHasAText)
{
    std::ifstream header(K32TEST_WINERROR_H);
    ASSERT_TRUE(header) << K32TEST_WINERROR_H;
    std::stringstream text;
    text << header.rdbuf();
    std::string source = text.str();
    std::regex definition(
        R"(#define\s+((ERROR_\w+)|(\w+_E_\w+))\s+(_HRESULT_TYPEDEF_\()?(0x[0-9A-Fa-f]+|\d+)L?)");
    int seen = 0;
    for (std::sregex_iterator it(source.begin(), source.end(), definition), end; it != end; ++it) {
        const std::smatch& match = *it;
        auto id = static_cast<DWORD>(std::stoul(match[5].str(), nullptr, 0));
        EXPECT_NE(SystemText(id), "") << match[1].str() << " (0x" << std::hex << id << ") has no text";
        ++seen;
    }
    EXPECT_GT(seen, 100) << "the header's definitions were not recognised";
}

TEST(SystemMessage, AllocatesABufferThatLocalFreeTakes)
{
    LPSTR text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
        static_cast<DWORD>(E_OUTOFMEMORY), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), SystemText(ERROR_OUTOFMEMORY));
    EXPECT_EQ(n, strlen(text));
    EXPECT_EQ(LocalFree(text), nullptr);
}

TEST(SystemMessage, RefusesShortBuffersAndUnknownCodes)
{
    char small[4];
    EXPECT_EQ(FormatMessageA(
                  FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small, sizeof small, nullptr),
        0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    char buffer[64];
    EXPECT_EQ(
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xA0001234u, 0, buffer, sizeof buffer, nullptr),
        0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

TEST(SystemMessage, MaxWidthDropsTheLineEnd)
{
    EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED, FORMAT_MESSAGE_MAX_WIDTH_MASK), "Access is denied.");
}

TEST(Win32ErrorFromErrno, MapsHostErrors)
{
    struct Case {
        int err;
        DWORD win32;
    } cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EEXIST, ERROR_ALREADY_EXISTS},
        {ENOSPC, ERROR_DISK_FULL},
        {EDQUOT, ERROR_DISK_FULL},
        {EFBIG, ERROR_DISK_FULL},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EISDIR, ERROR_ACCESS_DENIED},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EROFS, ERROR_WRITE_PROTECT},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {EBADF, ERROR_INVALID_HANDLE},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EIO, ERROR_GEN_FAILURE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kodrin::Win32ErrorFromErrno(c.err), c.win32) << "errno " << c.err;
}

TEST(Win32ErrorFromErrno, TellsAMissingFolderFromAMissingFile)
{
    EXPECT_EQ(
        kodrin::Win32ErrorFromErrno(ENOENT, "/tmp/no-such-file"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(kodrin::Win32ErrorFromErrno(ENOENT, "/no-such-folder/file"),
        static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

} // namespace
