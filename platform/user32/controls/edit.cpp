// The edit control, single-line (ES_AUTOHSCROLL) and multi-line (ES_MULTILINE, ES_AUTOVSCROLL,
// ES_WANTRETURN, both scroll bars): typing, caret moves, selection by mouse and Shift, Backspace and
// Delete, cut, copy and paste through the clipboard, one level of undo. Lines end in CR LF, as the
// text says; a multi-line control without horizontal scrolling wraps its lines at the edge.
#include "controls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace user32 {

namespace {

struct Line {
    int start;
    int length; // without the line break
};

class Edit {
public:
    explicit Edit(HWND hwnd) : m_hwnd(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void SetInitialText(LPCSTR text) { m_text = text && !IS_INTRESOURCE(text) ? text : ""; }

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_STYLE)); }
    bool Multiline() const { return (Style() & ES_MULTILINE) != 0; }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    bool Wraps() const { return Multiline() && !(Style() & (ES_AUTOHSCROLL | WS_HSCROLL)); }
    int Length() const { return static_cast<int>(m_text.size()); }
    int SelStart() const { return std::min(m_anchor, m_caret); }
    int SelEnd() const { return std::max(m_anchor, m_caret); }
    void Notify(UINT code) { NotifyParent(m_hwnd, code); }

    RECT FormatRect() const;
    int VisibleLines() const;
    HDC MeasureDC() const;
    void DoneMeasuring(HDC hdc) const;
    int TextWidth(HDC hdc, int start, int count) const;
    std::string Shown(int start, int count) const;
    void Relayout();
    int LineOf(int index) const;
    POINT PosOf(int index) const;
    int IndexAt(POINT pt) const;
    void UpdateCaret();
    void UpdateScrollBars();
    void ScrollToCaret();
    void SetSel(int anchor, int caret);
    void Move(int caret, bool extend);
    bool Replace(const std::string& with, bool canUndo, bool notify, bool typed);
    void Undo();
    void Copy();
    void Paste();
    int WordStart(int index) const;
    int WordEnd(int index) const;
    void KeyDown(UINT vk);
    void Character(char ch);
    void Paint(HDC hdc);
    void ScrollLines(int count);
    void ScrollPixels(int dx);

    HWND m_hwnd;
    std::string m_text;
    std::vector<Line> m_lines;
    int m_anchor = 0;
    int m_caret = 0;
    int m_firstLine = 0;
    int m_xOffset = 0;
    int m_desiredX = -1;
    HFONT m_font = nullptr;
    int m_lineHeight = 16;
    int m_avgWidth = 8;
    int m_leftMargin = 1;
    int m_rightMargin = 1;
    RECT m_userRect = {0, 0, 0, 0};
    bool m_hasUserRect = false;
    size_t m_limit = 30000;
    bool m_modified = false;
    bool m_focused = false;
    bool m_captured = false;
    bool m_canUndo = false;
    std::string m_undoText;
    int m_undoAnchor = 0, m_undoCaret = 0;
    char m_password = 0;
    std::vector<int> m_tabStops;
};

Edit* Get(HWND hwnd)
{
    return reinterpret_cast<Edit*>(GetWindowLongPtrA(hwnd, 0));
}

RECT Edit::FormatRect() const
{
    if (m_hasUserRect)
        return m_userRect;
    RECT r;
    GetClientRect(m_hwnd, &r);
    r.left += m_leftMargin;
    r.right -= m_rightMargin;
    if (Multiline() || r.bottom - r.top > m_lineHeight)
        r.top += Multiline() ? 0 : std::max<LONG>((r.bottom - m_lineHeight) / 2 - 1, 0);
    r.right = std::max(r.right, r.left + 1);
    return r;
}

int Edit::VisibleLines() const
{
    RECT r = FormatRect();
    return std::max(1, static_cast<int>(r.bottom - r.top) / std::max(m_lineHeight, 1));
}

HDC Edit::MeasureDC() const
{
    HDC hdc = GetDC(m_hwnd);
    SelectObject(hdc, ControlFont(m_hwnd, m_font));
    return hdc;
}

void Edit::DoneMeasuring(HDC hdc) const
{
    ReleaseDC(m_hwnd, hdc);
}

std::string Edit::Shown(int start, int count) const
{
    if (m_password)
        return std::string(static_cast<size_t>(count), m_password);
    return m_text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

int Edit::TextWidth(HDC hdc, int start, int count) const
{
    if (count <= 0)
        return 0;
    std::string s = Shown(start, count);
    std::vector<INT> stops;
    LONG units = GetDialogBaseUnits();
    for (int t : m_tabStops)
        stops.push_back(t * LOWORD(units) / 4);
    DWORD extent = GetTabbedTextExtentA(hdc, s.c_str(), count, static_cast<int>(stops.size()),
                                        stops.empty() ? nullptr : stops.data());
    return LOWORD(extent);
}

void Edit::Relayout()
{
    m_lines.clear();
    if (!Multiline()) {
        m_lines.push_back({0, Length()});
        return;
    }
    HDC hdc = Wraps() ? MeasureDC() : nullptr;
    RECT fr = FormatRect();
    int width = static_cast<int>(fr.right - fr.left);
    size_t pos = 0;
    for (;;) {
        size_t end = m_text.find("\r\n", pos);
        size_t stop = end == std::string::npos ? m_text.size() : end;
        int start = static_cast<int>(pos);
        int length = static_cast<int>(stop - pos);
        if (!hdc) {
            m_lines.push_back({start, length});
        } else {
            // Break at the last blank that keeps the line inside the edge; a word longer than the
            // line is cut where it no longer fits.
            while (length > 0) {
                int fit = length;
                if (TextWidth(hdc, start, length) > width) {
                    int lo = 1, hi = length;
                    while (lo < hi) {
                        int mid = (lo + hi + 1) / 2;
                        if (TextWidth(hdc, start, mid) <= width)
                            lo = mid;
                        else
                            hi = mid - 1;
                    }
                    fit = lo;
                    int blank = fit;
                    while (blank > 0 && m_text[static_cast<size_t>(start + blank)] != ' ' &&
                           m_text[static_cast<size_t>(start + blank - 1)] != ' ')
                        --blank;
                    if (blank > 0)
                        fit = blank;
                    while (fit < length && m_text[static_cast<size_t>(start + fit)] == ' ')
                        ++fit;
                }
                m_lines.push_back({start, fit});
                start += fit;
                length -= fit;
                if (length == 0)
                    break;
            }
            if (stop == pos)
                m_lines.push_back({start, 0});
        }
        if (end == std::string::npos)
            break;
        pos = end + 2;
    }
    if (hdc)
        DoneMeasuring(hdc);
    if (m_lines.empty())
        m_lines.push_back({0, 0});
}

int Edit::LineOf(int index) const
{
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), index,
                               [](int i, const Line& l) { return i < l.start; });
    if (it == m_lines.begin())
        return 0;
    return static_cast<int>(it - m_lines.begin()) - 1;
}

POINT Edit::PosOf(int index) const
{
    int line = LineOf(index);
    const Line& l = m_lines[static_cast<size_t>(line)];
    HDC hdc = MeasureDC();
    int x = TextWidth(hdc, l.start, std::min(index, l.start + l.length) - l.start);
    DoneMeasuring(hdc);
    RECT fr = FormatRect();
    return {fr.left + x - m_xOffset, fr.top + (line - m_firstLine) * m_lineHeight};
}

int Edit::IndexAt(POINT pt) const
{
    RECT fr = FormatRect();
    int line = m_firstLine + static_cast<int>(pt.y - fr.top) / std::max(m_lineHeight, 1);
    if (pt.y < fr.top)
        line = m_firstLine - 1;
    line = std::clamp(line, 0, static_cast<int>(m_lines.size()) - 1);
    const Line& l = m_lines[static_cast<size_t>(line)];
    int x = pt.x - fr.left + m_xOffset;
    HDC hdc = MeasureDC();
    int best = l.start + l.length;
    int previous = 0;
    for (int i = 1; i <= l.length; ++i) {
        int w = TextWidth(hdc, l.start, i);
        if (x < (previous + w) / 2) {
            best = l.start + i - 1;
            break;
        }
        previous = w;
    }
    DoneMeasuring(hdc);
    return best;
}

void Edit::UpdateCaret()
{
    if (!m_focused)
        return;
    POINT p = PosOf(m_caret);
    SetCaretPos(p.x, p.y);
}

void Edit::UpdateScrollBars()
{
    if (!Multiline())
        return;
    DWORD style = Style();
    if (style & WS_VSCROLL) {
        SCROLLINFO si = {sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL, 0, static_cast<int>(m_lines.size()) - 1,
                         static_cast<UINT>(VisibleLines()), m_firstLine, 0};
        SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
    }
    if (style & WS_HSCROLL) {
        HDC hdc = MeasureDC();
        int widest = 0;
        for (const Line& l : m_lines)
            widest = std::max(widest, TextWidth(hdc, l.start, l.length));
        DoneMeasuring(hdc);
        RECT fr = FormatRect();
        SCROLLINFO si = {sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL, 0, std::max(widest, 1) - 1,
                         static_cast<UINT>(fr.right - fr.left), m_xOffset, 0};
        SetScrollInfo(m_hwnd, SB_HORZ, &si, TRUE);
    }
}

void Edit::ScrollToCaret()
{
    int line = LineOf(m_caret);
    int visible = VisibleLines();
    int first = m_firstLine;
    if (line < first)
        first = line;
    else if (line >= first + visible)
        first = line - visible + 1;
    RECT fr = FormatRect();
    int width = static_cast<int>(fr.right - fr.left);
    const Line& l = m_lines[static_cast<size_t>(line)];
    HDC hdc = MeasureDC();
    int x = TextWidth(hdc, l.start, m_caret - l.start);
    DoneMeasuring(hdc);
    int offset = m_xOffset;
    // Scroll a third of the width at a time, as the control has always done.
    if (x < offset)
        offset = std::max(0, x - width / 3);
    else if (x >= offset + width)
        offset = x - width + width / 3;
    if (first != m_firstLine || offset != m_xOffset) {
        m_firstLine = first;
        m_xOffset = offset;
        InvalidateRect(m_hwnd, nullptr, TRUE);
        UpdateScrollBars();
    }
    UpdateCaret();
}

void Edit::SetSel(int anchor, int caret)
{
    anchor = std::clamp(anchor, 0, Length());
    caret = std::clamp(caret, 0, Length());
    // Never between the CR and the LF of a line break.
    auto snap = [&](int i) { return (i > 0 && i < Length() && m_text[static_cast<size_t>(i - 1)] == '\r' &&
                                     m_text[static_cast<size_t>(i)] == '\n') ? i - 1 : i; };
    anchor = snap(anchor);
    caret = snap(caret);
    if (anchor == m_anchor && caret == m_caret)
        return;
    m_anchor = anchor;
    m_caret = caret;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    UpdateCaret();
}

void Edit::Move(int caret, bool extend)
{
    SetSel(extend ? m_anchor : caret, caret);
    ScrollToCaret();
}

bool Edit::Replace(const std::string& with, bool canUndo, bool notify, bool typed)
{
    std::string insert = with;
    DWORD style = Style();
    if (typed) {
        if (style & ES_UPPERCASE)
            CharUpperBuffA(insert.data(), static_cast<DWORD>(insert.size()));
        if (style & ES_LOWERCASE)
            CharLowerBuffA(insert.data(), static_cast<DWORD>(insert.size()));
        if (style & ES_NUMBER) {
            for (char c : insert) {
                if (!std::isdigit(static_cast<unsigned char>(c))) {
                    MessageBeep(static_cast<UINT>(-1));
                    return false;
                }
            }
        }
    }
    if (!Multiline()) {
        size_t cut = insert.find_first_of("\r\n");
        if (cut != std::string::npos)
            insert.resize(cut);
    }
    int start = SelStart(), end = SelEnd();
    size_t after = m_text.size() - static_cast<size_t>(end - start);
    if (typed && after + insert.size() > m_limit) {
        insert.resize(after >= m_limit ? 0 : m_limit - after);
        Notify(EN_MAXTEXT);
        if (insert.empty() && start == end)
            return false;
    }
    if (canUndo) {
        m_undoText = m_text;
        m_undoAnchor = m_anchor;
        m_undoCaret = m_caret;
        m_canUndo = true;
    }
    m_text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
    m_anchor = m_caret = start + static_cast<int>(insert.size());
    m_modified = true;
    m_desiredX = -1;
    Relayout();
    m_firstLine = std::clamp(m_firstLine, 0, std::max(0, static_cast<int>(m_lines.size()) - 1));
    InvalidateRect(m_hwnd, nullptr, TRUE);
    UpdateScrollBars();
    ScrollToCaret();
    if (notify) {
        Notify(EN_UPDATE);
        if (IsWindow(m_hwnd))
            Notify(EN_CHANGE);
    }
    return true;
}

void Edit::Undo()
{
    if (!m_canUndo || ReadOnly())
        return;
    std::string text = m_undoText;
    int anchor = m_undoAnchor, caret = m_undoCaret;
    m_undoText = m_text;
    m_undoAnchor = m_anchor;
    m_undoCaret = m_caret;
    m_text = text;
    Relayout();
    m_anchor = std::clamp(anchor, 0, Length());
    m_caret = std::clamp(caret, 0, Length());
    m_modified = true;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    UpdateScrollBars();
    ScrollToCaret();
    Notify(EN_UPDATE);
    if (IsWindow(m_hwnd))
        Notify(EN_CHANGE);
}

void Edit::Copy()
{
    if (SelStart() == SelEnd() || m_password)
        return;
    std::string s = m_text.substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelEnd() - SelStart()));
    if (!OpenClipboard(m_hwnd))
        return;
    EmptyClipboard();
    HLOCAL block = LocalAlloc(LMEM_FIXED, s.size() + 1);
    if (block) {
        memcpy(block, s.c_str(), s.size() + 1);
        SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
}

void Edit::Paste()
{
    if (ReadOnly() || !OpenClipboard(m_hwnd))
        return;
    HANDLE h = GetClipboardData(CF_TEXT);
    std::string s = h ? static_cast<const char*>(h) : "";
    CloseClipboard();
    if (!s.empty())
        Replace(s, true, true, true);
}

int Edit::WordStart(int index) const
{
    while (index > 0 && std::isspace(static_cast<unsigned char>(m_text[static_cast<size_t>(index - 1)])))
        --index;
    while (index > 0 && !std::isspace(static_cast<unsigned char>(m_text[static_cast<size_t>(index - 1)])))
        --index;
    return index;
}

int Edit::WordEnd(int index) const
{
    int n = Length();
    while (index < n && !std::isspace(static_cast<unsigned char>(m_text[static_cast<size_t>(index)])))
        ++index;
    while (index < n && std::isspace(static_cast<unsigned char>(m_text[static_cast<size_t>(index)])) &&
           m_text[static_cast<size_t>(index)] != '\r')
        ++index;
    return index;
}

void Edit::KeyDown(UINT vk)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    int line = LineOf(m_caret);
    const Line& l = m_lines[static_cast<size_t>(line)];
    auto vertical = [&](int delta) {
        if (!Multiline())
            return;
        if (m_desiredX < 0)
            m_desiredX = PosOf(m_caret).x;
        int target = std::clamp(line + delta, 0, static_cast<int>(m_lines.size()) - 1);
        RECT fr = FormatRect();
        int y = fr.top + (target - m_firstLine) * m_lineHeight;
        int keep = m_desiredX;
        Move(IndexAt({keep, y}), shift);
        m_desiredX = keep;
    };
    switch (vk) {
    case VK_LEFT: {
        int to = ctrl ? WordStart(m_caret) : m_caret - 1;
        if (!ctrl && to > 0 && m_text[static_cast<size_t>(to)] == '\n' && m_text[static_cast<size_t>(to - 1)] == '\r')
            --to;
        m_desiredX = -1;
        Move(std::max(to, 0), shift);
        break;
    }
    case VK_RIGHT: {
        int to = ctrl ? WordEnd(m_caret) : m_caret + 1;
        if (!ctrl && m_caret < Length() - 1 && m_text.compare(static_cast<size_t>(m_caret), 2, "\r\n") == 0)
            to = m_caret + 2;
        m_desiredX = -1;
        Move(std::min(to, Length()), shift);
        break;
    }
    case VK_UP: vertical(-1); break;
    case VK_DOWN: vertical(1); break;
    case VK_PRIOR: vertical(-VisibleLines()); break;
    case VK_NEXT: vertical(VisibleLines()); break;
    case VK_HOME:
        m_desiredX = -1;
        Move(ctrl ? 0 : l.start, shift);
        break;
    case VK_END:
        m_desiredX = -1;
        Move(ctrl ? Length() : l.start + l.length, shift);
        break;
    case VK_DELETE:
        if (ReadOnly())
            break;
        if (shift) {
            Copy();
            Replace("", true, true, false);
        } else if (SelStart() == SelEnd()) {
            if (m_caret >= Length())
                break;
            int width = m_text.compare(static_cast<size_t>(m_caret), 2, "\r\n") == 0 ? 2 : 1;
            m_anchor = m_caret + width;
            Replace("", true, true, false);
        } else {
            Replace("", true, true, false);
        }
        break;
    case VK_INSERT:
        if (ctrl)
            Copy();
        else if (shift)
            Paste();
        break;
    }
}

void Edit::Character(char ch)
{
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
    case 0x03: // Ctrl+C
        Copy();
        return;
    case 0x16: // Ctrl+V
        Paste();
        return;
    case 0x18: // Ctrl+X
        if (!ReadOnly()) {
            Copy();
            Replace("", true, true, false);
        }
        return;
    case 0x1A: // Ctrl+Z
        Undo();
        return;
    case '\b':
        if (ReadOnly())
            return;
        if (SelStart() == SelEnd()) {
            if (m_caret == 0)
                return;
            int width = (m_caret >= 2 && m_text.compare(static_cast<size_t>(m_caret - 2), 2, "\r\n") == 0) ? 2 : 1;
            m_anchor = m_caret - width;
        }
        Replace("", true, true, false);
        return;
    case '\r':
        if (Multiline() && !ReadOnly())
            Replace("\r\n", true, true, true);
        return;
    case '\n':
        return;
    case '\t':
        if (Multiline() && !ReadOnly())
            Replace("\t", true, true, true);
        return;
    }
    if (c < 0x20 || ReadOnly()) {
        if (ReadOnly() && c >= 0x20)
            MessageBeep(static_cast<UINT>(-1));
        return;
    }
    Replace(std::string(1, ch), true, true, true);
}

void Edit::Paint(HDC hdc)
{
    bool enabled = IsWindowEnabled(m_hwnd) != 0;
    UINT colorMsg = (ReadOnly() || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    SelectObject(hdc, ControlFont(m_hwnd, m_font));
    HBRUSH brush = ControlColor(m_hwnd, hdc, colorMsg);
    RECT client;
    GetClientRect(m_hwnd, &client);
    if (brush)
        FillRect(hdc, &client, brush);
    if (!enabled)
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    COLORREF text = GetTextColor(hdc);
    COLORREF back = GetBkColor(hdc);
    RECT fr = FormatRect();
    IntersectClipRect(hdc, fr.left, fr.top, fr.right, client.bottom);
    bool showSelection = (m_focused || (Style() & ES_NOHIDESEL)) && SelStart() != SelEnd();
    std::vector<INT> stops;
    LONG units = GetDialogBaseUnits();
    for (int t : m_tabStops)
        stops.push_back(t * LOWORD(units) / 4);
    int last = std::min(static_cast<int>(m_lines.size()), m_firstLine + VisibleLines() + 1);
    for (int i = m_firstLine; i < last; ++i) {
        const Line& l = m_lines[static_cast<size_t>(i)];
        int y = fr.top + (i - m_firstLine) * m_lineHeight;
        int x = fr.left - m_xOffset;
        int a = l.start, b = l.start + l.length;
        int s = showSelection ? std::clamp(SelStart(), a, b) : b;
        int e = showSelection ? std::clamp(SelEnd(), a, b) : b;
        auto run = [&](int from, int to, bool selected) {
            if (to <= from)
                return;
            std::string part = Shown(from, to - from);
            SetTextColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
            SetBkColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
            SetBkMode(hdc, selected ? OPAQUE : TRANSPARENT);
            HDC m = hdc;
            int start = x + TextWidth(m, a, from - a);
            TabbedTextOutA(hdc, start, y, part.c_str(), static_cast<int>(part.size()), static_cast<int>(stops.size()),
                           stops.empty() ? nullptr : stops.data(), x);
        };
        run(a, s, false);
        run(s, e, true);
        run(e, b, false);
    }
    SetTextColor(hdc, text);
    SetBkColor(hdc, back);
}

void Edit::ScrollLines(int count)
{
    if (!Multiline())
        return;
    int first = std::clamp(m_firstLine + count, 0, std::max(0, static_cast<int>(m_lines.size()) - VisibleLines()));
    if (first == m_firstLine)
        return;
    m_firstLine = first;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    UpdateScrollBars();
    UpdateCaret();
}

void Edit::ScrollPixels(int dx)
{
    int offset = std::max(0, m_xOffset + dx);
    if (offset == m_xOffset)
        return;
    m_xOffset = offset;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    UpdateScrollBars();
    UpdateCaret();
}

LRESULT Edit::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = m_hwnd;
    switch (msg) {
    case WM_CREATE:
        if (Multiline())
            m_limit = 0x7FFFFFFE;
        SendMessageA(hwnd, WM_SETFONT, 0, 0);
        return 0;
    case WM_SIZE:
        Relayout();
        UpdateScrollBars();
        UpdateCaret();
        return 0;
    case WM_SETFONT: {
        m_font = reinterpret_cast<HFONT>(wParam);
        HDC hdc = MeasureDC();
        TEXTMETRICA tm = {};
        GetTextMetricsA(hdc, &tm);
        DoneMeasuring(hdc);
        m_lineHeight = std::max<int>(tm.tmHeight, 1);
        m_avgWidth = std::max<int>(tm.tmAveCharWidth, 1);
        Relayout();
        UpdateScrollBars();
        if (m_focused) {
            CreateCaret(hwnd, nullptr, 1, m_lineHeight);
            UpdateCaret();
            ShowCaret(hwnd);
        }
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SETTEXT:
        m_text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (!Multiline()) {
            size_t cut = m_text.find_first_of("\r\n");
            if (cut != std::string::npos)
                m_text.resize(cut);
        }
        m_anchor = m_caret = 0;
        m_firstLine = 0;
        m_xOffset = 0;
        m_canUndo = false;
        m_modified = false;
        Relayout();
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateScrollBars();
        UpdateCaret();
        if (!Multiline()) {
            Notify(EN_UPDATE);
            if (IsWindow(hwnd))
                Notify(EN_CHANGE);
        }
        return TRUE;
    case WM_GETTEXT: {
        if (!wParam || !lParam)
            return 0;
        size_t n = std::min(m_text.size(), static_cast<size_t>(wParam) - 1);
        memcpy(reinterpret_cast<char*>(lParam), m_text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return Length();
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        auto* m = reinterpret_cast<MSG*>(lParam);
        if (!Multiline())
            return code;
        if (m && m->message == WM_KEYDOWN) {
            // A dialog keeps Tab and Esc, and Enter unless the control wants its returns.
            if (m->wParam == VK_TAB || m->wParam == VK_ESCAPE)
                return code;
            if (m->wParam == VK_RETURN && !(Style() & ES_WANTRETURN))
                return code;
        }
        return code | DLGC_WANTALLKEYS;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hdc);
        if (!wParam)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        m_focused = true;
        CreateCaret(hwnd, nullptr, 1, m_lineHeight);
        UpdateCaret();
        ShowCaret(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        DestroyCaret();
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        if (!IsWindow(hwnd))
            return 0;
        int at = IndexAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        m_desiredX = -1;
        SetSel((wParam & MK_SHIFT) ? m_anchor : at, at);
        ScrollToCaret();
        m_captured = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        int at = IndexAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        int start = at;
        while (start > 0 && !std::isspace(static_cast<unsigned char>(m_text[static_cast<size_t>(start - 1)])))
            --start;
        int end = at;
        while (end < Length() && !std::isspace(static_cast<unsigned char>(m_text[static_cast<size_t>(end)])))
            ++end;
        SetSel(start, end);
        ScrollToCaret();
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_captured && GetCapture() == hwnd) {
            SetSel(m_anchor, IndexAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
            ScrollToCaret();
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_captured) {
            m_captured = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        m_captured = false;
        return 0;
    case WM_MOUSEWHEEL:
        if (Multiline())
            ScrollLines(-GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;
    case WM_KEYDOWN:
        KeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        Character(static_cast<char>(wParam));
        return 0;
    case WM_VSCROLL: {
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollLines(-1); break;
        case SB_LINEDOWN: ScrollLines(1); break;
        case SB_PAGEUP: ScrollLines(-VisibleLines()); break;
        case SB_PAGEDOWN: ScrollLines(VisibleLines()); break;
        case SB_TOP: ScrollLines(-m_firstLine); break;
        case SB_BOTTOM: ScrollLines(static_cast<int>(m_lines.size())); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollLines(HIWORD(wParam) - m_firstLine); break;
        default: return 0;
        }
        if (!lParam)
            Notify(EN_VSCROLL);
        return 0;
    }
    case WM_HSCROLL: {
        RECT fr = FormatRect();
        int width = static_cast<int>(fr.right - fr.left);
        switch (LOWORD(wParam)) {
        case SB_LINELEFT: ScrollPixels(-m_avgWidth); break;
        case SB_LINERIGHT: ScrollPixels(m_avgWidth); break;
        case SB_PAGELEFT: ScrollPixels(-width); break;
        case SB_PAGERIGHT: ScrollPixels(width); break;
        case SB_LEFT: ScrollPixels(-m_xOffset); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollPixels(HIWORD(wParam) - m_xOffset); break;
        default: return 0;
        }
        if (!lParam)
            Notify(EN_HSCROLL);
        return 0;
    }
    case WM_CUT:
        if (!ReadOnly()) {
            Copy();
            Replace("", true, true, false);
        }
        return 0;
    case WM_COPY:
        Copy();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        if (!ReadOnly())
            Replace("", true, true, false);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        Undo();
        return m_canUndo;

    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelStart());
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelEnd());
        return MAKELONG(std::min(SelStart(), 0xFFFF), std::min(SelEnd(), 0xFFFF));
    case EM_SETSEL: {
        int start = static_cast<int>(wParam);
        int end = static_cast<int>(lParam);
        if (start == -1) {
            SetSel(m_caret, m_caret);
            return 0;
        }
        if (end == -1 || end > Length())
            end = Length();
        SetSel(start, end);
        return 0;
    }
    case EM_REPLACESEL:
        Replace(lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0, true, false);
        return 0;
    case EM_GETLINECOUNT:
        return Multiline() ? static_cast<LRESULT>(m_lines.size()) : 1;
    case EM_LINEINDEX: {
        int line = static_cast<int>(wParam);
        if (line == -1)
            line = LineOf(m_caret);
        if (line < 0 || line >= static_cast<int>(m_lines.size()))
            return -1;
        return m_lines[static_cast<size_t>(line)].start;
    }
    case EM_LINELENGTH: {
        int index = static_cast<int>(wParam);
        if (index < 0)
            index = m_caret;
        if (index > Length())
            return 0;
        return m_lines[static_cast<size_t>(LineOf(index))].length;
    }
    case EM_LINEFROMCHAR: {
        int index = static_cast<int>(wParam);
        if (index < 0)
            index = SelStart();
        return LineOf(std::min(index, Length()));
    }
    case EM_GETLINE: {
        int line = static_cast<int>(wParam);
        if (!lParam || line < 0 || line >= static_cast<int>(m_lines.size()))
            return 0;
        WORD room;
        memcpy(&room, reinterpret_cast<void*>(lParam), sizeof room);
        const Line& l = m_lines[static_cast<size_t>(line)];
        size_t n = std::min<size_t>(static_cast<size_t>(l.length), room);
        memcpy(reinterpret_cast<char*>(lParam), m_text.data() + l.start, n);
        return static_cast<LRESULT>(n);
    }
    case EM_LIMITTEXT:
        m_limit = wParam ? static_cast<size_t>(wParam) : (Multiline() ? 0x7FFFFFFE : 0x7FFFFFFE);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(m_limit);
    case EM_GETMODIFY:
        return m_modified;
    case EM_SETMODIFY:
        m_modified = wParam != 0;
        return 0;
    case EM_SCROLLCARET:
        ScrollToCaret();
        return TRUE;
    case EM_LINESCROLL:
        if (!Multiline())
            return FALSE;
        ScrollPixels(static_cast<int>(wParam) * m_avgWidth);
        ScrollLines(static_cast<int>(lParam));
        return TRUE;
    case EM_SCROLL: {
        int before = m_firstLine;
        switch (wParam) {
        case SB_LINEUP: ScrollLines(-1); break;
        case SB_LINEDOWN: ScrollLines(1); break;
        case SB_PAGEUP: ScrollLines(-VisibleLines()); break;
        case SB_PAGEDOWN: ScrollLines(VisibleLines()); break;
        default: return FALSE;
        }
        return MAKELONG(static_cast<WORD>(static_cast<SHORT>(m_firstLine - before)), TRUE);
    }
    case EM_GETFIRSTVISIBLELINE:
        return Multiline() ? m_firstLine : IndexAt({FormatRect().left, FormatRect().top});
    case EM_GETTHUMB:
        return m_firstLine;
    case EM_SETREADONLY:
        SetWindowLongA(hwnd, GWL_STYLE,
                       static_cast<LONG>(wParam ? (Style() | ES_READONLY) : (Style() & ~static_cast<DWORD>(ES_READONLY))));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_CANUNDO:
        return m_canUndo;
    case EM_EMPTYUNDOBUFFER:
        m_canUndo = false;
        m_undoText.clear();
        return 0;
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            m_leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? 1 : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
            m_rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? 1 : HIWORD(lParam);
        Relayout();
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETMARGINS:
        return MAKELONG(m_leftMargin, m_rightMargin);
    case EM_POSFROMCHAR: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index > Length())
            return -1;
        POINT p = PosOf(index);
        return MAKELONG(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
    }
    case EM_CHARFROMPOS: {
        int index = IndexAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return MAKELONG(index, LineOf(index));
    }
    case EM_GETRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = FormatRect();
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lParam) {
            m_userRect = *reinterpret_cast<RECT*>(lParam);
            m_hasUserRect = true;
        } else {
            m_hasUserRect = false;
        }
        Relayout();
        if (msg == EM_SETRECT)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_SETTABSTOPS: {
        if (!Multiline())
            return FALSE;
        m_tabStops.clear();
        const INT* stops = reinterpret_cast<const INT*>(lParam);
        for (WPARAM i = 0; stops && i < wParam && i < 1024; ++i)
            m_tabStops.push_back(stops[i]);
        Relayout();
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        if (Multiline())
            return FALSE;
        m_password = static_cast<char>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_GETPASSWORDCHAR:
        return static_cast<BYTE>(m_password);
    case EM_FMTLINES:
    case EM_SETHANDLE:
    case EM_GETHANDLE:
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Edit* e = Get(hwnd);
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        e = new (std::nothrow) Edit(hwnd);
        if (!e)
            return FALSE;
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(e));
        e->SetInitialText(cs->lpszName);
        // Since the three-dimensional look, a bordered edit control has a sunken edge instead.
        if (cs->style & WS_BORDER) {
            SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) & ~WS_BORDER);
            SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        }
        if (cs->style & ES_PASSWORD)
            SendMessageA(hwnd, EM_SETPASSWORDCHAR, '*', 0);
        CREATESTRUCTA copy = *cs;
        copy.lpszName = nullptr;
        return DefWindowProcA(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&copy));
    }
    if (!e)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, 0, 0);
        delete e;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    return e->Handle(msg, wParam, lParam);
}

} // namespace

void RegisterEditClass()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = EditProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    wc.lpszClassName = "Edit";
    RegisterSystemClass(wc);
}

} // namespace user32
