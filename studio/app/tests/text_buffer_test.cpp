// The document text: bytes in and out unchanged, insertions and erasures across lines, and
// bookmarks that stay with their lines.
#include "studio/app/TextBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const CTextBuffer& buffer)
{
    std::vector<std::string> lines;
    for (int i = 0; i < buffer.LineCount(); ++i)
        lines.emplace_back(buffer.Line(i));
    return lines;
}

TEST(TextBuffer, SavesTheBytesItLoaded)
{
    for (std::string bytes : {std::string(""), std::string("a"), std::string("a\nb\n"),
             std::string("a\r\nb\r\n"), std::string("mixed\r\nends\nlone\rcr\r\r\nlast"), std::string("\n\n"),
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
    EXPECT_EQ(Lines(buffer), (std::vector<std::string> {"a", "b", ""}));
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
    EXPECT_EQ(Lines(buffer), (std::vector<std::string> {"abcX", "Ydef"}));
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
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int> {3, 5}));
    // Inside line 3: the bookmark stays, later ones move.
    buffer.Insert({3, 1}, "\n");
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int> {3, 6}));
    // Erasing lines 4 to 6 takes the bookmark of line 6 with them.
    buffer.Erase({3, 1}, {6, 1});
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int> {3}));
}

TEST(TextBuffer, RemovingAnInsertedHeaderGivesTheBookmarkBack)
{
    // The header goes in front of a bookmarked line; erasing it again from its first column joins
    // the header's first line with the marked line, which keeps its mark.
    CTextBuffer buffer;
    buffer.Load("a\nf()\nb\n");
    buffer.SetBookmark(1);
    TextPosition end = buffer.Insert({1, 0}, "//\r\n//\r\n");
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int> {3}));
    buffer.Erase({1, 0}, end);
    EXPECT_EQ(buffer.Save(), "a\nf()\nb\n");
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int> {1}));
    // Joining an unmarked line onto a marked one from its end keeps the first line's mark only.
    buffer.SetBookmark(0);
    buffer.ClearBookmark(1);
    buffer.Erase({0, 1}, {1, 0});
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int> {0}));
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

namespace {

// The buffer as it was first written, one string per line: what every storage trick must agree with.
class ReferenceBuffer {
public:
    explicit ReferenceBuffer(std::string_view bytes)
    {
        size_t start = 0;
        for (;;) {
            size_t feed = bytes.find('\n', start);
            if (feed == std::string_view::npos) {
                m_lines.push_back({std::string(bytes.substr(start)), ""});
                break;
            }
            bool cr = feed > start && bytes[feed - 1] == '\r';
            m_lines.push_back({std::string(bytes.substr(start, feed - start - cr)), cr ? "\r\n" : "\n"});
            start = feed + 1;
        }
    }

    std::string Save() const
    {
        std::string bytes;
        for (const auto& [text, end] : m_lines)
            bytes += text + end;
        return bytes;
    }

    TextPosition Clamp(TextPosition p) const
    {
        p.line = std::clamp(p.line, 0, static_cast<int>(m_lines.size()) - 1);
        p.column
            = std::clamp(p.column, 0, static_cast<int>(m_lines[static_cast<size_t>(p.line)].first.size()));
        return p;
    }

    std::string DefaultEnd() const
    {
        for (size_t i = 0; i < m_lines.size() && i < 64; ++i) {
            if (!m_lines[i].second.empty())
                return m_lines[i].second;
        }
        return "\r\n";
    }

    void Insert(TextPosition at, std::string_view text)
    {
        at = Clamp(at);
        std::vector<std::string> pieces(1);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                pieces.emplace_back();
            } else {
                pieces.back() += text[i];
            }
        }
        auto& line = m_lines[static_cast<size_t>(at.line)];
        if (pieces.size() == 1) {
            line.first.insert(static_cast<size_t>(at.column), pieces[0]);
            return;
        }
        std::string end = line.second;
        std::string newEnd = end.empty() ? DefaultEnd() : end;
        std::string tail = line.first.substr(static_cast<size_t>(at.column));
        line.first = line.first.substr(0, static_cast<size_t>(at.column)) + pieces[0];
        line.second = newEnd;
        std::vector<std::pair<std::string, std::string>> made;
        for (size_t i = 1; i < pieces.size(); ++i)
            made.push_back({pieces[i], newEnd});
        made.back().first += tail;
        made.back().second = end;
        m_lines.insert(m_lines.begin() + at.line + 1, made.begin(), made.end());
        Shift(at.column == 0 ? at.line : at.line + 1, static_cast<int>(made.size()));
    }

    void Erase(TextPosition from, TextPosition to)
    {
        from = Clamp(from);
        to = Clamp(to);
        if (to < from)
            std::swap(from, to);
        if (from == to)
            return;
        auto& first = m_lines[static_cast<size_t>(from.line)];
        if (from.line == to.line) {
            first.first.erase(static_cast<size_t>(from.column), static_cast<size_t>(to.column - from.column));
            return;
        }
        bool keepLast = from.column == 0 && Marked(to.line);
        const auto& last = m_lines[static_cast<size_t>(to.line)];
        first.first = first.first.substr(0, static_cast<size_t>(from.column))
            + last.first.substr(static_cast<size_t>(to.column));
        first.second = last.second;
        m_lines.erase(m_lines.begin() + from.line + 1, m_lines.begin() + to.line + 1);
        int removed = to.line - from.line;
        std::vector<int> kept;
        for (int mark : m_marks) {
            if (mark < from.line + 1)
                kept.push_back(mark);
            else if (mark > to.line)
                kept.push_back(mark - removed);
        }
        m_marks = kept;
        if (from.column == 0) {
            std::erase(m_marks, from.line);
            if (keepLast)
                m_marks.insert(std::lower_bound(m_marks.begin(), m_marks.end(), from.line), from.line);
        }
    }

    void Mark(int line)
    {
        if (line >= 0 && line < static_cast<int>(m_lines.size()) && !Marked(line))
            m_marks.insert(std::lower_bound(m_marks.begin(), m_marks.end(), line), line);
    }
    bool Marked(int line) const { return std::binary_search(m_marks.begin(), m_marks.end(), line); }
    const std::vector<int>& Marks() const { return m_marks; }
    int LineCount() const { return static_cast<int>(m_lines.size()); }

private:
    void Shift(int first, int delta)
    {
        for (int& mark : m_marks) {
            if (mark >= first)
                mark += delta;
        }
    }

    std::vector<std::pair<std::string, std::string>> m_lines;
    std::vector<int> m_marks;
};

TEST(TextBuffer, EditsAgreeWithOneStringPerLine)
{
    // Random edits of every kind on text with invalid UTF-8, lone CRs, NULs and mixed line ends;
    // after each the bytes and bookmarks must be those of the plain model.
    const std::string pieces[] = {"", "x", "\xC3", "\xA9\xFF", "\r\n", "\n", "\r", "ab\r\ncd", "\n\n",
        std::string("\0", 1), "line\r\n", "\xE2\x82"};
    const std::string start = std::string("int f();\r\n\xC3\xA9t\xE9\n\nlone\rcr\r\n\x80\x81\x82\n")
        + std::string("\0z\r\r\nend", 8);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        CTextBuffer buffer;
        buffer.Load(start);
        ReferenceBuffer reference(start);
        unsigned state = seed;
        auto next = [&](unsigned bound) {
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 8) % bound);
        };
        for (int step = 0; step < 60; ++step) {
            int lines = reference.LineCount();
            TextPosition a {next(static_cast<unsigned>(lines) + 1), next(12)};
            TextPosition b {next(static_cast<unsigned>(lines) + 1), next(12)};
            switch (next(4)) {
            case 0:
            case 1: {
                const std::string& text = pieces[next(std::size(pieces))];
                buffer.Insert(a, text);
                reference.Insert(a, text);
                break;
            }
            case 2:
                buffer.Erase(a, b);
                reference.Erase(a, b);
                break;
            default:
                buffer.SetBookmark(a.line);
                reference.Mark(a.line);
                break;
            }
            ASSERT_EQ(buffer.Save(), reference.Save()) << "seed " << seed << ", step " << step;
            ASSERT_EQ(buffer.Bookmarks(), reference.Marks()) << "seed " << seed << ", step " << step;
        }
    }
}

TEST(TextBuffer, LinesNobodyChangedStayInTheLoadedBytes)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    CTextBuffer buffer;
    buffer.Load(text);
    // Whole lines in front of a line, a break at a line's end, whole lines erased: only the new
    // lines have strings of their own.
    buffer.Insert({10, 0}, "new a\r\nnew b\r\n");
    buffer.Insert({20, 7}, "\r\n");
    buffer.Erase({30, 0}, {40, 0});
    buffer.Erase({50, 7}, {51, 7});
    EXPECT_EQ(buffer.ChangedLineCount(), 3u);
    EXPECT_EQ(buffer.Line(22), "line 19");
    EXPECT_EQ(buffer.Line(49), "line 56");
    EXPECT_EQ(buffer.Line(50), "line 57");
    EXPECT_EQ(buffer.Line(51), "line 59");
    // Typing changes the one line typed in.
    buffer.Insert({100, 2}, "x");
    EXPECT_EQ(buffer.ChangedLineCount(), 4u);
    EXPECT_EQ(buffer.Line(100), "lixne 108");
    // Replacing a line's bytes keeps its line end and its bookmark.
    buffer.SetBookmark(200);
    buffer.SetLine(200, "replaced");
    EXPECT_EQ(buffer.Line(200), "replaced");
    EXPECT_EQ(buffer.EndOf(200), CTextBuffer::LineEnd::CRLF);
    EXPECT_TRUE(buffer.HasBookmark(200));
    // A new load forgets the strings.
    buffer.Load("a\nb");
    EXPECT_EQ(buffer.ChangedLineCount(), 0u);
    EXPECT_EQ(buffer.Line(1), "b");
}

} // namespace
