#include "compile_error.h"

namespace kodrin::tools {

namespace {

std::string Format(const Location& where, const std::string& message)
{
    if (where.file.empty())
        return "error: " + message;
    if (where.line <= 0)
        return where.file + ": error: " + message;
    return where.file + ":" + std::to_string(where.line) + ": error: " + message;
}

} // namespace

CompileError::CompileError(const Location& where, const std::string& message)
    : std::runtime_error(Format(where, message))
    , m_where(where)
{
}

CompileError::CompileError(const std::string& message)
    : CompileError(Location {}, message)
{
}

} // namespace kodrin::tools
