// The characters of ANSI text on arbitrary bytes, in UTF-8 and in Windows-1252: read forwards and
// stepped back they are the same, CharNextExA and the conversions agree with them, and the studio's
// layout (under UTF-8, as CP_ACP) gives each one column and finds each again.
#include "kodrin_host.h"
#include "studio/app/TextLayout.h"
#include "windows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool holds)
{
    if (!holds)
        abort();
}

std::vector<size_t> Starts(UINT codePage, const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size();) {
        starts.push_back(at);
        size_t length = kodrin::AnsiCharLength(codePage, text.data() + at, text.size() - at);
        Check(length >= 1 && length <= 4 && at + length <= text.size());
        at += length;
    }
    return starts;
}

void CheckCodePage(UINT codePage, const std::string& text)
{
    std::vector<size_t> starts = Starts(codePage, text);

    std::vector<size_t> back;
    for (size_t at = text.size(); at > 0;) {
        at = kodrin::AnsiCharBefore(codePage, text.data(), at);
        back.push_back(at);
    }
    std::reverse(back.begin(), back.end());
    Check(back == starts);

    // Up to the first NUL the Char functions take the same steps.
    size_t nul = text.find('\0');
    std::string terminated = text.substr(0, nul);
    const char* p = terminated.c_str();
    for (size_t i = 0; i < starts.size() && starts[i] < terminated.size(); ++i) {
        Check(p == terminated.c_str() + starts[i]);
        p = CharNextExA(static_cast<WORD>(codePage), p, 0);
    }
    Check(p == terminated.c_str() + terminated.size());

    // One UTF-16 unit a character, two for one above U+FFFF.
    if (!text.empty()) {
        int units = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        size_t expected = 0;
        for (size_t start : starts)
            expected += kodrin::AnsiCharCode(codePage, text.data() + start, text.size() - start, nullptr)
                    >= 0x10000
                ? 2
                : 1;
        Check(units == static_cast<int>(expected));
    }

    // The studio's layout follows CP_ACP, which is UTF-8 here.
    if (codePage != CP_UTF8)
        return;
    // A line without tabs or line ends: a column a character, and each found again.
    std::string line;
    for (char c : text)
        line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    std::vector<size_t> lineStarts = Starts(codePage, line);
    layout::ShownLine shown = layout::Shown(line);
    Check(shown.Columns() == static_cast<int>(lineStarts.size()) && shown.text == line);
    // DisplayColumn and ByteColumnAt count from the line's start, so asking them for every column
    // of a long line would make this check quadratic: the first columns are all asked for, and
    // beyond them a few spread over the rest and the last.
    const size_t kEveryColumn = 2048;
    const size_t stride = lineStarts.size() <= kEveryColumn ? 1 : lineStarts.size() / 16 + 1;
    for (size_t column = 0; column < lineStarts.size(); ++column) {
        int byte = static_cast<int>(lineStarts[column]);
        Check(layout::CharacterStart(line, byte) == byte);
        if (column + 1 < lineStarts.size())
            Check(layout::NextColumn(line, byte) == static_cast<int>(lineStarts[column + 1]));
        if (column >= kEveryColumn && column % stride != 0 && column + 1 != lineStarts.size())
            continue;
        Check(layout::DisplayColumn(line, byte) == static_cast<int>(column));
        Check(layout::ByteColumnAt(line, static_cast<int>(column)) == byte);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("KODRIN_CODEPAGE", "65001", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    CheckCodePage(CP_UTF8, text);
    CheckCodePage(1252, text);
    return 0;
}
