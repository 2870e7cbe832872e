// The line rules, case by case, with the default keyword table unless a case changes it.
#include "outline/LineClassifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

const COLORREF DEFINE = 0x0000007F;
const COLORREF FUNCTION = 0x00FF0000;
const COLORREF PRAGMA = 0x00FFFF00;
const COLORREF MESSAGE_MAP = 0x00FF00FF;
const COLORREF CLASS = 0x007F0000;
const COLORREF STRUCT = 0x00A01E00;
const COLORREF CASE = 0x00A0BE1E;
const COLORREF PUBLIC = 0x00FF0000;

struct Case {
    const char* name;
    std::string line;
    COLORREF expected;
    bool include; // expected isInclude, checked when the result is not NO_MATCH_COLOR
    std::function<void(KeywordEntry*)> change;
};

class ClassifierCases : public testing::TestWithParam<Case> { };

TEST_P(ClassifierCases, GivesTheRuleColour)
{
    const Case& c = GetParam();
    KeywordEntry table[KEYWORD_COUNT];
    memcpy(table, g_defaultKeywordTable, sizeof(table));
    if (c.change)
        c.change(table);
    CLineClassifier classifier(table);
    bool isInclude = !c.include;
    COLORREF color = classifier.Classify(c.line.data(), c.line.size(), isInclude);
    EXPECT_EQ(color, c.expected) << c.line;
    if (c.expected != NO_MATCH_COLOR) {
        EXPECT_EQ(isInclude, c.include) << c.line;
    }
}

void Disable(KeywordEntry* table, int row)
{
    table[row].enabled = 0;
}

INSTANTIATE_TEST_SUITE_P(Rules, ClassifierCases,
    testing::Values(Case {"empty", "", NO_MATCH_COLOR, false, nullptr},
        Case {"define_first", "#define MAX(a, b) ((a) > (b) ? (a) : (b));", DEFINE, false, nullptr},
        Case {"define_indented_blank", " #define X class Y", NO_MATCH_COLOR, false, nullptr},
        Case {"define_indented_tab", "\t#define X 1", NO_MATCH_COLOR, false, nullptr},
        Case {"define_capitals", "#DEFINE X 1", NO_MATCH_COLOR, false, nullptr},
        Case {"include_quoted", "#include \"stdafx.h\"", INCLUDE_COLOR, true, nullptr},
        Case {"include_indented", "   #include <vector>", INCLUDE_COLOR, true, nullptr},
        Case {"include_after_line_comment", "// #include <x>", NO_MATCH_COLOR, false, nullptr},
        Case {"include_after_block_comment", "/* #include <x> */", NO_MATCH_COLOR, false, nullptr},
        Case {"include_after_quote", "puts(\"#include x\");", NO_MATCH_COLOR, false, nullptr},
        Case {"include_word_quoted", "x = \"#include\";", NO_MATCH_COLOR, false, nullptr},
        Case {"pragma", "#pragma once", PRAGMA, false, nullptr},
        Case {"pragma_indented", "  #pragma once", NO_MATCH_COLOR, false, nullptr},
        Case {"message_map", "BEGIN_MESSAGE_MAP(CMyDlg, CDialog)", MESSAGE_MAP, false, nullptr},
        Case {"message_map_off", "BEGIN_MESSAGE_MAP(CMyDlg, CDialog)", NO_MATCH_COLOR, false,
            [](KeywordEntry* t) { Disable(t, ROW_MESSAGE_MAP); }},
        Case {"class", "class CMyDlg : public CDialog", CLASS, false, nullptr},
        Case {"class_with_semicolon", "class CForward;", NO_MATCH_COLOR, false, nullptr},
        Case {"class_end_of_word", "subclass Thing", CLASS, false, nullptr},
        Case {"class_comment_after", "class A // the first", CLASS, false, nullptr},
        Case {"class_comment_before", "// class A", NO_MATCH_COLOR, false, nullptr},
        Case {"class_block_before", "/* x */ class A", NO_MATCH_COLOR, false, nullptr},
        Case {"class_white_stops", "class A", NO_MATCH_COLOR, false,
            [](KeywordEntry* t) { t[ROW_CLASS].color = NO_MATCH_COLOR; }},
        Case {"class_white_stops_fallback", "class A(int)", NO_MATCH_COLOR, false,
            [](KeywordEntry* t) { t[ROW_CLASS].color = NO_MATCH_COLOR; }},
        Case {"class_off_falls_to_function", "class A(int x)", FUNCTION, false,
            [](KeywordEntry* t) { Disable(t, ROW_CLASS); }},
        Case {"struct_with_semicolon", "    struct point p;", STRUCT, false, nullptr},
        Case {"case", "    case 5:", CASE, false, nullptr},
        Case {"public_needs_paren", "public: int x", NO_MATCH_COLOR, false, nullptr},
        Case {"public_with_paren", "    public void Run()", PUBLIC, false, nullptr},
        Case {"private_no_paren", "private int count", NO_MATCH_COLOR, false, nullptr},
        Case {"function_head", "void CMyDlg::OnOK()", FUNCTION, false, nullptr},
        Case {"function_condition", "#if defined(X)", FUNCTION, false, nullptr},
        Case {"function_indented", "  void f()", NO_MATCH_COLOR, false, nullptr},
        Case {"function_statement", "f(x);", NO_MATCH_COLOR, false, nullptr},
        Case {"function_message_map_macro", "END_MESSAGE_MAP()", NO_MATCH_COLOR, false, nullptr},
        Case {"function_comment_before_paren", "int x /* y */ (", NO_MATCH_COLOR, false, nullptr},
        Case {"function_comment_after_paren", "int f(void) // entry", FUNCTION, false, nullptr},
        Case {"function_quote_before_paren", "\"(", NO_MATCH_COLOR, false, nullptr},
        Case {"long_keyword_field_without_nul", "abcdefghijklmnopqrstuvwxyz012345 and more", 0x00123456,
            false,
            [](KeywordEntry* t) {
                memcpy(t[ROW_IMPORT].keyword, "abcdefghijklmnopqrstuvwxyz012345", 32);
                t[ROW_IMPORT].color = 0x00123456;
            }}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Rows that share a colour are told apart by the row that accepted the line.
TEST(ClassifierRows, NameTheRuleThatAccepted)
{
    struct RowCase {
        const char* line;
        int row;
    } cases[] = {
        {"#define X 1", 0},
        {"void CMyDlg::OnOK()", ROW_FUNCTION},
        {"#pragma once", 3},
        {"BEGIN_MESSAGE_MAP(CMyDlg, CDialog)", 4},
        {"class A", 7},
        {"    struct point p;", 8},
        {"    case 5:", 10},
        {"    private void Stop()", 14},
        {"    public void Run()", 15},
        {"#include <vector>", CLineClassifier::NO_ROW},
        {"  void f()", CLineClassifier::NO_ROW},
        {"", CLineClassifier::NO_ROW},
    };
    CLineClassifier classifier(g_defaultKeywordTable);
    for (const RowCase& c : cases) {
        LineFacts facts;
        classifier.Scanner().ScanLine(c.line, strlen(c.line), facts);
        bool isInclude = false;
        int row = 99;
        COLORREF color = classifier.Classify(c.line, strlen(c.line), facts, isInclude, row);
        EXPECT_EQ(row, c.row) << c.line;
        if (row >= 0) {
            EXPECT_EQ(color, g_defaultKeywordTable[row].color) << c.line;
        }
        bool plainInclude = false;
        EXPECT_EQ(color, classifier.Classify(c.line, strlen(c.line), plainInclude)) << c.line;
    }
}

} // namespace
