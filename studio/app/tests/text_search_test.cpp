// Find and Replace on a document: case, whole words, direction, wrapping round, text that can
// match nothing, replacing with longer and shorter text, and Replace All as one step of undo.
#include "studio/app/TextDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kText[] = "int count = 0;\r\n" // line 0
                     "Count the counter;\r\n" // line 1
                     "// COUNT: recount\r\n" // line 2
                     "count"; // line 3

struct FindCase {
    const char* what;
    SearchOptions options;
    TextPosition from;
    bool found;
    TextPosition start; // of the match
    bool wrapped;
};

void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << '"' << c.what << "\" " << (c.options.matchCase ? "case " : "")
        << (c.options.wholeWord ? "word " : "") << (c.options.down ? "down" : "up")
        << (c.options.wrap ? " wrap" : "") << " from " << c.from.line << ":" << c.from.column;
}

class FindNext : public ::testing::TestWithParam<FindCase> { };

TEST_P(FindNext, SelectsTheMatchOrLeavesTheSelection)
{
    const FindCase& c = GetParam();
    CTextDocument document("/t.cpp", kText);
    document.SetCaret(c.from);
    bool wrapped = false;
    CTextSearch search(c.what, c.options);
    EXPECT_EQ(document.FindNext(search, &wrapped), c.found);
    if (c.found) {
        EXPECT_EQ(document.SelectionStart(), c.start);
        EXPECT_EQ(document.SelectionEnd(),
            (TextPosition {c.start.line, c.start.column + static_cast<int>(std::string(c.what).size())}));
        EXPECT_EQ(document.Caret(), document.SelectionEnd());
        EXPECT_EQ(wrapped, c.wrapped);
    } else {
        EXPECT_FALSE(document.HasSelection());
        EXPECT_EQ(document.Caret(), c.from);
    }
    EXPECT_FALSE(document.IsModified());
}

constexpr SearchOptions kPlain {}; // any case, any word, down, wrap
constexpr SearchOptions kCase {true, false, true, true};
constexpr SearchOptions kWord {false, true, true, true};
constexpr SearchOptions kUp {false, false, false, true};
constexpr SearchOptions kNoWrap {false, false, true, false};
constexpr SearchOptions kUpNoWrap {false, false, false, false};

INSTANTIATE_TEST_SUITE_P(Cases, FindNext,
    ::testing::Values(FindCase {"count", kPlain, {0, 0}, true, {0, 4}, false},
        FindCase {"count", kPlain, {0, 5}, true, {1, 0}, false}, // "Count": case folded
        FindCase {"count", kCase, {0, 5}, true, {1, 10}, false}, // "counter"
        FindCase {"COUNT", kCase, {0, 0}, true, {2, 3}, false},
        FindCase {"count", kWord, {1, 1}, true, {2, 3}, false}, // not "counter", "recount"
        FindCase {"count", kWord, {2, 4}, true, {3, 0}, false},
        FindCase {"count", kPlain, {3, 1}, true, {0, 4}, true}, // round the end
        FindCase {"count", kNoWrap, {3, 1}, false, {}, false},
        FindCase {"int", kPlain, {0, 1}, true, {0, 0}, true}, // round the end to before the caret
        FindCase {"in", kNoWrap, {0, 1}, false, {}, false},
        FindCase {"count", kUp, {1, 6}, true, {1, 0}, false},
        FindCase {"count", kUp, {1, 0}, true, {0, 4}, false},
        FindCase {"count", kUp, {0, 4}, true, {3, 0}, true}, // round the start
        FindCase {"count", kUpNoWrap, {0, 4}, false, {}, false},
        FindCase {"er;", kUp, {3, 5}, true, {1, 15}, false},
        FindCase {"", kPlain, {0, 0}, false, {}, false}, // no text matches nothing
        FindCase {"count;\r\nCount", kPlain, {0, 0}, false, {}, false}, // nor does a line break
        FindCase {"zebra", kPlain, {1, 3}, false, {}, false}));

TEST(Replace, ReplacesTheSelectedMatchThenSelectsTheNext)
{
    CTextDocument document("/t.cpp", kText);
    CTextSearch search("count", SearchOptions {true, true, true, true});
    // Nothing selected: Replace only finds.
    EXPECT_FALSE(document.ReplaceSelectedMatch(search, "n"));
    EXPECT_EQ(document.SelectionStart(), (TextPosition {0, 4}));
    EXPECT_TRUE(document.ReplaceSelectedMatch(search, "n"));
    EXPECT_EQ(document.Buffer().Line(0), "int n = 0;");
    EXPECT_EQ(document.SelectionStart(), (TextPosition {3, 0}));
    // A selection that is no match is left alone.
    document.Select({1, 0}, {1, 5});
    EXPECT_FALSE(document.ReplaceSelectedMatch(search, "n"));
    EXPECT_EQ(document.Buffer().Line(1), "Count the counter;");
}

struct ReplaceAllCase {
    const char* what;
    SearchOptions options;
    const char* with;
    int count;
    const char* result;
    int markAfter = 1; // where line 1's bookmark is afterwards: a replacement at its start that
        // breaks the line pushes it down
};

void PrintTo(const ReplaceAllCase& c, std::ostream* os)
{
    *os << '"' << c.what << "\" by \"" << c.with << '"';
}

class ReplaceAll : public ::testing::TestWithParam<ReplaceAllCase> { };

TEST_P(ReplaceAll, ReplacesEveryMatchAsOneStepOfUndo)
{
    const ReplaceAllCase& c = GetParam();
    CTextDocument document("/t.cpp", kText);
    document.SetBookmark(1);
    document.SetCaret({3, 5});
    CTextSearch search(c.what, c.options);
    EXPECT_EQ(document.ReplaceAll(search, c.with), c.count);
    EXPECT_EQ(document.Buffer().Save(), c.result);
    EXPECT_EQ(document.IsModified(), c.count > 0);
    EXPECT_EQ(document.Buffer().Bookmarks(), std::vector<int> {c.markAfter});
    if (c.count == 0) {
        EXPECT_FALSE(document.CanUndo());
        return;
    }
    // One undo brings back every line; one redo does it all again.
    EXPECT_TRUE(document.Undo());
    EXPECT_EQ(document.Buffer().Save(), kText);
    EXPECT_FALSE(document.CanUndo());
    EXPECT_TRUE(document.HasBookmark(1));
    EXPECT_TRUE(document.Redo());
    EXPECT_EQ(document.Buffer().Save(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAll,
    ::testing::Values(ReplaceAllCase {"count", kPlain, "total", 6,
                          "int total = 0;\r\ntotal the totaler;\r\n// total: retotal\r\ntotal"},
        ReplaceAllCase {"count", kWord, "n", 4, "int n = 0;\r\nn the counter;\r\n// n: recount\r\nn"},
        ReplaceAllCase {"count", kCase, "c", 4, "int c = 0;\r\nCount the cer;\r\n// COUNT: rec\r\nc"},
        ReplaceAllCase {"count", kWord, "", 4, "int  = 0;\r\n the counter;\r\n// : recount\r\n"},
        ReplaceAllCase {
            "o", kCase, "oo", 5, "int coount = 0;\r\nCoount the coounter;\r\n// COUNT: recoount\r\ncoount"},
        ReplaceAllCase {"count", kWord, "a\r\nb", 4,
            "int a\r\nb = 0;\r\na\r\nb the counter;\r\n// a\r\nb: recount\r\na\r\nb", 3},
        ReplaceAllCase {"", kPlain, "x", 0, kText}, ReplaceAllCase {"zebra", kPlain, "x", 0, kText}));

TEST(ReplaceAll, KeepsEveryOtherByteAndTypingAfterwardsIsItsOwnStep)
{
    // Bytes that are no valid UTF-8 and a lone CR stay as they are.
    const std::string text = "\xE9t\xE9 count\r\x80\nna\xC3\xAFve count\n";
    CTextDocument document("/t.txt", text);
    EXPECT_EQ(document.ReplaceAll(CTextSearch("count", kPlain), "n"), 2);
    EXPECT_EQ(document.Buffer().Save(), "\xE9t\xE9 n\r\x80\nna\xC3\xAFve n\n");
    document.SetCaret({0, 0});
    document.ReplaceSelection("x");
    EXPECT_TRUE(document.Undo());
    EXPECT_EQ(document.Buffer().Save(), "\xE9t\xE9 n\r\x80\nna\xC3\xAFve n\n");
    EXPECT_TRUE(document.Undo());
    EXPECT_EQ(document.Buffer().Save(), text);
}

} // namespace
