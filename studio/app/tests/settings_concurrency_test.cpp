// Several studios started at the same instant, each writing its add-ins into the studio's settings
// key: no value is lost, and the hive they leave is read whole by a process that never saw it.
#include "studio/app/StudioSettings.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kodrin::test::FilesStartingWith;
using kodrin::test::ReadFileBytes;
using kodrin::test::ScopedRegistryDir;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

constexpr int kStudios = 8;
constexpr int kAddInsEach = 4;

// The add-ins studio `s` enables: some of its own, and one that every studio enables.
std::vector<std::string> AddInsOf(int s)
{
    std::vector<std::string> progIds;
    for (int i = 0; i < kAddInsEach; ++i)
        progIds.push_back("Studio" + std::to_string(s) + ".AddIn" + std::to_string(i));
    progIds.push_back("Everyone.AddIn");
    return progIds;
}

// Starts the studios, each held until all of them exist, then lets them go together. Returns
// their exit statuses (128 + the signal for one that was killed).
std::vector<int> RunStudiosTogether(const std::string& script, const std::string& outputDir)
{
    int gate[2];
    if (pipe(gate) != 0)
        return {};
    std::vector<pid_t> children;
    for (int s = 0; s < kStudios; ++s) {
        std::vector<std::string> arguments = {KODRIN_STUDIO_PATH, "--headless", "--script", script};
        for (const std::string& progId : AddInsOf(s)) {
            arguments.push_back("--addin");
            arguments.push_back(progId);
        }
        const std::string output = outputDir + "/studio" + std::to_string(s) + ".txt";
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            char byte;
            while (read(gate[0], &byte, 1) < 0 && errno == EINTR) { }
            int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0)
                _exit(126);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]); // every child's read returns now
    std::vector<int> statuses;
    for (pid_t pid : children) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return statuses;
}

TEST(StudioSettings, StudiosWritingTheirAddInsAtOnceLoseNoneAndLeaveAWholeHive)
{
    ScopedRegistryDir registry;
    TempDir dir;
    const std::string script = dir.file("quit.txt");
    WriteFileBytes(script, "quit\n");

    std::vector<int> statuses = RunStudiosTogether(script, dir.path());
    ASSERT_EQ(statuses.size(), static_cast<size_t>(kStudios));
    for (int s = 0; s < kStudios; ++s)
        EXPECT_EQ(statuses[s], 0) << "studio " << s << ": "
                                  << ReadFileBytes(dir.file("studio" + std::to_string(s) + ".txt"));

    std::vector<std::string> expected;
    for (int s = 0; s < kStudios; ++s)
        for (const std::string& progId : AddInsOf(s))
            if (std::find(expected.begin(), expected.end(), progId) == expected.end())
                expected.push_back(progId);
    std::sort(expected.begin(), expected.end());

    // A process that has not watched the writes reads a copy of the hive afresh, through the
    // studio's own settings code.
    const std::string hive = ReadFileBytes(registry.path() + "/HKEY_CURRENT_USER.reg");
    TempDir fresh;
    WriteFileBytes(fresh.file("HKEY_CURRENT_USER.reg"), hive);
    const std::string found = fresh.file("enabled.txt");
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("KODRIN_REGISTRY_DIR", fresh.path().c_str(), 1);
        std::string list;
        for (const std::string& progId : CStudioSettings::EnabledAddIns())
            list += progId + "\n";
        WriteFileBytes(found, list);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::vector<std::string> enabled;
    std::string list = ReadFileBytes(found);
    for (size_t start = 0, end; (end = list.find('\n', start)) != std::string::npos; start = end + 1)
        enabled.push_back(list.substr(start, end - start));
    std::sort(enabled.begin(), enabled.end());
    EXPECT_EQ(enabled, expected) << hive;
    EXPECT_TRUE(FilesStartingWith(fresh.path(), "HKEY_CURRENT_USER.reg.corrupt").empty());
    EXPECT_TRUE(FilesStartingWith(registry.path(), "HKEY_CURRENT_USER.reg.corrupt").empty());
    EXPECT_TRUE(FilesStartingWith(registry.path(), "HKEY_CURRENT_USER.reg.tmp").empty());
}

} // namespace
