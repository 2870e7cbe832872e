// Who could have written a hive: the user alone (or root), or someone else, through the hive's
// mode or owner, its folder's, a folder above them, or what a linked hive names.
#include "registry_test_util.h"

#include "kodrin_registry.h"
#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace kodrin::test;

namespace {

constexpr uid_t kSomeoneElse = 12345; // a user who is not the test's

struct Setting {
    const char* what;
    // Spoils the registry in `base`/registry, whose hive of HKEY_CLASSES_ROOT exists; the text
    // the problem must hold comes back, with {base} for the folder.
    std::function<std::string(const std::string& base)> spoil;
    bool needsRoot = false;
};

void PrintTo(const Setting& setting, std::ostream* out)
{
    *out << setting.what;
}

std::string Replace(std::string text, const std::string& base)
{
    for (size_t at; (at = text.find("{base}")) != std::string::npos;)
        text.replace(at, 6, base);
    return text;
}

class RegistryTrust : public testing::TestWithParam<Setting> { };

TEST_P(RegistryTrust, NamesWhatSomeoneElseCouldHaveWritten)
{
    const Setting& setting = GetParam();
    if (setting.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user takes root (CI runs as root)";
    TempDir base;
    const std::string registry = base.path() + "/registry";
    std::string problem;
    int status = RunInChild([&] {
        setenv("KODRIN_REGISTRY_DIR", registry.c_str(), 1);
        if (SetValue(HKEY_CLASSES_ROOT, "CLSID", "x", REG_SZ, Bytes("y\0")) != ERROR_SUCCESS)
            return 1;
        return kodrin::RegistryTrustProblem(HKEY_CLASSES_ROOT).empty() ? 0 : 2;
    });
    ASSERT_EQ(status, 0) << "a registry as the registry makes it is the user's alone";

    char resolved[PATH_MAX];
    ASSERT_NE(realpath(base.path().c_str(), resolved), nullptr);
    std::string expected = Replace(setting.spoil(base.path()), resolved);
    const std::string captured = base.path() + "/problem.txt";
    status = RunInChild([&] {
        setenv("KODRIN_REGISTRY_DIR", registry.c_str(), 1);
        WriteFileBytes(captured, kodrin::RegistryTrustProblem(HKEY_CLASSES_ROOT));
        return 0;
    });
    ASSERT_EQ(status, 0);
    problem = ReadFileBytes(captured);
    if (expected.empty())
        EXPECT_EQ(problem, "");
    else
        EXPECT_NE(problem.find(expected), std::string::npos) << problem;
    // Let the folder go again.
    chown(registry.c_str(), geteuid(), getegid());
    chmod(registry.c_str(), 0700);
}

std::string Hive(const std::string& base)
{
    return base + "/registry/HKEY_CLASSES_ROOT.reg";
}

// A group the user shares with somebody: one that is not theirs alone (a group with no entry).
void GiveToASharedGroup(const std::string& path)
{
    chown(path.c_str(), static_cast<uid_t>(-1), kSomeoneElse);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryTrust,
    testing::Values(
        Setting {"a hive its group may write",
            [](const std::string& b) {
                GiveToASharedGroup(Hive(b));
                chmod(Hive(b).c_str(), 0620);
                return "{base}/registry/HKEY_CLASSES_ROOT.reg is writable by its group (mode 0620)";
            },
            true},
        Setting {"a hive others may write",
            [](const std::string& b) {
                chmod(Hive(b).c_str(), 0602);
                return "{base}/registry/HKEY_CLASSES_ROOT.reg is writable by others (mode 0602)";
            }},
        Setting {"a folder its group may write",
            [](const std::string& b) {
                GiveToASharedGroup(b + "/registry");
                chmod((b + "/registry").c_str(), 0770);
                return "{base}/registry is writable by its group (mode 0770)";
            },
            true},
        // root's group, as the tests run in CI, holds nobody but root: the case of any user's
        // private group under a umask of 002.
        Setting {"a hive and folders the user's private group may write",
            [](const std::string& b) {
                chmod(Hive(b).c_str(), 0660);
                chmod((b + "/registry").c_str(), 0770);
                chmod(b.c_str(), 0775);
                return "";
            },
            true},
        Setting {"a folder others may write, sticky or not",
            [](const std::string& b) {
                chmod((b + "/registry").c_str(), 01777);
                return "{base}/registry is writable by others (mode 1777)";
            }},
        Setting {"a folder above others may write",
            [](const std::string& b) {
                chmod(b.c_str(), 0757);
                return "{base} is writable by others (mode 0757)";
            }},
        Setting {"a folder above that is sticky, as /tmp is",
            [](const std::string& b) {
                chmod(b.c_str(), 01777);
                return "";
            }},
        Setting {"a hive that is a link into a folder others may write",
            [](const std::string& b) {
                mkdir((b + "/shared").c_str(), 0777);
                chmod((b + "/shared").c_str(), 0777);
                rename(Hive(b).c_str(), (b + "/shared/classes.reg").c_str());
                symlink((b + "/shared/classes.reg").c_str(), Hive(b).c_str());
                return "{base}/shared is writable by others (mode 0777)";
            }},
        Setting {"a hive another user owns",
            [](const std::string& b) {
                chown(Hive(b).c_str(), kSomeoneElse, kSomeoneElse);
                return "{base}/registry/HKEY_CLASSES_ROOT.reg is owned by uid 12345, not by you or root";
            },
            true},
        Setting {"a folder another user owns",
            [](const std::string& b) {
                chown((b + "/registry").c_str(), kSomeoneElse, kSomeoneElse);
                return "{base}/registry is owned by uid 12345, not by you or root";
            },
            true}),
    [](const testing::TestParamInfo<Setting>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Written back, a hive that someone else could have written would come out as the user's own file,
// and what they put in it would be trusted from then on. Such a hive is read, never changed.
TEST(RegistryTrust, AHiveOthersCouldWriteRefusesChangesSoThatItCannotPassForTheUsers)
{
    ScopedRegistryDir registry;
    ASSERT_EQ(SetValue(HKEY_CLASSES_ROOT, "CLSID\\{x}\\InprocServer32", "", REG_SZ, Bytes("/theirs.so\0")),
        ERROR_SUCCESS);
    const std::string hive = registry.path() + "/HKEY_CLASSES_ROOT.reg";
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to a group the user shares takes root (CI runs as root)";
    GiveToASharedGroup(hive);
    ASSERT_EQ(chmod(hive.c_str(), 0660), 0);
    const std::string before = ReadFileBytes(hive);
    std::string message;
    int status = RunInChild(
        [] {
            if (QueryValue(HKEY_CLASSES_ROOT, "CLSID\\{x}\\InprocServer32", "").bytes
                != Bytes("/theirs.so\0"))
                return 1;
            if (SetValue(HKEY_CLASSES_ROOT, "CLSID", "x", REG_DWORD, Bytes("\1\0\0\0"))
                != ERROR_ACCESS_DENIED)
                return 2;
            HKEY key = nullptr;
            if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)
                != ERROR_ACCESS_DENIED)
                return 3;
            return SetValue(HKEY_CLASSES_ROOT, "CLSID", "y", REG_DWORD, Bytes("\1\0\0\0"))
                    == ERROR_ACCESS_DENIED
                ? 0
                : 4;
        },
        &message);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadFileBytes(hive) == before);
    struct stat st;
    ASSERT_EQ(stat(hive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(message,
        "kodrin registry: warning: " + hive
            + " is writable by its group (mode 0660); HKEY_CLASSES_ROOT refuses changes until it is the user's "
              "alone\n");

    ASSERT_EQ(chmod(hive.c_str(), 0600), 0);
    EXPECT_EQ(SetValue(HKEY_CLASSES_ROOT, "CLSID", "x", REG_DWORD, Bytes("\1\0\0\0")), ERROR_SUCCESS);
}

TEST(RegistryTrust, AFolderOthersMayWriteIsWarnedAboutOnce)
{
    TempDir base;
    const std::string registry = base.path() + "/registry";
    ASSERT_EQ(mkdir(registry.c_str(), 0700), 0);
    ASSERT_EQ(chmod(registry.c_str(), 0777), 0);
    std::string message;
    int status = RunInChild(
        [&] {
            setenv("KODRIN_REGISTRY_DIR", registry.c_str(), 1);
            QueryValue(HKEY_CURRENT_USER, "Software", "x");
            QueryValue(HKEY_CURRENT_USER, "Software", "y");
            QueryValue(HKEY_CLASSES_ROOT, "CLSID", "x");
            return 0;
        },
        &message);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(message,
        "kodrin registry: warning: " + registry
            + " is writable by others (mode 0777); no module that its hives name will be loaded\n");
}

} // namespace
