// The rc program: its command line, its output files, and how it fails.
#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kodrin::test::FolderEntries;
using kodrin::test::ReadFileBytes;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

struct RunResult {
    int status = -1;
    std::string errors;
};

RunResult RunRc(const TempDir& dir, const std::string& arguments)
{
    std::string errors = dir.file("stderr.txt");
    std::string command = std::string(RC_TOOL_PATH) + " " + arguments + " 2>" + errors;
    int raw = std::system(command.c_str());
    RunResult run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.errors = ReadFileBytes(errors);
    return run;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(RcTool, WritesTheSourceAndADepfileOfEveryFileRead)
{
    TempDir dir;
    ::mkdir(dir.file("inc").c_str(), 0755);
    WriteFileBytes(dir.file("inc/resource.h"), "#define IDR_DATA 7\n");
    WriteFileBytes(dir.file("blob.bin"), "abc");
    WriteFileBytes(dir.file("app.rc"), "#include \"resource.h\"\nIDR_DATA RCDATA \"blob.bin\"\n");
    RunResult run = RunRc(dir,
        "-I " + dir.file("inc") + " --depfile " + dir.file("app.d") + " -o " + dir.file("app.cpp") + " "
            + dir.file("app.rc"));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    std::string source = ReadFileBytes(dir.file("app.cpp"));
    // The table is data in a note of its own, which nothing has to run to find.
    EXPECT_NE(source.find("KODRIN_RESOURCE_NOTE static const unsigned char kodrin_resource_note[] = {"),
        std::string::npos)
        << source;
    EXPECT_NE(source.find("0x61, 0x62, 0x63,"), std::string::npos) << source;
    EXPECT_EQ(source.find("struct"), std::string::npos) << source;
    std::string deps = ReadFileBytes(dir.file("app.d"));
    EXPECT_EQ(deps,
        dir.file("app.cpp") + ": \\\n  " + dir.file("app.rc") + " \\\n  " + dir.file("inc/resource.h")
            + " \\\n  " + dir.file("blob.bin") + "\n");
}

TEST(RcTool, AFailureNamesTheLineAndLeavesNoOutput)
{
    TempDir dir;
    WriteFileBytes(dir.file("bad.rc"), "STRINGTABLE\nBEGIN\n    1 2\nEND\n");
    WriteFileBytes(dir.file("bad.cpp"), "// left from an earlier build\n");
    RunResult run = RunRc(
        dir, "--depfile " + dir.file("bad.d") + " -o " + dir.file("bad.cpp") + " " + dir.file("bad.rc"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, dir.file("bad.rc") + ":3: error: expected string text, found '2'\n");
    EXPECT_FALSE(Exists(dir.file("bad.cpp")));
    EXPECT_FALSE(Exists(dir.file("bad.d")));
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string> {"bad.rc", "stderr.txt"}))
        << "no temporaries either";
}

TEST(RcTool, CommandLineMistakes)
{
    TempDir dir;
    const char* cases[] = {"", "-o", "--frob x.rc", "-o out.cpp", "-o out.cpp a.rc b.rc"};
    for (const char* arguments : cases) {
        RunResult run = RunRc(dir, arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_FALSE(run.errors.empty()) << arguments;
    }
    RunResult missing = RunRc(dir, "-o " + dir.file("x.cpp") + " " + dir.file("gone.rc"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors, "error: cannot open resource script '" + dir.file("gone.rc") + "'\n");
}

} // namespace
