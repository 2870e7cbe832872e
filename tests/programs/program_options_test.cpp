// Every program says its version, the project's one, and its usage when asked, on standard output
// and with status 0, before it looks at anything else: no display, file or registry is needed.
#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct Program {
    const char* name;
    const char* path;
    bool hasHelp; // regsvr keeps to regsvr32's options, and --help is none of them
};

const Program kPrograms[] = {
    {"kodrin-studio", KODRIN_STUDIO_PATH, true},
    {"kodrin-outline", KODRIN_OUTLINE_PATH, true},
    {"kodrin-lsp", KODRIN_LSP_PATH, true},
    {"midl", KODRIN_MIDL_PATH, true},
    {"rc", KODRIN_RC_PATH, true},
    {"regsvr", KODRIN_REGSVR_PATH, false},
    {"dlgview", KODRIN_DLGVIEW_PATH, true},
};

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program without a display and in a folder of its own, so that nothing else answers.
// Its standard output goes to `outTo` when given (/dev/full: a disk that takes nothing).
Result RunProgram(const char* path, const std::vector<std::string>& arguments, const char* outTo = nullptr)
{
    kodrin::test::TempDir dir;
    std::string outPath = outTo ? outTo : dir.file("stdout"), errPath = dir.file("stderr");
    pid_t child = fork();
    if (child == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || chdir(dir.path().c_str()) != 0)
            _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        unsetenv("DISPLAY");
        std::vector<char*> argv {const_cast<char*>(path)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(path, argv.data());
        _exit(127);
    }
    Result result;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    if (!outTo)
        result.out = kodrin::test::ReadFileBytes(outPath);
    result.err = kodrin::test::ReadFileBytes(errPath);
    return result;
}

TEST(ProgramOptions, EveryProgramPrintsTheProjectVersion)
{
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        Result result = RunProgram(program.path, {"--version"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, std::string(program.name) + " " KODRIN_EXPECTED_VERSION "\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST(ProgramOptions, VersionWinsOverTheOtherArguments)
{
    // Asked together with work to do, the program only answers: nothing is opened or written.
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        Result result = RunProgram(program.path, {"--version", "missing.cpp"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, std::string(program.name) + " " KODRIN_EXPECTED_VERSION "\n");
    }
}

TEST(ProgramOptions, EveryProgramPrintsItsUsageOnRequest)
{
    for (const Program& program : kPrograms) {
        if (!program.hasHelp)
            continue;
        SCOPED_TRACE(program.name);
        Result result = RunProgram(program.path, {"--help"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.rfind(std::string("usage: ") + program.name + " ", 0), 0u) << result.out;
        EXPECT_NE(result.out.find("--version"), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
    }
}

// An answer that cannot be written is a failure, said on standard error, never a silent success.
TEST(ProgramOptions, AnAnswerThatCannotBeWrittenFails)
{
    for (const Program& program : kPrograms) {
        for (const char* option : {"--version", "--help"}) {
            if (std::string(option) == "--help" && !program.hasHelp)
                continue;
            SCOPED_TRACE(std::string(program.name) + " " + option);
            Result result = RunProgram(program.path, {option}, "/dev/full");
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.err.find("could not be written"), std::string::npos) << result.err;
        }
    }
}

} // namespace
