// The studio's command line: options with their values, repeated ones, files, and mistakes.
#include "studio/app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ReadsOptionsAndFiles)
{
    CStudioOptions options;
    std::string error;
    ASSERT_TRUE(
        ParseCommandLine({"--headless", "a.cpp", "--addin", "One.AddIn.1", "--script", "s.txt", "--addin",
                             "Two.AddIn.1", "--register", "/m.so", "--", "--odd-file", "-"},
            options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.script, "s.txt");
    EXPECT_EQ(options.addIns, (std::vector<std::string> {"One.AddIn.1", "Two.AddIn.1"}));
    EXPECT_EQ(options.modules, (std::vector<std::string> {"/m.so"}));
    EXPECT_EQ(options.files, (std::vector<std::string> {"a.cpp", "--odd-file", "-"}));
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(options.version);
}

TEST(CommandLine, HelpAndVersionAreOptionsUntilTheFilesBegin)
{
    CStudioOptions options;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--version", "a.cpp"}, options, error)) << error;
    EXPECT_TRUE(options.version);
    EXPECT_FALSE(options.help);
    ASSERT_TRUE(ParseCommandLine({"--", "--version", "--help"}, options, error)) << error;
    EXPECT_FALSE(options.version);
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.files, (std::vector<std::string> {"--version", "--help"}));
}

TEST(CommandLine, SaysWhatIsWrong)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        {{"--script"}, "--script needs a value"},
        {{"--addin", ""}, "--addin needs a value"},
        {{"--script", "a", "--script", "b"}, "only one --script"},
        {{"--fly"}, "unknown option --fly"},
    };
    for (const Case& c : cases) {
        CStudioOptions options;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.arguments, options, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

} // namespace
