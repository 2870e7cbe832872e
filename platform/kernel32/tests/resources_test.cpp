// Resources served from a module's table: lookup by id and name, language choice, strings; each
// from the loaded module and from the same module opened as a data file.
#include "kodrin_test_env.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kModulePath[] = K32TEST_MODULE_PATH;

enum class Opened { Loaded, AsDataFile };

void PrintTo(Opened opened, std::ostream* out)
{
    *out << (opened == Opened::Loaded ? "Loaded" : "AsDataFile");
}

class ResourceTest : public testing::TestWithParam<Opened> {
protected:
    void SetUp() override
    {
        m_module = GetParam() == Opened::Loaded
            ? LoadLibraryA(kModulePath)
            : LoadLibraryExA(kModulePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_module, nullptr) << GetLastError();
    }
    void TearDown() override { FreeLibrary(m_module); }

    std::string Data(HRSRC resource)
    {
        HGLOBAL loaded = LoadResource(m_module, resource);
        EXPECT_NE(loaded, nullptr);
        auto* bytes = static_cast<const char*>(LockResource(loaded));
        return std::string(bytes, SizeofResource(m_module, resource));
    }

    HMODULE m_module = nullptr;
};

TEST_P(ResourceTest, FindsIntegerAndNamedResources)
{
    const std::string typeLib("MSFT\x02\x00\x01\x00", 8);
    struct Case {
        LPCSTR name;
        LPCSTR type;
        std::string data;
    } cases[] = {
        {MAKEINTRESOURCEA(1), "TYPELIB", typeLib},
        {MAKEINTRESOURCEA(1), "typelib", typeLib},
        {"#1", "TypeLib", typeLib},
        {"CONFIG", RT_RCDATA, "abc"},
        {"config", "#10", "abc"},
        {MAKEINTRESOURCEA(144), RT_BITMAP, "BMus"},
        {"#144", MAKEINTRESOURCEA(2), "BMus"},
    };
    for (const Case& c : cases) {
        HRSRC resource = FindResourceA(m_module, c.name, c.type);
        ASSERT_NE(resource, nullptr) << GetLastError();
        EXPECT_EQ(Data(resource), c.data);
    }
}

TEST_P(ResourceTest, ReportsWhatIsMissing)
{
    struct Case {
        LPCSTR name;
        LPCSTR type;
        DWORD error;
    } cases[] = {
        {MAKEINTRESOURCEA(1), RT_DIALOG, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {MAKEINTRESOURCEA(2), "TYPELIB", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"CONFIG2", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"#1x", "TYPELIB", ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindResourceA(m_module, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(FindResourceExA(m_module, RT_BITMAP, MAKEINTRESOURCEA(144), 0x040C), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST_P(ResourceTest, ChoosesNeutralThenUsEnglishThenTheFirst)
{
    // The table lists German first each time.
    EXPECT_EQ(Data(FindResourceA(m_module, MAKEINTRESOURCEA(144), RT_BITMAP)), "BMus");
    EXPECT_EQ(Data(FindResourceA(m_module, MAKEINTRESOURCEA(200), RT_RCDATA)), "de");
    EXPECT_EQ(Data(FindResourceExA(m_module, RT_RCDATA, MAKEINTRESOURCEA(200), 0x040C)), "fr");
    EXPECT_EQ(Data(FindResourceExA(m_module, RT_BITMAP, MAKEINTRESOURCEA(144), 0x0407)), "BMde");
    // The neutral language asks FindResourceEx for the usual choice.
    EXPECT_EQ(Data(FindResourceExA(m_module, RT_BITMAP, MAKEINTRESOURCEA(144), 0)), "BMus");

    HRSRC neutral = FindResourceA(m_module, MAKEINTRESOURCEA(7), RT_STRING);
    HRSRC german = FindResourceExA(m_module, RT_STRING, MAKEINTRESOURCEA(7), 0x0407);
    ASSERT_NE(neutral, nullptr);
    ASSERT_NE(german, nullptr);
    EXPECT_NE(neutral, german);
    char text[32];
    EXPECT_EQ(LoadStringA(m_module, 102, text, sizeof text), 7);
    EXPECT_STREQ(text, "Neutral");
}

TEST_P(ResourceTest, LoadStringFollowsWindowsBufferRules)
{
    char text[32];
    EXPECT_EQ(LoadStringA(m_module, 1, text, sizeof text), 6);
    EXPECT_STREQ(text, "Kodrin");
    EXPECT_EQ(LoadStringA(m_module, 15, text, sizeof text), 4);
    EXPECT_STREQ(text, "Last");
    // Converted to the ANSI code page.
    EXPECT_EQ(LoadStringA(m_module, 2, text, sizeof text), 7);
    EXPECT_STREQ(text,
        "Caf\xE9 \x80"
        "5");
    // At most cchBufferMax - 1 characters, always terminated.
    EXPECT_EQ(LoadStringA(m_module, 1, text, 4), 3);
    EXPECT_STREQ(text, "Kod");

    WCHAR wide[32];
    EXPECT_EQ(LoadStringW(m_module, 1, wide, 32), 6);
    EXPECT_EQ(std::u16string(wide), u"Kodrin");
    EXPECT_EQ(LoadStringW(m_module, 1, wide, 3), 2);
    EXPECT_EQ(std::u16string(wide), u"Ko");

    // A zero-sized buffer asks for a read-only pointer into the block.
    const WCHAR* inPlace = nullptr;
    EXPECT_EQ(LoadStringW(m_module, 2, reinterpret_cast<LPWSTR>(&inPlace), 0), 7);
    ASSERT_NE(inPlace, nullptr);
    EXPECT_EQ(std::u16string(inPlace, 7), u"Caf\u00E9 \u20AC5");
}

// In UTF-8 a string takes more bytes than it has characters, and is never cut inside one.
TEST_P(ResourceTest, LoadStringInUtf8CutsBetweenCharacters)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    char text[32];
    EXPECT_EQ(LoadStringA(m_module, 2, text, sizeof text), 10);
    EXPECT_STREQ(text,
        "Caf\xC3\xA9 \xE2\x82\xAC"
        "5");
    struct Case {
        int buffer;
        const char* text;
    } cases[] = {{5, "Caf"}, {6, "Caf\xC3\xA9"}, {8, "Caf\xC3\xA9 "}, {9, "Caf\xC3\xA9 "},
        {10, "Caf\xC3\xA9 \xE2\x82\xAC"}};
    for (const Case& c : cases) {
        memset(text, 'x', sizeof text);
        EXPECT_EQ(LoadStringA(m_module, 2, text, c.buffer), static_cast<int>(strlen(c.text))) << c.buffer;
        EXPECT_STREQ(text, c.text) << c.buffer;
    }
}

TEST_P(ResourceTest, MissingStringsLoadAsNothing)
{
    for (UINT id : {0u, 3u, 14u, 16u, 101u, 5000u}) {
        char text[8] = "xxxxxxx";
        EXPECT_EQ(LoadStringA(m_module, id, text, sizeof text), 0) << id;
        EXPECT_STREQ(text, "") << id;
    }
}

TEST_P(ResourceTest, ForeignHandlesAreRefused)
{
    int local = 0;
    HRSRC bogus = reinterpret_cast<HRSRC>(&local);
    EXPECT_EQ(LoadResource(m_module, bogus), nullptr);
    EXPECT_EQ(SizeofResource(m_module, bogus), 0u);
    EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(0x7FFF0000), MAKEINTRESOURCEA(1), "TYPELIB"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modules, ResourceTest, testing::Values(Opened::Loaded, Opened::AsDataFile),
    [](const testing::TestParamInfo<Opened>& info) {
        return info.param == Opened::Loaded ? "Loaded" : "AsDataFile";
    });

TEST(ProgramResources, ANullModuleIsTheProgram)
{
    char text[16];
    EXPECT_EQ(LoadStringA(nullptr, 31, text, sizeof text), 7);
    EXPECT_STREQ(text, "Program");
    HRSRC icon = FindResourceA(nullptr, MAKEINTRESOURCEA(132), RT_GROUP_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, icon), 4u);
    EXPECT_EQ(FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(132), RT_GROUP_ICON), icon);
    // The program's table is not a loaded module's.
    EXPECT_EQ(FindResourceA(nullptr, "CONFIG", RT_RCDATA), nullptr);
}

} // namespace
