// The edit control's text model: lines end at CR LF only, the index stays right across edits, and
// the caret steps over a CR LF as one character.
#include "../controls/edit_text.h"

#include "kodrin_test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using user32::EditText;

// Each line of the text as a string, the way the edit control shows them.
std::vector<std::string> Lines(const EditText& t)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < t.LineCount(); ++i)
        lines.push_back(t.Text().substr(t.LineStart(i), t.LineLength(i)));
    return lines;
}

TEST(EditText, LinesEndAtCrLfOnly)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb", {"a\nb"}},
        {"a\rb", {"a\rb"}},
        {"a\r\n", {"a", ""}},
        {"\r\n\r\n", {"", "", ""}},
        {"a\r\r\nb", {"a\r", "b"}},
        {"\n\r", {"\n\r"}},
    };
    for (const Case& c : cases) {
        EditText t(true);
        t.Assign(c.text);
        EXPECT_EQ(Lines(t), c.lines) << c.text;
    }
}

TEST(EditText, SingleLineKeepsEverythingOnOneLine)
{
    EditText t(false);
    t.Assign("one\r\ntwo");
    EXPECT_EQ(t.LineCount(), 1u);
    EXPECT_EQ(t.LineLength(0), 8u);
    EXPECT_EQ(t.Next(3), 4u); // a CR LF is two plain characters here
}

TEST(EditText, ReplacingKeepsTheLineIndexOfAFreshText)
{
    struct Case {
        const char* text;
        size_t from, to;
        const char* with;
        const char* result;
    } cases[] = {
        {"abc", 1, 1, "\r\n", "a\r\nbc"},
        {"a\r", 2, 2, "\nb", "a\r\nb"}, // the new LF completes a CR before it
        {"a\nb", 1, 1, "\r", "a\r\nb"}, // the new CR completes an LF after it
        {"a\r\nb", 2, 3, "", "a\rb"}, // the LF goes, the break with it
        {"x\r\ny\r\nz", 0, 8, "", ""}, {"x\r\ny\r\nz", 1, 4, "-", "x-\r\nz"},
        {"one\r\ntwo\r\nthree", 5, 8, "2\r\n2", "one\r\n2\r\n2\r\nthree"},
        {"ab", 5, 9, "c", "abc"}, // positions past the end are clamped
    };
    for (const Case& c : cases) {
        EditText t(true);
        t.Assign(c.text);
        t.Replace(c.from, c.to, c.with);
        EXPECT_EQ(t.Text(), c.result) << c.text;
        EditText fresh(true);
        fresh.Assign(c.result);
        EXPECT_EQ(Lines(t), Lines(fresh)) << c.text;
        for (size_t pos = 0; pos <= fresh.Size(); ++pos)
            EXPECT_EQ(t.LineOf(pos), fresh.LineOf(pos)) << c.text << " at " << pos;
    }
}

TEST(EditText, CaretStepsOverALineBreakAsOneCharacter)
{
    EditText t(true);
    t.Assign("ab\r\ncd");
    EXPECT_EQ(t.Snap(3), 2u); // between CR and LF is no place for the caret
    EXPECT_EQ(t.Snap(99), 6u);
    EXPECT_EQ(t.Next(2), 4u);
    EXPECT_EQ(t.Previous(4), 2u);
    EXPECT_EQ(t.Next(1), 2u);
    EXPECT_EQ(t.Previous(0), 0u);
    EXPECT_EQ(t.Next(6), 6u);
    EXPECT_EQ(t.LineEnd(0), 2u);
    EXPECT_EQ(t.LineStart(1), 4u);
}

// In UTF-8 the caret steps over a character's bytes as one, a broken sequence as the replacement
// character it shows as, and a position inside a character snaps to its start.
TEST(EditText, Utf8CaretStepsByCharacter)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    EditText t(true);
    // a é € \xFF \xE2\x82 (cut short) CR LF 😀
    t.Assign("a\xC3\xA9\xE2\x82\xAC\xFF\xE2\x82\r\n\xF0\x9F\x98\x80");
    std::vector<size_t> forwards = {0};
    for (size_t pos = 0; pos < t.Size();)
        forwards.push_back(pos = t.Next(pos));
    EXPECT_EQ(forwards, (std::vector<size_t> {0, 1, 3, 6, 7, 9, 11, 15}));
    std::vector<size_t> backwards = {t.Size()};
    for (size_t pos = t.Size(); pos > 0;)
        backwards.insert(backwards.begin(), pos = t.Previous(pos));
    EXPECT_EQ(backwards, forwards);
    EXPECT_EQ(t.Snap(2), 1u);
    EXPECT_EQ(t.Snap(5), 3u);
    EXPECT_EQ(t.Snap(13), 11u);
    EXPECT_EQ(t.Snap(10), 9u); // inside the CR LF

    env.Set("KODRIN_CODEPAGE", "1252");
    EXPECT_EQ(t.Next(1), 2u);
    EXPECT_EQ(t.Snap(2), 2u);
}

TEST(EditText, WordSteps)
{
    EditText t(true);
    t.Assign("one two\r\n  three");
    //        0123456 7 8 90123456
    // A line break is a word of its own, and a line start stops a step back.
    struct Case {
        size_t from;
        size_t right;
        size_t left;
    } cases[] = {
        {0, 4, 0},
        {2, 4, 0},
        {4, 7, 0},
        {6, 7, 4},
        {7, 9, 4},
        {9, 11, 7},
        {11, 16, 9},
        {16, 16, 11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.WordRight(c.from), c.right) << c.from;
        EXPECT_EQ(t.WordLeft(c.from), c.left) << c.from;
    }
}

TEST(EditText, DoubleClickTakesTheWordOrTheBlanks)
{
    EditText t(true);
    t.Assign("alpha  beta\r\ngamma");
    //        01234567890 1 2345678
    struct Case {
        size_t at;
        size_t from, to;
    } cases[] = {
        {0, 0, 5},
        {3, 0, 5},
        {5, 5, 7},
        {8, 7, 11},
        {11, 7, 11}, // at the end of the line, the word before
        {13, 13, 18},
        {18, 13, 18},
    };
    for (const Case& c : cases) {
        auto [from, to] = t.WordAt(c.at);
        EXPECT_EQ(from, c.from) << c.at;
        EXPECT_EQ(to, c.to) << c.at;
    }
    EditText empty(true);
    auto [from, to] = empty.WordAt(0);
    EXPECT_EQ(from, to);
}

} // namespace
