// Running kodrin-outline from a test, and what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

struct OutlineRun {
    int status = -1; // the exit status, -1 when it did not exit normally
    int signal = 0; // the signal that ended it
    std::string out;
    std::string err;
};

// Runs kodrin-outline with the arguments in `directory` (the test's own when empty). Its output and
// errors go to files, so neither pipe can fill; `output` names another file for its output (whose
// bytes are then not read back). Its standard input is `input` (a file or a FIFO), or /dev/null. With
// `addressSpace`, it may map no more than that many bytes.
OutlineRun RunOutline(const std::vector<std::string>& arguments, const std::string& directory = std::string(),
    const std::string& output = std::string(), const std::string& input = std::string(),
    unsigned long long addressSpace = 0);
