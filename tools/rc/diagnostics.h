// Errors that stop a compilation: a problem in the script or in a file it names.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace rc {

// The file a token came from; shared so that tokens stay cheap to copy.
using FileName = std::shared_ptr<const std::string>;

// what() is the whole message as the tool prints it: "file:line: error: message".
class CompileError : public std::runtime_error {
public:
    CompileError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + message)
    {
    }
    explicit CompileError(const std::string& message)
        : std::runtime_error("error: " + message)
    {
    }
};

} // namespace rc
