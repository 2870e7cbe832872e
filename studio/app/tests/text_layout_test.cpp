// Laying out a line: tab stops both ways, words, and the tints of C and C++.
#include "studio/app/TextLayout.h"

#include "kodrin_test_env.h"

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
    EXPECT_EQ(layout::ByteColumnAt(line, 2), 1); // the first half of the tab is before it
    EXPECT_EQ(layout::ByteColumnAt(line, 3), 2); // the second half after it
    EXPECT_EQ(layout::ByteColumnAt(line, 5), 3);
    EXPECT_EQ(layout::ByteColumnAt(line, 99), 7);
    EXPECT_EQ(layout::Expanded(line), "a   bc      d");
}

// Under UTF-8 each character takes one screen column however many bytes it has, and so does each
// byte of a broken sequence; columns inside a character go to its start.
TEST(TextLayout, Utf8CharactersTakeOneColumnEach)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    // é (2 bytes), tab, € (3), a byte that starts nothing, a sequence cut short, z
    const std::string line = "\xC3\xA9\t\xE2\x82\xAC\xFF\xE2\x82z";
    struct Case {
        int byte;
        int display;
    };
    const Case cases[] = {{0, 0}, {2, 1}, {3, 4}, {6, 5}, {7, 6}, {9, 7}, {10, 8}, {12, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(layout::DisplayColumn(line, c.byte), c.display) << c.byte;
    for (const Case& c : cases) {
        if (c.byte <= static_cast<int>(line.size())) {
            EXPECT_EQ(layout::ByteColumnAt(line, c.display), c.byte) << c.display;
        }
    }
    std::vector<int> steps = {0};
    for (int at = 0; at < static_cast<int>(line.size());)
        steps.push_back(at = layout::NextColumn(line, at));
    EXPECT_EQ(steps, (std::vector<int> {0, 2, 3, 6, 7, 9, 10}));
    for (size_t i = steps.size() - 1; i > 0; --i)
        EXPECT_EQ(layout::PreviousColumn(line, steps[i]), steps[i - 1]);
    EXPECT_EQ(layout::CharacterStart(line, 1), 0);
    EXPECT_EQ(layout::CharacterStart(line, 5), 3);
    EXPECT_EQ(layout::PreviousColumn(line, 5), 2);

    layout::ShownLine shown = layout::Shown(line);
    EXPECT_EQ(shown.text, "\xC3\xA9   \xE2\x82\xAC\xFF\xE2\x82z");
    EXPECT_EQ(shown.starts, (std::vector<int> {0, 2, 3, 4, 5, 8, 9, 11, 12}));
    EXPECT_EQ(shown.sources, (std::vector<int> {0, 2, 2, 2, 3, 6, 7, 9}));
    EXPECT_EQ(layout::Shown(line, 3).Columns(), 3);

    // The same bytes in Windows-1252 are a character each.
    env.Set("KODRIN_CODEPAGE", "1252");
    EXPECT_EQ(layout::DisplayColumn(line, 2), 2);
    EXPECT_EQ(layout::NextColumn(line, 0), 1);
    EXPECT_EQ(layout::Shown(line).Columns(), 11);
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
        const char* tints; // K keyword, C comment, S string, N number, D directive, . plain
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
            case Tint::Keyword:
                shown += 'K';
                break;
            case Tint::Comment:
                shown += 'C';
                break;
            case Tint::String:
                shown += 'S';
                break;
            case Tint::Number:
                shown += 'N';
                break;
            case Tint::Directive:
                shown += 'D';
                break;
            case Tint::Plain:
                shown += '.';
                break;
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
