// The error that ends a compile of rc or midl: where in which source, and what was expected there.
#pragma once

#include <stdexcept>
#include <string>

namespace kodrin::tools {

struct Location {
    std::string file;
    int line = 0; // 0: the file as a whole
};

// what() is the whole message as the tools print it: "file:line: error: message", "file: error:
// message" for no line, "error: message" for no file.
class CompileError : public std::runtime_error {
public:
    CompileError(const Location& where, const std::string& message);
    // Not tied to a source, such as a script that cannot be opened.
    explicit CompileError(const std::string& message);

    const Location& where() const { return m_where; }

private:
    Location m_where;
};

} // namespace kodrin::tools
