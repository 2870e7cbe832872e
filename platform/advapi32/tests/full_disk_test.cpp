// A write that finds no room fails with an error and leaves the hive as it was: no torn file, no
// temporary left behind to fill the disk further, and the next write once there is room succeeds.
#include "registry_test_util.h"

#include "kodrin_test.h"
#include "kodrin_test_filesystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <cstdio>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kodrin::test;

namespace {

const char kKey[] = "Software\\Velmora\\Kodrin";

// What the hive holds before the failing write: a few values of the settings key.
struct Setting {
    const char* name;
    DWORD type;
    std::string bytes;
};

const Setting kSettings[] = {
    {"Colors", REG_BINARY, std::string(640, '\x5A')},
    {"Comment", REG_SZ, Bytes("// $FUNCTION$\0")},
    {"WindowPos", REG_BINARY, Bytes("\1\0\0\0\2\0\0\0\3\0\0\0\4\0\0\0")},
};

// The write that cannot fit: much larger than the hive it grows.
const std::string kLargeValue(32 * 1024, 'r');

LONG WriteSettings()
{
    for (const Setting& s : kSettings)
        if (LONG status = SetValue(HKEY_CURRENT_USER, kKey, s.name, s.type, s.bytes))
            return status;
    return ERROR_SUCCESS;
}

// Whether a process that has never seen these bytes parses them into the settings, and nothing
// about them is set aside as broken.
bool ParsesAsTheSettings(const std::string& hiveBytes)
{
    TempDir dir;
    WriteFileBytes(dir.file("HKEY_CURRENT_USER.reg"), hiveBytes);
    int status = RunInChild([&] {
        setenv("KODRIN_REGISTRY_DIR", dir.path().c_str(), 1);
        for (const Setting& s : kSettings) {
            StoredValue v = QueryValue(HKEY_CURRENT_USER, kKey, s.name);
            if (v.status != ERROR_SUCCESS || v.type != s.type || v.bytes != s.bytes)
                return 1;
        }
        return QueryValue(HKEY_CURRENT_USER, kKey, "Revision").status == ERROR_FILE_NOT_FOUND ? 0 : 2;
    });
    return status == 0 && FilesStartingWith(dir.path(), "HKEY_CURRENT_USER.reg.corrupt").empty();
}

TEST(FullDisk, AFileSizeLimitFailsTheWriteAndKeepsTheHive)
{
    ScopedRegistryDir registry;
    ASSERT_EQ(WriteSettings(), ERROR_SUCCESS);
    const std::string hive = registry.path() + "/HKEY_CURRENT_USER.reg";
    const std::string before = ReadFileBytes(hive);

    int status = RunInChild([&] {
        // Past the limit a write fails with EFBIG once the signal that would kill the writer is ignored.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit {before.size(), before.size()};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        LONG result = SetValue(HKEY_CURRENT_USER, kKey, "Revision", REG_SZ, kLargeValue + '\0');
        if (result != ERROR_DISK_FULL)
            return 11;
        // The process that failed still reads what is on disk.
        return QueryValue(HKEY_CURRENT_USER, kKey, "Revision").status == ERROR_FILE_NOT_FOUND ? 0 : 12;
    });
    ASSERT_EQ(status, 0);

    EXPECT_EQ(ReadFileBytes(hive), before);
    EXPECT_TRUE(ParsesAsTheSettings(ReadFileBytes(hive)));
    EXPECT_EQ(FolderEntries(registry.path()),
        (std::vector<std::string> {"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));

    // Without the limit the same write goes through.
    EXPECT_EQ(
        RunInChild([] { return SetValue(HKEY_CURRENT_USER, kKey, "Revision", REG_SZ, kLargeValue + '\0'); }),
        0);
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, kKey, "Revision").bytes, kLargeValue + '\0');
}

constexpr int kNoNamespace = 77;

// In a child: the settings on a small file system, filled up, then a write that cannot fit.
int WriteOnAFullFileSystem(const std::string& mountPoint, const std::string& keptCopy)
{
    if (!EnterPrivateMountNamespace())
        return kNoNamespace;
    if (!MountSmallFileSystem(mountPoint, 64 * 1024))
        return kNoNamespace;
    setenv("KODRIN_REGISTRY_DIR", (mountPoint + "/registry").c_str(), 1);
    if (WriteSettings() != ERROR_SUCCESS)
        return 20;
    const std::string hive = mountPoint + "/registry/HKEY_CURRENT_USER.reg";
    const std::string before = ReadFileBytes(hive);
    const std::string filler = mountPoint + "/filler";
    if (!FillFileSystem(filler))
        return 21;

    if (SetValue(HKEY_CURRENT_USER, kKey, "Revision", REG_SZ, kLargeValue + '\0') != ERROR_DISK_FULL)
        return 22;
    if (ReadFileBytes(hive) != before)
        return 23;
    if (FolderEntries(mountPoint + "/registry")
        != std::vector<std::string> {"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"})
        return 24;
    WriteFileBytes(keptCopy, ReadFileBytes(hive));

    // Once there is room again, the same write goes through.
    unlink(filler.c_str());
    if (SetValue(HKEY_CURRENT_USER, kKey, "Revision", REG_SZ, kLargeValue + '\0') != ERROR_SUCCESS)
        return 25;
    return QueryValue(HKEY_CURRENT_USER, kKey, "Revision").bytes == kLargeValue + '\0' ? 0 : 26;
}

TEST(FullDisk, AFullFileSystemFailsTheWriteAndKeepsTheHive)
{
    TempDir base;
    const std::string mountPoint = base.file("small");
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
    const std::string keptCopy = base.file("after-failure.reg");

    int status = RunInChild([&] {
        try {
            return WriteOnAFullFileSystem(mountPoint, keptCopy);
        } catch (const std::exception&) {
            return 30; // a file the test reads or writes itself
        }
    });
    if (status == kNoNamespace)
        GTEST_SKIP() << "no mount namespace for a small file system here";
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(ParsesAsTheSettings(ReadFileBytes(keptCopy)));
}

} // namespace
