// The studio hosting an add-in of ours: registered with regsvr, created by ProgID, connected the
// first time and then not, a rival refused its command, the probe's command run from its toolbar
// button through IDispatch, every operation of the object model checked, the button kept for the
// next start, and the add-ins told when the studio ends.
#include "studio_process.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

#define PROBE_COMMAND_NAME "ProbeCommand"

using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;
using studiotest::RunScript;
using studiotest::RunStudio;
using studiotest::StudioRun;

// The probe's checks, each of which must say "ok".
const char* const kChecks[] = {
    "application-name",
    "path",
    "active-document-none",
    "debugger",
    "enable-modeless",
    "open-auto",
    "open-shown",
    "active-document",
    "name",
    "full-name",
    "saved-unchanged",
    "selection",
    "current-line",
    "go-to-line",
    "next-bookmark-none",
    "set-and-next-bookmark",
    "put-text-at-caret",
    "put-text-replaces-selection",
    "start-of-line",
    "select-line",
    "saved-changed",
    "save",
    "save-atomic-keeps-mode",
    "save-read-only-fails",
    "image-type",
    "closed-document-fails",
    "late-bound",
    "events",
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Whether `wanted` appear in `lines` in this order.
::testing::AssertionResult InOrder(
    const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    size_t at = 0;
    for (const std::string& line : wanted) {
        while (at < lines.size() && lines[at] != line)
            ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "no \"" << line << "\" where it belongs";
        ++at;
    }
    return ::testing::AssertionSuccess();
}

std::string TinyBmp()
{
    std::string b = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    put32(58), put32(0), put32(54), put32(40), put32(1), put32(1);
    b += '\1', b += '\0', b += '\x18', b += '\0';
    put32(0), put32(4), put32(0), put32(0), put32(0), put32(0);
    return b + std::string("\x10\x20\x30\0", 4);
}

class StudioProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string text;
        for (int i = 1; i <= 9; ++i)
            text += "line " + std::to_string(i) + "\n";
        WriteFileBytes(m_dir.file("probe.cpp"), text);
        ASSERT_EQ(chmod(m_dir.file("probe.cpp").c_str(), 0640), 0);
        WriteFileBytes(m_dir.file("locked.cpp"), "locked\n");
        ASSERT_EQ(chmod(m_dir.file("locked.cpp").c_str(), 0444), 0);
        WriteFileBytes(m_dir.file("image.bmp"), TinyBmp());
        m_environment
            = {{"STUDIO_PROBE_REPORT", m_dir.file("report.txt")}, {"STUDIO_PROBE_DIR", m_dir.path()}};
    }
    StudioRun Run(const std::string& script, const std::vector<std::string>& arguments)
    {
        std::remove(m_dir.file("report.txt").c_str());
        return RunScript(m_dir.file("script.txt"), script, arguments, m_environment);
    }
    std::vector<std::string> Report() { return Lines(ReadFileBytes(m_dir.file("report.txt"))); }

    TempDir m_dir;
    std::vector<std::pair<std::string, std::string>> m_environment;
};

TEST_F(StudioProbe, ConnectsRunsEveryOperationAndKeepsItsButton)
{
    ASSERT_EQ(system((std::string(REGSVR_PATH) + " /s " + PROBE_PATH).c_str()), 0);

    StudioRun first = Run("expect text #2001 The add-in StudioProbe.Rival.1 refused to connect\n"
                          "expect text #58368 Probe\n"
                          "snapshot "
            + m_dir.file("toolbar.png")
            + "\n"
              "click Probe\n"
              "quit\n",
        {"--addin", "StudioProbe.AddIn.1", "--addin", "StudioProbe.Rival.1"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // The button shows the first glyph of the probe's strip 128: fourteen red and fourteen blue
    // pixels, colours the studio's own glyphs do not have, in the top rows (caption, menu bar and
    // toolbar).
    EXPECT_EQ(studiotest::CountPixels(m_dir.file("toolbar.png"), 0xFF0000, 80), 14);
    EXPECT_EQ(studiotest::CountPixels(m_dir.file("toolbar.png"), 0x0000FF, 80), 14);
    std::vector<std::string> report = Report();
    std::vector<std::string> wanted
        = {"connect first=-1 added=-1", "rival added=0", "rival disconnect last=0", "rival released", "run"};
    for (const char* check : kChecks)
        wanted.push_back(std::string("ok ") + check);
    wanted.insert(wanted.end(), {"done", "event BeforeApplicationShutDown", "disconnect last=-1"});
    EXPECT_TRUE(InOrder(report, wanted)) << ReadFileBytes(m_dir.file("report.txt"));
    for (const std::string& line : report)
        EXPECT_NE(line.rfind("FAIL", 0), 0u) << line;

    // The studio's settings: both add-ins enabled, only the one that accepted marked as connected
    // before, and the probe's button on the toolbar.
    std::string hive = ReadFileBytes(std::string(getenv("KODRIN_REGISTRY_DIR")) + "/HKEY_CURRENT_USER.reg");
    const std::string studioKey = "[HKEY_CURRENT_USER\\Software\\Kodrin Studio";
    EXPECT_NE(hive.find(studioKey
                  + "\\Add-ins\\StudioProbe.AddIn.1]\n\"Enabled\"=dword:00000001\n"
                    "\"Connected\"=dword:00000001\n"),
        std::string::npos)
        << hive;
    EXPECT_NE(hive.find(studioKey + "\\Add-ins\\StudioProbe.Rival.1]\n\"Enabled\"=dword:00000001\n\n"),
        std::string::npos)
        << hive;
    std::string buttons = studioKey + "\\Toolbar]\n\"Buttons\"=hex(7):";
    for (char ch : std::string(PROBE_COMMAND_NAME))
        buttons += "0123456789abcdef"[(ch >> 4) & 15] + std::string(1, "0123456789abcdef"[ch & 15]) + ",";
    EXPECT_NE(hive.find(buttons + "00,00\n"), std::string::npos) << hive;

    // The studio registered its two libraries from its own folder, so that imports of them resolve.
    std::string classes
        = ReadFileBytes(std::string(getenv("KODRIN_REGISTRY_DIR")) + "/HKEY_CLASSES_ROOT.reg");
    std::string bin = KODRIN_STUDIO_PATH;
    bin.erase(bin.rfind('/'));
    for (const auto& [libid, file] :
        {std::pair<const char*, const char*> {"{E78EE48C-82FD-4EA8-A4A1-056AEFBC68F0}", "devshl.dll"},
            {"{01088C15-6651-4550-8305-B36B7E44A3B1}", "devdbg.pkg"}})
        EXPECT_NE(classes.find(std::string("[HKEY_CLASSES_ROOT\\TypeLib\\") + libid + "\\6.0\\0\\win32]\n@=\""
                      + bin + "/" + file + "\"\n"),
            std::string::npos)
            << file << " in\n"
            << classes;

    // The next start: the settings load both again; the probe is told it has been here before, adds
    // no button, and finds its button on the toolbar all the same; its command runs by name.
    StudioRun second = Run("expect text #58368 Probe\nrun " PROBE_COMMAND_NAME "\nquit\n", {});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    std::vector<std::string> again = {"connect first=0 added=-1", "rival added=0", "run"};
    for (const char* check : kChecks)
        again.push_back(std::string("ok ") + check);
    again.insert(again.end(), {"done", "disconnect last=-1"});
    EXPECT_TRUE(InOrder(Report(), again)) << ReadFileBytes(m_dir.file("report.txt"));
    for (const std::string& line : Report())
        EXPECT_NE(line.rfind("FAIL", 0), 0u) << line;
}

TEST_F(StudioProbe, TheStudioRegistersAModuleItself)
{
    StudioRun run = Run(
        "expect text #58368 Probe\nquit\n", {"--register", PROBE_PATH, "--addin", "StudioProbe.AddIn.1"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(InOrder(Report(), {"connect first=-1 added=-1", "disconnect last=-1"}));
}

TEST_F(StudioProbe, AnAddInThatIsNotThereIsSaidInTheStatusBar)
{
    StudioRun run = Run(
        "expect text #2001 The add-in Nobody.AddIn.1 could not be loaded: The class string is invalid. (0x800401F3)\n"
        "quit\n",
        {"--addin", "Nobody.AddIn.1"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A module named in a registry that someone else could have written is not loaded: it could be
// their code, run in the studio. The box names the file and what is wrong with it, standard error
// says so too, and the studio goes on without the add-in.
class RefusedProbe : public StudioProbe {
protected:
    void ExpectRefused(void (*spoil)(const std::string& hive), const std::string& problem)
    {
        kodrin::test::ScopedRegistryDir registry;
        ASSERT_EQ(system((std::string(REGSVR_PATH) + " /s " + PROBE_PATH).c_str()), 0);
        char folder[PATH_MAX];
        ASSERT_NE(realpath(registry.path().c_str(), folder), nullptr);
        const std::string hive = std::string(folder) + "/HKEY_CLASSES_ROOT.reg";
        spoil(hive);
        const std::string box = "The add-in StudioProbe.AddIn.1 was not loaded: " + hive + problem
            + ". Whoever can change that could make the studio run their code.";
        StudioRun run = Run("expect text #65535 " + box
                + "\n"
                  "answer OK\n"
                  "expect text #2001 The add-in StudioProbe.AddIn.1 could not be loaded: Access is denied. (0x80070005)\n"
                  "quit\n",
            {"--addin", "StudioProbe.AddIn.1"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("is not loaded, though HKEY_CLASSES_ROOT names it: " + hive + problem),
            std::string::npos)
            << run.output;
        std::ifstream report(m_dir.file("report.txt"));
        std::string first;
        EXPECT_FALSE(report && std::getline(report, first)) << "the probe ran: " << first;
    }
};

TEST_F(RefusedProbe, WhenItsHiveIsWritableByAGroupOfOthers)
{
    // The user's own private group would be the user; a group with no entry is somebody else's.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the hive to another group takes root, which CI runs as";
    ExpectRefused(
        [](const std::string& hive) {
            chown(hive.c_str(), static_cast<uid_t>(-1), 12345);
            chmod(hive.c_str(), 0660);
        },
        " is writable by its group (mode 0660)");
}

TEST_F(RefusedProbe, WhenAnotherUserOwnsItsHive)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the hive to another user takes root, which CI runs as";
    ExpectRefused([](const std::string& hive) { chown(hive.c_str(), 12345, 12345); },
        " is owned by uid 12345, not by you or root");
}

// --addin asks for the add-in to be loaded at every later start too. A hive that reads but cannot
// take a change (here: written back, its text would pass the largest hive the registry writes) must
// not let the studio go on as if it had been recorded.
TEST_F(StudioProbe, AnAddInThatCannotBeRecordedAsEnabledIsAnError)
{
    kodrin::test::ScopedRegistryDir registry;
    const std::string hive = registry.path() + "/HKEY_CURRENT_USER.reg";
    const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"wide\"=\""
        + std::string(17 << 20, '\xE9') + "\"\n\n";
    WriteFileBytes(hive, text);
    StudioRun run = Run("quit\n", {"--addin", "StudioProbe.AddIn.1"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("The add-in StudioProbe.AddIn.1 could not be enabled: Not enough quota"),
        std::string::npos)
        << run.output;
    EXPECT_TRUE(ReadFileBytes(hive) == text);
}

} // namespace

namespace {

TEST_F(StudioProbe, TheCustomizeDialogConnectsDisconnectsAndConnectsAgain)
{
    ASSERT_EQ(system((std::string(REGSVR_PATH) + " /s " + PROBE_PATH).c_str()), 0);
    // Listed from the registry, by the "Description" of its class, though no setting names it yet.
    StudioRun first = Run("key alt+t\n"
                          "key c\n"
                          "expect window Customize\n"
                          "click Studio Probe Add-in\n"
                          "snapshot "
            + m_dir.file("with.png")
            + "\n"
              "click Studio Probe Add-in\n"
              "snapshot "
            + m_dir.file("without.png")
            + "\n"
              "click Studio Probe Add-in\n"
              "click Close\n"
              "expect text #58368 Probe\n"
              "run " PROBE_COMMAND_NAME "\n"
              "quit\n",
        {});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // The first connection adds the button; unloaded, the add-in's button goes with its command;
    // loaded again it is told it has been here before, and its button is back.
    EXPECT_TRUE(InOrder(Report(),
        {"connect first=-1 added=-1", "disconnect last=0", "connect first=0 added=-1", "run", "done",
            "disconnect last=-1"}))
        << ReadFileBytes(m_dir.file("report.txt"));
    EXPECT_EQ(studiotest::CountPixels(m_dir.file("with.png"), 0xFF0000, 80), 14);
    EXPECT_EQ(studiotest::CountPixels(m_dir.file("without.png"), 0xFF0000, 80), 0);

    // The choice holds for the next start, as --addin's does; cleared, it holds too.
    StudioRun second = Run("key alt+t\nkey c\nclick Studio Probe Add-in\nclick Close\nquit\n", {});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(InOrder(Report(), {"connect first=0 added=-1", "disconnect last=0"}));
    StudioRun third = Run("quit\n", {});
    ASSERT_EQ(third.exitCode, 0) << third.output;
    struct stat report;
    EXPECT_NE(stat(m_dir.file("report.txt").c_str(), &report), 0)
        << "the probe was not loaded, so it reported nothing";
}

} // namespace
