// The edit control, single-line and multi-line (ES_MULTILINE with ES_AUTOVSCROLL, ES_AUTOHSCROLL,
// ES_WANTRETURN and both scroll bars). Lines do not wrap: they scroll sideways.
//
// The text is in the ANSI code page with CR LF line ends: Enter types CR LF, WM_GETTEXT returns them,
// and a lone LF is a character like any other. Positions are byte offsets, never inside a character;
// a character of several bytes arrives as one WM_CHAR a byte and goes in whole. WM_SETTEXT and WM_GETTEXT take text of any length; the
// limit of EM_LIMITTEXT holds for what the user types or pastes and for EM_REPLACESEL.
#include "control.h"
#include "edit_text.h"

#include "kodrin_host.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace user32 {

namespace {

constexpr size_t kDefaultLimit = 32767;
constexpr size_t kNoLimit = 0x7FFFFFFE;
constexpr int kWheelLines = 3;

class Edit final : public Control {
public:
    Edit(HWND hwnd, const CREATESTRUCTA& cs)
        : Control(hwnd)
        , m_multiLine((cs.style & ES_MULTILINE) != 0)
        , m_text(m_multiLine)
        , m_scrollBars(static_cast<DWORD>(cs.style) & (WS_VSCROLL | WS_HSCROLL))
    {
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    size_t SelStart() const { return std::min(m_anchor, m_caret); }
    size_t SelEnd() const { return std::max(m_anchor, m_caret); }
    bool HasSelection() const { return m_anchor != m_caret; }
    void Notify(UINT code)
    {
        if (!Destroyed())
            NotifyParent(Hwnd(), code);
    }

    // Measuring: each character's advance in the font, tabs to the tab stops.
    void SetFont(HFONT font, bool redraw);
    int NextTab(int x) const;
    // The advance of the character at pos, which takes `length` bytes.
    int Advance(size_t pos, int x, size_t& length) const;
    int XOf(size_t pos) const;
    size_t PosAtX(size_t line, int x) const;
    int MaxLineWidth();
    RECT FormatRect() const;
    int VisibleLines() const;
    POINT CharPoint(size_t pos) const;
    size_t PosFromPoint(POINT pt) const;

    // Selection and editing
    void Select(size_t anchor, size_t caret);
    void MoveCaret(size_t pos, bool extend, bool keepGoal = false);
    void MoveVertically(int lines, bool extend);
    enum class Undo { Forget, Change, Typing };
    bool ReplaceSelection(std::string_view text, bool limited, Undo undo = Undo::Change);
    bool UndoLast();
    void Changed();
    void DeleteBack();
    void DeleteForward();
    void Copy();
    void Cut();
    void Paste();
    void OnKeyDown(UINT vk);
    void OnChar(unsigned char c);
    LRESULT DialogCode(const MSG* msg) const;

    // Scrolling
    void ScrollCaretIntoView();
    void SetFirstLine(int line);
    void SetXOffset(int x);
    void UpdateScrollBars();
    void OnScroll(int bar, WPARAM wParam);
    int ScrollLines(int code);
    void PlaceCaret();

    // Mouse
    void OnButtonDown(POINT pt, bool doubleClick);
    void OnMouseMove(POINT pt);

    void Paint();
    void DrawLine(HDC dc, size_t line, int y, const RECT& format, size_t selFrom, size_t selTo);

    void SetText(std::string_view text);
    LRESULT HandleEditMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    bool m_multiLine;
    EditText m_text;
    DWORD m_scrollBars = 0; // as made: the window manager takes a style bit away from a hidden bar
    size_t m_anchor = 0;
    size_t m_caret = 0;
    int m_first = 0; // the first line shown
    int m_xoffset = 0; // pixels scrolled to the left
    int m_goalX = -1; // where Up and Down aim, kept across lines of different lengths
    bool m_focus = false;
    bool m_modified = false;
    bool m_tracking = false;
    bool m_updatingScrollBars = false;
    HFONT m_font = nullptr;
    int m_lineHeight = 16;
    int m_averageWidth = 7;
    std::array<int, 256> m_advance {}; // of each byte as a character
    mutable std::unordered_map<char32_t, int> m_wideAdvance; // of the other characters, as met
    kodrin::TypedCharacter m_typed; // a character that comes as several WM_CHARs
    size_t m_limit = kDefaultLimit;
    int m_maxWidth = -1; // of the widest line; -1 until measured again
    std::vector<int> m_tabs;
    int m_leftMargin = 1;
    int m_rightMargin = 1;
    int m_wheelRest = 0;
    // One level of undo, as Windows keeps it: what [at, at + inserted) replaced. Typing in a row
    // is one change; undoing twice brings the change back.
    struct UndoRecord {
        bool valid = false;
        bool typing = false;
        size_t at = 0;
        size_t inserted = 0;
        std::string removed;
    } m_undo;
};

// ---- Measuring ----------------------------------------------------------------------------------

void Edit::SetFont(HFONT font, bool redraw)
{
    m_font = font;
    HFONT used = ControlFont(Hwnd(), font);
    FontMetrics m = MeasureFont(used);
    m_lineHeight = m.height;
    m_averageWidth = m.averageWidth;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, used);
    INT widths[256] = {};
    if (!GetCharWidth32A(dc, 0, 255, widths))
        std::fill(std::begin(widths), std::end(widths), m_averageWidth);
    std::copy(std::begin(widths), std::end(widths), m_advance.begin());
    SelectObject(dc, old);
    DeleteDC(dc);
    m_wideAdvance.clear();
    m_maxWidth = -1;
    if (m_focus) {
        CreateCaret(Hwnd(), nullptr, 1, m_lineHeight);
        ShowCaret(Hwnd());
    }
    UpdateScrollBars();
    PlaceCaret();
    if (redraw)
        InvalidateRect(Hwnd(), nullptr, TRUE);
}

int Edit::NextTab(int x) const
{
    // Without stops of its own, a tab goes to every 32 dialog units, eight average characters.
    int step = m_tabs.size() == 1 ? m_tabs[0] : 8 * m_averageWidth;
    if (m_tabs.size() > 1) {
        for (int stop : m_tabs) {
            if (stop > x)
                return stop;
        }
        step = std::max(1, m_tabs.back() - m_tabs[m_tabs.size() - 2]);
        return m_tabs.back() + ((x - m_tabs.back()) / step + 1) * step;
    }
    step = std::max(step, 1);
    return (x / step + 1) * step;
}

int Edit::Advance(size_t pos, int x, size_t& length) const
{
    const std::string& t = m_text.Text();
    auto byte = static_cast<unsigned char>(t[pos]);
    length = 1;
    if (byte == '\t')
        return NextTab(x) - x;
    const UINT codePage = GetACP();
    if (codePage != CP_UTF8 || byte < 0x80)
        return m_advance[byte];
    char32_t code = kodrin::AnsiCharCode(codePage, t.data() + pos, t.size() - pos, &length);
    auto known = m_wideAdvance.find(code);
    if (known != m_wideAdvance.end())
        return known->second;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(Hwnd(), m_font));
    SIZE size = {m_averageWidth, 0};
    GetTextExtentPoint32A(dc, t.data() + pos, static_cast<int>(length), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    m_wideAdvance.emplace(code, static_cast<int>(size.cx));
    return static_cast<int>(size.cx);
}

int Edit::XOf(size_t pos) const
{
    size_t line = m_text.LineOf(pos);
    const std::string& t = m_text.Text();
    int x = 0;
    size_t length = 1;
    for (size_t i = m_text.LineStart(line); i < pos && i < t.size(); i += length)
        x += Advance(i, x, length);
    return x;
}

size_t Edit::PosAtX(size_t line, int x) const
{
    size_t end = m_text.LineEnd(line);
    int at = 0;
    size_t length = 1;
    for (size_t i = m_text.LineStart(line); i < end; i += length) {
        int w = Advance(i, at, length);
        if (x < at + (w + 1) / 2)
            return i;
        at += w;
    }
    return end;
}

int Edit::MaxLineWidth()
{
    if (m_maxWidth >= 0)
        return m_maxWidth;
    int widest = 0;
    for (size_t line = 0; line < m_text.LineCount(); ++line) {
        int x = 0;
        size_t length = 1;
        for (size_t i = m_text.LineStart(line), end = m_text.LineEnd(line); i < end; i += length)
            x += Advance(i, x, length);
        widest = std::max(widest, x);
    }
    m_maxWidth = widest;
    return widest;
}

RECT Edit::FormatRect() const
{
    RECT r = {};
    GetClientRect(Hwnd(), &r);
    r.left += m_leftMargin;
    r.right = std::max(r.left, r.right - m_rightMargin);
    if (!m_multiLine)
        r.top = std::min<LONG>(r.bottom, 1);
    return r;
}

int Edit::VisibleLines() const
{
    RECT f = FormatRect();
    return std::max(1, static_cast<int>(f.bottom - f.top) / m_lineHeight);
}

POINT Edit::CharPoint(size_t pos) const
{
    RECT f = FormatRect();
    int line = static_cast<int>(m_text.LineOf(pos));
    return {f.left + XOf(pos) - m_xoffset, f.top + (line - m_first) * m_lineHeight};
}

size_t Edit::PosFromPoint(POINT pt) const
{
    RECT f = FormatRect();
    int row = pt.y < f.top ? -1 : static_cast<int>(pt.y - f.top) / m_lineHeight;
    int line = std::clamp(m_first + row, 0, static_cast<int>(m_text.LineCount()) - 1);
    return PosAtX(static_cast<size_t>(line), pt.x - f.left + m_xoffset);
}

// ---- Selection and editing ----------------------------------------------------------------------

void Edit::Select(size_t anchor, size_t caret)
{
    anchor = m_text.Snap(anchor);
    caret = m_text.Snap(caret);
    bool repaint = HasSelection() || anchor != caret;
    m_anchor = anchor;
    m_caret = caret;
    if (repaint)
        InvalidateRect(Hwnd(), nullptr, TRUE);
    PlaceCaret();
}

void Edit::MoveCaret(size_t pos, bool extend, bool keepGoal)
{
    Select(extend ? m_anchor : pos, pos);
    if (!keepGoal)
        m_goalX = -1;
    ScrollCaretIntoView();
}

void Edit::MoveVertically(int lines, bool extend)
{
    if (m_goalX < 0)
        m_goalX = XOf(m_caret);
    int line = static_cast<int>(m_text.LineOf(m_caret)) + lines;
    line = std::clamp(line, 0, static_cast<int>(m_text.LineCount()) - 1);
    MoveCaret(PosAtX(static_cast<size_t>(line), m_goalX), extend, true);
}

bool Edit::ReplaceSelection(std::string_view with, bool limited, Undo undo)
{
    std::string text(with);
    DWORD style = Style();
    if (style & ES_UPPERCASE)
        CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    else if (style & ES_LOWERCASE)
        CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    size_t from = SelStart(), to = SelEnd();
    if (limited) {
        size_t kept = m_text.Size() - (to - from);
        size_t room = m_limit > kept ? m_limit - kept : 0;
        if (text.size() > room) {
            text.resize(room);
            if (!text.empty() && text.back() == '\r' && with.size() > room && with[room] == '\n')
                text.pop_back(); // never half a line break
            Notify(EN_MAXTEXT);
            if (Destroyed() || (text.empty() && from == to))
                return false;
        }
    }
    bool continues = undo == Undo::Typing && m_undo.valid && m_undo.typing && from == to
        && from == m_undo.at + m_undo.inserted;
    if (continues) {
        m_undo.inserted += text.size();
    } else if (undo == Undo::Forget) {
        m_undo = UndoRecord {};
    } else {
        m_undo = UndoRecord {
            true, undo == Undo::Typing, from, text.size(), m_text.Text().substr(from, to - from)};
    }
    m_text.Replace(from, to, text);
    m_anchor = m_caret = m_text.Snap(from + text.size());
    m_modified = true;
    m_goalX = -1;
    Changed();
    return true;
}

bool Edit::UndoLast()
{
    if (!m_undo.valid || m_undo.at + m_undo.inserted > m_text.Size())
        return false;
    UndoRecord redo {
        true, false, m_undo.at, m_undo.removed.size(), m_text.Text().substr(m_undo.at, m_undo.inserted)};
    m_text.Replace(m_undo.at, m_undo.at + m_undo.inserted, m_undo.removed);
    // What comes back is selected.
    m_anchor = m_text.Snap(m_undo.at);
    m_caret = m_text.Snap(m_undo.at + m_undo.removed.size());
    m_undo = std::move(redo);
    m_modified = true;
    m_goalX = -1;
    Changed();
    return true;
}

void Edit::Changed()
{
    m_maxWidth = -1;
    ScrollCaretIntoView();
    UpdateScrollBars();
    InvalidateRect(Hwnd(), nullptr, TRUE);
    PlaceCaret();
    Notify(EN_UPDATE);
    Notify(EN_CHANGE);
}

void Edit::DeleteBack()
{
    if (ReadOnly())
        return;
    if (!HasSelection()) {
        if (m_caret == 0)
            return;
        m_anchor = m_text.Previous(m_caret);
    }
    ReplaceSelection({}, false);
}

void Edit::DeleteForward()
{
    if (ReadOnly())
        return;
    if (!HasSelection()) {
        if (m_caret >= m_text.Size())
            return;
        m_anchor = m_text.Next(m_caret);
    }
    ReplaceSelection({}, false);
}

void Edit::Copy()
{
    if (!HasSelection() || !OpenClipboard(Hwnd()))
        return;
    EmptyClipboard();
    size_t n = SelEnd() - SelStart();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, n + 1)) {
        if (auto* p = static_cast<char*>(GlobalLock(memory))) {
            memcpy(p, m_text.Text().data() + SelStart(), n);
            p[n] = 0;
            GlobalUnlock(memory);
            if (!SetClipboardData(CF_TEXT, memory))
                GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

void Edit::Cut()
{
    if (ReadOnly() || !HasSelection())
        return;
    Copy();
    ReplaceSelection({}, false);
}

void Edit::Paste()
{
    if (ReadOnly() || !IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(Hwnd()))
        return;
    std::string text;
    if (HANDLE memory = GetClipboardData(CF_TEXT)) {
        if (auto* p = static_cast<const char*>(GlobalLock(memory))) {
            text.assign(p, strnlen(p, GlobalSize(memory)));
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    // A single line takes what comes before the first line break.
    if (!m_multiLine)
        text.resize(std::min(text.size(), text.find_first_of("\r\n")));
    if (!text.empty())
        ReplaceSelection(text, true);
}

void Edit::OnKeyDown(UINT vk)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    size_t line = m_text.LineOf(m_caret);
    switch (vk) {
    // From the caret, whatever is selected: the selection goes unless Shift keeps it.
    case VK_LEFT:
        MoveCaret(ctrl ? m_text.WordLeft(m_caret) : m_text.Previous(m_caret), shift);
        return;
    case VK_RIGHT:
        MoveCaret(ctrl ? m_text.WordRight(m_caret) : m_text.Next(m_caret), shift);
        return;
    case VK_UP:
    case VK_DOWN:
        if (m_multiLine)
            MoveVertically(vk == VK_UP ? -1 : 1, shift);
        else
            MoveCaret(vk == VK_UP ? m_text.Previous(m_caret) : m_text.Next(m_caret), shift);
        return;
    case VK_PRIOR:
    case VK_NEXT:
        if (m_multiLine) {
            int page = vk == VK_PRIOR ? -VisibleLines() : VisibleLines();
            SetFirstLine(m_first + page);
            MoveVertically(page, shift);
        }
        return;
    case VK_HOME:
        MoveCaret(ctrl ? 0 : m_text.LineStart(line), shift);
        return;
    case VK_END:
        MoveCaret(ctrl ? m_text.Size() : m_text.LineEnd(line), shift);
        return;
    case VK_DELETE:
        if (shift)
            Cut();
        else
            DeleteForward();
        return;
    case VK_INSERT:
        if (ctrl)
            Copy();
        else if (shift)
            Paste();
        return;
    }
}

void Edit::OnChar(unsigned char c)
{
    if (c < 0x80)
        m_typed.Reset();
    switch (c) {
    case 0x01: // Ctrl+A
        Select(0, m_text.Size());
        return;
    case 0x03: // Ctrl+C
        Copy();
        return;
    case 0x16: // Ctrl+V
        Paste();
        return;
    case 0x18: // Ctrl+X
        Cut();
        return;
    case '\b':
        DeleteBack();
        return;
    case '\r':
    case '\n':
        if (m_multiLine && !ReadOnly())
            ReplaceSelection("\r\n", true, Undo::Typing);
        return;
    case '\t':
        if (m_multiLine && !ReadOnly())
            ReplaceSelection("\t", true, Undo::Typing);
        return;
    case 0x1A: // Ctrl+Z
        if (!ReadOnly())
            UndoLast();
        return;
    }
    if (c < 0x20 || c == 0x7F || ReadOnly())
        return;
    if ((Style() & ES_NUMBER) && (c < '0' || c > '9')) {
        MessageBeep(MB_OK);
        return;
    }
    // The bytes of one character wait for each other, so that no part of one is ever in the text.
    std::string typed = m_typed.Take(static_cast<char>(c));
    if (!typed.empty())
        ReplaceSelection(typed, true, Undo::Typing);
}

LRESULT Edit::DialogCode(const MSG* msg) const
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (m_multiLine && (Style() & ES_WANTRETURN) && msg
        && ((msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
            || (msg->message == WM_CHAR && msg->wParam == '\r')))
        code |= DLGC_WANTMESSAGE;
    return code;
}

// ---- Scrolling ----------------------------------------------------------------------------------

void Edit::ScrollCaretIntoView()
{
    int first = m_first;
    if (m_multiLine) {
        int line = static_cast<int>(m_text.LineOf(m_caret));
        if (line < first)
            first = line;
        else if (line >= first + VisibleLines())
            first = line - VisibleLines() + 1;
    }
    RECT f = FormatRect();
    int width = std::max(1, static_cast<int>(f.right - f.left));
    int x = XOf(m_caret);
    int offset = m_xoffset;
    // Past an edge, the text moves by a third of the width, so typing does not scroll at every key.
    if (x < offset)
        offset = std::max(0, x - width / 3);
    else if (x >= offset + width)
        offset = x - width + width / 3;
    if (first == m_first && offset == m_xoffset)
        return;
    m_first = first;
    m_xoffset = offset;
    UpdateScrollBars();
    InvalidateRect(Hwnd(), nullptr, TRUE);
    PlaceCaret();
}

void Edit::SetFirstLine(int line)
{
    if (!m_multiLine)
        return;
    line = std::clamp(line, 0, std::max(0, static_cast<int>(m_text.LineCount()) - VisibleLines()));
    if (line == m_first)
        return;
    m_first = line;
    UpdateScrollBars();
    InvalidateRect(Hwnd(), nullptr, TRUE);
    PlaceCaret();
}

void Edit::SetXOffset(int x)
{
    RECT f = FormatRect();
    x = std::clamp(x, 0, std::max(0, MaxLineWidth() + 1 - static_cast<int>(f.right - f.left)));
    if (x == m_xoffset)
        return;
    m_xoffset = x;
    UpdateScrollBars();
    InvalidateRect(Hwnd(), nullptr, TRUE);
    PlaceCaret();
}

void Edit::UpdateScrollBars()
{
    if (!m_multiLine || m_updatingScrollBars || !m_scrollBars)
        return;
    m_updatingScrollBars = true;
    // The bars stay in place, greyed, while everything fits.
    if (m_scrollBars & WS_VSCROLL) {
        SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
            std::max(0, static_cast<int>(m_text.LineCount()) - 1), static_cast<UINT>(VisibleLines()), m_first,
            0};
        SetScrollInfo(Hwnd(), SB_VERT, &si, TRUE);
    }
    if ((m_scrollBars & WS_HSCROLL) && !Destroyed()) {
        RECT f = FormatRect();
        SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, MaxLineWidth(),
            static_cast<UINT>(std::max<LONG>(0, f.right - f.left)), m_xoffset, 0};
        SetScrollInfo(Hwnd(), SB_HORZ, &si, TRUE);
    }
    m_updatingScrollBars = false;
}

int Edit::ScrollLines(int code)
{
    switch (code) {
    case SB_LINEUP:
        return -1;
    case SB_LINEDOWN:
        return 1;
    case SB_PAGEUP:
        return -VisibleLines();
    case SB_PAGEDOWN:
        return VisibleLines();
    }
    return 0;
}

void Edit::OnScroll(int bar, WPARAM wParam)
{
    int code = LOWORD(wParam);
    int pos = 0;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
        pos = ThumbPosition(Hwnd(), bar, wParam);
    if (bar == SB_VERT) {
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
            SetFirstLine(pos);
        else if (code == SB_TOP)
            SetFirstLine(0);
        else if (code == SB_BOTTOM)
            SetFirstLine(static_cast<int>(m_text.LineCount()));
        else
            SetFirstLine(m_first + ScrollLines(code));
        return;
    }
    RECT f = FormatRect();
    int page = std::max(1, static_cast<int>(f.right - f.left));
    switch (code) {
    case SB_LINELEFT:
        SetXOffset(m_xoffset - m_averageWidth);
        break;
    case SB_LINERIGHT:
        SetXOffset(m_xoffset + m_averageWidth);
        break;
    case SB_PAGELEFT:
        SetXOffset(m_xoffset - page);
        break;
    case SB_PAGERIGHT:
        SetXOffset(m_xoffset + page);
        break;
    case SB_LEFT:
        SetXOffset(0);
        break;
    case SB_RIGHT:
        SetXOffset(MaxLineWidth());
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        SetXOffset(pos);
        break;
    }
}

void Edit::PlaceCaret()
{
    if (!m_focus)
        return;
    POINT p = CharPoint(m_caret);
    SetCaretPos(p.x, p.y);
}

// ---- Mouse --------------------------------------------------------------------------------------

void Edit::OnButtonDown(POINT pt, bool doubleClick)
{
    if (GetFocus() != Hwnd()) {
        SetFocus(Hwnd());
        if (Destroyed())
            return;
    }
    size_t pos = PosFromPoint(pt);
    if (doubleClick) {
        auto [from, to] = m_text.WordAt(pos);
        Select(from, to);
        m_goalX = -1;
        ScrollCaretIntoView();
        return;
    }
    bool extend = GetKeyState(VK_SHIFT) < 0;
    m_tracking = true;
    SetCapture(Hwnd());
    MoveCaret(pos, extend);
}

void Edit::OnMouseMove(POINT pt)
{
    if (!m_tracking)
        return;
    RECT f = FormatRect();
    // Dragging past an edge scrolls on, a line or a few characters at a time.
    if (m_multiLine && pt.y < f.top)
        SetFirstLine(m_first - 1);
    else if (m_multiLine && pt.y >= f.bottom)
        SetFirstLine(m_first + 1);
    POINT clamped = {pt.x, std::clamp<LONG>(pt.y, f.top, std::max<LONG>(f.top, f.bottom - 1))};
    MoveCaret(PosFromPoint(clamped), true);
}

// ---- Painting -----------------------------------------------------------------------------------

void Edit::DrawLine(HDC dc, size_t line, int y, const RECT& format, size_t selFrom, size_t selTo)
{
    const std::string& t = m_text.Text();
    size_t end = m_text.LineEnd(line);
    int left = format.left - m_xoffset;
    int viewLeft = m_xoffset;
    int viewRight = m_xoffset + static_cast<int>(format.right - format.left);
    COLORREF normal = GetTextColor(dc);
    HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);

    // Runs of characters alike in selection, up to a tab, drawn only where they show.
    size_t runStart = std::string::npos;
    int runX = 0;
    bool runSelected = false;
    int x = 0;
    auto flush = [&](size_t upTo, int upToX) {
        if (runStart == std::string::npos)
            return;
        if (runSelected) {
            RECT r = {left + runX, y, left + upToX, y + m_lineHeight};
            FillRect(dc, &r, highlight);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, normal);
        }
        TextOutA(dc, left + runX, y, t.data() + runStart, static_cast<int>(upTo - runStart));
        runStart = std::string::npos;
    };
    size_t i = m_text.LineStart(line);
    size_t length = 1;
    for (; i < end && x < viewRight; i += length) {
        auto c = static_cast<unsigned char>(t[i]);
        int w = Advance(i, x, length);
        bool selected = i >= selFrom && i < selTo;
        if (x + w <= viewLeft) {
            x += w;
            continue;
        }
        if (c == '\t' || selected != runSelected)
            flush(i, x);
        if (c == '\t') {
            if (selected) {
                RECT r = {left + x, y, left + x + w, y + m_lineHeight};
                FillRect(dc, &r, highlight);
            }
        } else if (runStart == std::string::npos) {
            runStart = i;
            runX = x;
            runSelected = selected;
        }
        x += w;
    }
    flush(i, x);
    SetTextColor(dc, normal);
}

void Edit::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Hwnd(), &ps);
    if (!dc)
        return;
    int saved = SaveDC(dc);
    SelectObject(dc, ControlFont(Hwnd(), m_font));
    // Read-only and disabled edits are coloured as statics are: grey, on the dialog's face.
    bool asStatic = ReadOnly() || !Enabled();
    HBRUSH background = ControlColor(Hwnd(), dc, asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    if (!Destroyed()) {
        FillRect(dc, &ps.rcPaint, background);
        if (!Enabled())
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        SetBkMode(dc, TRANSPARENT);
        RECT f = FormatRect();
        IntersectClipRect(dc, f.left, f.top, f.right, f.bottom);
        bool showSelection = HasSelection() && (m_focus || (Style() & ES_NOHIDESEL));
        size_t selFrom = showSelection ? SelStart() : 0;
        size_t selTo = showSelection ? SelEnd() : 0;
        size_t last = std::min(m_text.LineCount(), static_cast<size_t>(m_first + VisibleLines() + 1));
        for (size_t line = static_cast<size_t>(m_first); line < last; ++line) {
            int y = f.top + static_cast<int>(line - static_cast<size_t>(m_first)) * m_lineHeight;
            if (y >= ps.rcPaint.bottom)
                break;
            if (y + m_lineHeight > ps.rcPaint.top)
                DrawLine(dc, line, y, f, selFrom, selTo);
        }
    }
    RestoreDC(dc, saved);
    EndPaint(Hwnd(), &ps);
}

// ---- Messages -----------------------------------------------------------------------------------

void Edit::SetText(std::string_view text)
{
    m_text.Assign(text);
    m_undo = UndoRecord {};
    m_anchor = m_caret = 0;
    m_first = 0;
    m_xoffset = 0;
    m_goalX = -1;
    m_modified = false;
    m_maxWidth = -1;
    UpdateScrollBars();
    InvalidateRect(Hwnd(), nullptr, TRUE);
    PlaceCaret();
}

LRESULT Edit::HandleEditMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case EM_GETSEL: {
        auto start = static_cast<DWORD>(SelStart());
        auto end = static_cast<DWORD>(SelEnd());
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = end;
        return (start > 0xFFFF || end > 0xFFFF) ? -1 : MAKELONG(start, end);
    }
    case EM_SETSEL: {
        int start = static_cast<int>(wParam);
        int end = static_cast<int>(lParam);
        size_t caret = end < 0 ? m_text.Size() : static_cast<size_t>(end);
        m_goalX = -1;
        if (start < 0)
            Select(m_caret, m_caret);
        else
            Select(static_cast<size_t>(start), caret);
        return 0;
    }
    case EM_REPLACESEL:
        ReplaceSelection(TextArgument(lParam), true, wParam ? Undo::Change : Undo::Forget);
        return 0;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(m_text.LineCount());
    case EM_LINEINDEX: {
        size_t line = static_cast<int>(wParam) == -1 ? m_text.LineOf(m_caret) : wParam;
        return line < m_text.LineCount() ? static_cast<LRESULT>(m_text.LineStart(line)) : -1;
    }
    case EM_LINELENGTH: {
        if (static_cast<int>(wParam) == -1) {
            // What the selection leaves of the lines it touches.
            size_t from = SelStart(), to = SelEnd();
            return static_cast<LRESULT>(
                (from - m_text.LineStart(m_text.LineOf(from))) + (m_text.LineEnd(m_text.LineOf(to)) - to));
        }
        return static_cast<LRESULT>(
            m_text.LineLength(m_text.LineOf(std::min<size_t>(wParam, m_text.Size()))));
    }
    case EM_LINEFROMCHAR:
        if (static_cast<int>(wParam) == -1)
            return static_cast<LRESULT>(m_text.LineOf(SelStart()));
        return static_cast<LRESULT>(m_text.LineOf(std::min<size_t>(wParam, m_text.Size())));
    case EM_GETLINE: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam >= m_text.LineCount())
            return 0;
        WORD size = 0;
        memcpy(&size, buffer, sizeof size);
        size_t n = std::min<size_t>(size, m_text.LineLength(wParam));
        memcpy(buffer, m_text.Text().data() + m_text.LineStart(wParam), n);
        return static_cast<LRESULT>(n);
    }
    case EM_SCROLLCARET:
        ScrollCaretIntoView();
        return TRUE;
    case EM_SETREADONLY: {
        DWORD style = wParam ? (Style() | ES_READONLY) : (Style() & ~static_cast<DWORD>(ES_READONLY));
        SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(style));
        InvalidateRect(Hwnd(), nullptr, TRUE);
        return TRUE;
    }
    case EM_GETMODIFY:
        return m_modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        m_modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        m_limit = wParam ? std::min<size_t>(wParam, kNoLimit) : kNoLimit;
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(m_limit);
    case EM_GETFIRSTVISIBLELINE:
        return m_multiLine ? m_first : static_cast<LRESULT>(PosAtX(0, m_xoffset));
    case EM_LINESCROLL:
        if (!m_multiLine)
            return FALSE;
        SetXOffset(m_xoffset + static_cast<int>(wParam) * m_averageWidth);
        SetFirstLine(m_first + static_cast<int>(lParam));
        return TRUE;
    case EM_SCROLL: {
        if (!m_multiLine)
            return FALSE;
        int before = m_first;
        SetFirstLine(m_first + ScrollLines(static_cast<int>(wParam)));
        return MAKELRESULT(static_cast<WORD>(m_first - before), TRUE);
    }
    case EM_GETRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = FormatRect();
        return 0;
    case EM_POSFROMCHAR: {
        if (wParam > m_text.Size())
            return -1;
        POINT p = CharPoint(wParam);
        return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
        size_t pos = PosFromPoint(PointFromLParam(lParam));
        return MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(m_text.LineOf(pos)));
    }
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            m_leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? 1 : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
            m_rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? 1 : HIWORD(lParam);
        InvalidateRect(Hwnd(), nullptr, TRUE);
        PlaceCaret();
        return 0;
    case EM_GETMARGINS:
        return MAKELONG(m_leftMargin, m_rightMargin);
    case EM_SETTABSTOPS: {
        if (!m_multiLine)
            return FALSE;
        m_tabs.clear();
        const INT* stops = reinterpret_cast<const INT*>(lParam);
        int count = std::min(static_cast<int>(wParam), 256);
        for (int i = 0; i < count && stops; ++i)
            m_tabs.push_back(std::max(1, stops[i] * m_averageWidth / 4));
        m_maxWidth = -1;
        InvalidateRect(Hwnd(), nullptr, TRUE);
        return TRUE;
    }
    case EM_CANUNDO:
        return m_undo.valid ? TRUE : FALSE;
    case EM_UNDO:
        return UndoLast() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        m_undo = UndoRecord {};
        return 0;
    case EM_FMTLINES:
        return FALSE; // lines never wrap, so there are no soft breaks to show
    }
    return Default(msg, wParam, lParam);
}

LRESULT Edit::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= EM_GETSEL && msg <= EM_CHARFROMPOS)
        return HandleEditMessage(msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: {
        // In the three-dimensional look a bordered edit is sunken instead.
        if (Style() & WS_BORDER) {
            SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>(Style() & ~static_cast<DWORD>(WS_BORDER)));
            SetWindowLongA(Hwnd(), GWL_EXSTYLE, GetWindowLongA(Hwnd(), GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        }
        auto cs = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs.lpszName && !IS_INTRESOURCE(cs.lpszName))
            m_text.Assign(cs.lpszName);
        cs.lpszName = ""; // the text lives here, not in the window's title
        return Default(msg, wParam, reinterpret_cast<LPARAM>(&cs));
    }
    case WM_CREATE:
        SetFont(nullptr, false);
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        UpdateScrollBars();
        InvalidateRect(Hwnd(), nullptr, TRUE);
        PlaceCaret();
        return 0;
    case WM_SETFONT:
        SetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SETTEXT:
        SetText(TextArgument(lParam));
        // Only a single-line edit tells its parent that WM_SETTEXT changed it.
        if (!m_multiLine) {
            Notify(EN_UPDATE);
            Notify(EN_CHANGE);
        }
        return TRUE;
    case WM_GETTEXT:
        return CopyText(m_text.Text(), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(m_text.Size());
    case WM_GETDLGCODE:
        return DialogCode(reinterpret_cast<const MSG*>(lParam));
    case WM_SETFOCUS:
        m_focus = true;
        CreateCaret(Hwnd(), nullptr, 1, m_lineHeight);
        PlaceCaret();
        ShowCaret(Hwnd());
        if (HasSelection())
            InvalidateRect(Hwnd(), nullptr, TRUE);
        Notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focus = false;
        if (m_tracking) {
            m_tracking = false;
            if (GetCapture() == Hwnd())
                ReleaseCapture();
        }
        DestroyCaret();
        if (HasSelection())
            InvalidateRect(Hwnd(), nullptr, TRUE);
        Notify(EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
        InvalidateRect(Hwnd(), nullptr, TRUE);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<unsigned char>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(PointFromLParam(lParam), msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(PointFromLParam(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (m_tracking) {
            m_tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != Hwnd())
            m_tracking = false;
        return 0;
    case WM_MOUSEWHEEL:
        if (!m_multiLine)
            return Default(msg, wParam, lParam);
        SetFirstLine(m_first - TakeWheelNotches(m_wheelRest, GET_WHEEL_DELTA_WPARAM(wParam)) * kWheelLines);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        if (m_multiLine)
            OnScroll(msg == WM_VSCROLL ? SB_VERT : SB_HORZ, wParam);
        return 0;
    case WM_CUT:
        Cut();
        return 0;
    case WM_COPY:
        Copy();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        if (!ReadOnly() && HasSelection())
            ReplaceSelection({}, false);
        return 0;
    case WM_UNDO:
        return UndoLast() ? TRUE : FALSE;
    }
    return Default(msg, wParam, lParam);
}

} // namespace

void RegisterEditClass()
{
    WNDCLASSEXA wc = ControlClass(WC_EDITA, Control::Procedure<Edit>, CS_DBLCLKS);
    wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    RegisterSystemClass(wc);
}

} // namespace user32
