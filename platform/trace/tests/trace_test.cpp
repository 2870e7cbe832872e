// Trace channels: which ones KODRIN_TRACE and KODRIN_DEBUG_OUTPUT turn on, and the lines they write.
#include "kodrin_test.h"
#include "kodrin_trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace {

using kodrin::TraceChannel;

class Trace : public testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        unsetenv("KODRIN_TRACE");
        unsetenv("KODRIN_TRACE_FILE");
        unsetenv("KODRIN_DEBUG_OUTPUT");
    }
    static bool On(const char* name)
    {
        TraceChannel channel(name);
        return channel.On();
    }
};

struct ChannelCase {
    const char* trace; // KODRIN_TRACE, or null for unset
    const char* debugOutput; // KODRIN_DEBUG_OUTPUT, or null for unset
    const char* channel;
    bool on;
};

TEST_F(Trace, TheListedChannelsAreOnAndNoOthers)
{
    const ChannelCase cases[] = {
        {nullptr, nullptr, "loader", false},
        {"", nullptr, "loader", false},
        {"loader", nullptr, "loader", true},
        {"loader", nullptr, "registry", false},
        {"registry,com", nullptr, "com", true},
        {"registry,com", nullptr, "registry", true},
        {"registry,com", nullptr, "co", false},
        {"registry,com", nullptr, "comx", false},
        {"paint loader", nullptr, "loader", true},
        {"all", nullptr, "paint", true},
        {"loader,", nullptr, "", false},
        {nullptr, "1", "debug", true},
        {nullptr, "1", "loader", true},
        {nullptr, "1", "paint", false},
        {nullptr, "", "debug", false},
        {"paint", "1", "paint", true},
    };
    for (const ChannelCase& c : cases) {
        Clear();
        if (c.trace)
            setenv("KODRIN_TRACE", c.trace, 1);
        if (c.debugOutput)
            setenv("KODRIN_DEBUG_OUTPUT", c.debugOutput, 1);
        EXPECT_EQ(On(c.channel), c.on)
            << "KODRIN_TRACE=" << (c.trace ? c.trace : "(unset)")
            << " KODRIN_DEBUG_OUTPUT=" << (c.debugOutput ? c.debugOutput : "(unset)") << " channel "
            << c.channel;
    }
}

TEST_F(Trace, LinesAreStampedAndAppendedToTheTraceFile)
{
    kodrin::test::TempDir dir;
    std::string file = dir.file("trace");
    kodrin::test::WriteFileBytes(file, "earlier\n");
    setenv("KODRIN_TRACE", "paint", 1);
    setenv("KODRIN_TRACE_FILE", file.c_str(), 1);
    TraceChannel paint("paint");
    TraceChannel quiet("loader");
    KODRIN_TRACE(paint, "studio");
    KODRIN_TRACE(quiet, "not %s", "written");
    KODRIN_TRACE(paint, "%d windows, %s", 3, "all drawn");
    EXPECT_TRUE(std::regex_match(kodrin::test::ReadFileBytes(file),
        std::regex("earlier\n[0-9]+ paint studio\n[0-9]+ paint 3 windows, all drawn\n")))
        << kodrin::test::ReadFileBytes(file);
}

TEST_F(Trace, TextIsWrittenAsItIs)
{
    kodrin::test::TempDir dir;
    std::string file = dir.file("trace");
    setenv("KODRIN_TRACE_FILE", file.c_str(), 1);
    TraceChannel debug("debug");
    debug.WriteText("no stamp, no line end");
    debug.WriteText(nullptr);
    EXPECT_EQ(kodrin::test::ReadFileBytes(file), "no stamp, no line end");
}

TEST_F(Trace, AChannelReadsTheEnvironmentOnceUntilToldToReadItAgain)
{
    TraceChannel loader("loader");
    EXPECT_FALSE(loader.On());
    setenv("KODRIN_TRACE", "loader", 1);
    EXPECT_FALSE(loader.On());
    loader.Reread();
    EXPECT_TRUE(loader.On());
}

} // namespace
