// DrawText as list boxes, statics and buttons use it: prefixes, alignment, clipping, CALCRECT.
#include "gdi_test_support.h"
#include "kodrin_test_env.h"

#include <gtest/gtest.h>

namespace {

using gditest::BufferCanvas;

constexpr COLORREF kWhite = RGB(255, 255, 255), kNavy = RGB(0, 0, 128);

class DrawTextTest : public testing::Test {
protected:
    void SetUp() override { m_font = gditest::DialogFont(); }
    void TearDown() override { DeleteObject(m_font); }

    // Draws into a fresh 160x30 canvas and returns its pixels.
    std::vector<uint32_t> Draw(const char* text, UINT format, COLORREF bk = kWhite)
    {
        BufferCanvas canvas(160, 30);
        SelectObject(canvas.dc, m_font);
        SetBkColor(canvas.dc, bk);
        RECT r {4, 4, 156, 26};
        DrawTextA(canvas.dc, text, -1, &r, format);
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        return canvas.buffer.pixels;
    }
    int Width(const char* text)
    {
        BufferCanvas canvas(1, 1);
        SelectObject(canvas.dc, m_font);
        SIZE size {};
        GetTextExtentPoint32A(canvas.dc, text, static_cast<int>(strlen(text)), &size);
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        return size.cx;
    }
    TEXTMETRICA Metrics()
    {
        BufferCanvas canvas(1, 1);
        SelectObject(canvas.dc, m_font);
        TEXTMETRICA tm {};
        GetTextMetricsA(canvas.dc, &tm);
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        return tm;
    }

    HFONT m_font = nullptr;
};

TEST_F(DrawTextTest, AmpersandUnderlinesTheNextCharacterOnly)
{
    std::vector<uint32_t> marked = Draw("No&Ne", DT_SINGLELINE);
    std::vector<uint32_t> plain = Draw("NoNe", DT_SINGLELINE | DT_NOPREFIX);
    ASSERT_NE(marked, plain);
    int underStart = 4 + Width("No"), underEnd = 4 + Width("NoN");
    int baseline = 4 + Metrics().tmAscent;
    int underlineRows = 0;
    for (int y = 0; y < 30; ++y) {
        int changed = 0;
        for (int x = 0; x < 160; ++x) {
            if (marked[y * 160 + x] == plain[y * 160 + x])
                continue;
            ++changed;
            EXPECT_GE(x, underStart) << "only the marked N is underlined";
            EXPECT_LT(x, underEnd) << "only the marked N is underlined";
            EXPECT_EQ(marked[y * 160 + x], 0u) << "in the text colour";
        }
        if (changed) {
            EXPECT_GE(y, baseline) << "below the baseline";
            EXPECT_EQ(changed, underEnd - underStart) << "a whole row under the character";
            ++underlineRows;
        }
    }
    EXPECT_GE(underlineRows, 1);
}

TEST_F(DrawTextTest, PrefixSpellings)
{
    struct Case {
        const char* text;
        UINT format;
        const char* sameAs; // drawn with DT_NOPREFIX
    };
    const Case cases[] = {
        {"a&&b", DT_SINGLELINE, "a&b"}, // "&&" shows one "&"
        {"ab&", DT_SINGLELINE, "ab"}, // a lone "&" at the end shows nothing
        {"a&b", DT_SINGLELINE | DT_NOPREFIX, "a&b"}, // DT_NOPREFIX shows the "&"
        {"a&b", DT_SINGLELINE | DT_HIDEPREFIX, "ab"}, // hidden: no underline either
        {"&&&x", DT_SINGLELINE | DT_HIDEPREFIX, "&x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Draw(c.text, c.format), Draw(c.sameAs, DT_SINGLELINE | DT_NOPREFIX)) << c.text;
    EXPECT_NE(Draw("a&b", DT_SINGLELINE), Draw("ab", DT_SINGLELINE | DT_NOPREFIX)) << "the underline shows";
}

TEST_F(DrawTextTest, TextLongerThanTheRectangleStopsAtItsEdge)
{
    const char* text = "A long outline line that runs far past the right edge of the item";
    BufferCanvas canvas(300, 40);
    SelectObject(canvas.dc, m_font);
    RECT item {10, 10, 80, 20}; // lower than the text, too
    DrawTextA(canvas.dc, text, -1, &item, DT_SINGLELINE);
    RECT box = canvas.InkBox(kWhite);
    EXPECT_LE(box.right, 80);
    EXPECT_GE(box.right, 76) << "the text runs up to the edge";
    EXPECT_LE(box.bottom, 20);
    EXPECT_GE(box.left, 10);

    BufferCanvas loose(300, 40);
    SelectObject(loose.dc, m_font);
    DrawTextA(loose.dc, text, -1, &item, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(loose.InkBox(kWhite).right, 200) << "DT_NOCLIP lets it run on";
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(loose.dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(DrawTextTest, BackgroundShowsBehindTheCharactersOnly)
{
    BufferCanvas canvas(200, 40);
    SelectObject(canvas.dc, m_font);
    SetTextColor(canvas.dc, kWhite);
    SetBkColor(canvas.dc, kNavy);
    RECT item {0, 0, 200, 30};
    int height = DrawTextA(canvas.dc, "CKodrinDlg::OnInitDialog", -1, &item, DT_SINGLELINE);
    TEXTMETRICA tm = Metrics();
    EXPECT_EQ(height, tm.tmHeight);
    int width = Width("CKodrinDlg::OnInitDialog");
    EXPECT_EQ(canvas.Count(kNavy, {width, 0, 200, 30}), 0) << "the item is not filled";
    EXPECT_EQ(canvas.Count(kNavy, {0, tm.tmHeight, 200, 30}), 0);
    EXPECT_GT(canvas.Count(kNavy, {0, 0, width, tm.tmHeight}), width * tm.tmHeight / 2);
    EXPECT_EQ(
        canvas.Count(kNavy, {0, 0, width, tm.tmHeight}) + canvas.Count(kWhite, {0, 0, width, tm.tmHeight}),
        width * tm.tmHeight);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(DrawTextTest, Alignment)
{
    TEXTMETRICA tm = Metrics();
    int w = Width("Kodrin");
    struct Case {
        UINT format;
        int left, top;
        int result;
    };
    // The rectangle is (20, 10)-(220, 60); the navy cell shows where the line went.
    const Case cases[] = {
        {DT_SINGLELINE, 20, 10, tm.tmHeight},
        {DT_SINGLELINE | DT_CENTER, 20 + (200 - w) / 2, 10, tm.tmHeight},
        {DT_SINGLELINE | DT_RIGHT, 220 - w, 10, tm.tmHeight},
        {DT_SINGLELINE | DT_VCENTER, 20, 10 + (50 - tm.tmHeight) / 2, (50 - tm.tmHeight) / 2 + tm.tmHeight},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 220 - w, 60 - tm.tmHeight, 50},
        {DT_VCENTER, 20, 10, tm.tmHeight}, // needs DT_SINGLELINE
    };
    for (const Case& c : cases) {
        BufferCanvas canvas(240, 70);
        SelectObject(canvas.dc, m_font);
        SetBkColor(canvas.dc, kNavy);
        RECT r {20, 10, 220, 60};
        EXPECT_EQ(DrawTextA(canvas.dc, "Kodrin", -1, &r, c.format), c.result) << "format " << c.format;
        RECT box = canvas.InkBox(kWhite);
        EXPECT_EQ(box.left, c.left) << "format " << c.format;
        EXPECT_EQ(box.top, c.top) << "format " << c.format;
        EXPECT_EQ(box.right - box.left, w) << "format " << c.format;
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    }
}

TEST_F(DrawTextTest, CalcRectMeasuresAndDrawsNothing)
{
    TEXTMETRICA tm = Metrics();
    struct Case {
        const char* text;
        UINT format;
        int boxWidth;
        int width, height;
    };
    int twoWords = Width("outline dialog");
    const Case cases[] = {
        {"Outline dialog", DT_SINGLELINE, 10, Width("Outline dialog"), tm.tmHeight},
        {"&Options...", DT_SINGLELINE, 10, Width("Options..."), tm.tmHeight},
        {"&Options...", DT_SINGLELINE | DT_NOPREFIX, 10, Width("&Options..."), tm.tmHeight},
        {"one\ntwo\r\nthree", 0, 10, Width("three"), 3 * tm.tmHeight},
        {"one\ntwo", DT_SINGLELINE, 10, Width("one\ntwo"), tm.tmHeight},
        {"outline dialog of the file", DT_WORDBREAK, twoWords + 2, twoWords, 2 * tm.tmHeight},
        {"incomprehensibilities", DT_WORDBREAK, 20, Width("incomprehensibilities"), tm.tmHeight},
        {"", DT_SINGLELINE, 50, 0, 0},
    };
    for (const Case& c : cases) {
        BufferCanvas canvas(40, 40);
        SelectObject(canvas.dc, m_font);
        RECT r {3, 5, 3 + c.boxWidth, 6};
        int height = DrawTextA(canvas.dc, c.text, -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(height, c.height) << c.text;
        EXPECT_EQ(r.left, 3);
        EXPECT_EQ(r.top, 5);
        EXPECT_EQ(r.right - r.left, c.width) << c.text;
        EXPECT_EQ(r.bottom - r.top, c.height) << c.text;
        EXPECT_EQ(canvas.Count(kWhite, canvas.All()), 40 * 40) << c.text << " drew something";
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    }
}

TEST_F(DrawTextTest, LinesAndWordBreaksDrawOneBelowTheOther)
{
    TEXTMETRICA tm = Metrics();
    BufferCanvas canvas(120, 80);
    SelectObject(canvas.dc, m_font);
    SetBkColor(canvas.dc, kNavy);
    int wide = Width("stdafx.h");
    RECT r {0, 0, wide + 4, 80};
    int height = DrawTextA(canvas.dc, "stdafx.h stdafx.h\nabc", -1, &r, DT_WORDBREAK | DT_CENTER);
    EXPECT_EQ(height, 3 * tm.tmHeight);
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(canvas.Count(kNavy, {0, line * tm.tmHeight, 120, (line + 1) * tm.tmHeight}), 0) << line;
    EXPECT_EQ(canvas.Count(kNavy, {0, 3 * tm.tmHeight, 120, 80}), 0);
    int abc = Width("abc");
    EXPECT_EQ(canvas.Count(kWhite,
                  {(wide + 4 - abc) / 2, 2 * tm.tmHeight, (wide + 4 - abc) / 2 + abc, 3 * tm.tmHeight}),
        0)
        << "the last line is centred";
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(DrawTextTest, TabsAndEllipsis)
{
    TEXTMETRICA tm = Metrics();
    BufferCanvas canvas(200, 20);
    SelectObject(canvas.dc, m_font);
    RECT r {0, 0, 200, 20};
    DrawTextA(canvas.dc, "a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + Width("b"));
    // With DT_TABSTOP the second byte of the flags is the tab size, so DT_CALCRECT cannot go with it.
    BufferCanvas tabbed(200, 20);
    SelectObject(tabbed.dc, m_font);
    SetBkColor(tabbed.dc, kNavy);
    r = {0, 0, 200, 20};
    DrawTextA(tabbed.dc, "a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (3 << 8));
    EXPECT_EQ(tabbed.InkBox(kWhite).right, 3 * tm.tmAveCharWidth + Width("b"));
    SelectObject(tabbed.dc, GetStockObject(SYSTEM_FONT));

    r = {0, 0, 60, 20};
    DrawTextA(canvas.dc, "C:\\Program Files\\Kodrin\\BookMarks", -1, &r,
        DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(r.right, 60);
    EXPECT_GT(r.right, 60 - Width("W") - Width("..."));
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(DrawTextTest, LengthCountsBytesWhenGiven)
{
    BufferCanvas a(160, 30), b(160, 30);
    for (BufferCanvas* c : {&a, &b})
        SelectObject(c->dc, m_font);
    RECT r {4, 4, 156, 26};
    DrawTextA(a.dc, "Kodrin Studio", 6, &r, DT_SINGLELINE);
    DrawTextA(b.dc, "Kodrin", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(a.buffer.pixels, b.buffer.pixels);
    for (BufferCanvas* c : {&a, &b})
        SelectObject(c->dc, GetStockObject(SYSTEM_FONT));
}

// In UTF-8 the prefix underlines the whole next character, wrapping and ellipses cut between
// characters: the pictures are those of the same text in Windows-1252.
TEST_F(DrawTextTest, Utf8TextLaysOutAsTheSameCharactersInWindows1252)
{
    auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    };
    struct Case {
        std::string utf8;
        std::string windows1252;
        UINT format;
    } cases[] = {
        {"&\xC3\xA9t\xC3\xA9 d'\xC3\xA9t\xC3\xA9", "&\xE9t\xE9 d'\xE9t\xE9", DT_SINGLELINE},
        // Far wider than the rectangle: cut before the ellipsis (per mille signs, wider than U+FFFD).
        {repeat("\xE2\x80\xB0", 60), repeat("\x89", 60), DT_SINGLELINE | DT_END_ELLIPSIS},
        {repeat("\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 ", 6),
            repeat("\xE9\xE9\xE9 \xE9\xE9\xE9\xE9\xE9 ", 6), DT_WORDBREAK},
    };
    kodrin::test::EnvGuard env;
    for (const Case& c : cases) {
        env.Set("KODRIN_CODEPAGE", "65001");
        std::vector<uint32_t> utf8 = Draw(c.utf8.c_str(), c.format);
        env.Set("KODRIN_CODEPAGE", "1252");
        EXPECT_EQ(utf8, Draw(c.windows1252.c_str(), c.format)) << c.windows1252;
    }
}

} // namespace
