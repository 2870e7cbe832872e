// What the bookmark file tests share: the bytes a save writes, and the listings and child processes
// of the tests' support.
#pragma once

#include "command_run_fixture.h"
#include "kodrin_test.h"

#include <cstdint>
#include <string>
#include <vector>

namespace addintest {

using kodrin::test::FolderEntries;
using kodrin::test::RunInChild;

// The archive a save writes for bookmarks on these buffer lines (0-based; the file holds the IDE's
// 1-based line numbers): a new-class tag, schema 0, "CDWordArray", the count and the lines.
inline std::string BookmarkArchive(const std::vector<int>& bufferLines)
{
    std::string bytes("\xFF\xFF\x00\x00\x0B\x00"
                      "CDWordArray",
        17);
    uint16_t count = static_cast<uint16_t>(bufferLines.size());
    bytes.append(reinterpret_cast<const char*>(&count), 2);
    for (int line : bufferLines) {
        uint32_t stored = static_cast<uint32_t>(line + 1);
        bytes.append(reinterpret_cast<const char*>(&stored), 4);
    }
    return bytes;
}

inline std::string NumberedLines(int count)
{
    std::string text;
    for (int line = 1; line <= count; ++line)
        text += "line " + std::to_string(line) + "\n";
    return text;
}

} // namespace addintest
