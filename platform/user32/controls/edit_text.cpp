// The text of an edit control and its lines.
#include "edit_text.h"

#include "kodrin_host.h"
#include "winbase.h"

#include <algorithm>

namespace user32 {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDelimiter(char c)
{
    return IsBlank(c) || c == '\r' || c == '\n';
}

} // namespace

EditText::EditText(bool multiLine)
    : m_multiLine(multiLine)
{
    Reindex(0);
}

void EditText::Assign(std::string_view text)
{
    m_text.assign(text);
    m_starts.clear();
    Reindex(0);
}

void EditText::Replace(size_t from, size_t to, std::string_view with)
{
    from = std::min(from, m_text.size());
    to = std::clamp(to, from, m_text.size());
    // The line before the change may gain or lose a CR LF across its edge, so it is read again too.
    size_t line = LineOf(from > 0 ? from - 1 : 0);
    m_text.replace(from, to - from, with);
    Reindex(line);
}

void EditText::Reindex(size_t fromLine)
{
    if (m_starts.empty())
        m_starts.push_back(0);
    fromLine = std::min(fromLine, m_starts.size() - 1);
    m_starts.resize(fromLine + 1);
    if (!m_multiLine)
        return;
    size_t pos = m_starts.back();
    for (;;) {
        size_t cr = m_text.find("\r\n", pos);
        if (cr == std::string::npos)
            break;
        pos = cr + 2;
        m_starts.push_back(pos);
    }
}

size_t EditText::LineStart(size_t line) const
{
    return m_starts[std::min(line, m_starts.size() - 1)];
}

size_t EditText::LineEnd(size_t line) const
{
    if (line + 1 >= m_starts.size())
        return m_text.size();
    return m_starts[line + 1] - 2;
}

size_t EditText::LineOf(size_t pos) const
{
    auto it = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
    return static_cast<size_t>(it - m_starts.begin()) - 1;
}

bool EditText::IsLineBreak(size_t pos) const
{
    return m_multiLine && pos + 1 < m_text.size() && m_text[pos] == '\r' && m_text[pos + 1] == '\n';
}

size_t EditText::Snap(size_t pos) const
{
    pos = std::min(pos, m_text.size());
    if (pos > 0 && IsLineBreak(pos - 1))
        return pos - 1;
    if (pos < m_text.size())
        return kodrin::AnsiCharBefore(CP_ACP, m_text.data(), pos + 1);
    return pos;
}

size_t EditText::CharLength(size_t pos) const
{
    if (pos >= m_text.size())
        return 0;
    return kodrin::AnsiCharLength(CP_ACP, m_text.data() + pos, m_text.size() - pos);
}

size_t EditText::Previous(size_t pos) const
{
    pos = Snap(pos);
    if (pos == 0)
        return 0;
    if (pos >= 2 && IsLineBreak(pos - 2))
        return pos - 2;
    return kodrin::AnsiCharBefore(CP_ACP, m_text.data(), pos);
}

size_t EditText::Next(size_t pos) const
{
    pos = Snap(pos);
    if (pos >= m_text.size())
        return pos;
    return IsLineBreak(pos) ? pos + 2 : pos + CharLength(pos);
}

size_t EditText::WordRight(size_t pos) const
{
    pos = Snap(pos);
    size_t n = m_text.size();
    if (pos >= n)
        return n;
    if (IsLineBreak(pos))
        return pos + 2;
    while (pos < n && !IsDelimiter(m_text[pos]))
        ++pos;
    while (pos < n && IsBlank(m_text[pos]))
        ++pos;
    return pos;
}

size_t EditText::WordLeft(size_t pos) const
{
    pos = Snap(pos);
    if (pos == 0)
        return 0;
    if (pos >= 2 && IsLineBreak(pos - 2))
        return pos - 2;
    while (pos > 0 && IsBlank(m_text[pos - 1]))
        --pos;
    while (pos > 0 && !IsDelimiter(m_text[pos - 1]))
        --pos;
    return pos;
}

std::pair<size_t, size_t> EditText::WordAt(size_t pos) const
{
    pos = Snap(pos);
    size_t n = m_text.size();
    auto atLineEnd = [&](size_t p) { return p >= n || IsLineBreak(p); };
    // At the end of a line the word before is meant.
    if (atLineEnd(pos) && pos > LineStart(LineOf(pos)))
        --pos;
    if (atLineEnd(pos))
        return {pos, pos};
    bool blank = IsBlank(m_text[pos]);
    auto same = [&](char c) { return blank ? IsBlank(c) : !IsDelimiter(c); };
    if (!same(m_text[pos]))
        return {pos, pos + CharLength(pos)};
    size_t from = pos, to = pos;
    while (from > 0 && same(m_text[from - 1]))
        --from;
    while (to < n && same(m_text[to]))
        ++to;
    return {from, to};
}

} // namespace user32
