// Running kodrin-studio from a test: headless, with a script, and what it said and how it ended.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace studiotest {

struct StudioRun {
    int exitCode = -1;
    std::string output; // what it wrote on stderr and stdout
};

// Runs the studio with the arguments (--headless first), with extra environment variables, in
// `directory`; waits for it to end. With `addressSpace`, it may map no more than that many bytes.
StudioRun RunStudio(const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment = {},
    const std::string& directory = std::string(), unsigned long long addressSpace = 0);

// Writes a script file and runs the studio on it.
StudioRun RunScript(const std::string& scriptPath, const std::string& script,
    const std::vector<std::string>& moreArguments = {},
    const std::vector<std::pair<std::string, std::string>>& environment = {});

unsigned ModeOf(const std::string& path);

// The pixels of colour 0xRRGGBB in a PNG file, in its first `rows` rows (all when negative); -1
// when the file cannot be read.
int CountPixels(const std::string& path, uint32_t rgb, int rows = -1);

} // namespace studiotest
