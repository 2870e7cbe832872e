// DrawText: lines, word breaks, tabs, the "&" prefix, alignment and clipping in a rectangle.
#include "text.h"

#include "kodrin_host.h"
#include "winbase.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace kodrin::gdi;

namespace {

struct Line {
    std::string text;
    std::vector<int> marks;
};

// Removes the prefix characters: "&x" marks x, "&&" is one "&", a last lone "&" goes.
Line StripPrefixes(const char* s, int n)
{
    Line line;
    for (int i = 0; i < n; ++i) {
        if (s[i] != '&') {
            line.text += s[i];
            continue;
        }
        if (i + 1 >= n)
            break;
        if (s[i + 1] == '&') {
            line.text += '&';
            ++i;
            continue;
        }
        line.marks.push_back(static_cast<int>(line.text.size()));
    }
    return line;
}

class Layout {
public:
    Layout(FontFace& face, bool expandTabs, int tabWidth)
        : m_face(face)
        , m_expandTabs(expandTabs)
        , m_tab(tabWidth)
    {
    }

    // Advances of each byte, with tabs going to their stops from the line's start: a character's
    // on its first byte, 0 on the others.
    std::vector<int> Advances(const std::string& text) const
    {
        std::vector<int> dx(text.size(), 0);
        int x = 0;
        for (const TextChar& c : CharactersOf(text.data(), static_cast<int>(text.size()))) {
            int a = c.code == '\t' && m_expandTabs ? NextTabStop(x, 0, nullptr, m_tab) - x
                                                   : m_face.Advance(c.code);
            dx[static_cast<size_t>(c.offset)] = a;
            x += a;
        }
        return dx;
    }

    int Width(const std::string& text) const
    {
        int w = 0;
        for (int a : Advances(text))
            w += a;
        return w;
    }

    // Breaks one line at blanks so that each part fits `max`; a word wider than that stays whole.
    void Wrap(const Line& line, int max, std::vector<Line>& out) const
    {
        const std::string& s = line.text;
        // Without tabs a part's width is a difference of running sums; tabs depend on where the
        // part starts, so they are measured part by part.
        bool tabs = m_expandTabs && s.find('\t') != std::string::npos;
        std::vector<int> sums(s.size() + 1, 0);
        if (!tabs) {
            std::vector<int> dx = Advances(s);
            for (size_t i = 0; i < dx.size(); ++i)
                sums[i + 1] = sums[i] + dx[i];
        }
        auto width = [&](size_t from, size_t to) {
            return tabs ? Width(s.substr(from, to - from)) : sums[to] - sums[from];
        };
        size_t pos = 0;
        do {
            size_t end = pos;
            bool first = true;
            while (end < s.size()) {
                size_t wordEnd = end;
                while (wordEnd < s.size() && s[wordEnd] == ' ')
                    ++wordEnd;
                while (wordEnd < s.size() && s[wordEnd] != ' ')
                    ++wordEnd;
                if (!first && width(pos, wordEnd) > max)
                    break;
                end = wordEnd;
                first = false;
            }
            out.push_back(Slice(line, pos, end));
            pos = end;
            while (pos < s.size() && s[pos] == ' ')
                ++pos;
        } while (pos < s.size());
    }

    static Line Slice(const Line& line, size_t from, size_t to)
    {
        Line part;
        part.text = line.text.substr(from, to - from);
        while (!part.text.empty() && part.text.back() == ' ')
            part.text.pop_back();
        for (int m : line.marks)
            if (m >= static_cast<int>(from) && m < static_cast<int>(from + part.text.size()))
                part.marks.push_back(m - static_cast<int>(from));
        return part;
    }

    void Ellipsize(Line& line, int max) const
    {
        if (Width(line.text) <= max)
            return;
        int dots = Width("...");
        while (!line.text.empty() && Width(line.text) + dots > max)
            line.text.resize(kodrin::AnsiCharBefore(CP_ACP, line.text.data(), line.text.size()));
        std::erase_if(line.marks, [&](int m) { return m >= static_cast<int>(line.text.size()); });
        line.text += "...";
    }

private:
    FontFace& m_face;
    bool m_expandTabs;
    int m_tab;
};

std::vector<Line> SplitLines(const char* s, int n, UINT format)
{
    bool prefix = !(format & DT_NOPREFIX);
    auto make = [&](const char* p, int len) {
        if (prefix)
            return StripPrefixes(p, len);
        return Line {std::string(p, static_cast<size_t>(len)), {}};
    };
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(make(s, n));
        return lines;
    }
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] != '\r' && s[i] != '\n')
            continue;
        lines.push_back(make(s + start, i - start));
        if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n || lines.empty())
        lines.push_back(make(s + start, n - start));
    return lines;
}

} // namespace

WINEXPORT int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    DeviceContext* dc = DcOf(hdc);
    if (!dc || !lprc || (!lpchText && cchText != 0))
        return 0;
    int count = cchText < 0 ? static_cast<int>(strlen(lpchText)) : cchText;
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        // The tab size travels in the flags' second byte.
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        format &= ~0xFF00u;
    }
    FontFace& face = FontOfDc(*dc).Face();
    const TEXTMETRICA& tm = face.metrics();
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    if (count == 0) {
        if (format & DT_CALCRECT) {
            lprc->right = lprc->left;
            lprc->bottom = lprc->top;
        }
        return 0;
    }

    Layout layout(face, format & DT_EXPANDTABS, std::max(1, tabChars) * std::max<int>(1, tm.tmAveCharWidth));
    int boxWidth = lprc->right - lprc->left;
    std::vector<Line> lines;
    for (Line& line : SplitLines(lpchText, count, format)) {
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
            layout.Wrap(line, boxWidth, lines);
        else
            lines.push_back(std::move(line));
    }
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (Line& line : lines)
            layout.Ellipsize(line, boxWidth);
    if (format & DT_HIDEPREFIX)
        for (Line& line : lines)
            line.marks.clear();

    int height = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, layout.Width(line.text));
        lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + height;
        return height;
    }

    int y = lprc->top;
    bool single = format & DT_SINGLELINE;
    if (single && (format & DT_VCENTER))
        y = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = lprc->bottom - lineHeight;
    RECT clip = *lprc;
    const RECT* clipRect = (format & DT_NOCLIP) ? nullptr : &clip;
    int lineY = y;
    for (Line& line : lines) {
        std::vector<int> dx = layout.Advances(line.text);
        int w = 0;
        for (int a : dx)
            w += a;
        int x = lprc->left;
        if (format & DT_CENTER)
            x = lprc->left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            x = lprc->right - w;
        // Tabs take their room but show nothing.
        if (format & DT_EXPANDTABS)
            std::replace(line.text.begin(), line.text.end(), '\t', ' ');
        TextLine text {line.text.data(), static_cast<int>(line.text.size()), dx.data(), &line.marks,
            (format & DT_PREFIXONLY) != 0};
        RenderText(*dc, x, lineY, text, clipRect);
        lineY += lineHeight;
    }
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return y + lineHeight - lprc->top;
    return height;
}
