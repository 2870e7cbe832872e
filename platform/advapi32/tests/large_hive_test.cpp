// Hives with many values and many subkeys, in whatever order the text lists them: they read back
// as a hive of a few entries does. Reading them must cost time in proportion to their text, so
// that every program's start does not stall on a large hive; at this size a reader that searched
// its values or shifted its subkeys one by one would not finish within the test's time.
#include "registry_test_util.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace kodrin::test;

namespace {

constexpr int kCount = 100000;

std::string Numbered(char prefix, int n)
{
    char name[16];
    snprintf(name, sizeof name, "%c%06d", prefix, n);
    return name;
}

// 0 .. kCount-1 in a scattered order (7919 is prime, so this visits every number once).
int Scattered(int i)
{
    return static_cast<int>((static_cast<long long>(i) * 7919) % kCount);
}

std::string EnumValueName(HKEY key, DWORD index)
{
    char name[64];
    DWORD length = sizeof name;
    if (RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return "<none>";
    return std::string(name, length);
}

std::string EnumKeyName(HKEY key, DWORD index)
{
    char name[64];
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return "<none>";
    return std::string(name, length);
}

TEST(LargeHive, ValuesInAnyOrderAndSubkeysInReverseReadBackInTheirOrder)
{
    ScopedRegistryDir registry;
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Many]\n";
    for (int i = 0; i < kCount; ++i) {
        int n = Scattered(i);
        char line[64];
        snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", Numbered('v', n).c_str(), n);
        text += line;
    }
    // The same key again, in other letters: a value set twice keeps its first place and spelling
    // and takes its last data; a new one comes after all the others.
    text += "\n[HKEY_CURRENT_USER\\SOFTWARE\\many]\n\"V000007\"=\"seven\"\n\"added\"=dword:00000001\n\n";
    // Subkeys from the last to the first, one of them named twice.
    for (int i = kCount - 1; i >= 0; --i)
        text += "[HKEY_CURRENT_USER\\Software\\Many\\" + Numbered('k', i) + "]\n";
    text += "[HKEY_CURRENT_USER\\Software\\Many\\K000005\\Inner]\n\"x\"=dword:00000005\n";
    WriteFileBytes(registry.path() + "/HKEY_CURRENT_USER.reg", text);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Many", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD subkeys = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                  nullptr, nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(subkeys, DWORD(kCount));
    EXPECT_EQ(values, DWORD(kCount + 1));

    // Values enumerate in the order they were first listed.
    for (int i : {0, 1, 2, kCount / 2, kCount - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EnumValueName(key, DWORD(i)), Numbered('v', Scattered(i)));
    }
    EXPECT_EQ(EnumValueName(key, DWORD(kCount)), "added");
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, "Software\\Many", "v012345").bytes, Bytes("\x39\x30\0\0"));
    StoredValue seven = QueryValue(HKEY_CURRENT_USER, "Software\\Many", "v000007");
    EXPECT_EQ(seven.type, DWORD(REG_SZ));
    EXPECT_EQ(seven.bytes, Bytes("seven\0"));
    int firstSeven = 0;
    while (Scattered(firstSeven) != 7)
        ++firstSeven;
    EXPECT_EQ(EnumValueName(key, DWORD(firstSeven)), "v000007");

    // Subkeys enumerate in the order of their names, whatever order the text gave them.
    for (int i : {0, 1, 5, kCount / 3, kCount - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EnumKeyName(key, DWORD(i)), Numbered('k', i));
    }
    EXPECT_EQ(EnumKeyName(key, DWORD(kCount)), "<none>");
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, "Software\\Many\\k000005\\inner", "X").bytes, Bytes("\5\0\0\0"));
    RegCloseKey(key);

    // What was read is written back whole by the next change, and reads the same again.
    ASSERT_EQ(SetValue(HKEY_CURRENT_USER, "Software\\Many", "v000003", REG_DWORD, Bytes("\3\3\3\3")),
        ERROR_SUCCESS);
    std::string written = ReadFileBytes(registry.path() + "/HKEY_CURRENT_USER.reg");
    EXPECT_NE(written.find("\"v000003\"=dword:03030303\n"), std::string::npos);
    EXPECT_NE(written.find("\"v000007\"=\"seven\"\n"), std::string::npos);
    EXPECT_EQ(written.find("V000007"), std::string::npos);
    EXPECT_LT(written.find("[HKEY_CURRENT_USER\\Software\\Many\\k000000]"),
        written.find("[HKEY_CURRENT_USER\\Software\\Many\\k000001]"));
}

// A hive may be written by hand more compactly than the registry writes it: a string of bytes above
// 0x7E is written back as \x escapes, four characters a byte. One that would grow past the largest
// hive the registry writes refuses every change with ERROR_NOT_ENOUGH_QUOTA and stays as it is.
TEST(LargeHive, AChangeThatWouldWriteAHiveTooLargeFailsAndKeepsTheHive)
{
    ScopedRegistryDir registry;
    const std::string hive = registry.path() + "/HKEY_CURRENT_USER.reg";
    const std::string text
        = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"wide\"=\"" + std::string(17 << 20, '\xE9') + "\"\n\n";
    WriteFileBytes(hive, text);
    EXPECT_EQ(SetValue(HKEY_CURRENT_USER, "Software", "x", REG_DWORD, std::string(4, '\1')),
        ERROR_NOT_ENOUGH_QUOTA);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\New", &key), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, "Software", "wide").bytes.size(), size_t(17 << 20) + 1);
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, "Software", "x").status, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(ReadFileBytes(hive) == text);
    EXPECT_EQ(FolderEntries(registry.path()),
        (std::vector<std::string> {"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

} // namespace
