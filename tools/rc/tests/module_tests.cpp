// A module built with kodrin_resources: what kernel32 finds in it is what the script says.
#include "kodrin_test.h"
#include "module/include/resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The same resources whether the module is loaded or only read as a data file.
class ResourceModule : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        m_module = GetParam() ? LoadLibraryExA(RC_TEST_MODULE_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE)
                              : LoadLibraryA(RC_TEST_MODULE_PATH);
        ASSERT_NE(m_module, nullptr) << "error " << GetLastError();
    }
    void TearDown() override
    {
        if (m_module)
            FreeLibrary(m_module);
    }

    std::vector<BYTE> Resource(LPCSTR name, LPCSTR type, WORD language = 0)
    {
        HRSRC found = language ? FindResourceExA(m_module, type, name, language)
                               : FindResourceA(m_module, name, type);
        if (!found)
            return {};
        auto* data = static_cast<const BYTE*>(LockResource(LoadResource(m_module, found)));
        return std::vector<BYTE>(data, data + SizeofResource(m_module, found));
    }

    HMODULE m_module = nullptr;
};

struct Bytes {
    Bytes& u16(uint16_t v)
    {
        data.push_back(static_cast<BYTE>(v));
        data.push_back(static_cast<BYTE>(v >> 8));
        return *this;
    }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& text(std::u16string_view s)
    {
        for (char16_t c : s)
            u16(c);
        return u16(0);
    }
    Bytes& pad4()
    {
        while (data.size() % 4)
            data.push_back(0);
        return *this;
    }
    std::vector<BYTE> data;
};

std::vector<BYTE> FileBytes(const std::string& path, size_t skip = 0)
{
    std::string bytes = kodrin::test::ReadFileBytes(path);
    return std::vector<BYTE>(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
}

TEST_P(ResourceModule, StringsReadBackAsWritten)
{
    char buffer[128];
    ASSERT_EQ(LoadStringA(m_module, IDS_NAME, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "Kodrin Caf\xe9 \x80");
    ASSERT_GT(LoadStringA(m_module, IDS_COMMAND, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "\nKodrinCommand dialog\nKodrin Command");
    ASSERT_GT(LoadStringA(m_module, IDS_SHEET, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Property Sheet");
    EXPECT_EQ(LoadStringA(m_module, 2, buffer, sizeof buffer), 0) << "an id the script leaves out";

    // The German block of the same ids: string 102 is the seventh of block 7.
    std::vector<BYTE> german = Resource(MAKEINTRESOURCE(IDS_SHEET / 16 + 1), RT_STRING,
        0x0407); // German (Germany)
    Bytes expected;
    for (int i = 0; i < 16; ++i) {
        if (i == IDS_SHEET % 16) {
            expected.u16(13);
            for (char16_t c : std::u16string_view(u"Eigenschaften"))
                expected.u16(c);
        } else {
            expected.u16(0);
        }
    }
    EXPECT_EQ(german, expected.data);
}

TEST_P(ResourceModule, DialogTemplateReadsBackByteForByte)
{
    Bytes expected;
    expected.u16(1).u16(0xFFFF).u32(0).u32(0x00000080).u32(0x80CC0240).u16(2);
    expected.u16(0).u16(0).u16(348).u16(192).u16(0).u16(0).text(u"Outline");
    expected.u16(8).u16(0).u16(0x0100).text(u"MS Sans Serif"); // weight 0, italic 0, charset 1
    expected.pad4().u32(0).u32(0).u32(0x50A10151).u16(24).u16(18).u16(317).u16(167).u32(IDC_SAMPLE_LIST);
    expected.u16(0xFFFF).u16(0x0083).text(u"").u16(0);
    expected.pad4().u32(0).u32(0).u32(0x50020000).u16(160).u16(6).u16(18).u16(8).u32(IDC_SAMPLE_TOTAL);
    expected.u16(0xFFFF).u16(0x0082).text(u"(Lines)").u16(0);
    EXPECT_EQ(Resource(MAKEINTRESOURCE(IDD_SAMPLE), RT_DIALOG), expected.data);
}

TEST_P(ResourceModule, FilesBecomeBitmapsAndRawResources)
{
    std::vector<BYTE> dib = FileBytes(RC_TEST_SOURCE_DIR "/module/res/glyph.bmp", 14);
    EXPECT_EQ(Resource(MAKEINTRESOURCE(IDB_GLYPHS), RT_BITMAP), dib);
    EXPECT_EQ(Resource("cpphu", RT_BITMAP), dib) << "names are found without regard to case";
    EXPECT_EQ(
        Resource(MAKEINTRESOURCE(1), "TYPELIB"), FileBytes(RC_TEST_SOURCE_DIR "/module/res/sample.tlb"));
    EXPECT_EQ(Resource("CPPHD", RT_BITMAP), std::vector<BYTE> {});
}

INSTANTIATE_TEST_SUITE_P(Modules, ResourceModule, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "AsDataFile" : "Loaded"; });

} // namespace
