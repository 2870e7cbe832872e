// TextOut and friends: glyphs composed over the destination, metrics and extents.
#include "text.h"

#include "paint.h"

#include "kodrin_host.h"
#include "winbase.h"

#include <algorithm>
#include <cstring>

namespace kodrin::gdi {

std::vector<TextChar> CharactersOf(const char* text, int count)
{
    std::vector<TextChar> chars;
    if (count <= 0)
        return chars;
    const UINT codePage = GetACP();
    chars.reserve(static_cast<size_t>(count));
    for (int at = 0; at < count;) {
        size_t length = 1;
        char32_t code = AnsiCharCode(codePage, text + at, static_cast<size_t>(count - at), &length);
        chars.push_back({at, static_cast<int>(length), code});
        at += static_cast<int>(length);
    }
    return chars;
}

namespace {

int AdvanceOf(FontFace& face, const TextChar& c, const INT* dx)
{
    if (!dx)
        return face.Advance(c.code);
    int advance = 0;
    for (int i = 0; i < c.length; ++i)
        advance += dx[c.offset + i];
    return advance;
}

} // namespace

int TextWidth(FontFace& face, const char* text, int count, const INT* dx)
{
    int width = 0;
    for (const TextChar& c : CharactersOf(text, count))
        width += AdvanceOf(face, c, dx);
    return width;
}

namespace {

void DrawGlyph(const Canvas& canvas, const Glyph& glyph, int x, int baseline, uint32_t color)
{
    if (glyph.coverage.empty())
        return;
    RECT box {x + glyph.left, baseline - glyph.top, x + glyph.left + glyph.width,
        baseline - glyph.top + glyph.height};
    bool mono = canvas.surface.mono;
    canvas.ForEach(box, [&](const RECT& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            uint32_t* row = canvas.surface.Row(y);
            const uint8_t* cov = glyph.coverage.data() + static_cast<size_t>(y - box.top) * glyph.width;
            for (int px = part.left; px < part.right; ++px) {
                unsigned a = cov[px - box.left];
                if (mono)
                    a = a >= 128 ? 255 : 0;
                row[px] = Blend(row[px] & kWhite, color, a);
            }
        }
    });
}

} // namespace

void RenderText(DeviceContext& dc, int x, int y, const TextLine& line, const RECT* clip)
{
    Canvas canvas = dc.MakeCanvas();
    if (clip)
        canvas.LimitTo(ToSurface(canvas, *clip));
    if (canvas.empty() || line.count <= 0)
        return;
    FontObject& font = FontOfDc(dc);
    FontFace& face = font.Face();
    const TEXTMETRICA& tm = face.metrics();
    int left = x + canvas.offset.x;
    int top = y + canvas.offset.y;
    int baseline = top + tm.tmAscent;
    int width = TextWidth(face, line.text, line.count, line.dx);
    uint32_t color = SurfacePixel(canvas.surface, dc.state.textColor);

    if (dc.state.bkMode == OPAQUE && !line.marksOnly)
        FillSolid(canvas, {left, top, left + width, top + tm.tmHeight},
            SurfacePixel(canvas.surface, dc.state.bkColor));

    auto underline = [&](int x0, int x1) {
        int y0 = baseline + face.underlineOffset();
        FillSolid(canvas, {x0, y0, x1, y0 + face.underlineThickness()}, color);
    };
    int pen = left;
    for (const TextChar& c : CharactersOf(line.text, line.count)) {
        int advance = AdvanceOf(face, c, line.dx);
        if (!line.marksOnly)
            DrawGlyph(canvas, face.GlyphOf(c.code), pen, baseline, color);
        if (line.marks && std::find(line.marks->begin(), line.marks->end(), c.offset) != line.marks->end())
            underline(pen, pen + advance);
        pen += advance;
    }
    if (line.marksOnly)
        return;
    if (font.log.lfUnderline)
        underline(left, left + width);
    if (font.log.lfStrikeOut) {
        int y0 = baseline - face.strikeOffset();
        FillSolid(canvas, {left, y0, left + width, y0 + face.strikeThickness()}, color);
    }
}

int NextTabStop(int x, int count, const INT* stops, int defaultWidth)
{
    if (!stops || count <= 0)
        return (x / defaultWidth + 1) * defaultWidth;
    if (count == 1) {
        int step = std::abs(stops[0]);
        if (step <= 0)
            step = defaultWidth;
        return (x / step + 1) * step;
    }
    for (int i = 0; i < count; ++i)
        if (std::abs(stops[i]) > x)
            return std::abs(stops[i]);
    // Past the last stop a tab moves on by the last interval.
    int last = std::abs(stops[count - 1]);
    int step = std::max(1, last - std::abs(stops[count - 2]));
    return last + ((x - last) / step + 1) * step;
}

} // namespace kodrin::gdi

using namespace kodrin::gdi;

namespace {

// A character code of the A functions, one byte: in UTF-8 a byte above 0x7F is no character alone.
char32_t ByteAsCharacter(UINT byte)
{
    char c = static_cast<char>(byte);
    return kodrin::AnsiCharCode(CP_ACP, &c, 1, nullptr);
}

// Moves (x, y) from the alignment point to the cell's top left.
void Align(const DeviceContext& dc, FontFace& face, int width, int& x, int& y)
{
    UINT align = dc.state.textAlign;
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (align & TA_RIGHT)
        x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= face.metrics().tmAscent;
    else if (align & TA_BOTTOM)
        y -= face.metrics().tmHeight;
}

BOOL TextOutCore(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, int count, const INT* dx)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || count < 0 || (count > 0 && !s))
        return FALSE;
    if ((options & ETO_OPAQUE) && rect) {
        Canvas canvas = dc->MakeCanvas();
        if (!canvas.empty())
            FillSolid(canvas, ToSurface(canvas, *rect), SurfacePixel(canvas.surface, dc->state.bkColor));
    }
    FontFace& face = FontOfDc(*dc).Face();
    int width = TextWidth(face, s, count, dx);
    bool updateCp = dc->state.textAlign & TA_UPDATECP;
    if (updateCp) {
        x = dc->state.pos.x;
        y = dc->state.pos.y;
    }
    int cellX = x, cellY = y;
    Align(*dc, face, width, cellX, cellY);
    TextLine line {s, count, dx};
    RECT clip;
    if ((options & ETO_CLIPPED) && rect)
        clip = Normalized(rect->left, rect->top, rect->right, rect->bottom);
    RenderText(*dc, cellX, cellY, line, (options & ETO_CLIPPED) && rect ? &clip : nullptr);
    if (updateCp) {
        UINT align = dc->state.textAlign;
        if ((align & TA_CENTER) != TA_CENTER)
            dc->state.pos.x = (align & TA_RIGHT) ? x - width : x + width;
    }
    return TRUE;
}

} // namespace

WINEXPORT BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    return TextOutCore(hdc, x, y, 0, nullptr, lpString, c, nullptr);
}

WINEXPORT BOOL WINAPI ExtTextOutA(
    HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c, const INT* lpDx)
{
    if (c > 0x7FFFFFFF)
        return FALSE;
    return TextOutCore(hdc, x, y, options, lprect, lpString, static_cast<int>(c), lpDx);
}

WINEXPORT BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !psizl || c < 0 || (c > 0 && !lpString))
        return FALSE;
    FontFace& face = FontOfDc(*dc).Face();
    psizl->cx = TextWidth(face, lpString, c);
    psizl->cy = face.metrics().tmHeight;
    return TRUE;
}

WINEXPORT BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz)
{
    return GetTextExtentPoint32A(hdc, lpString, c, lpsz);
}

WINEXPORT BOOL WINAPI GetTextExtentExPointA(
    HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || cchString < 0 || (cchString > 0 && !lpszString))
        return FALSE;
    FontFace& face = FontOfDc(*dc).Face();
    // Counted in bytes, as the A function is: every byte of a character has the extent after it,
    // and only whole characters fit.
    int total = 0, fit = 0;
    bool fitting = true;
    for (const TextChar& c : CharactersOf(lpszString, cchString)) {
        total += face.Advance(c.code);
        if (lpnDx)
            std::fill(lpnDx + c.offset, lpnDx + c.offset + c.length, total);
        if (fitting && (nMaxExtent < 0 || total <= nMaxExtent))
            fit = c.offset + c.length;
        else
            fitting = false;
    }
    if (lpnFit)
        *lpnFit = fit;
    if (lpSize)
        *lpSize = {total, face.metrics().tmHeight};
    return TRUE;
}

WINEXPORT BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !lptm)
        return FALSE;
    *lptm = FontOfDc(*dc).Metrics();
    return TRUE;
}

WINEXPORT int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc)
        return 0;
    const std::string& family = FontOfDc(*dc).Face().family();
    if (!lpName)
        return static_cast<int>(family.size()) + 1;
    if (c <= 0)
        return 0;
    size_t n = std::min(family.size(), static_cast<size_t>(c - 1));
    memcpy(lpName, family.data(), n);
    lpName[n] = '\0';
    return static_cast<int>(n) + 1;
}

WINEXPORT BOOL WINAPI GetCharWidth32A(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !lpBuffer || iFirst > iLast || iLast > 0xFF)
        return FALSE;
    FontFace& face = FontOfDc(*dc).Face();
    for (UINT c = iFirst; c <= iLast; ++c)
        lpBuffer[c - iFirst] = face.Advance(ByteAsCharacter(c));
    return TRUE;
}

WINEXPORT BOOL WINAPI GetCharWidthA(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer)
{
    return GetCharWidth32A(hdc, iFirst, iLast, lpBuffer);
}

WINEXPORT BOOL WINAPI GetCharABCWidthsA(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !lpABC || wFirst > wLast || wLast > 0xFF)
        return FALSE;
    FontFace& face = FontOfDc(*dc).Face();
    for (UINT c = wFirst; c <= wLast; ++c) {
        const Glyph& g = face.GlyphOf(ByteAsCharacter(c));
        ABC& abc = lpABC[c - wFirst];
        if (g.width == 0) {
            abc = {0, static_cast<UINT>(std::max(g.advance, 0)), 0};
            continue;
        }
        abc.abcA = g.left;
        abc.abcB = static_cast<UINT>(g.width);
        abc.abcC = g.advance - g.left - g.width;
    }
    return TRUE;
}

namespace {

// Lays the text out between tabs; draws it when `draw`. Returns the extent.
DWORD TabbedText(
    HDC hdc, int x, int y, LPCSTR s, int count, int nTabs, const INT* tabs, int origin, bool draw)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || count < 0 || (count > 0 && !s))
        return 0;
    FontFace& face = FontOfDc(*dc).Face();
    int height = face.metrics().tmHeight;
    int defaultTab = 8 * std::max<int>(1, face.metrics().tmAveCharWidth);
    int pen = x;
    int start = 0;
    for (int i = 0; i <= count; ++i) {
        if (i < count && s[i] != '\t')
            continue;
        int w = TextWidth(face, s + start, i - start);
        int cellX = pen, cellY = y;
        if (draw)
            RenderText(*dc, cellX, cellY, TextLine {s + start, i - start}, nullptr);
        pen += w;
        if (i < count) {
            int next = origin + NextTabStop(pen - origin, nTabs, tabs, defaultTab);
            if (draw && dc->state.bkMode == OPAQUE) {
                Canvas canvas = dc->MakeCanvas();
                if (!canvas.empty())
                    FillSolid(canvas, ToSurface(canvas, {pen, y, next, y + height}),
                        SurfacePixel(canvas.surface, dc->state.bkColor));
            }
            pen = next;
        }
        start = i + 1;
    }
    return static_cast<DWORD>(MAKELONG(pen - x, height));
}

} // namespace

WINEXPORT LONG WINAPI TabbedTextOutA(HDC hdc, int x, int y, LPCSTR lpString, int chCount, int nTabPositions,
    const INT* lpnTabStopPositions, int nTabOrigin)
{
    return static_cast<LONG>(
        TabbedText(hdc, x, y, lpString, chCount, nTabPositions, lpnTabStopPositions, nTabOrigin, true));
}

WINEXPORT DWORD WINAPI GetTabbedTextExtentA(
    HDC hdc, LPCSTR lpString, int chCount, int nTabPositions, const INT* lpnTabStopPositions)
{
    return TabbedText(hdc, 0, 0, lpString, chCount, nTabPositions, lpnTabStopPositions, 0, false);
}
