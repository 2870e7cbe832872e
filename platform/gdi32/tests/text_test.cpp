// Fonts and TextOut: the face a LOGFONT gets, its metrics, and the pixels the text leaves.
#include "gdi_test_support.h"
#include "kodrin_test_env.h"

#include <gtest/gtest.h>

namespace {

using gditest::BufferCanvas;
using gditest::MakeFont;

constexpr COLORREF kWhite = RGB(255, 255, 255), kNavy = RGB(0, 0, 128), kBlack = RGB(0, 0, 0);

std::string FaceOf(HFONT font)
{
    BufferCanvas canvas(1, 1);
    SelectObject(canvas.dc, font);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(canvas.dc, sizeof face, face);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    return face;
}

TEST(Fonts, WindowsFacesMapToTheirKind)
{
    // The dialog faces share one face (a condensed one where it is installed); the other sans
    // faces, and faces nobody has, share the common sans face; the fixed faces have their own.
    enum Kind { Dialog, Sans, Other };
    HFONT dialog = MakeFont(-11, "MS Sans Serif");
    HFONT arial = MakeFont(-11, "Arial");
    std::string dialogFace = FaceOf(dialog), sansFace = FaceOf(arial);
    ASSERT_FALSE(dialogFace.empty());
    ASSERT_FALSE(sansFace.empty());
    struct Case {
        const char* face;
        Kind kind;
    };
    const Case cases[] = {
        {"MS Shell Dlg", Dialog},
        {"Microsoft Sans Serif", Dialog},
        {"Helv", Sans},
        {"", Sans},
        {"No Such Face 42", Sans},
        {"Tahoma", Sans},
        {"Courier New", Other},
        {"Fixedsys", Other},
    };
    for (const Case& c : cases) {
        HFONT font = MakeFont(-11, c.face);
        std::string face = FaceOf(font);
        if (c.kind == Other) {
            EXPECT_NE(face, dialogFace) << "\"" << c.face << "\"";
            EXPECT_NE(face, sansFace) << "\"" << c.face << "\"";
        } else {
            EXPECT_EQ(face, c.kind == Dialog ? dialogFace : sansFace) << "\"" << c.face << "\"";
        }
        DeleteObject(font);
    }
    DeleteObject(dialog);
    DeleteObject(arial);
}

TEST(Fonts, TheDialogFaceHasTheDialogBaseUnitsOfMsSansSerif)
{
    // Templates are laid out for MS Sans Serif at 8 points: a dialog base unit of 6 by 13, that is
    // letters of 5.5 to 6.5 pixels on average in cells 13 pixels high.
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    struct Case {
        const char* face;
        double least, most;
    };
    const Case cases[] = {{"MS Sans Serif", 5.5, 6.5}, {"MS Shell Dlg", 5.5, 6.5}};
    for (const Case& c : cases) {
        BufferCanvas canvas(1, 1);
        HFONT font = MakeFont(-11, c.face);
        SelectObject(canvas.dc, font);
        SIZE size {};
        GetTextExtentPoint32A(canvas.dc, letters, 52, &size);
        TEXTMETRICA tm {};
        GetTextMetricsA(canvas.dc, &tm);
        EXPECT_GE(size.cx / 52.0, c.least) << c.face;
        EXPECT_LT(size.cx / 52.0, c.most) << c.face;
        EXPECT_EQ(tm.tmHeight, 13) << c.face;
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11) << c.face << ": the character height asked for";
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

TEST(Fonts, AnUnknownFaceStillDrawsText)
{
    BufferCanvas canvas(80, 20);
    HFONT font = MakeFont(-11, "No Such Face 42");
    SelectObject(canvas.dc, font);
    TEXTMETRICA tm {};
    ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    TextOutA(canvas.dc, 2, 2, "Fallback", 8);
    EXPECT_GT(canvas.Count(kBlack, canvas.All()), 20);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Fonts, MonospacedFacesHaveOneWidth)
{
    BufferCanvas canvas(1, 1);
    HFONT font = MakeFont(-13, "Courier New");
    SelectObject(canvas.dc, font);
    INT widths[2];
    GetCharWidth32A(canvas.dc, 'i', 'i', &widths[0]);
    GetCharWidth32A(canvas.dc, 'W', 'W', &widths[1]);
    EXPECT_EQ(widths[0], widths[1]);
    TEXTMETRICA tm {};
    GetTextMetricsA(canvas.dc, &tm);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the bit says variable pitch";
    EXPECT_EQ(tm.tmAveCharWidth, widths[0]);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Fonts, MetricsAreConsistent)
{
    for (LONG height : {-11, -13, -16, -24, 13, 20, 0}) {
        BufferCanvas canvas(1, 1);
        HFONT font = MakeFont(height);
        SelectObject(canvas.dc, font);
        TEXTMETRICA tm {};
        ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << height;
        if (height < 0) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height) << "character height";
        } else if (height > 0) {
            EXPECT_EQ(tm.tmHeight, height) << "cell height";
        }
        EXPECT_GE(tm.tmInternalLeading, 0);
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        SIZE size {};
        GetTextExtentPoint32A(canvas.dc, letters, 52, &size);
        EXPECT_EQ(size.cy, tm.tmHeight);
        EXPECT_NEAR(size.cx / 52.0, tm.tmAveCharWidth, 1.0) << height;
        INT w = 0;
        GetCharWidth32A(canvas.dc, 'W', 'W', &w);
        EXPECT_GE(tm.tmMaxCharWidth, w);
        EXPECT_EQ(tm.tmFirstChar, 0x20);
        EXPECT_EQ(tm.tmLastChar, 0xFF);
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

TEST(Fonts, WeightItalicUnderlineInTheMetrics)
{
    BufferCanvas canvas(1, 1);
    LOGFONTA lf {};
    lf.lfHeight = -11;
    strcpy(lf.lfFaceName, "MS Sans Serif");
    HFONT normal = CreateFontIndirectA(&lf);
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = TRUE;
    lf.lfUnderline = TRUE;
    HFONT styled = CreateFontIndirectA(&lf);
    SIZE plain {}, bold {};
    SelectObject(canvas.dc, normal);
    GetTextExtentPoint32A(canvas.dc, "Kodrin Studio", 13, &plain);
    SelectObject(canvas.dc, styled);
    GetTextExtentPoint32A(canvas.dc, "Kodrin Studio", 13, &bold);
    EXPECT_GT(bold.cx, plain.cx) << "bold is wider";
    TEXTMETRICA tm {};
    GetTextMetricsA(canvas.dc, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_EQ(tm.tmItalic, 1);
    EXPECT_EQ(tm.tmUnderlined, 1);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(normal);
    DeleteObject(styled);
}

TEST(Text, FullCoveragePixelsAreExactlyTheTextColour)
{
    constexpr COLORREF kAlmostWhite = RGB(254, 254, 254);
    for (BYTE quality : {static_cast<BYTE>(DEFAULT_QUALITY), static_cast<BYTE>(ANTIALIASED_QUALITY)})
        for (COLORREF background : {kNavy, kWhite}) {
            BufferCanvas canvas(200, 20, background);
            LOGFONTA lf {};
            lf.lfHeight = -11;
            lf.lfQuality = quality;
            // Not a dialog face: drawn narrower than its hints expect, it covers few pixels fully.
            strcpy(lf.lfFaceName, "Arial");
            HFONT font = CreateFontIndirectA(&lf);
            SelectObject(canvas.dc, font);
            SetTextColor(canvas.dc, kAlmostWhite);
            SetBkColor(canvas.dc, background);
            RECT r {2, 2, 198, 18};
            DrawTextA(canvas.dc, "BEGIN_MESSAGE_MAP(CKodrinDlg, CDialog)", -1, &r, DT_SINGLELINE);
            EXPECT_GT(canvas.Count(kAlmostWhite, canvas.All()), 30)
                << "quality " << int(quality) << " on " << std::hex << background;
            SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
            DeleteObject(font);
        }
}

TEST(Text, OpaqueFillsTheCellBehindTheGlyphsOnly)
{
    BufferCanvas canvas(200, 40);
    HFONT font = gditest::DialogFont();
    SelectObject(canvas.dc, font);
    SetBkColor(canvas.dc, kNavy);
    SIZE size {};
    GetTextExtentPoint32A(canvas.dc, "Outline", 7, &size);
    TextOutA(canvas.dc, 10, 5, "Outline", 7);
    RECT cell {10, 5, 10 + size.cx, 5 + size.cy};
    RECT box = canvas.InkBox(kWhite);
    EXPECT_EQ(box.left, cell.left);
    EXPECT_EQ(box.top, cell.top);
    EXPECT_EQ(box.right, cell.right);
    EXPECT_EQ(box.bottom, cell.bottom);
    int cellPixels = size.cx * size.cy;
    int navy = canvas.Count(kNavy, cell), ink = canvas.Count(kBlack, cell);
    EXPECT_EQ(navy + ink, cellPixels) << "every pixel of the cell is background or glyph";
    EXPECT_GT(ink, 20);

    BufferCanvas clear(200, 40);
    SelectObject(clear.dc, font);
    SetBkColor(clear.dc, kNavy);
    SetBkMode(clear.dc, TRANSPARENT);
    TextOutA(clear.dc, 10, 5, "Outline", 7);
    EXPECT_EQ(clear.Count(kNavy, clear.All()), 0) << "TRANSPARENT leaves the background";
    EXPECT_EQ(clear.Count(kBlack, clear.All()), ink) << "the same glyphs";
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(clear.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, UnderlineAndStrikeOutFonts)
{
    BufferCanvas plain(120, 20), lined(120, 20), struck(120, 20);
    HFONT normal = gditest::DialogFont();
    HFONT underline = MakeFont(-11, "MS Sans Serif", FW_NORMAL, true);
    LOGFONTA lf {};
    GetObjectA(normal, sizeof lf, &lf);
    lf.lfStrikeOut = TRUE;
    HFONT strike = CreateFontIndirectA(&lf);
    SelectObject(plain.dc, normal);
    SelectObject(lined.dc, underline);
    SelectObject(struck.dc, strike);
    for (BufferCanvas* c : {&plain, &lined, &struck})
        TextOutA(c->dc, 5, 2, "mail", 4);
    TEXTMETRICA tm {};
    GetTextMetricsA(plain.dc, &tm);
    SIZE size {};
    GetTextExtentPoint32A(plain.dc, "mail", 4, &size);
    int baseline = 2 + tm.tmAscent;
    // Each style adds a full row of ink across the text: the underline below the baseline, the
    // strike-out above it.
    auto addedRows = [&](const BufferCanvas& styled, bool below) {
        int rows = 0;
        for (int y = 0; y < 20; ++y) {
            int added = 0;
            for (int x = 0; x < 120; ++x)
                added += styled.At(x, y) != plain.At(x, y);
            if (added == 0)
                continue;
            EXPECT_EQ(below, y >= baseline) << "row " << y;
            EXPECT_EQ(styled.Count(kBlack, {5, y, 5 + size.cx, y + 1}), size.cx) << "row " << y;
            ++rows;
        }
        return rows;
    };
    EXPECT_GE(addedRows(lined, true), 1);
    EXPECT_GE(addedRows(struck, false), 1);
    for (BufferCanvas* c : {&plain, &lined, &struck})
        SelectObject(c->dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(normal);
    DeleteObject(underline);
    DeleteObject(strike);
}

TEST(Text, AlignmentAndCurrentPosition)
{
    HFONT font = gditest::DialogFont();
    struct Case {
        UINT align;
        int left, top; // of the cell, for the point (100, 30)
    };
    BufferCanvas probe(1, 1);
    SelectObject(probe.dc, font);
    SIZE size {};
    GetTextExtentPoint32A(probe.dc, "Abc", 3, &size);
    TEXTMETRICA tm {};
    GetTextMetricsA(probe.dc, &tm);
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 100, 30},
        {TA_RIGHT | TA_TOP, 100 - size.cx, 30},
        {TA_CENTER | TA_TOP, 100 - size.cx / 2, 30},
        {TA_LEFT | TA_BOTTOM, 100, 30 - tm.tmHeight},
        {TA_LEFT | TA_BASELINE, 100, 30 - tm.tmAscent},
    };
    for (const Case& c : cases) {
        BufferCanvas canvas(200, 60);
        SelectObject(canvas.dc, font);
        SetBkColor(canvas.dc, kNavy);
        SetTextAlign(canvas.dc, c.align);
        TextOutA(canvas.dc, 100, 30, "Abc", 3);
        RECT box = canvas.InkBox(kWhite);
        EXPECT_EQ(box.left, c.left) << "align " << c.align;
        EXPECT_EQ(box.top, c.top) << "align " << c.align;
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    }
    BufferCanvas canvas(200, 60);
    SelectObject(canvas.dc, font);
    SetBkColor(canvas.dc, kNavy);
    SetTextAlign(canvas.dc, TA_UPDATECP);
    MoveToEx(canvas.dc, 7, 3, nullptr);
    TextOutA(canvas.dc, 0, 0, "Abc", 3);
    POINT pos {};
    GetCurrentPositionEx(canvas.dc, &pos);
    EXPECT_EQ(pos.x, 7 + size.cx);
    EXPECT_EQ(canvas.InkBox(kWhite).top, 3);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(probe.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, ExtTextOutOpaqueAndClipped)
{
    BufferCanvas canvas(100, 30);
    HFONT font = gditest::DialogFont();
    SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetBkColor(canvas.dc, kNavy);
    RECT r {10, 5, 30, 25};
    ExtTextOutA(canvas.dc, 12, 8, ETO_OPAQUE | ETO_CLIPPED, &r, "Wide text here", 14, nullptr);
    RECT box = canvas.InkBox(kWhite);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 30) << "clipped to the rectangle";
    EXPECT_EQ(box.bottom, 25);
    EXPECT_GT(canvas.Count(kBlack, r), 10);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, AnsiCharactersAboveAscii)
{
    HFONT font = gditest::DialogFont();
    auto picture = [&](const char* text) {
        BufferCanvas canvas(30, 20);
        SelectObject(canvas.dc, font);
        TextOutA(canvas.dc, 2, 2, text, 1);
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        return canvas.buffer.pixels;
    };
    std::vector<uint32_t> blank(30 * 20, 0xFFFFFF);
    EXPECT_NE(picture("\xE9"), blank) << "e acute";
    EXPECT_NE(picture("\xE9"), picture("e"));
    EXPECT_NE(picture("\x80"), blank) << "the euro sign";
    EXPECT_NE(picture("\x80"), picture("\x81")) << "the euro sign is not the missing-glyph box";
    EXPECT_NE(picture("\x93"), picture("\"")) << "a curly quote";
    DeleteObject(font);
}

// Under a UTF-8 code page a character is drawn and measured as the same character in Windows-1252;
// a byte that starts no character is the replacement character U+FFFD.
TEST(Text, Utf8TextIsDrawnByCharacter)
{
    kodrin::test::EnvGuard env;
    HFONT font = gditest::DialogFont();
    auto picture = [&](const char* codePage, const std::string& text, const INT* dx = nullptr) {
        env.Set("KODRIN_CODEPAGE", codePage);
        BufferCanvas canvas(80, 20);
        SelectObject(canvas.dc, font);
        ExtTextOutA(canvas.dc, 2, 2, 0, nullptr, text.data(), static_cast<UINT>(text.size()), dx);
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        return canvas.buffer.pixels;
    };
    auto width = [&](const char* codePage, const std::string& text) {
        env.Set("KODRIN_CODEPAGE", codePage);
        BufferCanvas canvas(1, 1);
        SelectObject(canvas.dc, font);
        SIZE size {};
        GetTextExtentPoint32A(canvas.dc, text.data(), static_cast<int>(text.size()), &size);
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        return size.cx;
    };
    EXPECT_EQ(picture("65001", "Caf\xC3\xA9 \xE2\x82\xAC"), picture("1252", "Caf\xE9 \x80"));
    EXPECT_EQ(width("65001", "Caf\xC3\xA9 \xE2\x82\xAC"), width("1252", "Caf\xE9 \x80"));
    // Ill-formed bytes: one replacement character each as far as they go, never nothing.
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(picture("65001",
                  "a\xFF"
                  "b"),
        picture("65001", "a" + replacement + "b"));
    EXPECT_EQ(picture("65001",
                  "a\xE2\x82"
                  "b"),
        picture("65001", "a" + replacement + "b"));
    EXPECT_EQ(picture("65001", "\xC0\xAF"), picture("65001", replacement + replacement));
    EXPECT_NE(picture("65001", replacement), picture("65001", ""));
    // Characters outside Windows-1252 have their own glyphs.
    EXPECT_NE(picture("65001", "\xD0\x96"), picture("65001", replacement)) << "Cyrillic Zhe";
    // The advances of ExtTextOutA are one a byte; a character moves on by the sum of its bytes'.
    const INT spread[] = {10, 4, 6, 10};
    const INT gathered[] = {10, 10, 10};
    EXPECT_EQ(picture("65001", "a\xC3\xA9z", spread), picture("1252", "a\xE9z", gathered));
    DeleteObject(font);
}

TEST(Text, Utf8ExtentsCountBytesAndFitWholeCharacters)
{
    kodrin::test::EnvGuard env;
    env.Set("KODRIN_CODEPAGE", "65001");
    BufferCanvas canvas(1, 1);
    HFONT font = gditest::DialogFont();
    SelectObject(canvas.dc, font);
    SIZE a {}, e {};
    GetTextExtentPoint32A(canvas.dc, "a", 1, &a);
    GetTextExtentPoint32A(canvas.dc, "\xC3\xA9", 2, &e);
    const char text[] = "a\xC3\xA9"
                        "a";
    INT dx[4] = {};
    INT fit = -1;
    SIZE size {};
    // Room for "a" and half of "é": only the "a" fits.
    ASSERT_TRUE(GetTextExtentExPointA(canvas.dc, text, 4, a.cx + e.cx / 2, &fit, dx, &size));
    EXPECT_EQ(fit, 1);
    EXPECT_EQ(dx[0], a.cx);
    EXPECT_EQ(dx[1], a.cx + e.cx);
    EXPECT_EQ(dx[2], a.cx + e.cx);
    EXPECT_EQ(dx[3], 2 * a.cx + e.cx);
    EXPECT_EQ(size.cx, dx[3]);
    ASSERT_TRUE(GetTextExtentExPointA(canvas.dc, text, 4, a.cx + e.cx, &fit, nullptr, nullptr));
    EXPECT_EQ(fit, 3);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, ExtentsAndFits)
{
    BufferCanvas canvas(1, 1);
    HFONT font = gditest::DialogFont();
    SelectObject(canvas.dc, font);
    INT widths[3];
    GetCharWidth32A(canvas.dc, 'a', 'c', widths);
    INT dx[3];
    INT fit = 0;
    SIZE size {};
    ASSERT_TRUE(GetTextExtentExPointA(canvas.dc, "abc", 3, widths[0] + widths[1], &fit, dx, &size));
    EXPECT_EQ(fit, 2);
    EXPECT_EQ(dx[0], widths[0]);
    EXPECT_EQ(dx[2], widths[0] + widths[1] + widths[2]);
    EXPECT_EQ(size.cx, dx[2]);
    ABC abc {};
    GetCharABCWidthsA(canvas.dc, 'W', 'W', &abc);
    INT w = 0;
    GetCharWidth32A(canvas.dc, 'W', 'W', &w);
    EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, w);
    EXPECT_GT(abc.abcB, 0u);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Text, TabbedTextGoesToTheStops)
{
    BufferCanvas canvas(300, 20);
    HFONT font = gditest::DialogFont();
    SelectObject(canvas.dc, font);
    TEXTMETRICA tm {};
    GetTextMetricsA(canvas.dc, &tm);
    SIZE b {};
    GetTextExtentPoint32A(canvas.dc, "b", 1, &b);
    DWORD byDefault = GetTabbedTextExtentA(canvas.dc, "a\tb", 3, 0, nullptr);
    EXPECT_EQ(LOWORD(byDefault), 8 * tm.tmAveCharWidth + b.cx);
    EXPECT_EQ(HIWORD(byDefault), tm.tmHeight);
    INT stops[] = {40, 100};
    DWORD explicitStops = GetTabbedTextExtentA(canvas.dc, "a\tb\tb", 5, 2, stops);
    EXPECT_EQ(LOWORD(explicitStops), 100 + b.cx);
    SetBkColor(canvas.dc, kNavy);
    LONG drawn = TabbedTextOutA(canvas.dc, 10, 2, "a\tb\tb", 5, 2, stops, 10);
    EXPECT_EQ(LOWORD(drawn), 100 + b.cx);
    RECT box = canvas.InkBox(kWhite);
    EXPECT_EQ(box.right, 10 + 100 + b.cx) << "the background runs through the tabs";
    EXPECT_EQ(canvas.Count(kWhite, {10, 2, 110 + b.cx, 2 + tm.tmHeight}), 0);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

} // namespace
