// Keys: creating, opening, names, enumeration, deletion and handles.
#include "registry_test_util.h"

#include "kodrin_registry.h"
#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace kodrin::test;

namespace {

// GoogleTest builds a new fixture object for each test, so each one gets its own
// ScopedRegistryDir. The tests lean on that: they expect exact subkey lists and exact folder
// contents, which keys left by another test would upset.
class RegistryKeys : public testing::Test {
protected:
    ScopedRegistryDir m_registry;
};

// Fills in the arguments that the tests never vary and passes the status straight back, so callers
// can check failures as well. On success the caller owns the handle in key and has to close it.
LONG Create(
    HKEY parent, const char* path, HKEY* key, DWORD* disposition = nullptr, REGSAM sam = KEY_ALL_ACCESS)
{
    return RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, key, disposition);
}

// Opens the key for reading and closes it again, so asking never creates anything. Every failing
// status reads as false, which is why tests that care about the reason call RegOpenKeyExA
// themselves.
bool Exists(HKEY parent, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Returns the names in the order the registry enumerates them, and the tests compare that order
// too. A key that cannot be opened and a key without subkeys both give an empty list, so pair this
// with Exists where the difference matters.
std::vector<std::string> SubkeyNames(HKEY parent, const char* path)
{
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    char name[256];
    // The index grows until the first status other than success. The buffer holds 255 characters
    // and the NUL, which is the longest name these tests create.
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    RegCloseKey(key);
    return names;
}

// What registration code does to remove a key with everything below it.
LONG DeleteTree(HKEY parent, const char* name)
{
    // Works depth first, because RegDeleteKeyA refuses a key that still has subkeys. Each level of
    // recursion keeps its own handle and name buffer until everything below it is gone.
    HKEY key = nullptr;
    LONG status = RegOpenKeyExA(parent, name, 0, KEY_READ | KEY_WRITE, &key);
    if (status != ERROR_SUCCESS)
        return status;
    char sub[256];
    // The index stays 0 because each deletion moves the next subkey into first place. Counting up
    // would skip names: after deleting entry 0 of A, B, C, index 1 would be C.
    while (RegEnumKeyA(key, 0, sub, sizeof sub) == ERROR_SUCCESS) {
        status = DeleteTree(key, sub);
        // Without this break a subkey that cannot be deleted would stay at index 0 and the loop
        // would never end.
        if (status != ERROR_SUCCESS)
            break;
    }
    RegCloseKey(key);
    // With no subkeys, status is still the success of the open, so the key itself is deleted next.
    // If a subkey failed, its status is returned and this key is left in place.
    return status == ERROR_SUCCESS ? RegDeleteKeyA(parent, name) : status;
}

TEST_F(RegistryKeys, CreateMakesEveryMissingKeyAndReportsWhetherTheLastWasNew)
{
    struct Case {
        const char* path;
        DWORD disposition;
    };
    // The rows build on each other, so their order matters: the first creates the key that the
    // next four open again by the same path, another case, its parent, and one trailing backslash.
    // Only the last row adds something new.
    const Case cases[] = {
        {"Software\\Velmora\\Kodrin", REG_CREATED_NEW_KEY},
        {"Software\\Velmora\\Kodrin", REG_OPENED_EXISTING_KEY},
        {"SOFTWARE\\velmora\\KODRIN", REG_OPENED_EXISTING_KEY},
        {"Software\\Velmora", REG_OPENED_EXISTING_KEY},
        {"Software\\Velmora\\Kodrin\\", REG_OPENED_EXISTING_KEY},
        {"Software\\Velmora\\Other", REG_CREATED_NEW_KEY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HKEY key = nullptr;
        // Zero is neither of the two disposition values, so a call that forgot to write the result
        // would fail the comparison below.
        DWORD disposition = 0;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, c.path, &key, &disposition), ERROR_SUCCESS);
        EXPECT_NE(key, nullptr);
        EXPECT_EQ(disposition, c.disposition);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    // Only the last key of a path is reported in the disposition; this checks that the keys on the
    // way to it were made too.
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software"));
    EXPECT_EQ(
        SubkeyNames(HKEY_CURRENT_USER, "Software\\Velmora"), (std::vector<std::string> {"Kodrin", "Other"}));
}

TEST_F(RegistryKeys, CreateBelowAnOpenKeyAndWithAnEmptyPath)
{
    HKEY parent = nullptr;
    ASSERT_EQ(Create(HKEY_CLASSES_ROOT, "CLSID", &parent), ERROR_SUCCESS);
    HKEY child = nullptr;
    DWORD disposition = 0;
    // Both keys of the relative path are missing here, and the disposition speaks for the last
    // one.
    ASSERT_EQ(Create(parent, "{00000000-0000-0000-C000-000000000046}\\InprocServer32", &child, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // Looking from the root, in other letter case, shows that the relative path really landed
    // below CLSID.
    EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, "clsid\\{00000000-0000-0000-c000-000000000046}\\inprocserver32"));

    // An empty path opens the key itself, through a new handle.
    HKEY same = nullptr;
    ASSERT_EQ(Create(child, "", &same, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Two distinct handles to one key means two closes, unlike RegOpenKeyA and RegCreateKeyA,
    // which hand back the handle they were given for an empty path.
    EXPECT_NE(same, child);
    EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    // Each root is its own hive.
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "CLSID"));
}

TEST_F(RegistryKeys, OpenFailsOnAMissingKeyAndClearsTheResult)
{
    // Starts with a value that is not null, so the null found afterwards must have been written by
    // the failing call.
    HKEY key = reinterpret_cast<HKEY>(0x1234);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Missing", &key), ERROR_FILE_NOT_FOUND);
    // Opening does not create.
    EXPECT_TRUE(FolderEntries(m_registry.path()).empty());
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(RegistryKeys, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling)
{
    HKEY key = nullptr;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\MixedCase", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "SOFTWARE\\mixedcase", &key, &disposition), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // The lookup uses lower case, yet the name comes back as it was first created: the second
    // Create opened the key and did not rename it.
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, "software"), (std::vector<std::string> {"MixedCase"}));
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, ""), (std::vector<std::string> {"Software"}));

    // Letters of Windows-1252 fold as well: "été" and "ÉTÉ", "œuvre" and "ŒUVRE".
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "\xE9t\xE9\\\x9Cuvre", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // The pairs differ by different amounts: 0xE9 and 0xC9 by 0x20, but 0x9C and 0x8C by 0x10. A
    // fold that only cleared bit 0x20 would pass the first and miss the second.
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "\xC9T\xC9\\\x8CUVRE"));
    // Only letters fold: "÷" and "×" stay different keys.
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "\xF7", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // 0xF7 and 0xD7 are 0x20 apart just like a pair of letters, so a fold over the whole range
    // without an exception for them would wrongly join the two keys.
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "\xD7"));
}

TEST_F(RegistryKeys, SubkeysEnumerateInNameOrderWithoutRegardToCase)
{
    // Created out of order, so that the sorted list below cannot be mistaken for creation order.
    for (const char* name : {"gamma", "Alpha", "beta", "ALPHA2", "_under"}) {
        HKEY key = nullptr;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, (std::string("List\\") + name).c_str(), &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The order shows that names compare as upper case. The underscore, 0x5F, sorts after 'Z'
    // (0x5A) but before 'a' (0x61), so folding to lower case would put "_under" first. A plain
    // byte comparison would put "ALPHA2" before "Alpha".
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, "List"),
        (std::vector<std::string> {"Alpha", "ALPHA2", "beta", "gamma", "_under"}));

    HKEY list = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "List", 0, KEY_READ, &list), ERROR_SUCCESS);
    char name[16];
    // Goes in as the size of the buffer, 16, and comes back as the length of the name without its
    // NUL, 6 for "ALPHA2". It therefore has to be set again before each call.
    DWORD length = sizeof name;
    FILETIME written {};
    ASSERT_EQ(RegEnumKeyExA(list, 1, name, &length, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
    EXPECT_STREQ(name, "ALPHA2");
    EXPECT_EQ(length, 6u);
    EXPECT_NE(written.dwHighDateTime, 0u);
    // The name needs room for its NUL.
    length = 6;
    EXPECT_EQ(RegEnumKeyExA(list, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(RegEnumKeyA(list, 1, name, 6), ERROR_MORE_DATA);
    // Five subkeys occupy indexes 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(RegEnumKeyA(list, 5, name, sizeof name), ERROR_NO_MORE_ITEMS);

    // The count of values starts at 7 so that the 0 expected below proves it was written.
    DWORD subkeys = 0, maxSubkey = 0, values = 7;
    ASSERT_EQ(RegQueryInfoKeyA(list, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values,
                  nullptr, nullptr, nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 5u);
    // Counted without the NUL: "ALPHA2" and "_under" both have 6 characters. A caller sizing a
    // buffer from this has to add one.
    EXPECT_EQ(maxSubkey, 6u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(list);
}

TEST_F(RegistryKeys, SubKeyNamesListsEveryNameUpToTheLongestAndNothingOfAClosedKey)
{
    // 255 characters is the longest name accepted; BadPathsAreRefused shows that one more is
    // turned down.
    const std::string longest(255, 'k');
    for (const std::string& name : {std::string("b"), longest, std::string("A")}) {
        HKEY key = nullptr;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, ("Names\\" + name).c_str(), &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    HKEY names = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Names", 0, KEY_READ, &names), ERROR_SUCCESS);
    EXPECT_EQ(kodrin::RegSubKeyNames(names), (std::vector<std::string> {"A", "b", longest}));
    RegCloseKey(names);
    // The variable still holds the old handle value after the close. The helper answers with an
    // empty list, so its callers cannot tell a bad handle from a key without subkeys.
    EXPECT_TRUE(kodrin::RegSubKeyNames(names).empty());
}

TEST_F(RegistryKeys, BadPathsAreRefused)
{
    const std::string longest(255, 'k');
    struct Case {
        std::string path;
        LONG status;
    };
    // A single trailing backslash is allowed, but two leave an empty name between them and make
    // the path bad. Control characters spoil the name instead. The length limit counts for each
    // name, not for the path: 256 characters fail, while 255 below "Software" pass. Brackets,
    // quotes and the equals sign have a meaning in .reg text, so they must survive being written
    // and read back.
    const Case cases[] = {
        {"\\Software", ERROR_BAD_PATHNAME},
        {"Software\\\\Velmora", ERROR_BAD_PATHNAME},
        {"Software\\\\", ERROR_BAD_PATHNAME},
        {"Soft\nware", ERROR_INVALID_NAME},
        {"Tab\there", ERROR_INVALID_NAME},
        {longest + "k", ERROR_INVALID_PARAMETER},
        {"Software\\" + longest, ERROR_SUCCESS},
        {"Name with ]brackets[ and \"quotes\"=", ERROR_SUCCESS},
        {"caf\xE9\\\x9Cuvre \xFF", ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HKEY key = nullptr;
        EXPECT_EQ(Create(HKEY_CURRENT_USER, c.path.c_str(), &key), c.status);
        if (c.status == ERROR_SUCCESS) {
            RegCloseKey(key);
            // The hive written for it reads back in another process.
            EXPECT_EQ(RunInChild([&] { return Exists(HKEY_CURRENT_USER, c.path.c_str()) ? 0 : 1; }), 0);
        }
    }
    // The name with a line feed must be refused as a whole, not cut at the line feed and created
    // as "Soft".
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Soft"));
}

TEST_F(RegistryKeys, DeleteRefusesAKeyWithSubkeysAsWindowsNtDoes)
{
    HKEY key = nullptr;
    ASSERT_EQ(Create(HKEY_CLASSES_ROOT, "Kodrin.Test\\CLSID", &key), ERROR_SUCCESS);
    RegCloseKey(key);

    // The refusal must leave the subtree untouched, which the next line checks. After the subkey
    // has gone, the same call on the parent succeeds.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Kodrin.Test"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, "Kodrin.Test\\CLSID"));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "kodrin.test\\clsid"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Kodrin.Test\\CLSID"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Kodrin.Test"), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, "Kodrin.Test"));
    // Roots stay.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);
    // An empty path names the root itself and is denied, whereas a null path is an invalid
    // argument.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryKeys, ATreeGoesByDeletingTheFirstSubkeyUntilNoneIsLeft)
{
    // Covers siblings on one level, a branch two levels deeper, a leaf directly below the root of
    // the tree, and a neighbour that must survive.
    for (const char* path : {"Tree\\A\\A1", "Tree\\A\\A2\\Deep", "Tree\\B", "Tree\\C\\C1", "Keep\\Me"}) {
        HKEY key = nullptr;
        ASSERT_EQ(Create(HKEY_CLASSES_ROOT, path, &key), ERROR_SUCCESS);
        // Every leaf gets a default value, because values must not block a deletion; only subkeys
        // do. The size 2 counts the character and its NUL.
        ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    EXPECT_EQ(DeleteTree(HKEY_CLASSES_ROOT, "Tree"), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, "Tree"));
    EXPECT_EQ(SubkeyNames(HKEY_CLASSES_ROOT, ""), (std::vector<std::string> {"Keep"}));
    // The second run fails in the opening call of DeleteTree, and that status comes back
    // unchanged.
    EXPECT_EQ(DeleteTree(HKEY_CLASSES_ROOT, "Tree"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKeys, ATreeGoesInOneCallAndWithoutASubkeyTheKeyStaysEmptied)
{
    HKEY key = nullptr;
    for (const char* path : {"Software\\Tree\\A\\B\\C", "Software\\Tree\\D", "Software\\Sibling"}) {
        ASSERT_EQ(Create(HKEY_CURRENT_USER, path, &key), ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Tree", &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "top", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteTreeA(key, "A"), ERROR_SUCCESS);
    // Subkey A went with B and C below it, while its sibling D stayed.
    EXPECT_EQ(SubkeyNames(key, ""), (std::vector<std::string> {"D"}));
    EXPECT_EQ(RegDeleteTreeA(key, "A"), ERROR_FILE_NOT_FOUND);
    // A null subkey empties the key behind the handle, subkeys and values alike, but keeps the
    // key. The handle therefore still works in the queries that follow.
    EXPECT_EQ(RegDeleteTreeA(key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(key, ""), std::vector<std::string>());
    // Starts at 99 so that the 0 below can only come from the call. It also shows that the value
    // "top" went with the subkeys.
    DWORD values = 99;
    EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                  nullptr, nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(values, 0u);
    RegCloseKey(key);

    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software\\Tree"));
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software\\Sibling"));
    // When the path names the tree, its top key goes as well, in contrast to the null form above.
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "software\\TREE"), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software\\Tree"));
    EXPECT_EQ(RegDeleteTreeA(reinterpret_cast<HKEY>(uintptr_t(0x1234)), "Software"), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryKeys, AHandleToADeletedKeySaysSo)
{
    HKEY key = nullptr;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Doomed", &key), ERROR_SUCCESS);
    // Deleted by another process while the handle is open.
    ASSERT_EQ(
        RunInChild([] { return RegDeleteKeyA(HKEY_CURRENT_USER, "Doomed") == ERROR_SUCCESS ? 0 : 1; }), 0);
    DWORD size = 0;
    // The value "x" never existed, so the status has to come from the state of the key and not
    // from the search for the value.
    EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(
        RegSetValueExA(key, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4), ERROR_KEY_DELETED);
    HKEY sub = nullptr;
    // Creating a child must not bring the deleted parent back, which the Exists check below
    // confirms.
    EXPECT_EQ(Create(key, "Child", &sub), ERROR_KEY_DELETED);
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Doomed"));
    // A handle outlives its key and still has to be closed, which succeeds as usual.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryKeys, ClosedAndUnknownHandlesAreInvalidEverywhere)
{
    HKEY closed = nullptr;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software", &closed), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    int onStack = 0;
    // Covers a handle that was valid once, null, the address of an ordinary variable, a value just
    // past the four roots used in these tests, and all bits set. Each must be turned down with a
    // status, so a handle cannot simply be followed as a pointer.
    const HKEY handles[] = {closed, nullptr, reinterpret_cast<HKEY>(&onStack),
        reinterpret_cast<HKEY>(0x80000004), reinterpret_cast<HKEY>(~uintptr_t(0))};
    for (HKEY bad : handles) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(bad));
        HKEY out = nullptr;
        char name[32];
        DWORD size = sizeof name;
        DWORD data = 1;
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegFlushKey(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(Create(bad, "X", &out), ERROR_INVALID_HANDLE);
        // For an empty or null path this form normally returns the parent handle itself. The
        // handle has to be checked before that shortcut, or a bad one would be handed back with
        // success.
        EXPECT_EQ(RegCreateKeyA(bad, "", &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegOpenKeyExA(bad, "X", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegOpenKeyA(bad, nullptr, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKeyA(bad, "X"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExA(bad, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(
            RegSetValueExA(bad, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&data), 4), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueA(bad, "x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetValueA(bad, "x", REG_SZ, "v", 0), ERROR_INVALID_HANDLE);
        // RegQueryValueA takes its size as a LONG, not a DWORD, so it needs a variable of its own.
        LONG length = sizeof name;
        EXPECT_EQ(RegQueryValueA(bad, nullptr, name, &length), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyA(bad, 0, name, sizeof name), ERROR_INVALID_HANDLE);
        EXPECT_EQ(
            RegEnumValueA(bad, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryInfoKeyA(bad, nullptr, nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr),
            ERROR_INVALID_HANDLE);
    }
}

TEST_F(RegistryKeys, PredefinedRootsNeedNoOpeningOrClosing)
{
    // The sign-extended constant and the same 32 bits kept in a DWORD name the same root.
    HKEY widened = reinterpret_cast<HKEY>(uintptr_t(0x80000001u));
    HKEY key = nullptr;
    ASSERT_EQ(Create(widened, "Software\\Velmora", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software\\Velmora"));
    // Closing a root reports success but has no effect on it: the calls that follow still use it.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software"));
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
        // A null path opens the root itself and yields a handle that is closed like any other.
        ASSERT_EQ(RegOpenKeyExA(root, nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    // All four roots were opened, but a key was created in only one of them. Opening alone must
    // not leave a hive file behind.
    EXPECT_EQ(FolderEntries(m_registry.path()),
        (std::vector<std::string> {"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

TEST_F(RegistryKeys, AnOverriddenRootReachesTheOtherKeyUntilRestored)
{
    HKEY scratch = nullptr;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Scratch", &scratch), ERROR_SUCCESS);
    HKEY openedBefore = nullptr;
    // Created while HKEY_CLASSES_ROOT still means its own hive. Its name is the marker for which
    // of the two keys the root reaches later on.
    ASSERT_EQ(Create(HKEY_CLASSES_ROOT, "Kept", &openedBefore), ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, scratch), ERROR_SUCCESS);
    // The override holds the key: the handle that named it may go.
    EXPECT_EQ(RegCloseKey(scratch), ERROR_SUCCESS);

    HKEY key = nullptr;
    ASSERT_EQ(Create(HKEY_CLASSES_ROOT, "CLSID\\{1}", &key), ERROR_SUCCESS);
    // RegSetValueA creates the subkey it names and sets that subkey's default value, so
    // InprocServer32 needs no separate Create.
    EXPECT_EQ(RegSetValueA(key, "InprocServer32", REG_SZ, "/m.so", 0), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, "CLSID\\{1}\\InprocServer32"));
    // The override replaces the root's contents and does not merge them, so the key made earlier
    // is out of sight.
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, "Kept"));
    // A key opened before the override stays where it was.
    ASSERT_EQ(Create(openedBefore, "Below", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    RegCloseKey(openedBefore);
    // The other roots are themselves.
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software\\Scratch\\CLSID\\{1}\\InprocServer32"));

    // A null key ends the override and brings the root's own hive back.
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, "CLSID"));
    // "Below" was created during the override through the older handle, and it shows up here in
    // the root's own hive: a handle stays bound to its key, and only lookups from the root are
    // redirected.
    EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, "Kept\\Below"));
    EXPECT_EQ(DeleteTree(HKEY_CURRENT_USER, "Software\\Scratch"), ERROR_SUCCESS);
}

TEST_F(RegistryKeys, OnlyARootIsOverriddenAndOnlyByAnOpenKey)
{
    HKEY key = nullptr;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Scratch", &key), ERROR_SUCCESS);
    HKEY closed = nullptr;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Closed", &closed), ERROR_SUCCESS);
    RegCloseKey(closed);
    // The first argument has to be a predefined root; an ordinary open key is refused even though
    // its handle is valid.
    EXPECT_EQ(RegOverridePredefKey(key, key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, closed), ERROR_INVALID_HANDLE);
    // A predefined root is refused as the target, although most calls accept one wherever they
    // take an open key.
    EXPECT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, HKEY_CURRENT_USER), ERROR_INVALID_HANDLE);
    // Restoring a root that was never overridden changes nothing.
    EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr), ERROR_SUCCESS);
    HKEY root = nullptr;
    ASSERT_EQ(Create(HKEY_CLASSES_ROOT, "Here", &root), ERROR_SUCCESS);
    RegCloseKey(root);
    // Proves that the refused calls left no override behind: the key created in HKEY_CLASSES_ROOT
    // did not land below the scratch key.
    EXPECT_FALSE(Exists(key, "Here"));
    RegCloseKey(key);
}

TEST_F(RegistryKeys, TheSixteenBitFormsHandBackTheSameHandleForAnEmptyPath)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Old", &key), ERROR_SUCCESS);
    HKEY same = nullptr;
    EXPECT_EQ(RegOpenKeyA(key, "", &same), ERROR_SUCCESS);
    // This is the same handle and not a second one to the same key, so both variables share a
    // single close.
    EXPECT_EQ(same, key);
    EXPECT_EQ(RegCreateKeyA(key, nullptr, &same), ERROR_SUCCESS);
    EXPECT_EQ(same, key);
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "software\\old", &opened), ERROR_SUCCESS);
    // A path that is not empty gives a separate handle, even though it leads to the same key.
    EXPECT_NE(opened, key);
    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Closing key already ended this handle, as both variables hold one value.
    EXPECT_EQ(RegCloseKey(same), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryKeys, DefaultValuesOfSubkeysThroughTheSixteenBitForms)
{
    // The length argument is 0, yet the whole string is stored: the checks below find 11 bytes,
    // ten characters and the NUL.
    ASSERT_EQ(
        RegSetValueA(HKEY_CLASSES_ROOT, "Kodrin.DSAddIn.1\\CLSID", REG_SZ, "{7DB297F4}", 0), ERROR_SUCCESS);
    char text[64];
    LONG size = sizeof text;
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "kodrin.dsaddin.1\\clsid", text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "{7DB297F4}");
    EXPECT_EQ(size, 11);
    // The same value through the Ex form, with the NUL that the 16-bit form always stores.
    StoredValue stored = QueryValue(HKEY_CLASSES_ROOT, "Kodrin.DSAddIn.1\\CLSID", nullptr);
    EXPECT_EQ(stored.type, DWORD(REG_SZ));
    // The explicit length of 11 takes the literal's NUL into the expected string; without it the
    // comparison would stop at ten characters.
    EXPECT_EQ(stored.bytes, std::string("{7DB297F4}", 11));

    // A key whose default value was never set reads as the empty string.
    size = sizeof text;
    // This key exists only because it lies on the path to CLSID. The size of 1 is the NUL of the
    // empty string.
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "Kodrin.DSAddIn.1", text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(size, 1);
    // Too small for 11 bytes, so the call fails but reports the size it needs. Without a buffer,
    // the same question succeeds even with a size of 0.
    size = 4;
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "Kodrin.DSAddIn.1\\CLSID", text, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 11);
    size = 0;
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "Kodrin.DSAddIn.1\\CLSID", nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "Missing", text, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "Other", REG_BINARY, "x", 1), ERROR_INVALID_PARAMETER);
    // The wrong type has to be noticed before the key is created, or a refused call would leave
    // "Other" behind.
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, "Other"));
}

TEST_F(RegistryKeys, HandlesAreSafeToShareBetweenThreads)
{
    HKEY shared = nullptr;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Threads", &shared), ERROR_SUCCESS);
    // The threads only count what went wrong, and the test checks the total once all of them have
    // been joined.
    std::atomic<int> unexpected {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Takes t by value, since the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Thread and step make each name and number unique, for example "t2_7" with 2007,
                // so no thread overwrites another's value and each can expect exactly its own data
                // back.
                std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
                DWORD data = static_cast<DWORD>(t * 1000 + i);
                if (RegSetValueExA(shared, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&data), 4))
                    ++unexpected;
                HKEY own = nullptr;
                // Reads through a handle of its own, so a value written through the shared handle
                // must be visible through another one at once.
                if (RegOpenKeyExA(HKEY_CURRENT_USER, "Threads", 0, KEY_READ, &own) != ERROR_SUCCESS) {
                    ++unexpected;
                    continue;
                }
                DWORD back = 0, size = 4;
                if (RegQueryValueExA(
                        own, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&back), &size)
                    || back != data)
                    ++unexpected;
                RegCloseKey(own);
            }
        });
    }
    // One more thread closes a handle that others are racing to use.
    HKEY victim = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Threads", 0, KEY_READ, &victim), ERROR_SUCCESS);
    std::atomic<bool> closed {false};
    std::thread user([&] {
        DWORD size = 0;
        while (!closed) {
            LONG status = RegQueryInfoKeyA(victim, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                &size, nullptr, nullptr, nullptr, nullptr);
            // While the close is racing, a query may come before or after it, so both statuses are
            // right. Anything else counts as an error.
            if (status != ERROR_SUCCESS && status != ERROR_INVALID_HANDLE)
                ++unexpected;
        }
        // The flag is set after the close has returned, so from here on only the invalid status is
        // right. The workers keep opening handles meanwhile, so this also relies on a closed value
        // not being given out again straight away.
        if (RegQueryInfoKeyA(victim, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &size, nullptr,
                nullptr, nullptr, nullptr)
            != ERROR_INVALID_HANDLE)
            ++unexpected;
    });
    EXPECT_EQ(RegCloseKey(victim), ERROR_SUCCESS);
    closed = true;
    for (std::thread& thread : threads)
        thread.join();
    user.join();
    EXPECT_EQ(unexpected.load(), 0);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(shared, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                  nullptr, nullptr, nullptr),
        ERROR_SUCCESS);
    // Four threads with 25 names each; a lower count would mean that concurrent writes lost
    // values.
    EXPECT_EQ(values, 100u);
    RegCloseKey(shared);
}

} // namespace
