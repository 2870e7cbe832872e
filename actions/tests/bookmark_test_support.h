// What the bookmark file tests share: the bytes a save writes, folder listings and child processes.
#pragma once

#include "command_run_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace addintest {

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

// The names in a folder, sorted; none when it does not exist.
inline std::vector<std::string> DirectoryEntries(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body in a forked child and returns its exit status, or 128 + the signal that ended it.
inline int RunInChild(const std::function<int()>& body)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
        _exit(body());
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

} // namespace addintest
