// The options sheet in the studio, as a user reaches it: Kodrin registered and enabled, its command
// run on a file, "&Opt..." pressed in the outline, and what the sheet changed seen in the outline,
// in the settings and in the document.
#include "studio_process.h"

#include "kodrin_test.h"
#include "outline/KeywordTable.h"

#include <winreg.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using kodrin::test::ReadFileBytes;
using kodrin::test::WriteFileBytes;

const char SOURCE[] = "class CThing\n"
                      "void CThing::Run()\n"
                      "#define LIMIT 1\n";

// The value as the studio left it in the settings key, or "<missing>".
std::string StoredValue(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmora\\Kodrin", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    DWORD size = 0;
    std::string data;
    if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size);
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    } else {
        data = "<missing>";
    }
    RegCloseKey(key);
    return data;
}

class OptionsInTheStudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source = m_dir.file("thing.cpp");
        WriteFileBytes(m_source, SOURCE);
    }

    // Runs the studio with Kodrin registered and enabled, `script` after opening the file and
    // starting the command.
    studiotest::StudioRun Run(const std::string& script)
    {
        return studiotest::RunScript(m_dir.file("script.txt"),
            "open " + m_source + "\nrun KodrinCommand\n" + script + "quit\n",
            {"--register", KODRIN_MODULE_PATH, "--addin", "Kodrin.DSAddIn.1"});
    }

    kodrin::test::ScopedRegistryDir m_registry;
    kodrin::test::TempDir m_dir;
    std::string m_source;
};

TEST_F(OptionsInTheStudio, ClearingClassInTheSheetTakesTheClassLinesOutOfTheOutline)
{
    // Choosing an entry puts the caret on its line.
    studiotest::StudioRun run = Run("select #1000 0\n"
                                    "expect caret 1\n"
                                    "run KodrinCommand\n"
                                    "click Opt...\n"
                                    "expect window Properties for Kodrin\n"
                                    "click class\n"
                                    "click OK\n"
                                    "expect window thing.cpp\n"
                                    "select #1000 0\n"
                                    "expect caret 2\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string colors = StoredValue("Colors");
    ASSERT_EQ(colors.size(), 640u);
    const int ENABLED = 36; // the byte of a row's flag in its 40
    for (int row = 0; row < KEYWORD_COUNT; ++row)
        EXPECT_EQ(colors[40 * row + ENABLED], row == ROW_CLASS ? 0 : 1) << "row " << row;
    EXPECT_EQ(StoredValue("Comment"), "<missing>");
}

TEST_F(OptionsInTheStudio, ATemplateWithoutAFinalLineBreakIsStoredAndInsertedSo)
{
    studiotest::StudioRun run = Run("click Opt...\n"
                                    "key ctrl+tab ctrl+tab\n"
                                    "click #1024\n"
                                    "key ctrl+a\n"
                                    "type // Function name\\n// about:\n"
                                    "click OK\n"
                                    "click Comment\n"
                                    "key ctrl+s\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StoredValue("Comment"), std::string("// Function name\r\n// about:") + '\0');
    // The header ends where the template ends: on the function's own line.
    EXPECT_EQ(ReadFileBytes(m_source),
        "class CThing\n"
        "// void CThing::Run\n"
        "// about:void CThing::Run()\n"
        "#define LIMIT 1\n");
}

} // namespace
