#include "TextLayout.h"

#include "kodrin_host.h"
#include "winbase.h"

#include <algorithm>
#include <cctype>

namespace layout {

namespace {

bool IsWordChar(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The bytes of the character at i (at least one).
int LengthAt(std::string_view line, size_t i, UINT codePage)
{
    return static_cast<int>(kodrin::AnsiCharLength(codePage, line.data() + i, line.size() - i));
}

bool IsKeyword(std::string_view word)
{
    static const char* const kKeywords[] = {
        "alignas",
        "alignof",
        "asm",
        "auto",
        "bool",
        "break",
        "case",
        "catch",
        "char",
        "class",
        "const",
        "constexpr",
        "const_cast",
        "continue",
        "decltype",
        "default",
        "delete",
        "do",
        "double",
        "dynamic_cast",
        "else",
        "enum",
        "explicit",
        "export",
        "extern",
        "false",
        "float",
        "for",
        "friend",
        "goto",
        "if",
        "inline",
        "int",
        "long",
        "mutable",
        "namespace",
        "new",
        "noexcept",
        "nullptr",
        "operator",
        "override",
        "private",
        "protected",
        "public",
        "register",
        "reinterpret_cast",
        "return",
        "short",
        "signed",
        "sizeof",
        "static",
        "static_assert",
        "static_cast",
        "struct",
        "switch",
        "template",
        "this",
        "throw",
        "true",
        "try",
        "typedef",
        "typeid",
        "typename",
        "union",
        "unsigned",
        "using",
        "virtual",
        "void",
        "volatile",
        "while",
    };
    for (const char* keyword : kKeywords) {
        if (word == keyword)
            return true;
    }
    return false;
}

} // namespace

int NextColumn(std::string_view line, int column)
{
    int size = static_cast<int>(line.size());
    column = CharacterStart(line, column);
    if (column >= size)
        return column;
    return column + LengthAt(line, static_cast<size_t>(column), GetACP());
}

int PreviousColumn(std::string_view line, int column)
{
    column = CharacterStart(line, column);
    if (column <= 0)
        return 0;
    return static_cast<int>(kodrin::AnsiCharBefore(CP_ACP, line.data(), static_cast<size_t>(column)));
}

int CharacterStart(std::string_view line, int column)
{
    int size = static_cast<int>(line.size());
    column = std::clamp(column, 0, size);
    if (column == size)
        return column;
    return static_cast<int>(kodrin::AnsiCharBefore(CP_ACP, line.data(), static_cast<size_t>(column) + 1));
}

int DisplayColumn(std::string_view line, int byteColumn)
{
    const UINT codePage = GetACP();
    int column = 0;
    int end = std::min<int>(byteColumn, static_cast<int>(line.size()));
    int i = 0;
    for (; i < end; i += LengthAt(line, static_cast<size_t>(i), codePage))
        column = line[static_cast<size_t>(i)] == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
    return column + std::max(0, byteColumn - std::max(i, end));
}

int ByteColumnAt(std::string_view line, int displayColumn)
{
    const UINT codePage = GetACP();
    int column = 0;
    for (int i = 0; i < static_cast<int>(line.size());) {
        int length = LengthAt(line, static_cast<size_t>(i), codePage);
        int next = line[static_cast<size_t>(i)] == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
        if (displayColumn < next)
            return displayColumn - column <= (next - column - 1) / 2 ? i : i + length;
        column = next;
        i += length;
    }
    return static_cast<int>(line.size());
}

ShownLine Shown(std::string_view line, int columnLimit)
{
    const UINT codePage = GetACP();
    ShownLine shown;
    size_t room = std::min(line.size(), static_cast<size_t>(std::max(columnLimit, 0)));
    shown.text.reserve(room);
    shown.starts.reserve(room + 1);
    shown.sources.reserve(room);
    for (size_t i = 0; i < line.size() && shown.Columns() < columnLimit;) {
        if (line[i] == '\t') {
            int stop = std::min((shown.Columns() / kTabWidth + 1) * kTabWidth, columnLimit);
            while (shown.Columns() < stop) {
                shown.starts.push_back(static_cast<int>(shown.text.size()));
                shown.sources.push_back(static_cast<int>(i));
                shown.text += ' ';
            }
            ++i;
            continue;
        }
        int length = LengthAt(line, i, codePage);
        shown.starts.push_back(static_cast<int>(shown.text.size()));
        shown.sources.push_back(static_cast<int>(i));
        shown.text.append(line.substr(i, static_cast<size_t>(length)));
        i += static_cast<size_t>(length);
    }
    shown.starts.push_back(static_cast<int>(shown.text.size()));
    return shown;
}

std::string Expanded(std::string_view line)
{
    return Shown(line).text;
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
        std::fill(tints.begin() + static_cast<long>(first), tints.begin() + static_cast<long>(end),
            Tint::Directive);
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
            std::fill(
                tints.begin() + static_cast<long>(i), tints.begin() + static_cast<long>(end), Tint::Comment);
            i = end;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t end = i + 1;
            while (end < line.size() && line[end] != c)
                end += line[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, line.size());
            std::fill(
                tints.begin() + static_cast<long>(i), tints.begin() + static_cast<long>(end), Tint::String);
            i = end;
            continue;
        }
        if (IsWordChar(c)) {
            size_t end = i;
            while (end < line.size() && IsWordChar(line[end]))
                ++end;
            std::string_view word = line.substr(i, end - i);
            Tint tint = std::isdigit(static_cast<unsigned char>(c)) ? Tint::Number
                : IsKeyword(word)                                   ? Tint::Keyword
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
    static const char* const kExtensions[]
        = {"c", "cc", "cpp", "cxx", "h", "hh", "hpp", "hxx", "inl", "odl", "idl", "rc"};
    for (const char* known : kExtensions) {
        if (extension == known)
            return true;
    }
    return false;
}

} // namespace layout
