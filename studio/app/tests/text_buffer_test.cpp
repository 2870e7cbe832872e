// The document text: bytes in and out unchanged, insertions and erasures across lines, and
// bookmarks that stay with their lines.
#include "studio/app/TextBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const CTextBuffer& buffer)
{
    std::vector<std::string> lines;
    for (int i = 0; i < buffer.LineCount(); ++i)
        lines.push_back(buffer.Line(i));
    return lines;
}

TEST(TextBuffer, SavesTheBytesItLoaded)
{
    for (std::string bytes : {std::string(""), std::string("a"), std::string("a\nb\n"), std::string("a\r\nb\r\n"),
                              std::string("mixed\r\nends\nlone\rcr\r\r\nlast"), std::string("\n\n"),
                              std::string("nul\0inside\n", 11)}) {
        CTextBuffer buffer;
        buffer.Load(bytes);
        EXPECT_EQ(buffer.Save(), bytes);
        EXPECT_FALSE(buffer.Modified());
    }
}

TEST(TextBuffer, SplitsLinesAsTheOutlineCountsThem)
{
    CTextBuffer buffer;
    buffer.Load("a\r\nb\n");
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"a", "b", ""}));
}

TEST(TextBuffer, InsertsLinesTakingTheDocumentsLineEnds)
{
    CTextBuffer buffer;
    buffer.Load("one\ntwo\n");
    TextPosition end = buffer.Insert({1, 0}, "// header\r\n\r\n");
    EXPECT_EQ(end.line, 3);
    EXPECT_EQ(end.column, 0);
    EXPECT_EQ(buffer.Save(), "one\n// header\n\ntwo\n");
    EXPECT_TRUE(buffer.Modified());
}

TEST(TextBuffer, InsertsInsideALine)
{
    CTextBuffer buffer;
    buffer.Load("abcdef");
    TextPosition end = buffer.Insert({0, 3}, "X\nY");
    EXPECT_EQ(Lines(buffer), (std::vector<std::string>{"abcX", "Ydef"}));
    EXPECT_EQ(end.line, 1);
    EXPECT_EQ(end.column, 1);
    EXPECT_EQ(buffer.Save(), "abcX\r\nYdef");
}

TEST(TextBuffer, BookmarksMoveWithTheirLines)
{
    CTextBuffer buffer;
    buffer.Load("0\n1\n2\n3\n4\n");
    buffer.SetBookmark(1);
    buffer.SetBookmark(3);
    // In front of line 1: the line and its bookmark move down.
    buffer.Insert({1, 0}, "a\nb\n");
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int>{3, 5}));
    // Inside line 3: the bookmark stays, later ones move.
    buffer.Insert({3, 1}, "\n");
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int>{3, 6}));
    // Erasing lines 4 to 6 takes the bookmark of line 6 with them.
    buffer.Erase({3, 1}, {6, 1});
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int>{3}));
}

TEST(TextBuffer, RemovingAnInsertedHeaderGivesTheBookmarkBack)
{
    // The header goes in front of a bookmarked line; erasing it again from its first column joins
    // the header's first line with the marked line, which keeps its mark.
    CTextBuffer buffer;
    buffer.Load("a\nf()\nb\n");
    buffer.SetBookmark(1);
    TextPosition end = buffer.Insert({1, 0}, "//\r\n//\r\n");
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int>{3}));
    buffer.Erase({1, 0}, end);
    EXPECT_EQ(buffer.Save(), "a\nf()\nb\n");
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int>{1}));
    // Joining an unmarked line onto a marked one from its end keeps the first line's mark only.
    buffer.SetBookmark(0);
    buffer.ClearBookmark(1);
    buffer.Erase({0, 1}, {1, 0});
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int>{0}));
}

TEST(TextBuffer, NextBookmarkWrapsAndPreviousGoesBack)
{
    CTextBuffer buffer;
    buffer.Load(std::string(20, '\n'));
    EXPECT_EQ(buffer.NextBookmark(0), -1);
    buffer.SetBookmark(2);
    buffer.SetBookmark(6);
    EXPECT_EQ(buffer.NextBookmark(0), 2);
    EXPECT_EQ(buffer.NextBookmark(2), 6);
    EXPECT_EQ(buffer.NextBookmark(6), 2);
    EXPECT_EQ(buffer.NextBookmark(10), 2);
    EXPECT_EQ(buffer.PreviousBookmark(6), 2);
    EXPECT_EQ(buffer.PreviousBookmark(2), 6);
    EXPECT_TRUE(buffer.ClearBookmark(2));
    EXPECT_FALSE(buffer.ClearBookmark(2));
    EXPECT_EQ(buffer.NextBookmark(6), 6);
}

TEST(TextBuffer, TextAndEraseAcrossLines)
{
    CTextBuffer buffer;
    buffer.Load("alpha\nbeta\ngamma");
    EXPECT_EQ(buffer.Text({0, 2}, {2, 3}), "pha\r\nbeta\r\ngam");
    buffer.Erase({2, 3}, {0, 2});
    EXPECT_EQ(buffer.Save(), "alma");
}

TEST(TextBuffer, PositionsOutsideTheTextAreClamped)
{
    CTextBuffer buffer;
    buffer.Load("ab\ncd");
    buffer.Insert({9, 9}, "!");
    buffer.Insert({-3, -1}, "^");
    EXPECT_EQ(buffer.Save(), "^ab\ncd!");
    buffer.SetBookmark(7);
    EXPECT_TRUE(buffer.Bookmarks().empty());
}

TEST(TextBuffer, InsertingWhenTheStoreIsExactlyFullKeepsEveryLine)
{
    // Loads that fill the store to the last slot leave no gap; the next insertion must move nothing
    // onto itself.
    for (int count : {63, 64, 95, 96, 143, 144, 215, 216}) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "line " + std::to_string(i) + "\n";
        CTextBuffer buffer;
        buffer.Load(text);
        buffer.Insert({10, 0}, "\n");
        ASSERT_EQ(buffer.LineCount(), count + 2) << count;
        EXPECT_EQ(buffer.Line(9), "line 9") << count;
        EXPECT_EQ(buffer.Line(10), "") << count;
        EXPECT_EQ(buffer.Line(11), "line 10") << count;
        EXPECT_EQ(buffer.Line(count), "line " + std::to_string(count - 1)) << count;
    }
}

TEST(TextBuffer, ManyInsertionsDownALargeDocumentKeepEveryLine)
{
    CTextBuffer buffer;
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i) + "\n";
    buffer.Load(text);
    int offset = 0;
    for (int i = 0; i < 20000; i += 20) {
        buffer.Insert({i + offset, 0}, "h1\r\nh2\r\n");
        buffer.SetBookmark(i + offset + 2);
        offset += 2;
    }
    EXPECT_EQ(buffer.LineCount(), 20001 + 2000);
    EXPECT_EQ(buffer.Line(0), "h1");
    EXPECT_EQ(buffer.Line(2), "line 0");
    EXPECT_EQ(buffer.Line(24), "line 20");
    EXPECT_EQ(buffer.Bookmarks().size(), 1000u);
    EXPECT_EQ(buffer.Line(buffer.Bookmarks()[999]), "line 19980");
}

} // namespace

namespace {

TEST(TextBuffer, ALoadedFileFillsItsStoreAndStillTakesInsertions)
{
    // Loading reserves exactly the file's lines, so the first insertion finds the store full.
    for (int count : {1, 63, 64, 65, 1000}) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "l" + std::to_string(i) + "\n";
        CTextBuffer buffer;
        buffer.Load(text);
        buffer.Insert({count / 2, 0}, "new\n");
        buffer.Insert({0, 0}, "first\n");
        EXPECT_EQ(buffer.LineCount(), count + 3) << count;
        EXPECT_EQ(buffer.Line(0), "first");
        EXPECT_EQ(buffer.Line(count / 2 + 1), "new");
        EXPECT_EQ(buffer.Line(count + 1), "l" + std::to_string(count - 1)) << count;
        EXPECT_EQ(buffer.Line(count + 2), "");
    }
}

} // namespace
