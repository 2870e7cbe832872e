// The midl command: what it writes, its exit status, and that a failed compile leaves nothing.
#include "kodrin_test.h"
#include "tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace kodrin::midl {
namespace {

struct Outcome {
    int status;
    std::string out, err;
};

Outcome Midl(std::vector<std::string> args)
{
    std::ostringstream out, err;
    int status = RunMidl(args, out, err);
    return {status, out.str(), err.str()};
}

std::vector<std::string> Listing(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const char* const kGood = R"([uuid(11111111-0000-0000-0000-000000000000), version(1.0)]
library Small
{
    importlib("stdole2.tlb");
    [dual, uuid(22222222-0000-0000-0000-000000000000)]
    interface ISmall : IDispatch { [id(1)] HRESULT Go([in] long times, [out, retval] BSTR* said); };
};
)";

TEST(MidlCommand, WritesTheLibraryAndTheHeader)
{
    test::TempDir dir;
    test::WriteFileBytes(dir.file("small.odl"), kGood);
    Outcome run = Midl({"-I", KODRIN_TYPELIB_DIR, "-o", dir.file("small.tlb"), "--header",
        dir.file("small.h"), dir.file("small.odl")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(test::ReadFileBytes(dir.file("small.tlb")).substr(0, 4), "MSFT");
    std::string header = test::ReadFileBytes(dir.file("small.h"));
    EXPECT_NE(header.find(
                  "struct ISmall : public IDispatch {\n    STDMETHOD(Go)(LONG times, BSTR* said) PURE;\n};"),
        std::string::npos)
        << header;
    EXPECT_NE(header.find("KODRIN_DEFINE_UUIDOF(ISmall, IID_ISmall);"), std::string::npos);
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string> {"small.h", "small.odl", "small.tlb"}));

    Outcome dump = Midl({"--dump", dir.file("small.tlb")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out.rfind("library Small\n", 0), 0u) << dump.out;
}

// A module is dumped from its TYPELIB resource, read from its file: the module's own code, which
// would make the mark, never runs.
TEST(MidlCommand, DumpsAModuleWithoutRunningIt)
{
    test::TempDir dir;
    const std::string mark = dir.file("the-module-ran");
    setenv("KODRIN_TYPELIB_FIXTURE_MARK", mark.c_str(), 1);
    Outcome dump = Midl({"-I", KODRIN_TYPELIB_DIR, "--dump", KODRIN_FIXTURE_MODULE});
    unsetenv("KODRIN_TYPELIB_FIXTURE_MARK");
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out.rfind("library CounterLib\n", 0), 0u) << dump.out;
    EXPECT_FALSE(std::filesystem::exists(mark)) << "the module's code ran";
}

TEST(MidlCommand, FailsWithTheMessageAndLeavesNothingBehind)
{
    test::TempDir dir;
    std::string broken = kGood;
    broken.replace(broken.find("HRESULT Go"), 7, "long");
    test::WriteFileBytes(dir.file("small.odl"), broken);
    Outcome run = Midl({"-I", KODRIN_TYPELIB_DIR, "-o", dir.file("small.tlb"), "--header",
        dir.file("small.h"), dir.file("small.odl")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err.rfind(dir.file("small.odl") + ":6: error: method 'Go' of 'ISmall' returns 'long'", 0), 0u)
        << run.err;
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string> {"small.odl"}));
}

TEST(MidlCommand, RefusesBadCommandLinesAndUnreadableFiles)
{
    test::TempDir dir;
    test::WriteFileBytes(dir.file("text.tlb"), "not a library");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{}, "midl: expected either -o OUT.tlb FILE.odl or --dump FILE"},
        {{"-o"}, "midl: '-o' needs a value"},
        {{"--frobnicate", "x.odl"}, "midl: unknown option '--frobnicate'"},
        {{"-o", dir.file("out.tlb"), dir.file("missing.odl")}, "missing.odl: error: cannot read the file"},
        {{"--dump", dir.file("text.tlb")}, "text.tlb: error: cannot load the type library (0x80028019)"},
    };
    for (const Case& c : cases) {
        Outcome run = Midl(c.args);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string> {"text.tlb"}));
}

} // namespace
} // namespace kodrin::midl

namespace kodrin::midl {
namespace {

TEST(MidlCommand, TheDumpShowsConstantsAndArrays)
{
    Outcome dump = Midl({"--dump", KODRIN_WIDL_KINDS_TLB});
    ASSERT_EQ(dump.status, 0) << dump.err;
    for (const char* line : {"  constant dsLarge: int = 305419896, id 0x40000002\n",
             "  constant dsNegative: int = -3, id 0x40000003\n",
             "  property corners: short[2][2], id 0x40000000\n"})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
}

} // namespace
} // namespace kodrin::midl
