// Bitmaps, icons and raw resources read from files.
#include "rc_test_support.h"

namespace rc::test {
namespace {

// A 2 x 2, 24-bit bitmap file: file header, info header and two padded rows.
std::string BitmapFile(uint32_t sizeField = 0, const char* magic = "BM")
{
    Bytes info;
    info.u32(40).u32(2).u32(2).u16(1).u16(24).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
    info.raw(std::string("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0a\x0b\x0c\0\0", 16));
    Bytes file;
    file.raw(magic)
        .u32(sizeField ? sizeField : 14 + static_cast<uint32_t>(info.data.size()))
        .u32(0)
        .u32(14 + 40);
    file.data.insert(file.data.end(), info.data.begin(), info.data.end());
    return std::string(file.data.begin(), file.data.end());
}

// A DIB as an icon image holds it; `tag` makes the images tell apart.
std::string IconDib(int size, uint16_t bitCount, uint8_t tag)
{
    Bytes b;
    b.u32(40).u32(size).u32(2 * size).u16(1).u16(bitCount).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    for (int i = 0; i < 8; ++i)
        b.u8(tag);
    return std::string(b.data.begin(), b.data.end());
}

struct IconEntry {
    uint8_t width;
    uint16_t planes, bitCount; // as the directory states them
    std::string dib;
};

std::string IconFile(const std::vector<IconEntry>& entries)
{
    Bytes b;
    b.u16(0).u16(1).u16(static_cast<uint16_t>(entries.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (const IconEntry& e : entries) {
        b.u8(e.width).u8(e.width).u8(0).u8(0).u16(e.planes).u16(e.bitCount);
        b.u32(static_cast<uint32_t>(e.dib.size())).u32(offset);
        offset += static_cast<uint32_t>(e.dib.size());
    }
    for (const IconEntry& e : entries)
        b.raw(e.dib);
    return std::string(b.data.begin(), b.data.end());
}

std::vector<uint8_t> ToBytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(BitmapResource, HoldsTheFileAfterItsFileHeader)
{
    std::string file = BitmapFile();
    MemoryFiles files;
    files.add("res/logo.bmp", file);
    CompileResult result
        = Compile("144 BITMAP DISCARDABLE \"res\\\\logo.bmp\"\nCPPHU BITMAP \"res/logo.bmp\"\n", files);
    EXPECT_EQ(DataOf(result, 2, 144), ToBytes(file.substr(14)));
    const Resource* named = Find(result, ResourceId::Number(2), ResourceId::Named("CPPHU"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->data, ToBytes(file.substr(14)));
    EXPECT_EQ(result.dependencies, (std::vector<std::string> {"test.rc", "res/logo.bmp"}));
}

TEST(BitmapResource, FilesAreFoundBesideTheScriptThenInIncludeDirectories)
{
    MemoryFiles files;
    files.add("proj/res/a.bmp", BitmapFile()).add("shared/b.bmp", BitmapFile());
    files.add("proj/main.rc", "1 BITMAP \"res\\\\a.bmp\"\n2 BITMAP \"b.bmp\"\n");
    CompileOptions options;
    options.includeDirs = {"shared"};
    CompileResult result = CompileScript(files, "proj/main.rc", options);
    EXPECT_EQ(
        result.dependencies, (std::vector<std::string> {"proj/main.rc", "proj/res/a.bmp", "shared/b.bmp"}));
}

TEST(BitmapResource, BadFilesAreRefused)
{
    struct Case {
        std::string bytes;
        const char* message;
    };
    std::string good = BitmapFile();
    const Case cases[] = {
        {BitmapFile(0, "MB"), "is not a bitmap file"},
        {BitmapFile(999), "says it is 999 bytes long but has 70"},
        {good.substr(0, 20), "is not a bitmap file"},
        {good.substr(0, 14) + std::string("\xff\0\0\0", 4) + good.substr(18),
            "bitmap header that does not fit"},
    };
    for (const Case& c : cases) {
        MemoryFiles files;
        files.add("x.bmp", c.bytes);
        std::string error = ErrorOf("\n1 BITMAP \"x.bmp\"\n", files);
        EXPECT_NE(error.find("test.rc:2: error: 'x.bmp' "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(IconResource, OneIconPerImageAndAGroupDirectory)
{
    std::string small = IconDib(16, 4, 0xAA), large = IconDib(32, 8, 0xBB), other = IconDib(16, 8, 0xCC);
    MemoryFiles files;
    // The first entry leaves planes and bit count 0, as many icon writers do.
    files.add("k.ico", IconFile({{16, 0, 0, small}, {32, 1, 8, large}}));
    files.add("m.ico", IconFile({{16, 1, 8, other}}));
    CompileResult result = Compile("132 ICON \"k.ico\"\nIDI_MAIL ICON DISCARDABLE \"m.ico\"\n", files);

    EXPECT_EQ(DataOf(result, 3, 1), ToBytes(small));
    EXPECT_EQ(DataOf(result, 3, 2), ToBytes(large));
    EXPECT_EQ(DataOf(result, 3, 3), ToBytes(other));
    Bytes group;
    group.u16(0).u16(1).u16(2);
    group.u8(16).u8(16).u8(0).u8(0).u16(1).u16(4).u32(static_cast<uint32_t>(small.size())).u16(1);
    group.u8(32).u8(32).u8(0).u8(0).u16(1).u16(8).u32(static_cast<uint32_t>(large.size())).u16(2);
    EXPECT_EQ(DataOf(result, 14, 132), group.data);
    const Resource* mail = Find(result, ResourceId::Number(14), ResourceId::Named("IDI_MAIL"));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(ReadU16(mail->data, 4), 1);
    EXPECT_EQ(ReadU16(mail->data, 6 + 12), 3) << "the next free icon id";
}

// The one image of an icon file, named by a second directory entry as well.
std::string SharedImage(const std::string& iconFile)
{
    std::string entry = iconFile.substr(6, 16);
    uint32_t offset = 6 + 2 * 16;
    std::string fields(reinterpret_cast<const char*>(&offset), 4);
    entry.replace(12, 4, fields);
    return std::string("\0\0\1\0\2\0", 6) + entry + entry + iconFile.substr(6 + 16);
}

TEST(IconResource, ImagesOutsideTheFileAreRefused)
{
    std::string file = IconFile({{16, 1, 4, IconDib(16, 4, 1)}});
    const std::pair<std::string, const char*> cases[] = {
        {file.substr(0, file.size() - 1), "has image 1 outside the file"},
        {file.substr(0, 10), "is cut short in its directory"},
        {std::string("\0\0\2\0\1\0", 6) + file.substr(6), "is not an icon file"},
        {std::string("\0\0\1\0\0\0", 6), "holds no images"},
        {SharedImage(file), "has images that overlap"},
    };
    for (const auto& [bytes, message] : cases) {
        MemoryFiles files;
        files.add("k.ico", bytes);
        std::string error = ErrorOf("1 ICON \"k.ico\"", files);
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(RawResource, FilesAndInlineData)
{
    std::string tlb("MSFT\0\1\2\3", 8);
    MemoryFiles files;
    files.add("Kodrin.tlb", tlb);
    CompileResult result = Compile(R"(
1 TYPELIB "Kodrin.tlb"
2 RCDATA BEGIN 1, 2L, "ab", L"c", 0x10003 END
3 MyType { 7 }
)",
        files);
    const Resource* typelib = Find(result, ResourceId::Named("TYPELIB"), ResourceId::Number(1));
    ASSERT_NE(typelib, nullptr);
    EXPECT_EQ(typelib->data, ToBytes(tlb));
    Bytes inlineData;
    inlineData.u16(1).u32(2).raw("ab").u16('c').u16(3);
    EXPECT_EQ(DataOf(result, 10, 2), inlineData.data);
    const Resource* user = Find(result, ResourceId::Named("MYTYPE"), ResourceId::Number(3));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->data, (std::vector<uint8_t> {7, 0}));
}

} // namespace
} // namespace rc::test
