// Where a construct of a source file is, and the error a compile ends with.
#pragma once

#include <stdexcept>
#include <string>

namespace kodrin::midl {

struct Location {
    std::string file;
    int line = 0;
};

// Every compile error names the file and line and says what was expected there.
class CompileError : public std::runtime_error {
public:
    CompileError(const Location& where, const std::string& message)
        : std::runtime_error(Format(where, message)), m_where(where)
    {
    }
    const Location& where() const { return m_where; }

private:
    static std::string Format(const Location& where, const std::string& message)
    {
        if (where.line <= 0)
            return where.file + ": error: " + message;
        return where.file + ":" + std::to_string(where.line) + ": error: " + message;
    }
    Location m_where;
};

} // namespace kodrin::midl
