// Lines too long to hold, read through in windows: each is classified and counted as the rules read
// the whole of it, whole and in parts, wherever its patterns fall against the windows; its entry
// keeps its first bytes; a line with no end ends the build; and none costs more memory than a short
// one.
#include "outline/OutlineBuild.h"
#include "outline/OutlineText.h"

#include "outline_parts.h"
#include "kodrin_test_memory.h"
#include "reference_classifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const PIECES[] = {"#define ", "#include", "\"#include\"", "class ", "struct ", "(", ";", "//",
    "/*", "*/", "\"", "<", ">", "public ", "_MESSAGE_MAP(", "BEGIN_MESSAGE_MAP", "#pragma ", "\r", "\t", " ",
    "cl", "/", "*", "\"class ", "\xE9", "q"};

// A line of pieces among long runs of filler, so that pieces land on every side of a window's
// edge; some lines are short.
std::string RandomLine(std::mt19937& random)
{
    std::string line;
    if (random() % 2 == 0)
        line
            += std::string(random() % 3 == 0 ? 70000 + random() % 9000 : random() % 40, " \tx"[random() % 3]);
    int pieces = static_cast<int>(random() % 12);
    const int count = sizeof(PIECES) / sizeof(PIECES[0]);
    for (int i = 0; i < pieces; ++i) {
        line += PIECES[random() % count];
        if (random() % 3 == 0)
            line += std::string(
                random() % 2 ? 65536 - 7 + random() % 14 : random() % 140000, "x \t"[random() % 3]);
    }
    return line;
}

void RandomTable(std::mt19937& random, KeywordEntry* table)
{
    memcpy(table, g_defaultKeywordTable, sizeof(KeywordEntry) * KEYWORD_COUNT);
    if (random() % 3 == 0)
        table[random() % KEYWORD_COUNT].enabled = FALSE;
    if (random() % 4 == 0) {
        // The longest keyword, and one that holds a CR, which a line's end may not complete.
        KeywordEntry& row = table[2 + random() % 5];
        memset(row.keyword, 0, sizeof(row.keyword));
        if (random() % 2)
            memset(row.keyword, 'x', 31);
        else
            strcpy(row.keyword, "q\r");
    }
}

void ExpectSame(const BuiltOutline& got, const BuiltOutline& expected, const char* how)
{
    ASSERT_EQ(got.total, expected.total) << how;
    ASSERT_EQ(got.program, expected.program) << how;
    ASSERT_EQ(got.entries.size(), expected.entries.size()) << how;
    for (size_t i = 0; i < got.entries.size(); ++i) {
        ASSERT_EQ(got.entries[i].line, expected.entries[i].line) << how << ", entry " << i;
        ASSERT_EQ(got.entries[i].color, expected.entries[i].color) << how << ", line " << got.entries[i].line;
        ASSERT_EQ(got.entries[i].isInclude, expected.entries[i].isInclude)
            << how << ", line " << got.entries[i].line;
        ASSERT_TRUE(got.entries[i].text == expected.entries[i].text)
            << how << ", line " << got.entries[i].line;
    }
}

TEST(LongLines, AreOutlinedAsTheRulesReadTheWholeLine)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 40; ++trial) {
        KeywordEntry table[KEYWORD_COUNT];
        RandomTable(random, table);
        std::string text;
        int lines = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < lines; ++i)
            text += RandomLine(random) + (random() % 4 == 0 ? "\r\n" : "\n");
        if (random() % 2)
            text += RandomLine(random);
        SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(text.size()) + " bytes");
        BuiltOutline expected = BuildByTheRules(table, text);
        ASSERT_NO_FATAL_FAILURE(ExpectSame(BuildWhole(table, text), expected, "whole"));
        size_t partSize = 1000 + random() % 150000;
        ASSERT_NO_FATAL_FAILURE(ExpectSame(BuildInParts(table, text, partSize), expected, "in parts"));
    }
}

// Endless bytes without a line end, as /dev/zero gives them.
class CEndless : public COutlineSource, public COutlinePartSource {
public:
    explicit CEndless(std::string start)
        : m_start(std::move(start))
    {
    }
    size_t Read(char* buffer, size_t size) override
    {
        size_t got = ReadAt(buffer, size, m_at);
        m_at += got;
        return got;
    }
    size_t ReadAt(char* buffer, size_t size, unsigned long long offset) override
    {
        for (size_t i = 0; i < size; ++i)
            buffer[i] = offset + i < m_start.size() ? m_start[static_cast<size_t>(offset + i)] : '\0';
        return size;
    }
    unsigned long long LengthHint() override { return UNKNOWN_LENGTH; }

private:
    std::string m_start;
    unsigned long long m_at = 0;
};

class CNoSink : public COutlineSink {
public:
    void OnOutlineLine(const char*, size_t, int, COLORREF, bool) override { }
};

TEST(LongLines, ALineWithNoEndEndsTheBuild)
{
    const unsigned long long longest = 3 * 1024 * 1024;
    for (bool vectorized : {true, false}) {
        CEndless zeros("class A\nvoid f()\n");
        CNoSink sink;
        COutlineBuild build(g_defaultKeywordTable, nullptr, longest);
        build.SetVectorized(vectorized);
        try {
            build.Run(zeros, sink);
            ADD_FAILURE() << "the build ended";
        } catch (const COutlineLineTooLong& failure) {
            EXPECT_EQ(failure.line, 3);
            EXPECT_EQ(failure.longest, longest);
        }
        COutlinePart part;
        try {
            build.RunPart(zeros, 4, 100, false, sink, part);
            ADD_FAILURE() << "the part ended";
        } catch (const COutlineLineTooLong& failure) {
            EXPECT_EQ(failure.line, 2);
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// A line of 256 MB, outlined in a process that may map only 24 MB more than it has: the line costs
// what its window does. (The sanitizer's shadow memory does not fit under such a limit.)
TEST(LongLines, ALineOfHundredsOfMegabytesFitsInAFewMegabytes)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CEndless source("class Huge");
        struct Bounded : COutlineSource {
            CEndless& endless;
            unsigned long long left;
            Bounded(CEndless& e, unsigned long long n)
                : endless(e)
                , left(n)
            {
            }
            size_t Read(char* buffer, size_t size) override
            {
                size_t got
                    = endless.Read(buffer, static_cast<size_t>(std::min<unsigned long long>(size, left)));
                left -= got;
                return got;
            }
            unsigned long long LengthHint() override { return UNKNOWN_LENGTH; }
        } bounded(source, 256ull << 20);
        struct Kept : COutlineSink {
            std::string text;
            void OnOutlineLine(const char* t, size_t n, int, COLORREF, bool) override { text.assign(t, n); }
        } sink;
        COutlineBuild build(g_defaultKeywordTable);
        if (!kodrin::test::LimitAddressSpace(24u << 20))
            _exit(3);
        try {
            build.Run(bounded, sink);
        } catch (...) {
            _exit(1);
        }
        _exit(build.Total() == 2 && sink.text.size() == MAX_OUTLINE_TEXT ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

} // namespace
