// The version resource, walked as the tree Windows reads.
#include "rc_test_support.h"

namespace rc::test {
namespace {

struct VersionNode {
    size_t offset = 0;
    uint16_t length = 0;
    uint16_t valueLength = 0;
    uint16_t type = 0;
    std::u16string key;
    size_t valueOffset = 0;
    std::vector<VersionNode> children;
};

std::u16string TextAt(const std::vector<uint8_t>& d, size_t at)
{
    std::u16string s;
    for (; ReadU16(d, at) != 0; at += 2)
        s.push_back(ReadU16(d, at));
    return s;
}

// Reads a node as a reader of version resources does, checking the alignment rules on the way.
VersionNode Walk(const std::vector<uint8_t>& d, size_t at)
{
    VersionNode n;
    n.offset = at;
    EXPECT_EQ(at % 4, 0u) << "node at " << at;
    n.length = ReadU16(d, at);
    n.valueLength = ReadU16(d, at + 2);
    n.type = ReadU16(d, at + 4);
    n.key = TextAt(d, at + 6);
    size_t p = at + 6 + 2 * (n.key.size() + 1);
    p = (p + 3) & ~size_t(3);
    n.valueOffset = p;
    p += n.type == 1 ? 2 * n.valueLength : n.valueLength;
    size_t end = at + n.length;
    EXPECT_LE(end, d.size());
    for (;;) {
        p = (p + 3) & ~size_t(3);
        if (p >= end)
            break;
        n.children.push_back(Walk(d, p));
        p = n.children.back().offset + n.children.back().length;
        EXPECT_LE(p, end) << "child runs past its parent";
    }
    return n;
}

const char* kScript = R"(
VS_VERSION_INFO VERSIONINFO
 FILEVERSION 1,2,3,4
 PRODUCTVERSION 1,0,0,1
 FILEFLAGSMASK 0x3fL
#ifdef _DEBUG
 FILEFLAGS 0x1L
#else
 FILEFLAGS 0x0L
#endif
 FILEOS VOS__WINDOWS32
 FILETYPE VFT_DLL
 FILESUBTYPE 0x0L
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904B0"
        BEGIN
            VALUE "Comments", "Add In for Developer Studio\0"
            VALUE "FileVersion", "1, 0, 0, 1"
            VALUE "InternalName", "Kodrin"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x409, 1200
    END
END
)";

TEST(VersionInfo, FixedInfoAndTreeLayout)
{
    CompileResult result = Compile(kScript);
    std::vector<uint8_t> d = DataOf(result, 16, 1);
    VersionNode root = Walk(d, 0);
    EXPECT_EQ(root.length, d.size());
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    EXPECT_EQ(root.type, 0);
    ASSERT_EQ(root.valueLength, 52);
    ASSERT_EQ(root.valueOffset, 40u); // 6 + 32 for the key, padded to 40

    const uint32_t fixed[13]
        = {0xFEEF04BD, 0x00010000, 0x00010002, 0x00030004, 0x00010000, 0x00000001, 0x3F, 0, 4, 2, 0, 0, 0};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(ReadU32(d, root.valueOffset + 4 * i), fixed[i]) << "field " << i;

    ASSERT_EQ(root.children.size(), 2u);
    const VersionNode& stringInfo = root.children[0];
    EXPECT_EQ(stringInfo.key, u"StringFileInfo");
    EXPECT_EQ(stringInfo.type, 1);
    EXPECT_EQ(stringInfo.valueLength, 0);
    ASSERT_EQ(stringInfo.children.size(), 1u);
    const VersionNode& table = stringInfo.children[0];
    EXPECT_EQ(table.key, u"040904B0");
    ASSERT_EQ(table.children.size(), 3u);

    // Each string: wLength covers header, key, padding and the value with its NUL, no padding after.
    struct Expect {
        std::u16string key, value;
        uint16_t length;
    };
    const Expect strings[] = {
        {u"Comments", u"Add In for Developer Studio", 6 + 18 + 0 + 56},
        {u"FileVersion", u"1, 0, 0, 1", 6 + 24 + 2 + 22},
        {u"InternalName", u"Kodrin", 6 + 26 + 0 + 14},
    };
    for (size_t i = 0; i < 3; ++i) {
        const VersionNode& s = table.children[i];
        EXPECT_EQ(s.key, strings[i].key);
        EXPECT_EQ(s.type, 1);
        EXPECT_EQ(s.valueLength, strings[i].value.size() + 1) << "characters with the NUL";
        EXPECT_EQ(s.length, strings[i].length) << "length of " << i;
        EXPECT_EQ(TextAt(d, s.valueOffset), strings[i].value);
    }
    EXPECT_EQ(table.offset + table.length, table.children.back().offset + table.children.back().length);
    EXPECT_EQ(stringInfo.offset + stringInfo.length, table.offset + table.length);

    const VersionNode& varInfo = root.children[1];
    EXPECT_EQ(varInfo.key, u"VarFileInfo");
    EXPECT_EQ(varInfo.length, 6 + 24 + 2 + 36);
    ASSERT_EQ(varInfo.children.size(), 1u);
    const VersionNode& translation = varInfo.children[0];
    EXPECT_EQ(translation.key, u"Translation");
    EXPECT_EQ(translation.type, 0);
    EXPECT_EQ(translation.valueLength, 4);
    EXPECT_EQ(translation.length, 36);
    EXPECT_EQ(ReadU16(d, translation.valueOffset), 0x0409);
    EXPECT_EQ(ReadU16(d, translation.valueOffset + 2), 1200);
    EXPECT_EQ(varInfo.offset + varInfo.length, d.size());
}

TEST(VersionInfo, BinaryValuesAreWordsOrLongs)
{
    CompileResult result = Compile(R"(1 VERSIONINFO
BEGIN
    VALUE "Mixed", 1, 2L, 0x30004
END)");
    std::vector<uint8_t> d = DataOf(result, 16, 1);
    VersionNode value = Walk(d, 0).children.at(0);
    EXPECT_EQ(value.type, 0);
    ASSERT_EQ(value.valueLength, 2 + 4 + 2); // the last one loses its high word, as a 16-bit item
    EXPECT_EQ(ReadU16(d, value.valueOffset), 1);
    EXPECT_EQ(ReadU32(d, value.valueOffset + 2), 2u);
    EXPECT_EQ(ReadU16(d, value.valueOffset + 6), 4);
}

} // namespace
} // namespace rc::test
