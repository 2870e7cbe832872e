#include "TextLayout.h"

#include <algorithm>
#include <cctype>

namespace layout {

namespace {

bool IsWordChar(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsKeyword(std::string_view word)
{
    static const char* const kKeywords[] = {
        "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const",
        "constexpr", "const_cast", "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast",
        "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
        "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "override",
        "private", "protected", "public", "register", "reinterpret_cast", "return", "short", "signed", "sizeof",
        "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "throw", "true", "try",
        "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while",
    };
    for (const char* keyword : kKeywords) {
        if (word == keyword)
            return true;
    }
    return false;
}

} // namespace

int DisplayColumn(std::string_view line, int byteColumn)
{
    int column = 0;
    int end = std::min<int>(byteColumn, static_cast<int>(line.size()));
    for (int i = 0; i < end; ++i)
        column = line[static_cast<size_t>(i)] == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
    return column + std::max(0, byteColumn - end);
}

int ByteColumnAt(std::string_view line, int displayColumn)
{
    int column = 0;
    for (int i = 0; i < static_cast<int>(line.size()); ++i) {
        int next = line[static_cast<size_t>(i)] == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
        if (displayColumn < next)
            return displayColumn - column <= (next - column - 1) / 2 ? i : i + 1;
        column = next;
    }
    return static_cast<int>(line.size());
}

std::string Expanded(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '\t')
            out.append(static_cast<size_t>(kTabWidth - static_cast<int>(out.size()) % kTabWidth), ' ');
        else
            out += c;
    }
    return out;
}

int PreviousWordStart(std::string_view line, int column)
{
    int i = std::min<int>(column, static_cast<int>(line.size()));
    while (i > 0 && !IsWordChar(line[static_cast<size_t>(i - 1)]))
        --i;
    while (i > 0 && IsWordChar(line[static_cast<size_t>(i - 1)]))
        --i;
    return i;
}

int NextWordStart(std::string_view line, int column)
{
    int size = static_cast<int>(line.size());
    int i = std::max(0, column);
    while (i < size && IsWordChar(line[static_cast<size_t>(i)]))
        ++i;
    while (i < size && !IsWordChar(line[static_cast<size_t>(i)]))
        ++i;
    return i;
}

int FirstText(std::string_view line)
{
    int i = 0;
    while (i < static_cast<int>(line.size()) && IsBlank(line[static_cast<size_t>(i)]))
        ++i;
    return i;
}

std::vector<Tint> TintLine(std::string_view line)
{
    std::vector<Tint> tints(line.size(), Tint::Plain);
    size_t first = static_cast<size_t>(FirstText(line));
    if (first < line.size() && line[first] == '#') {
        // The directive's name, then the rest as usual.
        size_t end = first + 1;
        while (end < line.size() && IsBlank(line[end]))
            ++end;
        while (end < line.size() && IsWordChar(line[end]))
            ++end;
        std::fill(tints.begin() + static_cast<long>(first), tints.begin() + static_cast<long>(end), Tint::Directive);
        first = end;
    }
    for (size_t i = first; i < line.size();) {
        char c = line[i];
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            std::fill(tints.begin() + static_cast<long>(i), tints.end(), Tint::Comment);
            break;
        }
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            size_t close = line.find("*/", i + 2);
            size_t end = close == std::string_view::npos ? line.size() : close + 2;
            std::fill(tints.begin() + static_cast<long>(i), tints.begin() + static_cast<long>(end), Tint::Comment);
            i = end;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t end = i + 1;
            while (end < line.size() && line[end] != c)
                end += line[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, line.size());
            std::fill(tints.begin() + static_cast<long>(i), tints.begin() + static_cast<long>(end), Tint::String);
            i = end;
            continue;
        }
        if (IsWordChar(c)) {
            size_t end = i;
            while (end < line.size() && IsWordChar(line[end]))
                ++end;
            std::string_view word = line.substr(i, end - i);
            Tint tint = std::isdigit(static_cast<unsigned char>(c)) ? Tint::Number
                        : IsKeyword(word)                           ? Tint::Keyword
                                                                    : Tint::Plain;
            std::fill(tints.begin() + static_cast<long>(i), tints.begin() + static_cast<long>(end), tint);
            i = end;
            continue;
        }
        ++i;
    }
    return tints;
}

bool IsSourceFile(std::string_view name)
{
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return false;
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kExtensions[] = {"c", "cc", "cpp", "cxx", "h", "hh", "hpp", "hxx", "inl", "odl", "idl", "rc"};
    for (const char* known : kExtensions) {
        if (extension == known)
            return true;
    }
    return false;
}

} // namespace layout
