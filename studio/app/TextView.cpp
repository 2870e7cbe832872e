#include "TextView.h"

#include "MainFrame.h"
#include "TextLayout.h"

#include "kodrin_host.h"

#include <kodrin_selection.h>

#include <algorithm>
#include <string>

namespace {

const char kClassName[] = "KodrinTextView";
constexpr int kMarkWidth = 14; // the bookmark column of the gutter
constexpr int kTextMargin = 4; // between the gutter and the text

COLORREF TintColour(layout::Tint tint)
{
    switch (tint) {
    case layout::Tint::Keyword:
        return RGB(0, 0, 255);
    case layout::Tint::Directive:
        return RGB(0, 0, 255);
    case layout::Tint::Comment:
        return RGB(0, 128, 0);
    case layout::Tint::String:
        return RGB(128, 0, 0);
    case layout::Tint::Number:
        return RGB(0, 0, 0);
    case layout::Tint::Plain:
        break;
    }
    return RGB(0, 0, 0);
}

int Digits(int n)
{
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

CTextView::CTextView(CTextDocument& document)
    : m_document(document)
    , m_source(layout::IsSourceFile(document.Name()))
    , m_lastCaret(document.Caret())
{
}

bool CTextView::Create(HWND parent, const RECT& rect)
{
    Register(kClassName, CS_DBLCLKS, LoadCursorA(nullptr, IDC_IBEAM), -1);
    if (!CStudioWindow::Create(
            kClassName, 0, "", WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_CLIPSIBLINGS, rect, parent, 0))
        return false;
    MeasureFont();
    UpdateScrollBars();
    return true;
}

void CTextView::MeasureFont()
{
    HDC dc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, EditorFont());
    TEXTMETRICA metrics {};
    GetTextMetricsA(dc, &metrics);
    SIZE size {};
    GetTextExtentPoint32A(dc, "M", 1, &size);
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    m_lineHeight = std::max<int>(metrics.tmHeight, 8);
    m_charWidth = std::max<int>(size.cx, 4);
}

int CTextView::VisibleLines() const
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    return std::max(1, static_cast<int>(client.bottom) / m_lineHeight);
}

int CTextView::GutterWidth() const
{
    return kMarkWidth + (m_lineNumbers ? (Digits(m_document.LineCount()) + 1) * m_charWidth : 2);
}

void CTextView::SetLineNumbers(bool shown)
{
    if (shown == m_lineNumbers)
        return;
    m_lineNumbers = shown;
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, FALSE);
}

void CTextView::DocumentChanged()
{
    if (!m_hwnd)
        return;
    if (!(m_document.Caret() == m_lastCaret)) {
        m_lastCaret = m_document.Caret();
        m_followCaret = true;
    }
    // Thousands of changes between two paints invalidate the view once.
    if (m_invalid)
        return;
    m_invalid = true;
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

// ---- Painting --------------------------------------------------------------------------------------

void CTextView::OnPaint(HDC dc, const RECT& dirty)
{
    m_invalid = false;
    if (m_followCaret) {
        m_followCaret = false;
        ScrollCaretIntoView();
    }
    UpdateScrollBars();
    RECT client;
    GetClientRect(m_hwnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, EditorFont());
    SetBkMode(dc, OPAQUE);

    int first = m_topLine + static_cast<int>(dirty.top) / m_lineHeight;
    int last
        = std::min(m_document.LineCount() - 1, m_topLine + static_cast<int>(dirty.bottom) / m_lineHeight);
    for (int line = first; line <= last; ++line) {
        int y = (line - m_topLine) * m_lineHeight;
        PaintLine(dc, line, y, client);
        PaintGutter(dc, line, y);
    }
    // Below the last line: the page, and the gutter carried on.
    int below = (m_document.LineCount() - m_topLine) * m_lineHeight;
    if (below < client.bottom) {
        RECT page {GutterWidth(), std::max<LONG>(below, 0), client.right, client.bottom};
        FillRect(dc, &page, GetSysColorBrush(COLOR_WINDOW));
        RECT gutter {0, std::max<LONG>(below, 0), GutterWidth(), client.bottom};
        FillRect(dc, &gutter, GetSysColorBrush(COLOR_3DFACE));
    }
    SelectObject(dc, oldFont);
    PlaceCaret();
    // Shown again, the text is worth comparing with its file.
    PostMessageA(GetParent(m_hwnd), WM_STUDIO_PAINTED, 0, 0);
}

void CTextView::PaintGutter(HDC dc, int line, int y)
{
    int width = GutterWidth();
    RECT gutter {0, y, width, y + m_lineHeight};
    FillRect(dc, &gutter, GetSysColorBrush(COLOR_3DFACE));
    if (m_document.HasBookmark(line)) {
        // A rounded cyan mark, as bookmarks have always looked.
        HBRUSH fill = CreateSolidBrush(RGB(0, 255, 255));
        HPEN edge = CreatePen(PS_SOLID, 1, RGB(0, 128, 128));
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        HGDIOBJ oldPen = SelectObject(dc, edge);
        int top = y + 2;
        int bottom = y + m_lineHeight - 2;
        POINT corners[] = {{3, top + 2}, {5, top}, {kMarkWidth - 3, top}, {kMarkWidth - 1, top + 2},
            {kMarkWidth - 1, bottom - 2}, {kMarkWidth - 3, bottom}, {5, bottom}, {3, bottom - 2}};
        Polygon(dc, corners, 8);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(fill);
        DeleteObject(edge);
    }
    if (!m_lineNumbers)
        return;
    std::string number = std::to_string(line + 1);
    SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    int x = width - static_cast<int>(number.size() + 1) * m_charWidth + m_charWidth / 2;
    TextOutA(dc, x, y, number.c_str(), static_cast<int>(number.size()));
}

void CTextView::PaintLine(HDC dc, int line, int y, const RECT& client)
{
    std::string_view text = m_document.Buffer().Line(line);
    const int left = GutterWidth() + kTextMargin - m_leftPixel;
    const int width = static_cast<int>(client.right);
    // Only the columns up to the right edge are laid out; a longer line goes on past the edge.
    int firstColumn = std::max(0, (m_leftPixel - kTextMargin) / m_charWidth - 1);
    const layout::ShownLine shown = layout::Shown(text, firstColumn + width / m_charWidth + 3);
    const int columns = shown.Columns();

    // The selected screen columns of this line; a selected line end shows as one more column.
    int selFrom = 0, selTo = 0;
    if (m_document.HasSelection()) {
        TextPosition start = m_document.SelectionStart();
        TextPosition end = m_document.SelectionEnd();
        if (line >= start.line && line <= end.line) {
            selFrom = line == start.line ? layout::DisplayColumn(text, start.column) : 0;
            selTo = line == end.line ? layout::DisplayColumn(text, end.column) : columns + 1;
        }
    }

    // Each shown column's tint: that of the character it shows.
    std::vector<layout::Tint> shownTints(static_cast<size_t>(columns), layout::Tint::Plain);
    if (m_source) {
        std::vector<layout::Tint> tints = layout::TintLine(text);
        for (int c = 0; c < columns; ++c)
            shownTints[static_cast<size_t>(c)]
                = tints[static_cast<size_t>(shown.sources[static_cast<size_t>(c)])];
    }

    // Runs of columns that look alike, drawn with their background; only the part on screen. Every
    // character takes one column, whatever its glyph's own width.
    int lastColumn = std::min(columns, firstColumn + width / m_charWidth + 2);
    RECT before {
        GutterWidth(), y, std::max(GutterWidth(), left + firstColumn * m_charWidth), y + m_lineHeight};
    FillRect(dc, &before, GetSysColorBrush(COLOR_WINDOW));
    std::vector<INT> advances;
    int column = firstColumn;
    while (column < lastColumn) {
        bool selected = column >= selFrom && column < selTo;
        layout::Tint tint = shownTints[static_cast<size_t>(column)];
        int end = column + 1;
        while (end < lastColumn && (end >= selFrom && end < selTo) == selected
            && shownTints[static_cast<size_t>(end)] == tint)
            ++end;
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : TintColour(tint));
        SetBkColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
        RECT run {std::max(GutterWidth(), left + column * m_charWidth), y, left + end * m_charWidth,
            y + m_lineHeight};
        int from = shown.starts[static_cast<size_t>(column)];
        int to = shown.starts[static_cast<size_t>(end)];
        advances.assign(static_cast<size_t>(to - from), 0);
        for (int c = column; c < end; ++c)
            advances[static_cast<size_t>(shown.starts[static_cast<size_t>(c)] - from)] = m_charWidth;
        ExtTextOutA(dc, left + column * m_charWidth, y, ETO_OPAQUE | ETO_CLIPPED, &run,
            shown.text.data() + from, static_cast<UINT>(to - from), advances.data());
        column = end;
    }
    // The rest of the line: the page, with the selected line end.
    int restStart = std::max(GutterWidth(), left + std::max(column, columns) * m_charWidth);
    RECT rest {restStart, y, width, y + m_lineHeight};
    FillRect(dc, &rest, GetSysColorBrush(COLOR_WINDOW));
    if (selTo > columns) {
        RECT lineEnd {restStart, y, restStart + m_charWidth, y + m_lineHeight};
        FillRect(dc, &lineEnd, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
}

int CTextView::CaretX() const
{
    TextPosition caret = m_document.Caret();
    int column = layout::DisplayColumn(m_document.Buffer().Line(caret.line), caret.column);
    return GutterWidth() + kTextMargin - m_leftPixel + column * m_charWidth;
}

void CTextView::PlaceCaret()
{
    if (!m_focused)
        return;
    int y = (m_document.Caret().line - m_topLine) * m_lineHeight;
    SetCaretPos(CaretX(), y);
}

// ---- Scrolling -------------------------------------------------------------------------------------

void CTextView::UpdateScrollBars()
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    int page = std::max(1, static_cast<int>(client.right) - GutterWidth());
    // Wide enough for the caret's line and a screen more, so the caret can always be reached.
    int widest = CaretX() + m_leftPixel + page;
    int state[6] = {m_document.LineCount(), VisibleLines(), m_topLine, widest, page, m_leftPixel};
    // Scroll bars are set only when something they show changed: painting must not repaint them.
    if (std::equal(std::begin(state), std::end(state), std::begin(m_scrollState)))
        return;
    std::copy(std::begin(state), std::end(state), std::begin(m_scrollState));
    SCROLLINFO vertical {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
        std::max(0, m_document.LineCount() - 1), static_cast<UINT>(VisibleLines()), m_topLine, 0};
    SetScrollInfo(m_hwnd, SB_VERT, &vertical, TRUE);
    SCROLLINFO horizontal {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
        widest, static_cast<UINT>(page), m_leftPixel, 0};
    SetScrollInfo(m_hwnd, SB_HORZ, &horizontal, TRUE);
}

void CTextView::ScrollTo(int topLine, int leftPixel)
{
    topLine = std::clamp(topLine, 0, std::max(0, m_document.LineCount() - 1));
    leftPixel = std::max(0, leftPixel);
    if (topLine == m_topLine && leftPixel == m_leftPixel)
        return;
    m_topLine = topLine;
    m_leftPixel = leftPixel;
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateScrollBars();
    PlaceCaret();
}

void CTextView::ScrollCaretIntoView()
{
    TextPosition caret = m_document.Caret();
    int visible = VisibleLines();
    int top = m_topLine;
    if (caret.line < top)
        top = caret.line;
    else if (caret.line >= top + visible)
        top = caret.line - visible + 1;
    RECT client;
    GetClientRect(m_hwnd, &client);
    int textWidth = std::max(m_charWidth, static_cast<int>(client.right) - GutterWidth() - kTextMargin);
    int caretPixel = CaretX() + m_leftPixel - GutterWidth() - kTextMargin;
    int left = m_leftPixel;
    if (caretPixel < left)
        left = std::max(0, caretPixel - textWidth / 4);
    else if (caretPixel >= left + textWidth - m_charWidth)
        left = caretPixel - textWidth * 3 / 4;
    ScrollTo(top, left);
}

// ---- Input -----------------------------------------------------------------------------------------

TextPosition CTextView::PositionAt(int x, int y) const
{
    int line = std::clamp(m_topLine + (y < 0 ? -1 : y / m_lineHeight), 0, m_document.LineCount() - 1);
    int pixel = x - GutterWidth() - kTextMargin + m_leftPixel;
    int column = std::max(0, (pixel + m_charWidth / 2) / m_charWidth);
    return {line, layout::ByteColumnAt(m_document.Buffer().Line(line), column)};
}

void CTextView::OfferPrimary()
{
    if (m_document.HasSelection())
        kodrin::SetPrimarySelection(m_document.SelectedText());
}

void CTextView::MoveCaret(TextPosition to, bool extend, bool keepColumn)
{
    if (!keepColumn)
        m_desiredColumn = -1;
    m_document.SetCaret(to, extend);
}

bool CTextView::OnKeyDown(UINT key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const CTextBuffer& buffer = m_document.Buffer();
    TextPosition caret = m_document.Caret();
    std::string_view line = buffer.Line(caret.line);

    // Up, down and the page keys keep to the screen column where they started.
    auto vertical = [&](int lines) {
        if (m_desiredColumn < 0)
            m_desiredColumn = layout::DisplayColumn(line, caret.column);
        int target = std::clamp(caret.line + lines, 0, m_document.LineCount() - 1);
        MoveCaret({target, layout::ByteColumnAt(buffer.Line(target), m_desiredColumn)}, shift, true);
    };

    switch (key) {
    case VK_LEFT:
        if (m_document.HasSelection() && !shift)
            MoveCaret(m_document.SelectionStart(), false);
        else if (control)
            MoveCaret({caret.line, layout::PreviousWordStart(line, caret.column)}, shift);
        else if (caret.column > 0)
            MoveCaret({caret.line, layout::PreviousColumn(line, caret.column)}, shift);
        else if (caret.line > 0)
            MoveCaret({caret.line - 1, buffer.LineLength(caret.line - 1)}, shift);
        return true;
    case VK_RIGHT:
        if (m_document.HasSelection() && !shift)
            MoveCaret(m_document.SelectionEnd(), false);
        else if (control)
            MoveCaret({caret.line, layout::NextWordStart(line, caret.column)}, shift);
        else if (caret.column < static_cast<int>(line.size()))
            MoveCaret({caret.line, layout::NextColumn(line, caret.column)}, shift);
        else if (caret.line + 1 < m_document.LineCount())
            MoveCaret({caret.line + 1, 0}, shift);
        return true;
    case VK_UP:
        if (control)
            ScrollTo(m_topLine - 1, m_leftPixel);
        else
            vertical(-1);
        return true;
    case VK_DOWN:
        if (control)
            ScrollTo(m_topLine + 1, m_leftPixel);
        else
            vertical(1);
        return true;
    case VK_PRIOR:
        ScrollTo(m_topLine - VisibleLines(), m_leftPixel);
        vertical(-VisibleLines());
        return true;
    case VK_NEXT:
        ScrollTo(m_topLine + VisibleLines(), m_leftPixel);
        vertical(VisibleLines());
        return true;
    case VK_HOME:
        if (control) {
            MoveCaret({0, 0}, shift);
        } else {
            // The first text of the line, and from there its first column.
            int text = layout::FirstText(line);
            MoveCaret({caret.line, caret.column == text ? 0 : text}, shift);
        }
        return true;
    case VK_END:
        if (control) {
            int last = m_document.LineCount() - 1;
            MoveCaret({last, buffer.LineLength(last)}, shift);
        } else {
            MoveCaret({caret.line, static_cast<int>(line.size())}, shift);
        }
        return true;
    case VK_BACK:
        m_desiredColumn = -1;
        m_document.DeleteBackward();
        return true;
    case VK_DELETE:
        m_desiredColumn = -1;
        m_document.DeleteForward();
        return true;
    case 'A':
        if (control && !shift) {
            m_document.SelectAll();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CTextView::OnChar(char c)
{
    if (static_cast<unsigned char>(c) < 0x80)
        m_typed.Reset();
    // Control characters come from chords handled elsewhere; Enter and Tab type.
    if (c == '\r' || c == '\n') {
        m_desiredColumn = -1;
        m_document.ReplaceSelection("\r\n");
        return;
    }
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
        return;
    if (GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)
        return;
    // A character of several bytes comes one WM_CHAR a byte; it goes into the text whole.
    std::string typed = m_typed.Take(c);
    if (typed.empty())
        return;
    m_desiredColumn = -1;
    m_document.ReplaceSelection(typed);
}

LRESULT CTextView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        UpdateScrollBars();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        m_focused = true;
        CreateCaret(m_hwnd, nullptr, 2, m_lineHeight);
        PlaceCaret();
        ShowCaret(m_hwnd);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        HideCaret(m_hwnd);
        DestroyCaret();
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
    case WM_KEYDOWN:
        if (SendMessageA(GetParent(m_hwnd), WM_STUDIO_KEY, wParam, 0) || OnKeyDown(static_cast<UINT>(wParam)))
            return 0;
        break;
    case WM_CHAR:
        OnChar(static_cast<char>(wParam));
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(m_hwnd);
        int x = XOf(lParam), y = YOf(lParam);
        bool extend = (wParam & MK_SHIFT) != 0;
        if (x < GutterWidth()) {
            // A click in the gutter selects its line.
            TextPosition at = PositionAt(GutterWidth(), y);
            m_desiredColumn = -1;
            m_document.SelectLine(at.line);
            return 0;
        }
        MoveCaret(PositionAt(x, y), extend);
        m_selecting = true;
        SetCapture(m_hwnd);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        int x = XOf(lParam), y = YOf(lParam);
        if (x < GutterWidth()) {
            m_document.ToggleBookmark(PositionAt(GutterWidth(), y).line);
            return 0;
        }
        // A double click selects the word under the pointer.
        TextPosition at = PositionAt(x, y);
        std::string_view line = m_document.Buffer().Line(at.line);
        int start
            = layout::PreviousWordStart(line, std::min<int>(at.column + 1, static_cast<int>(line.size())));
        int end = layout::NextWordStart(line, start);
        while (end > start
            && (line[static_cast<size_t>(end - 1)] == ' ' || line[static_cast<size_t>(end - 1)] == '\t'))
            --end;
        m_document.Select({at.line, start}, {at.line, end});
        OfferPrimary();
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_selecting) {
            MoveCaret(PositionAt(XOf(lParam), YOf(lParam)), true);
            m_followCaret = true;
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_selecting) {
            m_selecting = false;
            ReleaseCapture();
            OfferPrimary();
        }
        return 0;
    case WM_MBUTTONDOWN: {
        // The middle button pastes what was last selected with the mouse, here or elsewhere.
        SetFocus(m_hwnd);
        std::string text;
        if (!kodrin::GetPrimarySelection(text))
            return 0;
        MoveCaret(PositionAt(XOf(lParam), YOf(lParam)), false);
        m_document.ReplaceSelection(text);
        return 0;
    }
    case WM_CAPTURECHANGED:
        m_selecting = false;
        return 0;
    case WM_MOUSEWHEEL: {
        int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        ScrollTo(m_topLine - notches * 3, m_leftPixel);
        return 0;
    }
    case WM_VSCROLL: {
        SCROLLINFO info {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(m_hwnd, SB_VERT, &info);
        int top = m_topLine;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            top -= 1;
            break;
        case SB_LINEDOWN:
            top += 1;
            break;
        case SB_PAGEUP:
            top -= VisibleLines();
            break;
        case SB_PAGEDOWN:
            top += VisibleLines();
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            top = info.nTrackPos;
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = m_document.LineCount();
            break;
        default:
            break;
        }
        ScrollTo(top, m_leftPixel);
        return 0;
    }
    case WM_HSCROLL: {
        SCROLLINFO info {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(m_hwnd, SB_HORZ, &info);
        int left = m_leftPixel;
        switch (LOWORD(wParam)) {
        case SB_LINELEFT:
            left -= m_charWidth;
            break;
        case SB_LINERIGHT:
            left += m_charWidth;
            break;
        case SB_PAGELEFT:
            left -= static_cast<int>(info.nPage);
            break;
        case SB_PAGERIGHT:
            left += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            left = info.nTrackPos;
            break;
        default:
            break;
        }
        ScrollTo(m_topLine, left);
        return 0;
    }
    default:
        break;
    }
    return CPaintedWindow::HandleMessage(message, wParam, lParam);
}
