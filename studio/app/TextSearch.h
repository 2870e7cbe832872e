// Finding text in a buffer, as the Find and Replace dialogs ask: with or without regard to case
// (ASCII letters only, so that multi-byte text is never folded), whole words only, down or up, and
// wrapping round the end. A match lies within one line; text that holds a line break, or no text
// at all, matches nothing.
#pragma once

#include "TextBuffer.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool down = true;
    bool wrap = true;
};

class CTextSearch {
public:
    CTextSearch(std::string what, SearchOptions options);
    ~CTextSearch();
    CTextSearch(CTextSearch&&) noexcept;
    CTextSearch& operator=(CTextSearch&&) noexcept;

    const std::string& What() const { return m_what; }
    const SearchOptions& Options() const { return m_options; }
    // Whether anything can match at all.
    bool CanMatch() const { return m_searcher != nullptr; }

    // The next match from `from` in the options' direction: down, the first starting at or after
    // it; up, the last ending at or before it. With wrap the search goes on from the other end of
    // the text up to `from`, and *wrapped says so.
    bool Find(const CTextBuffer& buffer, TextPosition from, TextPosition& start, TextPosition& end,
        bool* wrapped = nullptr) const;
    // Whether line[at, at + length) is a match (the selection that Replace replaces).
    bool IsMatchAt(std::string_view line, size_t at, size_t length) const;
    // Calls `found` with the column of every match in the line, left to right, none overlapping.
    void ForEachInLine(std::string_view line, const std::function<void(size_t)>& found) const;

private:
    struct Searcher;

    // The first match in line[from, to) that starts at or after `from`, or npos.
    size_t FirstIn(std::string_view line, size_t from, size_t to) const;
    // The last match lying wholly in line[0, to), or npos.
    size_t LastIn(std::string_view line, size_t to) const;
    bool WordBoundsAt(std::string_view line, size_t at) const;

    std::string m_what;
    SearchOptions m_options;
    std::unique_ptr<Searcher> m_searcher;
};
