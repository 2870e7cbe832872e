// Laying out a line: tab stops both ways, words, and the tints of C and C++.
#include "studio/app/TextLayout.h"

#include <gtest/gtest.h>

namespace {

using layout::Tint;

TEST(TextLayout, TabsGoToTheNextStopBothWays)
{
    const std::string line = "a\tbc\t\td";
    struct Case {
        int byte;
        int display;
    };
    // a=0, tab to 4, b=4, c=5, tab to 8, tab to 12, d=12
    const Case cases[] = {{0, 0}, {1, 1}, {2, 4}, {3, 5}, {4, 6}, {5, 8}, {6, 12}, {7, 13}, {9, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(layout::DisplayColumn(line, c.byte), c.display) << c.byte;
    EXPECT_EQ(layout::ByteColumnAt(line, 0), 0);
    EXPECT_EQ(layout::ByteColumnAt(line, 2), 1);   // the first half of the tab is before it
    EXPECT_EQ(layout::ByteColumnAt(line, 3), 2);   // the second half after it
    EXPECT_EQ(layout::ByteColumnAt(line, 5), 3);
    EXPECT_EQ(layout::ByteColumnAt(line, 99), 7);
    EXPECT_EQ(layout::Expanded(line), "a   bc      d");
}

TEST(TextLayout, WordsAndFirstText)
{
    const std::string line = "  int value = other_1;";
    EXPECT_EQ(layout::FirstText(line), 2);
    EXPECT_EQ(layout::NextWordStart(line, 0), 2);
    EXPECT_EQ(layout::NextWordStart(line, 2), 6);
    EXPECT_EQ(layout::NextWordStart(line, 6), 14);
    EXPECT_EQ(layout::PreviousWordStart(line, 14), 6);
    EXPECT_EQ(layout::PreviousWordStart(line, 9), 6);
    EXPECT_EQ(layout::PreviousWordStart(line, 0), 0);
    EXPECT_EQ(layout::NextWordStart(line, 99), 99);
}

TEST(TextLayout, TintsKeywordsCommentsStringsAndDirectives)
{
    struct Case {
        const char* line;
        const char* tints;  // K keyword, C comment, S string, N number, D directive, . plain
    };
    const Case cases[] = {
        {"int x = 10; // ten", "KKK.....NN..CCCCCC"},
        {"#include \"a.h\"", "DDDDDDDD.SSSSS"},
        {"  # define X", "..DDDDDDDD.."},
        {"return 'a' /* c */ + x;", "KKKKKK.SSS.CCCCCCC....."},
        {"s = \"a\\\"b\";", "....SSSSSS."},
        {"classic", "......."},
        {"\"open", "SSSSS"},
    };
    for (const Case& c : cases) {
        std::vector<Tint> tints = layout::TintLine(c.line);
        std::string shown;
        for (Tint tint : tints) {
            switch (tint) {
            case Tint::Keyword: shown += 'K'; break;
            case Tint::Comment: shown += 'C'; break;
            case Tint::String: shown += 'S'; break;
            case Tint::Number: shown += 'N'; break;
            case Tint::Directive: shown += 'D'; break;
            case Tint::Plain: shown += '.'; break;
            }
        }
        EXPECT_EQ(shown, c.tints) << c.line;
    }
    EXPECT_TRUE(layout::IsSourceFile("Main.CPP"));
    EXPECT_TRUE(layout::IsSourceFile("res/Kodrin.rc"));
    EXPECT_FALSE(layout::IsSourceFile("notes.txt"));
    EXPECT_FALSE(layout::IsSourceFile("Makefile"));
}

} // namespace
