// The fast classifier against a plain reading of the rules, on lines made of the pieces the rules
// look for, with tables changed the way settings can change them.
#include "outline/LineClassifier.h"

#include "reference_classifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const PIECES[] = {"#define ", "#include", "\"#include\"", "class ", "struct ", "case ", "(", ";",
    "//", "/*", "*/", " ", "\t", "x", "\"", "<", ">", "public ", "private ", "_MESSAGE_MAP(",
    "BEGIN_MESSAGE_MAP", "#pragma ", "import ", "_asm", "template", "extern", "using namespace", "BeginProc ",
    "_INTERFACE_", "\r", "\n", "\r\n", "a", "cl", "#in", "/", "*", "*/ /*", "\xE9", "(a NUL byte)"};

std::string RandomText(std::mt19937& random)
{
    std::string text;
    int pieces = static_cast<int>(random() % 300);
    const int count = sizeof(PIECES) / sizeof(PIECES[0]);
    for (int i = 0; i < pieces; ++i) {
        int piece = static_cast<int>(random() % count);
        if (piece == count - 1)
            text.push_back('\0');
        else
            text += PIECES[piece];
    }
    return text;
}

void RandomTable(std::mt19937& random, int trial, KeywordEntry* table)
{
    memcpy(table, g_defaultKeywordTable, sizeof(KeywordEntry) * KEYWORD_COUNT);
    if (trial % 3 == 1) {
        for (int row = 0; row < KEYWORD_COUNT; ++row)
            table[row].enabled = random() % 3 != 0;
    }
    if (trial % 7 == 2)
        table[random() % KEYWORD_COUNT].color = NO_MATCH_COLOR;
    if (trial % 11 == 3) {
        KeywordEntry& row = table[random() % KEYWORD_COUNT];
        memset(row.keyword, 0, sizeof(row.keyword));
        int length = static_cast<int>(random() % 4);
        for (int i = 0; i < length; ++i)
            row.keyword[i] = "ab(;/*\r"[random() % 7];
    }
    if (trial % 13 == 4)
        memset(table[random() % KEYWORD_COUNT].keyword, 'q', 32);
}

// Splits the text as the line reader does and checks every line both ways.
void CheckText(const std::string& text, const KeywordEntry* table, bool vectorized)
{
    CLineClassifier classifier(table);
    classifier.Scanner().SetVectorized(vectorized);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + CLineScanner::PADDING, 0);

    std::vector<std::string> lines;
    size_t used = classifier.Scanner().ScanLines(
        buffer.data(), text.size(), true, [&](const char* line, size_t length, const LineFacts& facts) {
            std::string copy(line, length);
            lines.push_back(copy);
            bool isInclude = false;
            COLORREF color = classifier.Classify(line, length, facts, isInclude);
            bool expectedInclude = false;
            COLORREF expected = ReferenceClassify(copy, expectedInclude, table);
            ASSERT_EQ(color, expected) << "line [" << copy << "]";
            if (color != NO_MATCH_COLOR) {
                ASSERT_EQ(isInclude, expectedInclude) << "line [" << copy << "]";
            }
            ASSERT_EQ(classifier.IsCommentLine(line, length, facts), ReferenceIsCommentLine(copy)) << copy;
            ASSERT_EQ(classifier.OpensBlockAtStart(facts), copy.compare(0, 2, "/*") == 0) << copy;
            ASSERT_EQ(classifier.ContainsBlockClose(facts), copy.find("*/") != std::string::npos) << copy;
        });
    ASSERT_EQ(used, text.size());

    // The same split as a text-mode reader: lines end at LF, a CR before it is dropped.
    std::vector<std::string> expectedLines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            expectedLines.push_back(text.substr(start));
            break;
        }
        size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r')
            --length;
        expectedLines.push_back(text.substr(start, length));
        start = end + 1;
    }
    ASSERT_EQ(lines, expectedLines);
}

TEST(ClassifierReference, PlainLoopAgreesWithTheRules)
{
    std::mt19937 random(1);
    for (int trial = 0; trial < 1500; ++trial) {
        KeywordEntry table[KEYWORD_COUNT];
        RandomTable(random, trial, table);
        ASSERT_NO_FATAL_FAILURE(CheckText(RandomText(random), table, false)) << "trial " << trial;
    }
}

TEST(ClassifierReference, VectorPathAgreesWithTheRules)
{
    if (!CLineScanner::VectorSupported())
        GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937 random(2);
    for (int trial = 0; trial < 1500; ++trial) {
        KeywordEntry table[KEYWORD_COUNT];
        RandomTable(random, trial, table);
        ASSERT_NO_FATAL_FAILURE(CheckText(RandomText(random), table, true)) << "trial " << trial;
    }
}

} // namespace
