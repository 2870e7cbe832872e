// A file outlined in parts, side by side, and put back together in order: exactly the outline of the
// file read whole, wherever the parts begin and end.
#include "outline_parts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace std::string_literals;

namespace {

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

void ExpectSameInEveryCut(const std::string& text, size_t partSize)
{
    BuiltOutline whole = BuildWhole(g_defaultKeywordTable, text);
    BuiltOutline parts = BuildInParts(g_defaultKeywordTable, text, partSize);
    ASSERT_EQ(parts.total, whole.total) << "part size " << partSize;
    ASSERT_EQ(parts.program, whole.program) << "part size " << partSize;
    ASSERT_EQ(parts.entries.size(), whole.entries.size()) << "part size " << partSize;
    for (size_t i = 0; i < whole.entries.size(); ++i)
        ASSERT_EQ(parts.entries[i], whole.entries[i]) << "entry " << i << ", part size " << partSize;
}

struct Text {
    const char* name;
    std::string text;
};

void PrintTo(const Text& text, std::ostream* out)
{
    *out << text.name;
}

class OutlineParts : public testing::TestWithParam<Text> { };

// Every part size from one byte to more than the whole text: each line end, CR, comment marker and
// keyword falls on a part's first byte, last byte and the byte before it somewhere.
TEST_P(OutlineParts, EveryPartSizeGivesTheWholeOutline)
{
    const std::string& text = GetParam().text;
    for (size_t size = 1; size <= text.size() + 2; ++size)
        ExpectSameInEveryCut(text, size);
}

INSTANTIATE_TEST_SUITE_P(Texts, OutlineParts,
    testing::Values(Text {"empty", ""}, Text {"one_line_feed", "\n"}, Text {"line_feeds", "\n\n\n"},
        Text {"one_line_without_end", "void f(int a)"},
        Text {"block_comments_across_parts",
            "/* one\ntwo\nvoid g();\nthree */\nvoid f()\n{\n}\n/*\n\n*/\n#define A 1\n/* a */ x;\n"},
        Text {"block_opened_and_never_closed", "int a;\n/* open\nclass B\n\n"},
        Text {"crlf_line_ends", "void f()\r\n{\r\n}\r\n#include \"a.h\"\r\n\r\nclass C\r\n"},
        Text {"lone_cr_and_nul", "void f()\rint g();\r\n#define\0X\n\r\r\n"s},
        Text {"includes", "#include <a.h>\n#include \"b.h\"\n  #include <c>\n#include \"d\n"},
        Text {"comments_and_blanks", "  // a\n\t\n   \nx; // b\nBEGIN_MESSAGE_MAP(A, B)\n"},
        Text {"long_line_over_parts",
            "void " + std::string(300, 'x') + "()\n" + std::string(200, ';') + "\nclass D\n"}),
    [](const testing::TestParamInfo<Text>& info) { return std::string(info.param.name); });

// Random sources of the outline's own pieces, cut in sizes both smaller and larger than their lines.
TEST(OutlinePartsRandom, RandomSourcesGiveTheWholeOutlineInParts)
{
    const char* const pieces[] = {"#define ", "#include ", "\"a.h\"", "<b>", "class ", "struct ", "void f",
        "(", ")", ";", "{", "}", "//", "/*", "*/", " ", "\t", "x", "\r", "\n", "\n", "\r\n",
        "BEGIN_MESSAGE_MAP(", "case ", "public:", "/", "*"};
    std::mt19937 random(20261222);
    for (int trial = 0; trial < 300; ++trial) {
        std::string text;
        int count = static_cast<int>(random() % 400);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
        for (size_t size : {1, 2, 3, 5, 8, 13, 40, 100, 1000})
            ExpectSameInEveryCut(text, size);
    }
}

// Texts larger than the build's read buffer, with lines longer than it and than a part.
TEST(OutlinePartsLarge, PartsLargerThanTheReadBufferAndLinesLongerThanAPart)
{
    std::string source
        = Repeat("/* head\n * of the file\n */\n#include \"stdafx.h\"\r\n\nvoid CA::F(int a)\n{\n"
                 "    g(a); // call\n}\n\nclass CB : public CA\n{\n};\n#define N 10\n",
            6000);
    source += "void " + std::string(100000, 'y') + "(int)\n/* still " + std::string(70000, '*')
        + " */\nvoid z()\n";
    source += Repeat("int a;\n", 10000);
    for (size_t size : {4096, 32767, 32768, 65536, 100000, 300000})
        ExpectSameInEveryCut(source, size);
}

} // namespace
