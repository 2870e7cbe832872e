// A text outlined whole, in parts of a given size, and by a plain reading of the rules, for tests and
// the fuzz target to compare: parts taken in order must give exactly the lines, entries and counts
// of the whole, and the whole what the rules say of every line read whole.
#pragma once

#include "outline/KeywordTable.h"

#include <string>
#include <vector>

struct BuiltOutline {
    struct Entry {
        int line;
        COLORREF color;
        bool isInclude;
        std::string text;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;
    int total = 0;
    int program = 0;
    bool operator==(const BuiltOutline&) const = default;
};

BuiltOutline BuildWhole(const KeywordEntry* table, const std::string& text);
BuiltOutline BuildInParts(const KeywordEntry* table, const std::string& text, size_t partSize);
// Line by line with one substring search per question, each line whole; an entry keeps what the
// build keeps of its line.
BuiltOutline BuildByTheRules(const KeywordEntry* table, const std::string& text);
