// The settings key as the add-in reads and writes it: the exact defaults, every value byte for
// byte, and each fallback when a value is missing, of the wrong size or unreadable.
#include "stdafx.h"

#include "outline/KeywordTable.h"
#include "settings/Settings.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/stat.h>

namespace {

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { memcpy(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable)); }

    static void SetValue(const char* name, DWORD type, const std::string& bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                      static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }

    static bool KeyExists()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, KODRIN_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    kodrin::test::ScopedRegistryDir m_registry;
};

std::string Bytes(const CString& text)
{
    return std::string(static_cast<LPCTSTR>(text), text.GetLength());
}

TEST_F(SettingsStore, TheDefaultTemplatesAreExactly)
{
    std::string comment = Bytes(DefaultCommentTemplate());
    EXPECT_EQ(comment.size(), 99u);
    EXPECT_EQ(comment, std::string(77, '/') + "\r\n// Function name\r\n\r\n");
    std::string revision = Bytes(DefaultRevisionTemplate());
    EXPECT_EQ(revision.size(), 188u);
    EXPECT_EQ(revision,
        "/" + std::string(36, '*')
            + "\r\n * REVISION LOG ENTRY\r\n * Company:\r\n * Revision By:\r\n"
              " * Revised on: ***date***, ***time***\r\n * Comments: \r\n\r\n "
            + std::string(36, '*') + "/\r\n");
}

TEST_F(SettingsStore, FirstUseKeepsEveryDefaultAndReadingMakesNoKey)
{
    ASSERT_FALSE(KeyExists());
    CommentTemplate = "stale";
    LoadSettings();
    EXPECT_FALSE(KeyExists());
    EXPECT_EQ(Bytes(CommentTemplate), Bytes(DefaultCommentTemplate()));
    EXPECT_EQ(Bytes(RevisionTemplate), Bytes(DefaultRevisionTemplate()));
    EXPECT_EQ(memcmp(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable)), 0);
    RECT rect = LoadWindowPos();
    EXPECT_EQ(rect.left | rect.top | rect.right | rect.bottom, 0);
}

TEST_F(SettingsStore, ColorsReplaceAsManyBytesAsTheyHave)
{
    KeywordEntry row = {"mine", 0x00123456, 0};
    SetValue(KODRIN_VALUE_COLORS, REG_BINARY, std::string(reinterpret_cast<const char*>(&row), sizeof(row)));
    LoadSettings();
    EXPECT_STREQ(g_keywordTable[ROW_DEFINE].keyword, "mine");
    EXPECT_EQ(g_keywordTable[ROW_DEFINE].color, 0x00123456u);
    EXPECT_EQ(g_keywordTable[ROW_DEFINE].enabled, 0);
    EXPECT_EQ(memcmp(g_keywordTable + 1, g_defaultKeywordTable + 1, sizeof(KeywordEntry) * 15), 0);

    // A value longer than the table is ignored whole.
    memcpy(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable));
    SetValue(KODRIN_VALUE_COLORS, REG_BINARY, std::string(641, '\x7F'));
    LoadSettings();
    EXPECT_EQ(memcmp(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable)), 0);

    // Its type is not looked at; the whole image comes back byte for byte.
    std::string image(640, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 7);
    SetValue(KODRIN_VALUE_COLORS, REG_SZ, image);
    LoadSettings();
    EXPECT_EQ(memcmp(g_keywordTable, image.data(), 640), 0);
}

TEST_F(SettingsStore, TemplatesAreReadAsStored)
{
    SetValue(KODRIN_VALUE_COMMENT, REG_SZ, std::string("// mine\r\n// Function name", 25)); // no NUL
    SetValue(KODRIN_VALUE_REVISION, REG_SZ, std::string("first\0second", 12));
    LoadSettings();
    EXPECT_EQ(Bytes(CommentTemplate), "// mine\r\n// Function name");
    EXPECT_EQ(Bytes(RevisionTemplate), "first");

    // An empty stored template is empty, not the default.
    SetValue(KODRIN_VALUE_COMMENT, REG_SZ, std::string("\0", 1));
    LoadSettings();
    EXPECT_TRUE(CommentTemplate.IsEmpty());
}

TEST_F(SettingsStore, WindowPosRoundTripsAndShortValuesFillTheirBytes)
{
    SaveWindowPos(RECT {10, 20, 300, 400});
    RECT rect = LoadWindowPos();
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 300);
    EXPECT_EQ(rect.bottom, 400);

    const LONG two[2] = {7, 8};
    SetValue(KODRIN_VALUE_WINDOWPOS, REG_BINARY, std::string(reinterpret_cast<const char*>(two), 8));
    rect = LoadWindowPos();
    EXPECT_EQ(rect.left, 7);
    EXPECT_EQ(rect.top, 8);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);

    SetValue(KODRIN_VALUE_WINDOWPOS, REG_BINARY, std::string(17, '\x01'));
    rect = LoadWindowPos();
    EXPECT_EQ(rect.left | rect.top | rect.right | rect.bottom, 0);
}

// Reading asks for reading only: settings in a hive or a folder the user may not write (a shared
// or read-only configuration) are still the user's settings. Writing there changes nothing.
TEST_F(SettingsStore, SettingsThatCannotBeWrittenAreStillRead)
{
    KeywordEntry row = {"mine", 0x00123456, 1};
    SetValue(KODRIN_VALUE_COLORS, REG_BINARY, std::string(reinterpret_cast<const char*>(&row), sizeof(row)));
    SetValue(KODRIN_VALUE_COMMENT, REG_SZ, std::string("stored", 7));
    SaveWindowPos(RECT {1, 2, 3, 4});
    const std::string hive = m_registry.path() + "/HKEY_CURRENT_USER.reg";
    struct Case {
        const char* what;
        std::string path;
        mode_t mode;
        mode_t restore;
    };
    const Case cases[] = {
        {"a read-only hive", hive, 0400, 0600},
        {"a read-only folder", m_registry.path(), 0500, 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memcpy(g_keywordTable, g_defaultKeywordTable, sizeof(g_keywordTable));
        ASSERT_EQ(chmod(c.path.c_str(), c.mode), 0);
        LoadSettings();
        EXPECT_STREQ(g_keywordTable[0].keyword, "mine");
        EXPECT_EQ(g_keywordTable[0].color, 0x00123456u);
        EXPECT_EQ(Bytes(CommentTemplate), "stored");
        RECT rect = LoadWindowPos();
        EXPECT_EQ(rect.left, 1);
        EXPECT_EQ(rect.bottom, 4);
        SaveWindowPos(RECT {9, 9, 9, 9});
        ASSERT_EQ(chmod(c.path.c_str(), c.restore), 0);
        EXPECT_EQ(LoadWindowPos().left, 1);
    }
}

} // namespace
