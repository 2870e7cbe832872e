// A text outlined whole and in parts of a given size, for tests and the fuzz target to compare:
// parts taken in order must give exactly the lines, entries and counts of the whole.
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
