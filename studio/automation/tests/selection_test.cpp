// The text selection as the add-in drives it: lines and columns from 1, go-to-line, bookmarks
// that wrap, text put at the caret or over a selection, and the line operations.
#include "automation_fixture.h"

#include "studio/app/TextDocument.h"

namespace {

using namespace automationtest;

class Selection : public AutomationTest {
protected:
    void TearDown() override
    {
        m_selection.Release();
        m_document.Release();
        AutomationTest::TearDown();
    }
    void Load(const std::string& bytes)
    {
        m_document = OpenText("sel.cpp", bytes);
        m_selection = SelectionOf(m_document);
        ASSERT_NE(m_selection.p, nullptr);
    }
    std::pair<LONG, LONG> Caret()
    {
        LONG line = 0, column = 0;
        EXPECT_EQ(m_selection->get_CurrentLine(&line), S_OK);
        EXPECT_EQ(m_selection->get_CurrentColumn(&column), S_OK);
        return {line, column};
    }
    std::string Selected()
    {
        CComBSTR text;
        EXPECT_EQ(m_selection->get_Text(&text), S_OK);
        return Narrow(text);
    }
    std::string Bytes() { return static_cast<CTextDocument*>(m_studio.Active())->Buffer().Save(); }

    Ptr<ITextDocument> m_document;
    Ptr<ITextSelection> m_selection;
};

std::string Lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "    line " + std::to_string(i) + "\n";
    return text;
}

TEST_F(Selection, GoToLinePutsTheCaretAtTheFirstColumn)
{
    Load(Lines(10));
    ASSERT_EQ(m_selection->MoveTo(4, 7, Missing()), S_OK);
    EXPECT_EQ(Caret(), std::make_pair(4, 7));
    struct Case {
        LONG line;
        HRESULT result;
        std::pair<LONG, LONG> caret;
    };
    const Case cases[] = {
        {2, S_OK, {2, 1}},
        {10, S_OK, {10, 1}},
        {11, S_OK, {11, 1}}, // the empty line after the last line end
        {500, S_OK, {11, 1}}, // past the end: the last line
        {0, E_INVALIDARG, {11, 1}},
        {-3, E_INVALIDARG, {11, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_selection->GoToLine(c.line, Missing()), c.result) << c.line;
        EXPECT_EQ(Caret(), c.caret) << c.line;
    }
    VARIANT select;
    VariantInit(&select);
    select.vt = VT_BOOL;
    select.boolVal = VARIANT_TRUE;
    ASSERT_EQ(m_selection->GoToLine(3, select), S_OK);
    EXPECT_EQ(Selected(), "    line 3\r\n");
}

TEST_F(Selection, NextBookmarkWrapsAndStaysPutWithoutAny)
{
    Load(Lines(9));
    VARIANT_BOOL found = VARIANT_TRUE;
    m_selection->MoveTo(5, 3, Missing());
    ASSERT_EQ(m_selection->NextBookmark(&found), S_OK);
    EXPECT_EQ(found, VARIANT_FALSE);
    EXPECT_EQ(Caret(), std::make_pair(5, 3));

    for (LONG line : {7, 3}) {
        m_selection->GoToLine(line, Missing());
        ASSERT_EQ(m_selection->SetBookmark(), S_OK);
    }
    m_selection->MoveTo(5, 3, Missing());
    const LONG walk[] = {7, 3, 7, 3};
    for (LONG expected : walk) {
        ASSERT_EQ(m_selection->NextBookmark(&found), S_OK);
        EXPECT_EQ(found, VARIANT_TRUE);
        EXPECT_EQ(Caret(), std::make_pair(expected, 1));
    }
    ASSERT_EQ(m_selection->PreviousBookmark(&found), S_OK);
    EXPECT_EQ(Caret().first, 7);
    // One bookmark: the walk comes back to it.
    ASSERT_EQ(m_selection->ClearBookmark(&found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);
    ASSERT_EQ(m_selection->NextBookmark(&found), S_OK);
    EXPECT_EQ(Caret().first, 3);
    ASSERT_EQ(m_selection->NextBookmark(&found), S_OK);
    EXPECT_EQ(Caret().first, 3);
    ASSERT_EQ(m_selection->ClearAllBookmarks(), S_OK);
    EXPECT_EQ(m_selection->NextBookmark(nullptr), E_POINTER);
}

TEST_F(Selection, TheBookmarkWalkOfTheAddInCollectsEveryBookmarkOnce)
{
    // Bookmarks on lines 3 and 7, caret on line 5: the walk from line 1 gives 3, 7 and stops when it
    // comes back to 3; the caret goes back to line 5.
    Load(Lines(9));
    for (LONG line : {3, 7}) {
        m_selection->GoToLine(line, Missing());
        m_selection->SetBookmark();
    }
    m_selection->GoToLine(5, Missing());
    LONG original = Caret().first;
    m_selection->GoToLine(1, Missing());
    std::vector<LONG> lines;
    for (;;) {
        VARIANT_BOOL found;
        m_selection->NextBookmark(&found);
        LONG line = Caret().first;
        if (line == 1 || (!lines.empty() && line == lines.front()))
            break;
        lines.push_back(line);
        ASSERT_LT(lines.size(), 10u);
    }
    m_selection->GoToLine(original, Missing());
    EXPECT_EQ(lines, (std::vector<LONG> {3, 7}));
    EXPECT_EQ(Caret().first, 5);
}

TEST_F(Selection, PutTextInsertsAtTheCaretOrReplacesTheSelection)
{
    Load("alpha\nbeta\n");
    m_selection->MoveTo(1, 3, Missing());
    ASSERT_EQ(m_selection->put_Text(Wide("[x]")), S_OK);
    EXPECT_EQ(Bytes(), "al[x]pha\nbeta\n");
    EXPECT_EQ(Caret(), std::make_pair(1, 6));

    VARIANT extend;
    VariantInit(&extend);
    extend.vt = VT_BOOL;
    extend.boolVal = VARIANT_TRUE;
    m_selection->MoveTo(2, 2, Missing());
    m_selection->EndOfLine(extend);
    EXPECT_EQ(Selected(), "eta");
    ASSERT_EQ(m_selection->put_Text(Wide("ETA")), S_OK);
    EXPECT_EQ(Bytes(), "al[x]pha\nbETA\n");
    EXPECT_EQ(Selected(), "");

    // Lines put in take the document's line ends.
    m_selection->GoToLine(2, Missing());
    ASSERT_EQ(m_selection->put_Text(Wide("// one\r\n// two\r\n")), S_OK);
    EXPECT_EQ(Bytes(), "al[x]pha\n// one\n// two\nbETA\n");
    EXPECT_EQ(Caret(), std::make_pair(4, 1));
}

TEST_F(Selection, CommentHeadersLandAboveEachFunctionAndKeepItsBookmark)
{
    // The comment action: go to the function's line (shifted by the headers so far), bookmark it,
    // go to its first column and put the header in. Functions on lines 10 and 20, a 3-line header.
    Load(Lines(30));
    const std::string header = "/////\r\n// name\r\n\r\n";
    int offset = 0;
    for (LONG line : {10, 20}) {
        ASSERT_EQ(m_selection->GoToLine(line + offset, Missing()), S_OK);
        ASSERT_EQ(m_selection->SetBookmark(), S_OK);
        ASSERT_EQ(m_selection->StartOfLine(Missing(), Missing()), S_OK);
        ASSERT_EQ(m_selection->put_Text(Wide(header)), S_OK);
        offset += 3;
    }
    const CTextBuffer& buffer = static_cast<CTextDocument*>(m_studio.Active())->Buffer();
    EXPECT_EQ(buffer.Line(12), "    line 10");
    EXPECT_EQ(buffer.Line(25), "    line 20");
    EXPECT_EQ(buffer.Line(9), "/////");
    EXPECT_EQ(buffer.Line(23), "// name");
    EXPECT_EQ(buffer.Bookmarks(), (std::vector<int> {12, 25}));
}

TEST_F(Selection, LineOperations)
{
    Load("  indented text\nnext\n");
    VARIANT extend;
    VariantInit(&extend);
    extend.vt = VT_BOOL;
    extend.boolVal = VARIANT_TRUE;
    m_selection->MoveTo(1, 9, Missing());
    ASSERT_EQ(m_selection->StartOfLine(Long(dsFirstText), Missing()), S_OK);
    EXPECT_EQ(Caret(), std::make_pair(1, 3));
    ASSERT_EQ(m_selection->StartOfLine(Missing(), Missing()), S_OK);
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
    m_selection->MoveTo(1, 5, Missing());
    ASSERT_EQ(m_selection->StartOfLine(Long(dsFirstColumn), extend), S_OK);
    EXPECT_EQ(Selected(), "  in");
    ASSERT_EQ(m_selection->SelectLine(), S_OK);
    EXPECT_EQ(Selected(), "  indented text\r\n");
    EXPECT_EQ(Caret(), std::make_pair(1, 1)); // the caret stays on the selected line
    ASSERT_EQ(m_selection->SelectAll(), S_OK);
    EXPECT_EQ(Selected(), "  indented text\r\nnext\r\n");
    EXPECT_EQ(m_selection->MoveTo(0, 1, Missing()), E_INVALIDARG);
    ASSERT_EQ(m_selection->MoveTo(2, 99, Missing()), S_OK);
    EXPECT_EQ(Caret(), std::make_pair(2, 5));
}

TEST_F(Selection, OptionalArgumentsAreCheckedNotGuessed)
{
    Load("x\n");
    VARIANT text = Text("first");
    EXPECT_EQ(m_selection->StartOfLine(text, Missing()), DISP_E_TYPEMISMATCH);
    VariantClear(&text);
    EXPECT_EQ(m_selection->StartOfLine(Long(5), Missing()), E_INVALIDARG);
    // A number stands for a flag, as VARIANT conversion has it; a reference is followed.
    LONG one = 1;
    VARIANT byReference;
    VariantInit(&byReference);
    byReference.vt = VT_I4 | VT_BYREF;
    byReference.plVal = &one;
    EXPECT_EQ(m_selection->StartOfLine(byReference, Missing()), S_OK);
    EXPECT_EQ(m_selection->GoToLine(1, Long(1)), S_OK);
    EXPECT_EQ(Selected(), "x\r\n");
}

} // namespace
