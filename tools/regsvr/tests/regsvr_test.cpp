// regsvr as a user runs it: what it calls, what it says and how it exits.
#include "kodrin_test.h"
#include "windows.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
    int status = -1;
    std::string output; // stdout and stderr together
};

Outcome RunRegsvr(const std::string& arguments, const std::string& environment = "")
{
    std::string command = environment + " '" REGSVR_PATH "' " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.output.append(buffer, n);
    int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

bool KeyExists(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

const std::string kModule = "'" REGSVRTEST_MODULE_PATH "'";

TEST(Regsvr, RegistersAndUnregisters)
{
    Outcome registered = RunRegsvr(kModule);
    EXPECT_EQ(registered.status, 0);
    EXPECT_EQ(registered.output, "regsvr: DllRegisterServer in " REGSVRTEST_MODULE_PATH " succeeded.\n");
    EXPECT_TRUE(KeyExists("Kodrin.RegsvrTest"));

    Outcome unregistered = RunRegsvr("/u " + kModule);
    EXPECT_EQ(unregistered.status, 0);
    EXPECT_EQ(unregistered.output, "regsvr: DllUnregisterServer in " REGSVRTEST_MODULE_PATH " succeeded.\n");
    EXPECT_FALSE(KeyExists("Kodrin.RegsvrTest"));
}

TEST(Regsvr, OptionsMayComeInEitherFormAndCase)
{
    EXPECT_EQ(RunRegsvr("-S " + kModule).output, "");
    EXPECT_TRUE(KeyExists("Kodrin.RegsvrTest"));
    Outcome quiet = RunRegsvr(kModule + " /U /s");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.output, "");
    EXPECT_FALSE(KeyExists("Kodrin.RegsvrTest"));
}

TEST(Regsvr, AFailureIsSaidInWords)
{
    struct Case {
        const char* result;
        const char* said;
    } cases[] = {
        {"80070005", "failed: 0x80070005: Access is denied.\n"},
        {"8004ABCD", "failed: 0x8004ABCD.\n"},
    };
    for (const Case& c : cases) {
        Outcome failed = RunRegsvr(kModule, std::string("REGSVR_TEST_RESULT=") + c.result);
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(
            failed.output, std::string("regsvr: DllRegisterServer in " REGSVRTEST_MODULE_PATH " ") + c.said);
        Outcome silent = RunRegsvr("/s " + kModule, std::string("REGSVR_TEST_RESULT=") + c.result);
        EXPECT_EQ(silent.status, 1);
        EXPECT_EQ(silent.output, "");
    }
    // Success codes other than S_OK are success.
    EXPECT_EQ(RunRegsvr(kModule, "REGSVR_TEST_RESULT=1").status, 0);
}

TEST(Regsvr, AModuleThatDoesNotLoadIsReported)
{
    kodrin::test::TempDir dir;
    std::string missing = dir.file("missing.so");
    Outcome outcome = RunRegsvr("'" + missing + "'");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output.rfind("regsvr: " + missing + " could not be loaded: 0x8007", 0), 0u)
        << outcome.output;

    std::string notAModule = dir.file("text.so");
    kodrin::test::WriteFileBytes(notAModule, "not a shared object");
    outcome = RunRegsvr("'" + notAModule + "'");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("could not be loaded"), std::string::npos) << outcome.output;
    EXPECT_EQ(RunRegsvr("/s '" + missing + "'").output, "");
}

TEST(Regsvr, AModuleWithoutTheEntryPointIsReported)
{
    Outcome outcome = RunRegsvr("/u '" REGSVRTEST_NOENTRY_PATH "'");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output,
        "regsvr: " REGSVRTEST_NOENTRY_PATH " was loaded, but it has no DllUnregisterServer entry point.\n");
}

TEST(Regsvr, BadArgumentsShowTheUsage)
{
    for (const char* arguments : {"", "/x " REGSVRTEST_MODULE_PATH, "a.so b.so", "--help"}) {
        Outcome outcome = RunRegsvr(arguments);
        EXPECT_EQ(outcome.status, 1) << arguments;
        EXPECT_NE(outcome.output.find("usage: regsvr [/u] [/s] MODULE"), std::string::npos) << arguments;
    }
}

} // namespace
