// Hive files: where they live, their permissions, what is read, and what happens to a broken one.
#include "registry_test_util.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kodrin::test;

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

bool Exists(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

DWORD SubkeyCount(HKEY root)
{
    DWORD count = 99;
    if (RegQueryInfoKeyA(root, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr)
        != ERROR_SUCCESS)
        return 99;
    return count;
}

TEST(RegistryDirectory, IsMadeWithItsParentsAndKeptPrivate)
{
    TempDir base;
    const std::string dir = base.path() + "/a/b/registry";
    int status = RunInChild([&] {
        setenv("KODRIN_REGISTRY_DIR", (dir + "/").c_str(), 1);
        umask(0);
        return SetValue(HKEY_CURRENT_USER, "Software", "x", REG_DWORD, std::string(4, '\1'));
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ModeOf(base.path() + "/a"), 0700u);
    EXPECT_EQ(ModeOf(base.path() + "/a/b"), 0700u);
    EXPECT_EQ(ModeOf(dir), 0700u);
    EXPECT_EQ(ModeOf(dir + "/HKEY_CURRENT_USER.reg"), 0600u);
    EXPECT_EQ(ModeOf(dir + "/HKEY_CURRENT_USER.reg.lock"), 0600u);
    EXPECT_EQ(FolderEntries(dir),
        (std::vector<std::string> {"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

TEST(RegistryDirectory, DefaultsToTheUsersConfigurationFolder)
{
    TempDir base;
    struct Case {
        const char* what;
        const char* xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", "/xdg", base.path() + "/xdg/kodrin/registry"},
        {"HOME without XDG_CONFIG_HOME", nullptr, base.path() + "/home/.config/kodrin/registry"},
        {"a relative XDG_CONFIG_HOME is ignored", "relative", base.path() + "/home/.config/kodrin/registry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = RunInChild([&] {
            unsetenv("KODRIN_REGISTRY_DIR");
            setenv("HOME", (base.path() + "/home").c_str(), 1);
            if (!c.xdg)
                unsetenv("XDG_CONFIG_HOME");
            else if (c.xdg[0] == '/')
                setenv("XDG_CONFIG_HOME", (base.path() + c.xdg).c_str(), 1);
            else
                setenv("XDG_CONFIG_HOME", c.xdg, 1);
            return SetValue(HKEY_CLASSES_ROOT, "CLSID", "x", REG_SZ, Bytes("y\0"));
        });
        ASSERT_EQ(status, 0);
        EXPECT_EQ(ModeOf(c.expected + "/HKEY_CLASSES_ROOT.reg"), 0600u);
        RemoveTree(base.path() + "/xdg");
        RemoveTree(base.path() + "/home");
    }
}

TEST(RegistryDirectory, AHiveOthersCouldReadIsPrivateAgainAfterTheNextWrite)
{
    ScopedRegistryDir registry;
    const std::string hive = registry.path() + "/HKEY_CURRENT_USER.reg";
    WriteFileBytes(hive, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n");
    ASSERT_EQ(chmod(hive.c_str(), 0644), 0);
    ASSERT_EQ(SetValue(HKEY_CURRENT_USER, "Software", "x", REG_DWORD, std::string(4, '\1')), ERROR_SUCCESS);
    EXPECT_EQ(ModeOf(hive), 0600u);
    EXPECT_EQ(ModeOf(hive + ".lock"), 0600u);
}

class HiveFiles : public testing::Test {
protected:
    std::string Hive(const char* root = "HKEY_CURRENT_USER") const
    {
        return m_registry.path() + "/" + root + ".reg";
    }
    std::vector<std::string> CorruptCopies() const
    {
        return FilesStartingWith(m_registry.path(), "HKEY_CURRENT_USER.reg.corrupt-");
    }

    ScopedRegistryDir m_registry;
};

TEST_F(HiveFiles, EveryKeyHasItsSectionEvenWhenEmpty)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Velmora\\Kodrin\\Empty", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(SetValue(HKEY_CURRENT_USER, "Software\\Velmora\\Kodrin", "Count", REG_DWORD, Bytes("\5\0\0\0")),
        ERROR_SUCCESS);
    EXPECT_EQ(ReadFileBytes(Hive()),
        "REGEDIT4\n"
        "\n"
        "[HKEY_CURRENT_USER]\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software]\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Velmora]\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Velmora\\Kodrin]\n"
        "\"Count\"=dword:00000005\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Velmora\\Kodrin\\Empty]\n"
        "\n");
}

TEST_F(HiveFiles, HandWrittenRegeditTextIsRead)
{
    WriteFileBytes(Hive(),
        "REGEDIT4\r\n"
        "\r\n"
        "[hkey_current_user\\Software\\Velmora\\Kodrin]\r\n"
        "\"Colors\"=hex:01,02,\\\r\n"
        "  03,FF\r\n"
        "\"Comment\"=\"caf\xE9 \\\"quoted\\\"\"\r\n"
        "\"Count\"=dword:DEADbeef\r\n"
        "\"Multi\"=hex(7):61,00,\\\n"
        "\t62,00,00\n"
        "@=\"default\"\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Velmora\\Kodrin]\n"
        "\"Added\"=hex:\n"
        "[HKEY_CURRENT_USER\\Software\\Velmora\\Kodrin]\n"
        "\"Added\"=hex(b):01,00,00,00,00,00,00,00\n");
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    const Case cases[] = {
        {"Colors", REG_BINARY, "\x01\x02\x03\xFF"},
        {"Comment", REG_SZ, Bytes("caf\xE9 \"quoted\"\0")},
        {"Count", REG_DWORD, "\xEF\xBE\xAD\xDE"},
        {"Multi", REG_MULTI_SZ, Bytes("a\0b\0\0")},
        {"", REG_SZ, Bytes("default\0")},
        {"Added", REG_QWORD, Bytes("\1\0\0\0\0\0\0\0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredValue v = QueryValue(HKEY_CURRENT_USER, "Software\\Velmora\\Kodrin", c.name);
        ASSERT_EQ(v.status, ERROR_SUCCESS);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.bytes, c.bytes);
    }
    // Keys the file only implies exist too.
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software\\Velmora"));
    EXPECT_TRUE(CorruptCopies().empty());
}

// Hives that must not be trusted: each is moved aside, reported, and the root starts empty.
struct BrokenHive {
    const char* what;
    std::string text;
    const char* reason;
};

void PrintTo(const BrokenHive& hive, std::ostream* out)
{
    *out << hive.what;
}

class BrokenHives : public HiveFiles, public testing::WithParamInterface<BrokenHive> { };

TEST_P(BrokenHives, AreMovedAsideWithAMessageAndTheRootOpensEmpty)
{
    const BrokenHive& broken = GetParam();
    WriteFileBytes(Hive(), broken.text);
    std::string message;
    int status = RunInChild(
        [] {
            if (Exists(HKEY_CURRENT_USER, "Software"))
                return 1;
            return SubkeyCount(HKEY_CURRENT_USER) == 0 ? 0 : 2;
        },
        &message);
    EXPECT_EQ(status, 0);

    std::vector<std::string> copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 1u);
    const std::string copy = m_registry.path() + "/" + copies[0];
    EXPECT_EQ(ReadFileBytes(copy), broken.text);
    EXPECT_NE(message.find(Hive()), std::string::npos) << message;
    EXPECT_NE(message.find(copy), std::string::npos) << message;
    EXPECT_NE(message.find(broken.reason), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    EXPECT_EQ(access(Hive().c_str(), F_OK), -1);

    // The next write starts a fresh hive beside the copy.
    ASSERT_EQ(SetValue(HKEY_CURRENT_USER, "Software", "x", REG_DWORD, std::string(4, '\0')), ERROR_SUCCESS);
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software"));
    EXPECT_EQ(ReadFileBytes(copy), broken.text);
}

const std::string kGood = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=hex:01,02,\\\n  03\n";

INSTANTIATE_TEST_SUITE_P(Cases, BrokenHives,
    testing::Values(BrokenHive {"garbage",
                        "\x7f"
                        "ELF\x02\x01\x01 not a hive at all\n",
                        "does not begin with \"REGEDIT4\""},
        BrokenHive {"empty file", "", "does not begin"},
        BrokenHive {"other header", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n",
            "does not begin"},
        BrokenHive {"cut inside the header", "REGED", "does not begin"},
        BrokenHive {
            "cut inside a line", kGood.substr(0, kGood.size() - 3), "line 5: the file ends inside a line"},
        BrokenHive {"cut after a continued line", kGood.substr(0, kGood.find("  03")),
            "line 4: the file ends inside a value"},
        BrokenHive {"value before any key", "REGEDIT4\n\n\"a\"=dword:00000001\n", "line 3: a value before"},
        BrokenHive {
            "key of another root", "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\CLSID]\n", "not under HKEY_CURRENT_USER"},
        BrokenHive {
            "empty key name", "REGEDIT4\n\n[HKEY_CURRENT_USER\\\\Software]\n", "key name is not valid"},
        BrokenHive {"unclosed key line", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\n", "must end with"},
        BrokenHive {"unclosed string", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"a\"=\"text\n", "not closed"},
        BrokenHive {
            "unknown escape", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"a\"=\"te\\nxt\"\n", "unknown escape"},
        BrokenHive {
            "short dword", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"a\"=dword:1234567\n", "eight hexadecimal"},
        BrokenHive {"odd hex digit", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"a\"=hex:01,2\n", "two hexadecimal"},
        BrokenHive {"trailing comma", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"a\"=hex:01,\n", "ends with"},
        BrokenHive {
            "deletion line", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"a\"=-\n", "expected a quoted string"},
        BrokenHive {
            "comment line", "REGEDIT4\n\n; a comment\n[HKEY_CURRENT_USER]\n", "expected a [key] line"},
        BrokenHive {
            "text after a string", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"a\"=\"x\" y\n", "after the closing"},
        BrokenHive {"raw control character", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"a\"=\"x\ty\"\n",
            "control character"},
        BrokenHive {"missing equals", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"a\" hex:01\n", "expected \"=\""},
        BrokenHive {"bad type", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"a\"=hex(zz):01\n", "not hexadecimal"}),
    [](const testing::TestParamInfo<BrokenHive>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(HiveFiles, AHiveTooLargeToBeOursIsSetAsideUnread)
{
    // Sparse: its size promises far more than any hive this registry writes.
    int fd = open(Hive().c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "REGEDIT4\n\n", 10), 10);
    ASSERT_EQ(ftruncate(fd, off_t(1) << 36), 0);
    close(fd);
    std::string message;
    EXPECT_EQ(RunInChild([] { return SubkeyCount(HKEY_CURRENT_USER) == 0 ? 0 : 1; }, &message), 0);
    EXPECT_NE(message.find("larger than"), std::string::npos) << message;
    EXPECT_EQ(CorruptCopies().size(), 1u);
}

TEST_F(HiveFiles, UnreadableHivesAreSetAsideToo)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& hive);
        const char* reason;
    };
    const Case cases[] = {
        {"no read permission",
            [](const std::string& hive) {
                WriteFileBytes(hive, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n");
                chmod(hive.c_str(), 0200);
            },
            "Permission denied"},
        {"no permission at all",
            [](const std::string& hive) {
                WriteFileBytes(hive, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n");
                chmod(hive.c_str(), 0);
            },
            "Permission denied"},
        {"a directory", [](const std::string& hive) { mkdir(hive.c_str(), 0700); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(Hive());
        std::string message;
        EXPECT_EQ(RunInChild([] { return Exists(HKEY_CURRENT_USER, "Software") ? 1 : 0; }, &message), 0);
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        ASSERT_EQ(CorruptCopies().size(), 1u);
        EXPECT_EQ(access(Hive().c_str(), F_OK), -1);
        RemoveTree(m_registry.path() + "/" + CorruptCopies()[0]);
    }
}

std::string LinkText(const std::string& path)
{
    char text[4096];
    ssize_t n = readlink(path.c_str(), text, sizeof text);
    return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

// A hive kept elsewhere (a folder of dotfiles under version control) and linked into the registry
// folder: writes go to the file the link names, which is replaced whole, and the link stays.
TEST_F(HiveFiles, AHiveThatIsALinkIsWrittenThroughToWhatItNames)
{
    TempDir elsewhere;
    const std::string dotfiles = elsewhere.path() + "/dotfiles";
    ASSERT_EQ(mkdir(dotfiles.c_str(), 0700), 0);
    const std::string target = dotfiles + "/HKEY_CURRENT_USER.reg";
    struct Case {
        const char* what;
        std::string link; // what the hive's link says
        bool targetExists;
        std::string second; // a further link the first names, or nothing
    };
    const Case cases[] = {
        {"an absolute link", target, true, ""},
        {"a relative link",
            "../" + elsewhere.path().substr(elsewhere.path().rfind('/') + 1)
                + "/dotfiles/HKEY_CURRENT_USER.reg",
            true, ""},
        {"a link to a file not made yet", target, false, ""},
        {"a link to a link", dotfiles + "/current.reg", true, "HKEY_CURRENT_USER.reg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(Hive().c_str());
        unlink(target.c_str());
        unlink((dotfiles + "/current.reg").c_str());
        if (c.targetExists)
            WriteFileBytes(target, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"old\"=dword:00000001\n\n");
        if (!c.second.empty()) {
            ASSERT_EQ(symlink(c.second.c_str(), (dotfiles + "/current.reg").c_str()), 0);
        }
        const std::string& link = c.link; // a relative one is taken from the registry folder
        ASSERT_EQ(symlink(link.c_str(), Hive().c_str()), 0);

        int status = RunInChild([&] {
            if (c.targetExists && QueryValue(HKEY_CURRENT_USER, "Software", "old").status != ERROR_SUCCESS)
                return 1;
            if (SetValue(HKEY_CURRENT_USER, "Software", "new", REG_DWORD, std::string(4, '\2'))
                != ERROR_SUCCESS)
                return 2;
            return SetValue(HKEY_CURRENT_USER, "Software", "newer", REG_DWORD, std::string(4, '\3'));
        });
        EXPECT_EQ(status, 0);
        struct stat st;
        ASSERT_EQ(lstat(Hive().c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(LinkText(Hive()), link);
        if (!c.second.empty()) {
            ASSERT_EQ(lstat((dotfiles + "/current.reg").c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        }
        std::string written = ReadFileBytes(target);
        EXPECT_NE(written.find("\"new\"=dword:02020202\n\"newer\"=dword:03030303\n"), std::string::npos)
            << written;
        EXPECT_EQ(written.find("\"old\"") != std::string::npos, c.targetExists) << written;
        EXPECT_EQ(ModeOf(target), 0600u);
        // Nothing is left beside either end of the link but the files themselves and the lock.
        EXPECT_EQ(FolderEntries(m_registry.path()),
            (std::vector<std::string> {"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
        std::vector<std::string> beside = FolderEntries(dotfiles);
        std::erase(beside, "current.reg");
        EXPECT_EQ(beside, std::vector<std::string> {"HKEY_CURRENT_USER.reg"});
    }
}

// Opening a FIFO for reading waits for a writer that never comes: a program would hang at start,
// saying nothing. It is refused before anything reads it, like any hive that is not a file.
TEST_F(HiveFiles, AFifoInPlaceOfAHiveIsSetAsideWithoutWaitingForAWriter)
{
    ASSERT_EQ(mkfifo(Hive().c_str(), 0600), 0);
    std::string message;
    int status = RunInChild(
        [] {
            alarm(10); // a hang ends the child with SIGALRM instead of the whole test run
            if (Exists(HKEY_CURRENT_USER, "Software") || SubkeyCount(HKEY_CURRENT_USER) != 0)
                return 1;
            return SetValue(HKEY_CURRENT_USER, "Software", "x", REG_DWORD, std::string(4, '\1'))
                    == ERROR_SUCCESS
                ? 0
                : 2;
        },
        &message);
    EXPECT_EQ(status, 0);
    EXPECT_NE(message.find(Hive()), std::string::npos) << message;
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    std::vector<std::string> copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 1u);
    struct stat st;
    ASSERT_EQ(lstat((m_registry.path() + "/" + copies[0]).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, "Software", "x").bytes, std::string(4, '\1'));
}

// A process that read the hive while it was good, and writes after something else damaged it:
// the damaged file is reported and kept aside, and what the process remembers does not silently
// take its place.
TEST_F(HiveFiles, AHiveDamagedUnderAWriterIsSetAsideBeforeTheWrite)
{
    const std::string garbage = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"cut\"=hex:0";
    std::string message;
    int status = RunInChild(
        [&] {
            if (SetValue(HKEY_CURRENT_USER, "Software\\Old", "kept", REG_DWORD, std::string(4, '\1')))
                return 1;
            if (QueryValue(HKEY_CURRENT_USER, "Software\\Old", "kept").status != ERROR_SUCCESS)
                return 2;
            WriteFileBytes(Hive(), garbage);
            if (SetValue(HKEY_CURRENT_USER, "Software\\New", "written", REG_DWORD, std::string(4, '\2')))
                return 3;
            return Exists(HKEY_CURRENT_USER, "Software\\Old") ? 4 : 0;
        },
        &message);
    EXPECT_EQ(status, 0);
    std::vector<std::string> copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFileBytes(m_registry.path() + "/" + copies[0]), garbage);
    EXPECT_NE(message.find("does not parse"), std::string::npos) << message;
    EXPECT_NE(message.find(copies[0]), std::string::npos) << message;
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, "Software\\New", "written").bytes, std::string(4, '\2'));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software\\Old"));
}

TEST_F(HiveFiles, EachBrokenHiveKeepsItsOwnCopy)
{
    WriteFileBytes(Hive(), "first broken hive\n");
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software"));
    WriteFileBytes(Hive(), "second broken hive\n");
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software"));
    std::vector<std::string> copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 2u);
    std::vector<std::string> contents;
    for (const std::string& copy : copies)
        contents.push_back(ReadFileBytes(m_registry.path() + "/" + copy));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string> {"first broken hive\n", "second broken hive\n"}));
}

TEST_F(HiveFiles, ABrokenHiveThatCannotBeMovedIsLeftAloneAndRefusesChanges)
{
    const std::string garbage = "not a hive\n";
    WriteFileBytes(Hive(), garbage);
    ASSERT_EQ(chmod(m_registry.path().c_str(), 0500), 0);
    std::string message;
    int status = RunInChild(
        [] {
            if (Exists(HKEY_CURRENT_USER, "Software") || SubkeyCount(HKEY_CURRENT_USER) != 0)
                return 1;
            HKEY key = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_WRITE, &key) != ERROR_ACCESS_DENIED)
                return 2;
            const BYTE data[] = {1};
            return RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_BINARY, data, 1) == ERROR_ACCESS_DENIED ? 0
                                                                                                         : 3;
        },
        &message);
    ASSERT_EQ(chmod(m_registry.path().c_str(), 0700), 0);
    EXPECT_EQ(status, 0);
    EXPECT_NE(message.find(Hive()), std::string::npos) << message;
    EXPECT_NE(message.find("left in place"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    EXPECT_EQ(ReadFileBytes(Hive()), garbage);
    EXPECT_TRUE(CorruptCopies().empty());
}

} // namespace
