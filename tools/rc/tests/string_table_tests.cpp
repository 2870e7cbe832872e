// String tables: blocks of sixteen counted UTF-16 strings, one resource per block and language.
#include "rc_test_support.h"

namespace rc::test {
namespace {

// A block as Windows holds it: sixteen strings, each its length and its characters.
std::vector<uint8_t> Block(const std::map<int, std::u16string>& strings)
{
    Bytes b;
    for (int i = 0; i < 16; ++i) {
        auto found = strings.find(i);
        std::u16string s = found == strings.end() ? u"" : found->second;
        b.u16(static_cast<uint16_t>(s.size()));
        for (char16_t c : s)
            b.u16(c);
    }
    return b.data;
}

TEST(StringTable, IdsFallIntoBlocksOfSixteen)
{
    CompileResult result = Compile(R"(
#define IDS_BASE 16
STRINGTABLE DISCARDABLE
BEGIN
    1                   "one"
    IDS_BASE + 1,       "seventeen"
    IDS_BASE            "sixteen"
    31                  "last of block two"
END
STRINGTABLE
{
    32 "first of block three"
}
)");
    EXPECT_EQ(DataOf(result, 6, 1), Block({{1, u"one"}}));
    EXPECT_EQ(DataOf(result, 6, 2), Block({{0, u"sixteen"}, {1, u"seventeen"}, {15, u"last of block two"}}));
    EXPECT_EQ(DataOf(result, 6, 3), Block({{0, u"first of block three"}}));
    EXPECT_EQ(result.resources.size(), 3u);
}

TEST(StringTable, LanguagesKeepSeparateBlocks)
{
    CompileResult result = Compile(R"(
STRINGTABLE BEGIN 1 "one" END
LANGUAGE LANG_GERMAN, SUBLANG_GERMAN
STRINGTABLE BEGIN 1 "eins" END
STRINGTABLE LANGUAGE LANG_FRENCH, SUBLANG_FRENCH BEGIN 1 "un" END
STRINGTABLE BEGIN 2 "zwei" END
)");
    EXPECT_EQ(DataOf(result, 6, 1, 0x0409), Block({{1, u"one"}}));
    EXPECT_EQ(DataOf(result, 6, 1, 0x0407), Block({{1, u"eins"}, {2, u"zwei"}}));
    EXPECT_EQ(DataOf(result, 6, 1, 0x040C), Block({{1, u"un"}}));
}

TEST(StringTable, EscapesQuotesAndCodePage)
{
    struct Case {
        const char* literal;
        std::u16string text;
    };
    const Case cases[] = {
        {R"("say ""hi""")", u"say \"hi\""},
        {R"("a\"b")", u"a\"b"},
        {R"("tab\there\nline")", u"tab\there\nline"},
        {R"("back\\slash")", u"back\\slash"},
        {R"("nul\0end")", std::u16string(u"nul\0end", 7)},
        {R"("hex\x41\x7e")", u"hexA~"},
        {"\"caf\xe9 \x80 \x9f\"", u"caf\u00e9 \u20ac \u0178"},
        {R"(L"wide\x20AC")", u"wide\u20ac"},
        {R"("")", u""},
        {"\"\\nKodrinCommand dialog\\nDisplays a dialog box\\nKodrin Command\"",
            u"\nKodrinCommand dialog\nDisplays a dialog box\nKodrin Command"},
    };
    for (const Case& c : cases) {
        CompileResult result = Compile(std::string("STRINGTABLE BEGIN 3 ") + c.literal + " END");
        EXPECT_EQ(DataOf(result, 6, 1), Block({{3, c.text}})) << c.literal;
    }
}

TEST(StringTable, Utf8CodePageFromPragma)
{
    CompileResult result
        = Compile("#pragma code_page(65001)\nSTRINGTABLE BEGIN 0 \"\xc3\xa9\xe2\x82\xac\" END");
    EXPECT_EQ(DataOf(result, 6, 1), Block({{0, u"\u00e9\u20ac"}}));
}

} // namespace
} // namespace rc::test
