// Values: Windows' size rules, and bytes that come back exactly, in this process and in others.
#include "registry_test_util.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kodrin::test;

namespace {

const char kKey[] = "Software\\Velmora\\Kodrin";

// Holds one key open for the whole test. m_registry is constructed before SetUp and destroyed
// after TearDown, so the key is created and closed while that object is alive. Tests use m_key for
// direct API calls and kKey when a helper or a child process opens the key for itself.
class RegistryValues : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &m_key, nullptr),
            ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(m_key); }

    std::string Hive() const { return ReadFileBytes(m_registry.path() + "/HKEY_CURRENT_USER.reg"); }

    ScopedRegistryDir m_registry;
    HKEY m_key = nullptr;
};

// A pattern in which any 256 bytes starting at a multiple of 256 hold all byte values, since 7 is
// odd. The i / 256 term shifts each such block by one, so a block copied to the wrong place shows:
// byte 0 is 0, byte 1 is 7, and byte 256 is (1792 + 1) % 256 = 1.
std::string AllByteValues(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) % 256);
    return bytes;
}

// The data is a std::string because it may hold embedded NULs or lack a final one; its size is the
// value's exact size.
struct Stored {
    const char* name;
    DWORD type;
    std::string bytes;
};

// Every kind of value the add-in and the tools keep, and the awkward ones around them.
std::vector<Stored> AwkwardValues()
{
    return {
        {"Colors", REG_BINARY, AllByteValues(640)},
        {"Comment", REG_SZ, Bytes("////\r\n// Function name\r\n\r\n\0")},
        {"NoNul", REG_SZ, "stored without its NUL"},
        {"InnerNul", REG_SZ, Bytes("before\0after\0")},
        {"Empty", REG_SZ, std::string(1, '\0')},
        {"NothingAtAll", REG_SZ, ""},
        {"Escapes", REG_SZ, Bytes("quote\" backslash\\ tab\t bell\x07 high\xE9\xFF del\x7F\0")},
        {"Count", REG_DWORD, Bytes("\x0a\x00\x00\x00")},
        {"ShortDword", REG_DWORD, Bytes("\x01\x02\x03")},
        {"Expand", REG_EXPAND_SZ, Bytes("%HOME%\\bin\0")},
        {"Multi", REG_MULTI_SZ, Bytes("one\0two\0\0")},
        {"None", REG_NONE, ""},
        {"Wide type", 0x12345678, "x"},
        {"", REG_SZ, Bytes("default\0")},
        {"name \"with\" \\ and = and \xE9", REG_BINARY, Bytes("\0")},
        {"Big", REG_BINARY, AllByteValues(5000)},
    };
}

TEST_F(RegistryValues, QueryFollowsWindowsSizeRules)
{
    // Six letters and the NUL, so the stored size is 7.
    const std::string text("Kodrin\0", 7);
    ASSERT_EQ(RegSetValueExA(m_key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), 7),
        ERROR_SUCCESS);
    // One call of RegQueryValueExA: which pointers are passed, the size going in, and what must
    // come out. sizeAfter is compared when a size pointer was passed.
    struct Case {
        const char* what;
        bool withData;
        bool withSize;
        DWORD size;
        LONG status;
        DWORD sizeAfter;
        bool copied;
    };
    const Case cases[] = {
        {"size only", false, true, 0, ERROR_SUCCESS, 7, false},
        {"size only ignores what size held", false, true, 3, ERROR_SUCCESS, 7, false},
        {"exact buffer", true, true, 7, ERROR_SUCCESS, 7, true},
        {"large buffer", true, true, 64, ERROR_SUCCESS, 7, true},
        {"one byte short", true, true, 6, ERROR_MORE_DATA, 7, false},
        {"empty buffer", true, true, 0, ERROR_MORE_DATA, 7, false},
        {"neither", false, false, 0, ERROR_SUCCESS, 0, false},
        {"data without a size", true, false, 0, ERROR_INVALID_PARAMETER, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char buffer[64];
        // The filler shows which bytes the call wrote.
        memset(buffer, '#', sizeof buffer);
        // A value that is not REG_SZ, so the check below fails if the call leaves the type
        // unwritten.
        DWORD type = 99;
        DWORD size = c.size;
        // Set as "Name" and queried as "name": the lookup has to ignore case as well.
        LONG status = RegQueryValueExA(m_key, "name", nullptr, &type,
            c.withData ? reinterpret_cast<BYTE*>(buffer) : nullptr, c.withSize ? &size : nullptr);
        EXPECT_EQ(status, c.status);
        if (c.withSize) {
            EXPECT_EQ(size, c.sizeAfter);
        }
        // The type is reported even when the data did not fit.
        if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
            EXPECT_EQ(type, DWORD(REG_SZ));
        }
        if (c.copied) {
            // Seven bytes of value and then an untouched filler byte: nothing is written past the
            // value, even with the 64-byte buffer.
            EXPECT_EQ(std::string(buffer, 8), Bytes("Kodrin\0#"));
        } else if (c.withData) {
            EXPECT_EQ(buffer[0], '#');
        }
    }
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(m_key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExA(m_key, "Name", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryValues, ALargerValueDoesNotFitAFixedBuffer)
{
    // A 641-byte value does not go into 640 bytes: the buffer is left alone.
    const std::string bytes = AllByteValues(641);
    ASSERT_EQ(
        RegSetValueExA(m_key, "Colors", 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()), 641),
        ERROR_SUCCESS);
    std::vector<BYTE> table(640, 0xAA);
    DWORD size = 640;
    EXPECT_EQ(RegQueryValueExA(m_key, "Colors", nullptr, nullptr, table.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 641u);
    EXPECT_EQ(table[0], 0xAA);
    // A shorter one fills only its own bytes.
    ASSERT_EQ(RegSetValueExA(
                  m_key, "WindowPos", 0, REG_BINARY, reinterpret_cast<const BYTE*>("\1\0\0\0\2\0\0\0"), 8),
        ERROR_SUCCESS);
    // Sixteen bytes for an eight-byte value. The stored bytes are two little-endian LONGs, 1 and
    // 2, and rect[2] keeps the zero it was given here.
    LONG rect[4] = {0, 0, 0, 0};
    size = sizeof rect;
    ASSERT_EQ(RegQueryValueExA(m_key, "WindowPos", nullptr, nullptr, reinterpret_cast<BYTE*>(rect), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(rect[0], 1);
    EXPECT_EQ(rect[1], 2);
    EXPECT_EQ(rect[2], 0);
}

TEST_F(RegistryValues, BytesComeBackExactlyInAnotherProcess)
{
    const std::vector<Stored> values = AwkwardValues();
    // A failed expectation in a forked child would be recorded in the child's memory and lost, so
    // the child answers with an exit code.
    int written = RunInChild([&] {
        for (const Stored& v : values) {
            if (SetValue(HKEY_CURRENT_USER, kKey, v.name, v.type, v.bytes) != ERROR_SUCCESS)
                return 1;
        }
        return 0;
    });
    ASSERT_EQ(written, 0);
    for (const Stored& v : values) {
        SCOPED_TRACE(v.name);
        StoredValue back = QueryValue(HKEY_CURRENT_USER, kKey, v.name);
        ASSERT_EQ(back.status, ERROR_SUCCESS);
        EXPECT_EQ(back.type, v.type);
        EXPECT_EQ(back.bytes, v.bytes);
    }
    // And again in a third process that never saw them set.
    int read = RunInChild([&] {
        for (const Stored& v : values) {
            StoredValue back = QueryValue(HKEY_CURRENT_USER, kKey, v.name);
            if (back.status != ERROR_SUCCESS || back.type != v.type || back.bytes != v.bytes)
                return 1;
        }
        return 0;
    });
    EXPECT_EQ(read, 0);
}

TEST_F(RegistryValues, EachValueIsWrittenInTheFormItsBytesAllow)
{
    // All values go into one key, so the file below has a single section with a line or a wrapped
    // group of lines for each.
    for (const Stored& v : AwkwardValues())
        ASSERT_EQ(SetValue(HKEY_CURRENT_USER, kKey, v.name, v.type, v.bytes), ERROR_SUCCESS) << v.name;
    const std::string hive = Hive();
    // The leading newline ties a match to the start of a line. A string is quoted when its one NUL
    // is at the end, and that NUL is not shown; with no NUL, or one inside, it becomes hex(1). A
    // REG_DWORD of three bytes becomes hex(4), and the unnamed value is written as @. The first
    // Colors line is 13 characters of name and prefix, 21 bytes at three characters each, and the
    // backslash: 77 in all.
    const char* lines[] = {
        "[HKEY_CURRENT_USER\\Software\\Velmora\\Kodrin]\n",
        "\n\"Comment\"=\"////\\x0d\\x0a// Function name\\x0d\\x0a\\x0d\\x0a\"\n",
        "\n\"NoNul\"=hex(1):73,74,6f,72,65,64,20,",
        "\n\"InnerNul\"=hex(1):62,65,66,6f,72,65,00,61,66,74,65,72,00\n",
        "\n\"Empty\"=\"\"\n",
        "\n\"NothingAtAll\"=hex(1):\n",
        "\n\"Escapes\"=\"quote\\\" backslash\\\\ tab\\x09 bell\\x07 high\\xe9\\xff del\\x7f\"\n",
        "\n\"Count\"=dword:0000000a\n",
        "\n\"ShortDword\"=hex(4):01,02,03\n",
        "\n\"Multi\"=hex(7):6f,6e,65,00,74,77,6f,00,00\n",
        "\n\"None\"=hex(0):\n",
        "\n\"Wide type\"=hex(12345678):78\n",
        "\n@=\"default\"\n",
        "\n\"name \\\"with\\\" \\\\ and = and \\xe9\"=hex:00\n",
        "\n\"Colors\"=hex:00,07,0e,15,1c,23,2a,31,38,3f,46,4d,54,5b,62,69,70,77,7e,85,8c,\\\n  93,9a,",
    };
    for (const char* line : lines)
        EXPECT_NE(hive.find(line), std::string::npos) << line << "\nin\n" << hive;
    EXPECT_EQ(hive.compare(0, 10, "REGEDIT4\n\n"), 0);
    // Wrapped lines stay within regedit's width.
    size_t start = 0;
    while (start < hive.size()) {
        size_t end = hive.find('\n', start);
        EXPECT_LE(end - start, 80u);
        start = end + 1;
    }
}

TEST_F(RegistryValues, AReaderSeesWhatAnotherProcessChangedSinceItLastLooked)
{
    ASSERT_EQ(SetValue(HKEY_CURRENT_USER, kKey, "Revision", REG_SZ, Bytes("old\0")), ERROR_SUCCESS);
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, kKey, "Revision").bytes, Bytes("old\0"));
    // Same length, so only the file's identity tells the two apart.
    ASSERT_EQ(
        RunInChild([] { return SetValue(HKEY_CURRENT_USER, kKey, "Revision", REG_SZ, Bytes("new\0")); }), 0);
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, kKey, "Revision").bytes, Bytes("new\0"));
    // The value lives in the subkey, so deleting it from the root itself must find nothing.
    ASSERT_EQ(RunInChild([] {
        return RegDeleteValueA(HKEY_CURRENT_USER, "Revision") == ERROR_FILE_NOT_FOUND ? 0 : 1;
    }),
        0);
    ASSERT_EQ(RunInChild([] {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return 1;
        // Deleted in another spelling than it was set. The exit codes tell a key that did not open
        // (1) from a failed deletion (2).
        LONG status = RegDeleteValueA(key, "revision");
        RegCloseKey(key);
        return status == ERROR_SUCCESS ? 0 : 2;
    }),
        0);
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, kKey, "Revision").status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, ValueNamesMatchWithoutRegardToCase)
{
    ASSERT_EQ(SetValue(HKEY_CURRENT_USER, kKey, "WindowPos", REG_BINARY, "abcd"), ERROR_SUCCESS);
    // Replaces the data of the first value instead of adding a second; the enumeration below shows
    // that the first spelling stays.
    ASSERT_EQ(SetValue(HKEY_CURRENT_USER, kKey, "WINDOWPOS", REG_BINARY, "efgh"), ERROR_SUCCESS);
    StoredValue back = QueryValue(HKEY_CURRENT_USER, kKey, "windowpos");
    EXPECT_EQ(back.bytes, "efgh");
    char name[16];
    DWORD length = sizeof name;
    ASSERT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "WindowPos");
    // The call overwrote length with the name's length, so it is reset before the next one.
    length = sizeof name;
    EXPECT_EQ(
        RegEnumValueA(m_key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryValues, ValuesEnumerateInTheOrderTheyWereMade)
{
    // The name doubles as the data, converted without its NUL, so "WindowPos" stores nine bytes.
    for (const char* name : {"WindowPos", "Colors", "Revision", "Comment"})
        ASSERT_EQ(SetValue(HKEY_CURRENT_USER, kKey, name, REG_BINARY, name), ERROR_SUCCESS);
    // Setting an existing value again keeps its place.
    ASSERT_EQ(SetValue(HKEY_CURRENT_USER, kKey, "Colors", REG_BINARY, "again"), ERROR_SUCCESS);
    std::vector<std::string> order;
    char name[16];
    BYTE data[16];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof name, size = sizeof data, type = 0;
        LONG status = RegEnumValueA(m_key, i, name, &length, nullptr, &type, data, &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        // The returned length leaves out the terminating NUL.
        EXPECT_EQ(length, strlen(name));
        EXPECT_EQ(type, DWORD(REG_BINARY));
        order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string> {"WindowPos", "Colors", "Revision", "Comment"}));

    // Nine characters of "WindowPos" need ten bytes with the NUL, so a length of 9 is one short.
    DWORD length = 9, size = 2;
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = sizeof name;
    // Index 1 is Colors, now holding the five bytes of "again". Two bytes are too few, and size
    // comes back as the five needed.
    EXPECT_EQ(RegEnumValueA(m_key, 1, name, &length, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    length = sizeof name;
    size = 0;
    // With no data buffer a size of 0 is a question, not a short buffer, so the call succeeds.
    EXPECT_EQ(RegEnumValueA(m_key, 1, name, &length, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);

    DWORD values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(m_key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &maxName,
                  &maxData, nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(values, 4u);
    // The longest name is "WindowPos", counted without its NUL. Its data is also the longest: nine
    // bytes, against eight for "Revision".
    EXPECT_EQ(maxName, 9u);
    EXPECT_EQ(maxData, 9u);
}

TEST_F(RegistryValues, BadArgumentsToSetAndDelete)
{
    // Null data is refused when the length says there are bytes to read, and accepted with length
    // 0, which stores an empty value.
    EXPECT_EQ(RegSetValueExA(m_key, "x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    EXPECT_EQ(RegSetValueExA(m_key, "x", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    StoredValue empty = QueryValue(HKEY_CURRENT_USER, kKey, "x");
    EXPECT_EQ(empty.status, ERROR_SUCCESS);
    EXPECT_EQ(empty.bytes, "");
    // One character over the longest name accepted. Starting one character later, below, gives
    // 16383 characters, which must work.
    const std::string tooLong(16384, 'n');
    EXPECT_EQ(RegSetValueExA(m_key, tooLong.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>("a"), 1),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(
        RegSetValueExA(m_key, tooLong.c_str() + 1, 0, REG_BINARY, reinterpret_cast<const BYTE*>("a"), 1),
        ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(m_key, "x"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(m_key, "x"), ERROR_FILE_NOT_FOUND);
}

} // namespace
