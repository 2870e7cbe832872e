// The add-ins that come with the studio, in this process: a module of the add-in folder is
// registered and its add-ins enabled on the first start, a user's own registration and choices
// win, a registration whose module is gone is taken back, and later starts write nothing.
#include "AddInHost.h"
#include "BundledAddIns.h"
#include "StudioSettings.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CComModule _Module;

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

class BundledAddIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        _Module.Init(nullptr, GetModuleHandleA(nullptr), &LIBID_DevShl);
        std::string error;
        ASSERT_TRUE(CAddInHost::RegisterTypeLibraries(KODRIN_TYPELIB_DIR, error)) << error;
        ASSERT_EQ(mkdir(m_folder.c_str(), 0755), 0);
        ASSERT_EQ(chmod(m_folder.c_str(), 0755), 0);
        m_bundled = CopyProbe(m_folder);
    }
    void TearDown() override
    {
        _Module.Term();
        CoUninitialize();
    }

    // A copy of its own, so that the loader sees another module than any other copy.
    std::string CopyProbe(const std::string& folder)
    {
        std::string path = folder + "/StudioProbe.so";
        WriteFileBytes(path, ReadFileBytes(PROBE_PATH));
        EXPECT_EQ(chmod(path.c_str(), 0644), 0);
        return path;
    }

    std::vector<std::string> Register()
    {
        std::vector<std::string> problems;
        CBundledAddIns::Register(m_folder, problems);
        return problems;
    }

    static bool Enabled(const std::string& progId)
    {
        std::vector<std::string> enabled = CStudioSettings::EnabledAddIns();
        return std::find(enabled.begin(), enabled.end(), progId) != enabled.end();
    }

    // Which file a hive is: every write of the registry puts a new file in place of the old.
    static std::string Hive(const char* root)
    {
        struct stat file { };
        std::string path = std::string(getenv("KODRIN_REGISTRY_DIR")) + "/" + root + ".reg";
        if (stat(path.c_str(), &file) != 0)
            return "missing";
        return std::to_string(file.st_ino) + "@" + std::to_string(file.st_mtim.tv_sec) + "."
            + std::to_string(file.st_mtim.tv_nsec);
    }

    // A registry of each test's own: what one test registered must not be met by the next.
    kodrin::test::ScopedRegistryDir m_registry;
    TempDir m_dir;
    std::string m_folder = m_dir.file("AddIns");
    std::string m_bundled;
};

TEST_F(BundledAddIns, TheFirstStartRegistersTheModuleAndEnablesEachOfItsAddInsOnce)
{
    EXPECT_EQ(Register(), std::vector<std::string>());
    EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.AddIn.1"), m_bundled);
    EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.Rival.1"), m_bundled);
    // Each class once, by its own ProgID: the version-independent name would connect it twice.
    std::vector<std::string> enabled = CStudioSettings::EnabledAddIns();
    std::sort(enabled.begin(), enabled.end());
    EXPECT_EQ(enabled, (std::vector<std::string> {"StudioProbe.AddIn.1", "StudioProbe.Rival.1"}));
    // The scratch key the module registered into while it was looked at is gone.
    HKEY scratch = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kodrin Studio\\Registering", 0, KEY_READ, &scratch),
        ERROR_FILE_NOT_FOUND);
}

TEST_F(BundledAddIns, ALaterStartWithTheSameModuleWritesNothingAndAChangedOneIsLookedAtAgain)
{
    ASSERT_EQ(Register(), std::vector<std::string>());
    std::string classes = Hive("HKEY_CLASSES_ROOT"), user = Hive("HKEY_CURRENT_USER");
    EXPECT_EQ(Register(), std::vector<std::string>());
    EXPECT_EQ(Hive("HKEY_CLASSES_ROOT"), classes);
    EXPECT_EQ(Hive("HKEY_CURRENT_USER"), user);

    // A newer module (an upgrade) is looked at and registered again; the user's choices stay.
    CStudioSettings::SetAddInEnabled("StudioProbe.Rival.1", false);
    struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, m_bundled.c_str(), times, 0), 0);
    user = Hive("HKEY_CURRENT_USER");
    EXPECT_EQ(Register(), std::vector<std::string>());
    EXPECT_NE(Hive("HKEY_CURRENT_USER"), user);
    EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.AddIn.1"), m_bundled);
    EXPECT_TRUE(Enabled("StudioProbe.AddIn.1"));
    EXPECT_FALSE(Enabled("StudioProbe.Rival.1"));
}

TEST_F(BundledAddIns, AUsersOwnRegistrationAndChoicesWin)
{
    TempDir own;
    std::string mine = CopyProbe(own.path());
    std::string error;
    ASSERT_TRUE(CAddInHost::RegisterModule(mine, error)) << error;
    CStudioSettings::SetAddInEnabled("StudioProbe.Rival.1", false);

    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(Register(), std::vector<std::string>());
        EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.AddIn.1"), mine);
        EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.Rival.1"), mine);
        EXPECT_TRUE(Enabled("StudioProbe.AddIn.1"));
        EXPECT_FALSE(Enabled("StudioProbe.Rival.1"));
    }
}

TEST_F(BundledAddIns, ARegistrationWhoseModuleIsGoneIsTakenBack)
{
    ASSERT_EQ(Register(), std::vector<std::string>());
    // The user registers a build of their own, which wins while it is there ...
    std::string mine;
    {
        TempDir own;
        mine = CopyProbe(own.path());
        std::string error;
        ASSERT_TRUE(CAddInHost::RegisterModule(mine, error)) << error;
        EXPECT_EQ(Register(), std::vector<std::string>());
        EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.AddIn.1"), mine);
    }
    // ... and once it is deleted, the studio's own takes its place again.
    ASSERT_FALSE(studio::FileExists(mine));
    EXPECT_EQ(Register(), std::vector<std::string>());
    EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.AddIn.1"), m_bundled);
    EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.Rival.1"), m_bundled);
}

TEST_F(BundledAddIns, WhatOthersCouldHaveChangedIsNotLoaded)
{
    // A module others may write is refused, and so is every module of a folder others may write.
    ASSERT_EQ(chmod(m_bundled.c_str(), 0666), 0);
    std::vector<std::string> problems = Register();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(m_bundled + " may be changed by others (mode 0666)"), std::string::npos)
        << problems[0];
    EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.AddIn.1"), "");

    ASSERT_EQ(chmod(m_bundled.c_str(), 0644), 0);
    ASSERT_EQ(chmod(m_folder.c_str(), 0757), 0);
    problems = Register();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(m_folder + " may be changed by others (mode 0757)"), std::string::npos)
        << problems[0];
    EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.AddIn.1"), "");
    EXPECT_EQ(CStudioSettings::EnabledAddIns(), std::vector<std::string>());

    // A folder above it that others may write could have the whole folder swapped.
    ASSERT_EQ(chmod(m_folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(m_dir.path().c_str(), 0777), 0);
    problems = Register();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(m_dir.path() + " may be changed by others (mode 0777)"), std::string::npos)
        << problems[0];

    // A link to a module in a folder others may write is no better.
    ASSERT_EQ(chmod(m_dir.path().c_str(), 0700), 0);
    TempDir open;
    std::string elsewhere = CopyProbe(open.path());
    ASSERT_EQ(chmod(open.path().c_str(), 0777), 0);
    ASSERT_EQ(unlink(m_bundled.c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), m_bundled.c_str()), 0);
    problems = Register();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(open.path() + " may be changed by others (mode 0777)"), std::string::npos)
        << problems[0];
    ASSERT_EQ(chmod(open.path().c_str(), 0700), 0);
    ASSERT_EQ(unlink(m_bundled.c_str()), 0);
    CopyProbe(m_folder);

    // A sticky folder others may write is no such folder: nobody else can take what is in it.
    ASSERT_EQ(chmod(m_dir.path().c_str(), 01777), 0);
    EXPECT_EQ(Register(), std::vector<std::string>());
    EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.AddIn.1"), m_bundled);
    ASSERT_EQ(chmod(m_dir.path().c_str(), 0700), 0);

    // A group that holds the user alone is the user (a umask of 002); one shared with others is not.
    // root's group holds nobody else, and only root can give a file to another group.
    if (geteuid() == 0) {
        ASSERT_EQ(chmod(m_folder.c_str(), 0775), 0);
        ASSERT_EQ(chmod(m_bundled.c_str(), 0664), 0);
        EXPECT_EQ(Register(), std::vector<std::string>());
        ASSERT_EQ(chown(m_bundled.c_str(), static_cast<uid_t>(-1), 12345), 0);
        problems = Register();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(m_bundled + " may be changed by others (mode 0664)"), std::string::npos)
            << problems[0];
        ASSERT_EQ(chown(m_bundled.c_str(), static_cast<uid_t>(-1), getegid()), 0);
        ASSERT_EQ(chmod(m_bundled.c_str(), 0644), 0);
        ASSERT_EQ(chmod(m_folder.c_str(), 0755), 0);
    }
}

// A registration of an earlier start still names the module after its folder, or the module, was
// opened to others: loading it then would run what they put there.
TEST_F(BundledAddIns, WhatWasRegisteredBeforeOthersCouldChangeItIsNotLoaded)
{
    ASSERT_EQ(Register(), std::vector<std::string>());
    ASSERT_TRUE(Enabled("StudioProbe.AddIn.1"));
    CStudio studio;
    CApplicationObject* application = nullptr;
    ASSERT_EQ(
        CApplicationObject::Create(studio, CStudioInfo {KODRIN_TYPELIB_DIR, "", "1.0"}, &application), S_OK);
    {
        CAddInHost host(studio, application);
        host.SetBundledFolder(m_folder);
        struct Case {
            const char* what;
            std::string path;
            mode_t mode;
            const char* problem;
        } cases[] = {
            {"the folder", m_folder, 0777, " may be changed by others (mode 0777)"},
            {"the module", m_bundled, 0646, " may be changed by others (mode 0646)"},
            {"a folder above", m_dir.path(), 0757, " may be changed by others (mode 0757)"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            struct stat before { };
            ASSERT_EQ(stat(c.path.c_str(), &before), 0);
            ASSERT_EQ(chmod(c.path.c_str(), c.mode), 0);
            std::string why;
            EXPECT_FALSE(host.Connect("StudioProbe.AddIn.1", &why));
            EXPECT_EQ(why,
                "The add-in StudioProbe.AddIn.1 was not loaded: " + c.path + c.problem
                    + ". Whoever can change that could make the studio run their code.");
            EXPECT_EQ(host.ConnectedCount(), 0u);
            EXPECT_EQ(GetModuleHandleA(m_bundled.c_str()), nullptr) << "the module was loaded";
            ASSERT_EQ(chmod(c.path.c_str(), before.st_mode & 07777), 0);
        }
        EXPECT_EQ(host.TakeRefusals().size(), std::size(cases));
        // Closed to others again, it loads.
        std::string why;
        EXPECT_TRUE(host.Connect("StudioProbe.AddIn.1", &why)) << why;
        EXPECT_EQ(host.ConnectedCount(), 1u);
    }
    application->Disconnect();
    application->Release();
}

TEST_F(BundledAddIns, WhatIsNoServerIsReportedAndTheRestGoesOn)
{
    WriteFileBytes(m_folder + "/Broken.so", "not a module\n");
    WriteFileBytes(m_folder + "/ReadMe.txt", "not a module either, and not looked at\n");
    std::vector<std::string> problems = Register();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(m_folder + "/Broken.so"), std::string::npos) << problems[0];
    EXPECT_EQ(CBundledAddIns::RegisteredModule("StudioProbe.AddIn.1"), m_bundled);

    std::vector<std::string> none;
    CBundledAddIns::Register(m_dir.file("NoSuchFolder"), none);
    EXPECT_EQ(none, std::vector<std::string>());
}

} // namespace
