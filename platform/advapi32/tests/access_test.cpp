// Rights: what a handle was granted, and what a hive the user may not write still allows.
#include "registry_test_util.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

using namespace kodrin::test;

namespace {

// Checks registry access rights by making real calls and comparing status codes with tables. The
// first fixture seeds one value in a scoped registry directory, and its table test opens the key
// once per row with a different mask and hands the handle to one function that tries reading and
// writing calls on it. The second fixture adds a bool parameter, takes write permission from the
// hive file or from its directory with chmod, and expects reads to go on while writes are refused.
// Both compare the bytes of the hive file before and after, because a status code alone would not
// show that a refused call had changed something.
const char kKey[] = "Software\\Velmora\\Kodrin";

class RegistryAccess : public testing::Test {
protected:
    void SetUp() override
    {
        // Gives the query and the delete something to act on. A fatal failure here makes gtest
        // skip the test body.
        ASSERT_EQ(SetValue(HKEY_CURRENT_USER, kKey, "Comment", REG_SZ, Bytes("kept\0")), ERROR_SUCCESS);
    }

    std::string HivePath() const { return m_registry.path() + "/HKEY_CURRENT_USER.reg"; }

    // As a member it is constructed before SetUp runs, so the directory is in place for the first
    // write.
    ScopedRegistryDir m_registry;
};

// One status per call in TryEverything. The expected rows are filled by position, so reordering
// these fields changes what the table means.
struct Attempts {
    LONG setValue;
    LONG createSubkey;
    LONG deleteValue;
    LONG setDefault;
    LONG query;
    LONG enumerate;
};

// Runs the calls in a fixed order on one handle and records results without judging them. The
// delete comes before the query, so a handle granted both rights would report a missing value. No
// row in the table has both.
Attempts TryEverything(HKEY key)
{
    Attempts a;
    const BYTE data[] = {1, 2, 3, 4};
    a.setValue = RegSetValueExA(key, "New", 0, REG_BINARY, data, 4);
    HKEY sub = nullptr;
    // The KEY_READ asked for here concerns the new subkey; whether the call succeeds depends on
    // the rights of the parent handle.
    a.createSubkey
        = RegCreateKeyExA(key, "Sub", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &sub, nullptr);
    // Stays null when the create was refused, and then there is nothing to close.
    if (sub)
        RegCloseKey(sub);
    a.deleteValue = RegDeleteValueA(key, "Comment");
    // A null subkey means the key itself, so this writes its default value and needs the right to
    // set values.
    a.setDefault = RegSetValueA(key, nullptr, REG_SZ, "text", 0);
    DWORD size = 0;
    // With no data buffer the call only asks for the size, and that succeeds without
    // ERROR_MORE_DATA.
    a.query = RegQueryValueExA(key, "Comment", nullptr, nullptr, nullptr, &size);
    char name[16];
    a.enumerate = RegEnumKeyA(key, 0, name, sizeof name);
    return a;
}

TEST_F(RegistryAccess, AHandleDoesOnlyWhatItWasGranted)
{
    // ERROR_NO_MORE_ITEMS is the granted answer for enumeration: the handle may enumerate, but the
    // key has no subkeys.
    const LONG ok = ERROR_SUCCESS, denied = ERROR_ACCESS_DENIED, none = ERROR_NO_MORE_ITEMS;
    struct Case {
        const char* what;
        REGSAM sam;
        Attempts expected;
    };
    // KEY_WRITE contains the set and create rights, so its row is those two rows combined. In the
    // KEY_SET_VALUE row the delete succeeds and the later query still reports denied, not a
    // missing value, so the right is checked first.
    const Case cases[] = {
        {"KEY_READ", KEY_READ, {denied, denied, denied, denied, ok, none}},
        {"KEY_QUERY_VALUE", KEY_QUERY_VALUE, {denied, denied, denied, denied, ok, denied}},
        {"KEY_SET_VALUE", KEY_SET_VALUE, {ok, denied, ok, ok, denied, denied}},
        {"KEY_CREATE_SUB_KEY", KEY_CREATE_SUB_KEY, {denied, ok, denied, denied, denied, denied}},
        {"KEY_WRITE", KEY_WRITE, {ok, ok, ok, ok, denied, denied}},
        {"GENERIC_READ", GENERIC_READ, {denied, denied, denied, denied, ok, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the value that an earlier row such as KEY_SET_VALUE deleted.
        ASSERT_EQ(SetValue(HKEY_CURRENT_USER, kKey, "Comment", REG_SZ, Bytes("kept\0")), ERROR_SUCCESS);
        // Removes the subkey left by rows that may create one; otherwise the GENERIC_READ row
        // would find "Sub" and not the end of the list. The status is ignored because the subkey
        // is often absent.
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Velmora\\Kodrin\\Sub");
        // Taken after the two resets, so a difference can only come from the attempts.
        const std::string before = ReadFileBytes(HivePath());
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, c.sam, &key), ERROR_SUCCESS);
        Attempts got = TryEverything(key);
        RegCloseKey(key);
        EXPECT_EQ(got.setValue, c.expected.setValue);
        EXPECT_EQ(got.createSubkey, c.expected.createSubkey);
        EXPECT_EQ(got.deleteValue, c.expected.deleteValue);
        EXPECT_EQ(got.setDefault, c.expected.setDefault);
        EXPECT_EQ(got.query, c.expected.query);
        EXPECT_EQ(got.enumerate, c.expected.enumerate);
        // A handle that may not write leaves the hive as it was.
        if (!(c.sam & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY))) {
            EXPECT_EQ(ReadFileBytes(HivePath()), before);
        }
    }
}

TEST_F(RegistryAccess, ExistingKeysOpenThroughCreateWithTheRightsAsked)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                  &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    const BYTE data[] = {1};
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_BINARY, data, 1), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    // An existing key cannot be reopened as volatile. The variable still holds the closed handle
    // from above, so the null check that follows proves the failed call cleared it.
    EXPECT_EQ(RegCreateKeyExA(
                  HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_READ, nullptr, &key, nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key, nullptr);
}

// Each way the hive may be closed to writing: its file, or its directory.
void MakeReadOnly(const std::string& registry, const std::string& hive, bool directory)
{
    // 0500 still lets the directory be listed and entered, but no entry can be added, renamed or
    // removed. 0400 leaves the file readable only.
    ASSERT_EQ(chmod(directory ? registry.c_str() : hive.c_str(), directory ? 0500 : 0400), 0);
}

class ReadOnlyHive : public RegistryAccess, public testing::WithParamInterface<bool> { };

TEST_P(ReadOnlyHive, RefusesEveryWritingRightAtOpenAndStillOpensForReading)
{
    const bool directory = GetParam();
    // Has to be stored before the permissions change, since this write would be refused
    // afterwards.
    ASSERT_EQ(
        SetValue(HKEY_CURRENT_USER, kKey, "Colors", REG_BINARY, std::string(640, '\x11')), ERROR_SUCCESS);
    MakeReadOnly(m_registry.path(), HivePath(), directory);
    const std::string before = ReadFileBytes(HivePath());

    struct Case {
        const char* what;
        REGSAM sam;
        LONG status;
    };
    // A mask with any writing right is refused as a whole, even when it also asks for reading.
    // MAXIMUM_ALLOWED succeeds because it settles for what can be granted.
    const Case cases[] = {
        {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
        {"KEY_WRITE", KEY_WRITE, ERROR_ACCESS_DENIED},
        {"KEY_SET_VALUE", KEY_SET_VALUE, ERROR_ACCESS_DENIED},
        {"KEY_CREATE_SUB_KEY", KEY_CREATE_SUB_KEY, ERROR_ACCESS_DENIED},
        {"KEY_READ | KEY_WRITE", KEY_READ | KEY_WRITE, ERROR_ACCESS_DENIED},
        {"GENERIC_ALL", GENERIC_ALL, ERROR_ACCESS_DENIED},
        {"KEY_READ", KEY_READ, ERROR_SUCCESS},
        {"KEY_QUERY_VALUE", KEY_QUERY_VALUE, ERROR_SUCCESS},
        {"MAXIMUM_ALLOWED", MAXIMUM_ALLOWED, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A made-up non-null handle, so that null afterwards shows the failed open wrote to it.
        HKEY key = reinterpret_cast<HKEY>(0x1234);
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, c.sam, &key), c.status);
        if (c.status != ERROR_SUCCESS) {
            EXPECT_EQ(key, nullptr);
            // An existing key through create is refused the same way.
            EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, c.sam, nullptr, &key, nullptr),
                ERROR_ACCESS_DENIED);
            continue;
        }
        BYTE colors[640];
        DWORD size = sizeof colors;
        EXPECT_EQ(RegQueryValueExA(key, "Colors", nullptr, nullptr, colors, &size), ERROR_SUCCESS);
        // Checking the last byte shows that the value was copied to its end.
        EXPECT_EQ(colors[639], 0x11);
        // What was granted is read only.
        EXPECT_EQ(RegSetValueExA(key, "Colors", 0, REG_BINARY, colors, 4), ERROR_ACCESS_DENIED);
        RegCloseKey(key);
    }
    // The roots themselves cannot write either.
    const BYTE data[] = {1};
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_BINARY, data, 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kKey), ERROR_ACCESS_DENIED);
    HKEY created = nullptr;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\New", &created), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueA(HKEY_CURRENT_USER, "Software\\New", REG_SZ, "x", 0), ERROR_ACCESS_DENIED);
    // The 16-bit open asks for the most it may have, which here is reading.
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kKey, &opened), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(opened, "Colors", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 640u);
    RegCloseKey(opened);

    EXPECT_EQ(ReadFileBytes(HivePath()), before);
    // A hive that cannot be written is still a good one and must not be set aside as broken.
    EXPECT_EQ(FilesStartingWith(m_registry.path(), "HKEY_CURRENT_USER.reg.corrupt").size(), 0u);

    // Writable again, everything works again.
    ASSERT_EQ(chmod(directory ? m_registry.path().c_str() : HivePath().c_str(), directory ? 0700 : 0600), 0);
    // Uses the same process and the same root handle, so the earlier refusal must not have been
    // remembered.
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_BINARY, data, 1), ERROR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(FileOrDirectory, ReadOnlyHive, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) {
        return info.param ? "ReadOnlyDirectory" : "ReadOnlyFile";
    });

} // namespace
