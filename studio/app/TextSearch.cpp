#include "TextSearch.h"

#include <array>
#include <cstring>

namespace {

unsigned char FoldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// Letters, digits, the underscore and every byte of a multi-byte character make words.
bool IsWordByte(char c)
{
    auto b = static_cast<unsigned char>(c);
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_'
        || b >= 0x80;
}

} // namespace

// The search of one text: each candidate is found by the pattern's first byte with memchr (in
// both cases of a letter when case does not count), then compared whole. memchr looks at many
// bytes a step, so a large file is searched at memory speed.
struct CTextSearch::Searcher {
    Searcher(std::string_view what, bool matchCase)
        : pattern(what)
        , caseless(!matchCase)
    {
        for (int c = 0; c < 256; ++c)
            fold[static_cast<size_t>(c)]
                = caseless ? FoldAscii(static_cast<unsigned char>(c)) : static_cast<unsigned char>(c);
        for (char& c : pattern)
            c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
        auto first = static_cast<unsigned char>(pattern[0]);
        lower = static_cast<char>(first);
        upper = caseless && first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : lower;
    }

    // The first match in text[from, to), or npos.
    size_t Find(std::string_view text, size_t from, size_t to) const
    {
        const size_t m = pattern.size();
        if (to < m)
            return std::string_view::npos;
        const char* base = text.data();
        const char* last = base + (to - m); // the last place a match may start
        const char* at = base + from;
        while (at <= last) {
            const char* hit = Next(at, static_cast<size_t>(last - at) + 1);
            if (!hit)
                return std::string_view::npos;
            if (Equal(hit + 1, 1, m - 1))
                return static_cast<size_t>(hit - base);
            at = hit + 1;
        }
        return std::string_view::npos;
    }

    // The next byte that may start a match, among `count` from `at`.
    const char* Next(const char* at, size_t count) const
    {
        const char* a = static_cast<const char*>(memchr(at, lower, count));
        if (upper == lower)
            return a;
        const char* b = static_cast<const char*>(memchr(at, upper, a ? static_cast<size_t>(a - at) : count));
        return b ? b : a;
    }

    // Whether `count` bytes at `at` are the pattern's from its byte `offset`.
    bool Equal(const char* at, size_t offset, size_t count) const
    {
        if (!caseless)
            return memcmp(at, pattern.data() + offset, count) == 0;
        for (size_t i = 0; i < count; ++i) {
            if (fold[static_cast<unsigned char>(at[i])] != static_cast<unsigned char>(pattern[offset + i]))
                return false;
        }
        return true;
    }

    std::string pattern; // folded
    bool caseless;
    char lower = 0; // the first byte, and its upper case when case does not count
    char upper = 0;
    std::array<unsigned char, 256> fold {};
};

CTextSearch::CTextSearch(std::string what, SearchOptions options)
    : m_what(std::move(what))
    , m_options(options)
{
    if (!m_what.empty() && m_what.find_first_of("\r\n") == std::string::npos)
        m_searcher = std::make_unique<Searcher>(m_what, options.matchCase);
}

CTextSearch::~CTextSearch() = default;
CTextSearch::CTextSearch(CTextSearch&&) noexcept = default;
CTextSearch& CTextSearch::operator=(CTextSearch&&) noexcept = default;

bool CTextSearch::WordBoundsAt(std::string_view line, size_t at) const
{
    if (!m_options.wholeWord)
        return true;
    size_t end = at + m_what.size();
    return (at == 0 || !IsWordByte(line[at - 1])) && (end == line.size() || !IsWordByte(line[end]));
}

size_t CTextSearch::FirstIn(std::string_view line, size_t from, size_t to) const
{
    while (from < to) {
        size_t at = m_searcher->Find(line, from, to);
        if (at == std::string_view::npos || WordBoundsAt(line, at))
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

size_t CTextSearch::LastIn(std::string_view line, size_t to) const
{
    size_t last = std::string_view::npos;
    for (size_t at = FirstIn(line, 0, to); at != std::string_view::npos; at = FirstIn(line, at + 1, to))
        last = at;
    return last;
}

bool CTextSearch::IsMatchAt(std::string_view line, size_t at, size_t length) const
{
    return m_searcher && length == m_what.size() && at + length <= line.size()
        && m_searcher->Equal(line.data() + at, 0, length) && WordBoundsAt(line, at);
}

void CTextSearch::ForEachInLine(std::string_view line, const std::function<void(size_t)>& found) const
{
    if (!m_searcher)
        return;
    for (size_t at = FirstIn(line, 0, line.size()); at != std::string_view::npos;
         at = FirstIn(line, at + m_what.size(), line.size()))
        found(at);
}

bool CTextSearch::Find(
    const CTextBuffer& buffer, TextPosition from, TextPosition& start, TextPosition& end, bool* wrapped) const
{
    if (wrapped)
        *wrapped = false;
    if (!m_searcher)
        return false;
    from = buffer.Clamp(from);
    const int lines = buffer.LineCount();
    const size_t length = m_what.size();
    auto found = [&](int line, size_t at) {
        start = TextPosition {line, static_cast<int>(at)};
        end = TextPosition {line, static_cast<int>(at + length)};
        return true;
    };

    if (m_options.down) {
        std::string_view first = buffer.Line(from.line);
        if (size_t at = FirstIn(first, static_cast<size_t>(from.column), first.size());
            at != std::string_view::npos)
            return found(from.line, at);
        for (int line = from.line + 1; line < lines; ++line) {
            std::string_view text = buffer.Line(line);
            if (size_t at = FirstIn(text, 0, text.size()); at != std::string_view::npos)
                return found(line, at);
        }
        if (!m_options.wrap)
            return false;
        for (int line = 0; line <= from.line; ++line) {
            std::string_view text = buffer.Line(line);
            // Back on the first line, only matches before the start count: the rest were seen.
            size_t limit = line == from.line
                ? std::min(text.size(), static_cast<size_t>(from.column) + length - 1)
                : text.size();
            if (size_t at = FirstIn(text, 0, limit); at != std::string_view::npos) {
                if (wrapped)
                    *wrapped = true;
                return found(line, at);
            }
        }
        return false;
    }

    if (size_t at = LastIn(buffer.Line(from.line), static_cast<size_t>(from.column));
        at != std::string_view::npos)
        return found(from.line, at);
    for (int line = from.line - 1; line >= 0; --line) {
        std::string_view text = buffer.Line(line);
        if (size_t at = LastIn(text, text.size()); at != std::string_view::npos)
            return found(line, at);
    }
    if (!m_options.wrap)
        return false;
    for (int line = lines - 1; line >= from.line; --line) {
        std::string_view text = buffer.Line(line);
        size_t at = LastIn(text, text.size());
        // Back on the first line, only matches after the start count.
        if (at != std::string_view::npos
            && (line > from.line || at + length > static_cast<size_t>(from.column))) {
            if (wrapped)
                *wrapped = true;
            return found(line, at);
        }
    }
    return false;
}
