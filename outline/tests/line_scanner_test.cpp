// The scanner's line splitting and first positions, where blocks, line ends and patterns meet.
#include "outline/LineScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    std::string line;
    int first[4];
};

std::vector<Seen> ScanAll(CLineScanner& scanner, const std::string& text, bool vectorized, bool final = true,
    size_t* used = nullptr)
{
    scanner.SetVectorized(vectorized);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + CLineScanner::PADDING, 0);
    std::vector<Seen> seen;
    size_t consumed = scanner.ScanLines(
        buffer.data(), text.size(), final, [&](const char* line, size_t length, const LineFacts& facts) {
            Seen s;
            s.line.assign(line, length);
            for (int i = 0; i < 4; ++i)
                s.first[i] = facts.First(i);
            seen.push_back(s);
        });
    if (used)
        *used = consumed;
    return seen;
}

class LineScannerBothPaths : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam() && !CLineScanner::VectorSupported())
            GTEST_SKIP() << "this processor has no AVX2";
        m_class = m_scanner.Add("class ");
        m_paren = m_scanner.Add("(");
        m_crPattern = m_scanner.Add("x\r");
        m_longPattern = m_scanner.Add("a_keyword_longer_than_16");
    }
    CLineScanner m_scanner;
    int m_class = 0, m_paren = 0, m_crPattern = 0, m_longPattern = 0;
};

TEST_P(LineScannerBothPaths, FindsFirstOccurrencesAcrossBlocks)
{
    // Put the pattern across the 32-byte block boundary, then again later on the same line.
    std::string line = std::string(30, ' ') + "class A(  class B(";
    std::vector<Seen> seen = ScanAll(m_scanner, line + "\n", GetParam());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first[m_class], 30);
    EXPECT_EQ(seen[0].first[m_paren], 37);
    EXPECT_EQ(seen[0].first[m_crPattern], -1);
}

TEST_P(LineScannerBothPaths, SplitsLinesAsTextModeReadsThem)
{
    std::vector<Seen> seen = ScanAll(m_scanner, "one\r\ntwo\n\nthree\rfour\r\r\nlast", GetParam());
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].line, "one");
    EXPECT_EQ(seen[1].line, "two");
    EXPECT_EQ(seen[2].line, "");
    EXPECT_EQ(seen[3].line, "three\rfour\r");
    EXPECT_EQ(seen[4].line, "last");
}

TEST_P(LineScannerBothPaths, PatternMayNotUseTheDroppedCarriageReturn)
{
    std::vector<Seen> seen = ScanAll(m_scanner, "ax\r\nax\rb\n", GetParam());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first[m_crPattern], -1);
    EXPECT_EQ(seen[1].first[m_crPattern], 1);
}

TEST_P(LineScannerBothPaths, LeavesAnUnfinishedLineForTheNextRead)
{
    size_t used = 0;
    std::vector<Seen> seen = ScanAll(m_scanner, "done\npartial cla", GetParam(), false, &used);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(used, 5u);
}

TEST_P(LineScannerBothPaths, MatchesLongPatternsAndNothingInThePadding)
{
    std::vector<Seen> seen
        = ScanAll(m_scanner, "zz a_keyword_longer_than_16\na_keyword_longer_than", GetParam());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first[m_longPattern], 3);
    EXPECT_EQ(seen[1].first[m_longPattern], -1);
}

TEST_P(LineScannerBothPaths, HandlesAVeryLongLine)
{
    std::string line(200000, 'y');
    line += "class Z";
    std::vector<Seen> seen = ScanAll(m_scanner, line, GetParam());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first[m_class], 200000);
}

TEST_P(LineScannerBothPaths, FindsAPatternAddedAfterAScan)
{
    CLineScanner other; // a second scanner with other patterns must not disturb this one
    other.Add("zzzz");
    const std::string text = "int f(void); // class x\n";
    std::vector<Seen> before = ScanAll(m_scanner, text, GetParam());
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].first[m_paren], 5);
    ScanAll(other, text, GetParam());
    int comment = m_scanner.Add("//");
    ASSERT_EQ(comment, 4);
    m_scanner.SetVectorized(GetParam());
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + CLineScanner::PADDING, 0);
    int found = -2, paren = -2, klass = -2;
    m_scanner.ScanLines(buffer.data(), text.size(), true, [&](const char*, size_t, const LineFacts& facts) {
        found = facts.First(comment);
        paren = facts.First(m_paren);
        klass = facts.First(m_class);
    });
    EXPECT_EQ(found, 13);
    EXPECT_EQ(paren, 5);
    EXPECT_EQ(klass, 16);
}

INSTANTIATE_TEST_SUITE_P(Paths, LineScannerBothPaths, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Vector" : "Plain"; });

// Every line with the first position of every pattern, as one string to compare.
std::string Describe(const CLineScanner& scanner, const std::string& text, bool final)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + CLineScanner::PADDING, 0);
    std::string out;
    // A named callback, as the outline builder passes it.
    auto onLine = [&](const char* line, size_t length, const LineFacts& facts) {
        out += "[" + std::string(line, length) + "]";
        for (int i = 0; i < scanner.PatternCount(); ++i)
            out += " " + std::to_string(facts.First(i));
        out += "\n";
    };
    size_t used = scanner.ScanLines(buffer.data(), text.size(), final, onLine);
    return out + "used " + std::to_string(used);
}

std::string DescribeRuns(const CLineScanner& scanner, const std::string& text, bool final);

TEST(LineScanner, VectorPathAgreesWithThePlainLoopAtEveryChunkEdge)
{
    if (!CLineScanner::VectorSupported())
        GTEST_SKIP() << "this processor has no AVX2";
    // "q\0" cut off at the text's end would be completed by the padding's zeros. The second set has
    // the outline's own shape (two single bytes, three pairs of two bytes), which has a path of its own.
    const std::vector<std::vector<std::string>> sets = {
        {"class ", "(", ";", "//", "x\r", "a_keyword_longer_than_16", std::string("q\0", 2), ""},
        {"class ", "(", ";", "//", "/*", "*/", "a_keyword_longer_than_16"},
    };
    for (const std::vector<std::string>& set : sets) {
        CLineScanner scanner;
        for (const std::string& pattern : set)
            scanner.Add(pattern);
        scanner.SetQuietLines(uint32_t(1) << 1, " ");
        // Patterns to place: all but an empty one.
        size_t placed = set.back().empty() ? set.size() - 1 : set.size();
        // One pattern and one line end placed at every position of texts that end on either side of
        // the 32- and 64-byte steps, so that a match or a line end straddles each edge and the text's end.
        for (size_t size = 1; size <= 140; size += 1) {
            for (size_t where = 0; where < size; ++where) {
                const std::string& pattern = set[(size + where) % placed];
                std::string text(size, 'y');
                text.replace(where, std::min(pattern.size(), size - where), pattern.substr(0, size - where));
                size_t feed = (where * 7 + 3) % size;
                text[feed] = '\n';
                if (feed > 0 && size % 3 == 0)
                    text[feed - 1] = '\r';
                if (size % 5 == 0)
                    text[0] = ' ';
                for (bool final : {false, true}) {
                    scanner.SetVectorized(false);
                    std::string plain = Describe(scanner, text, final);
                    std::string plainRuns = DescribeRuns(scanner, text, final);
                    scanner.SetVectorized(true);
                    ASSERT_EQ(Describe(scanner, text, final), plain)
                        << "size " << size << ", pattern at " << where;
                    ASSERT_EQ(DescribeRuns(scanner, text, final), plainRuns)
                        << "size " << size << ", pattern at " << where;
                }
            }
        }
    }
}

std::string Run(size_t count, size_t empty)
{
    std::string text = "<";
    text += std::to_string(count);
    text += ", ";
    text += std::to_string(empty);
    text += ">\n";
    return text;
}

// The lines handed over, and the runs of lines without a pattern as "<count, empty>", in order.
std::string DescribeRuns(const CLineScanner& scanner, const std::string& text, bool final)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + CLineScanner::PADDING, 0);
    std::string out;
    size_t used = scanner.ScanLines(
        buffer.data(), text.size(), final,
        [&](const char* line, size_t length, const LineFacts&) {
            out += "[" + std::string(line, length) + "]\n";
        },
        [&](size_t count, size_t empty) { out += Run(count, empty); });
    return out + "used " + std::to_string(used);
}

// The same from every line: what the runs must come to, with the lines that start with a blank and
// hold only patterns of `quiet` counted as plain.
std::string RunsOfEveryLine(
    const CLineScanner& scanner, const std::string& text, bool final, uint32_t quiet = 0)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + CLineScanner::PADDING, 0);
    std::string out;
    size_t count = 0, empty = 0;
    auto flush = [&] {
        if (count)
            out += Run(count, empty);
        count = empty = 0;
    };
    size_t used = scanner.ScanLines(
        buffer.data(), text.size(), final, [&](const char* line, size_t length, const LineFacts& facts) {
            if (facts.found == 0 || ((facts.found & ~quiet) == 0 && length > 0 && line[0] == ' ')) {
                ++count;
                empty += length == 0;
                return;
            }
            flush();
            out += "[" + std::string(line, length) + "]\n";
        });
    flush();
    return out + "used " + std::to_string(used);
}

TEST(LineScanner, LinesWithoutAPatternComeInCountedRuns)
{
    const std::vector<std::string> texts = {
        "",
        "plain\n\n\r\nclass A\nmore\n",
        "int f(x)\n\nplain\r\n\nlast plain",
        std::string(70, 'y') + "\n\n" + std::string(64, 'z') + "\nclass B\r\n\r\n" + std::string(130, ' ')
            + "\n(",
        "/\n*\n/*\n\n",
        "  f(x);\n\tg(y)\n  (\r\n  /* x\n class A(\n(\n \n",
    };
    for (bool vectorized : {false, true}) {
        if (vectorized && !CLineScanner::VectorSupported())
            continue;
        CLineScanner scanner;
        scanner.Add("class ");
        scanner.Add("(");
        scanner.Add("/*");
        scanner.SetVectorized(vectorized);
        for (const std::string& text : texts) {
            for (bool final : {false, true})
                EXPECT_EQ(DescribeRuns(scanner, text, final), RunsOfEveryLine(scanner, text, final))
                    << (vectorized ? "vector" : "plain") << " path, text " << text;
        }
        // Lines that start with a blank and hold only "(" or "/*" join the runs; a "class " in them,
        // or no blank at the start, hands them over.
        int paren = scanner.Add("(");
        int open = scanner.Add("/*");
        uint32_t quiet = (uint32_t(1) << paren) | (uint32_t(1) << open);
        scanner.SetQuietLines(quiet, " ");
        for (const std::string& text : texts) {
            for (bool final : {false, true})
                EXPECT_EQ(DescribeRuns(scanner, text, final), RunsOfEveryLine(scanner, text, final, quiet))
                    << (vectorized ? "vector" : "plain") << " path, quiet lines, text " << text;
        }
        EXPECT_EQ(
            DescribeRuns(scanner, " f(x)\n class A(\nf(x)\n", true), "<1, 0>\n[ class A(]\n[f(x)]\nused 21");
        scanner.SetQuietLines(0, "");
        // An empty pattern is in every line, so no line is without one.
        scanner.Add("", 0);
        EXPECT_EQ(DescribeRuns(scanner, texts[1], true).find('<'), std::string::npos);
    }
}

TEST(LineScanner, EmptyPatternIsEverywhereAndLineFeedPatternNowhere)
{
    CLineScanner scanner;
    int empty = scanner.Add("", 0);
    int feed = scanner.Add("a\nb");
    LineFacts facts;
    scanner.ScanLine("a\nb", 3, facts);
    EXPECT_EQ(facts.First(empty), 0);
    EXPECT_EQ(facts.First(feed), -1);
    EXPECT_EQ(scanner.Add("", 0), empty);
}

TEST(LineScanner, RefusesMoreThanThirtyTwoPatterns)
{
    CLineScanner scanner;
    for (int i = 0; i < CLineScanner::MAX_PATTERNS; ++i)
        ASSERT_EQ(scanner.Add(std::string("p") + std::to_string(i)), i);
    EXPECT_EQ(scanner.Add("one more"), CLineScanner::NOT_FOUND);
}

} // namespace
