// The studio's script parser on arbitrary bytes. Refusing is fine, crashing is not; a refusal names
// a line of the script, and what it accepts must describe itself: every command comes from its own
// line, in order, and writing the commands back out as a script parses to the same commands.
#include "Script.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using studio::script::Command;
using studio::script::Verb;

namespace {

void Check(bool condition)
{
    if (!condition)
        abort();
}

int LineCount(std::string_view script)
{
    int lines = 0;
    for (size_t start = 0; start < script.size(); ++lines) {
        size_t end = script.find('\n', start);
        start = end == std::string_view::npos ? script.size() : end + 1;
    }
    return lines;
}

bool TakesText(Verb verb)
{
    switch (verb) {
    case Verb::Open:
    case Verb::Type:
    case Verb::Click:
    case Verb::Run:
    case Verb::Answer:
    case Verb::Snapshot:
    case Verb::ExpectWindow:
    case Verb::ExpectDocument:
        return true;
    default:
        return false;
    }
}

bool Same(const Command& a, const Command& b)
{
    return a.verb == b.verb && a.text == b.text && a.keys == b.keys && a.id == b.id && a.number == b.number
        && a.column == b.column && a.flag == b.flag;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view script(reinterpret_cast<const char*>(data), size);
    std::vector<Command> commands;
    studio::script::ParseError error;
    const int lines = LineCount(script);
    if (!studio::script::Parse(script, commands, error)) {
        Check(error.line >= 1 && error.line <= lines && !error.message.empty());
        return 0;
    }

    int previous = 0;
    std::string again;
    for (const Command& c : commands) {
        Check(c.line > previous && c.line <= lines);
        previous = c.line;
        Check(
            !c.source.empty() && c.source.front() != '#' && script.find(c.source) != std::string_view::npos);
        Check(c.source.find('\n') == std::string::npos && c.source.find('\0') == std::string::npos);
        if (TakesText(c.verb))
            Check(!c.text.empty());
        if (c.verb == Verb::Click)
            Check(c.text.front() != '#' || c.id >= 0);
        if (c.verb == Verb::Key) {
            Check(!c.keys.empty());
            for (const std::string& chord : c.keys)
                Check(!chord.empty() && chord.find_first_of(" \t") == std::string::npos);
        }
        if (c.verb == Verb::Select || c.verb == Verb::ExpectText)
            Check(c.id >= 0);
        if (c.verb == Verb::Select)
            Check(c.number >= 0);
        if (c.verb == Verb::ExpectCaret)
            Check(c.number >= 1 && c.column >= 0);
        again += studio::script::WriteLine(c) + "\n";
    }

    std::vector<Command> reread;
    if (!studio::script::Parse(again, reread, error))
        abort();
    Check(reread.size() == commands.size());
    for (size_t i = 0; i < commands.size(); ++i)
        Check(Same(reread[i], commands[i]));
    return 0;
}
