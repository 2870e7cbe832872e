// Running kodrin-outline from a test, and what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

struct OutlineRun {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs kodrin-outline with the arguments in `directory` (the test's own when empty). Its output and
// errors go to files, so neither pipe can fill.
OutlineRun RunOutline(const std::vector<std::string>& arguments, const std::string& directory = std::string());
