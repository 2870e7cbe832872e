// kodrin-outline only reads the settings: it makes no registry folder and no key, and follows the
// rules stored in a hive it may not write.
#include "outline/KeywordTable.h"

#include "kodrin_test.h"
#include "outline_process.h"
#include "stored_rules.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::ScopedRegistryDir;
using kodrin::test::TempDir;
using kodrin::test::WriteFileBytes;

class OutlineSettings : public testing::Test {
protected:
    void SetUp() override
    {
        m_source = m_dir.file("source.cpp");
        WriteFileBytes(m_source, "class CFoo\n{\n};\n");
    }
    TempDir m_dir;
    std::string m_source;
};

TEST_F(OutlineSettings, AMissingRegistryFolderIsNotMade)
{
    const std::string registry = m_dir.file("config/kodrin/registry");
    const char* previous = getenv("KODRIN_REGISTRY_DIR");
    std::string saved = previous ? previous : "";
    setenv("KODRIN_REGISTRY_DIR", registry.c_str(), 1);
    OutlineRun run = RunOutline({"--format", "tsv", m_source});
    setenv("KODRIN_REGISTRY_DIR", saved.c_str(), 1);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("entry\t1\t"), std::string::npos) << run.out;
    EXPECT_EQ(access(m_dir.file("config").c_str(), F_OK), -1);
}

TEST_F(OutlineSettings, AHiveWithoutTheKeyIsLeftAsItIs)
{
    ScopedRegistryDir registry;
    const std::string hive = registry.path() + "/HKEY_CURRENT_USER.reg";
    const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"Other\"=dword:00000001\n\n";
    WriteFileBytes(hive, text);
    OutlineRun run = RunOutline({"--format", "tsv", m_source});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(hive), text);
    EXPECT_EQ(access((hive + ".lock").c_str(), F_OK), -1);
}

TEST_F(OutlineSettings, RulesInAHiveItMayNotWriteAreFollowed)
{
    // The class row turned off, in a hive then made read-only.
    ScopedRegistryDir registry;
    ASSERT_NO_FATAL_FAILURE(StoreRulesWithout(g_defaultKeywordTable, ROW_CLASS));
    const std::string hive = registry.path() + "/HKEY_CURRENT_USER.reg";
    ASSERT_EQ(chmod(hive.c_str(), 0400), 0);
    OutlineRun run = RunOutline({"--format", "tsv", m_source});
    ASSERT_EQ(chmod(hive.c_str(), 0600), 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "lines\t4\t3\n") << run.out;
}

} // namespace
