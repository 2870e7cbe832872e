#include "Script.h"

#include <charconv>

namespace studio::script {

namespace {

// Longest line a script may have: scripts are written by hand or by tests.
constexpr size_t kLongestLine = 1 << 16;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s)
{
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The first word and what follows it.
std::string_view TakeWord(std::string_view& rest)
{
    rest = TrimLeft(rest);
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    std::string_view word = rest.substr(0, end);
    rest = TrimLeft(rest.substr(end));
    return word;
}

std::string Unescape(std::string_view text)
{
    text = Trim(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool ParseNumber(std::string_view text, int& value)
{
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseId(std::string_view text, int& id)
{
    return text.size() > 1 && text.front() == '#' && ParseNumber(text.substr(1), id) && id >= 0;
}

class LineParser {
public:
    LineParser(std::string_view line, int number, ParseError& error)
        : m_rest(line)
        , m_error(error)
    {
        m_command.line = number;
        m_command.source = std::string(Trim(line));
    }

    bool Parse(Command& command)
    {
        std::string_view verb = TakeWord(m_rest);
        bool ok = ParseVerb(verb);
        if (ok)
            command = std::move(m_command);
        return ok;
    }

private:
    bool Fail(const std::string& message)
    {
        m_error.line = m_command.line;
        m_error.message = message;
        return false;
    }

    bool NoArguments(const char* verb)
    {
        if (!m_rest.empty())
            return Fail(std::string("\"") + verb + "\" takes nothing after it");
        return true;
    }

    bool Text(const char* verb, const char* what)
    {
        m_command.text = Unescape(m_rest);
        if (m_command.text.empty())
            return Fail(std::string("\"") + verb + "\" needs " + what);
        return true;
    }

    bool YesNo(std::string_view word, bool& flag)
    {
        if (word == "yes")
            flag = true;
        else if (word == "no")
            flag = false;
        else
            return false;
        return true;
    }

    bool ParseVerb(std::string_view verb)
    {
        Command& c = m_command;
        if (verb == "open") {
            c.verb = Verb::Open;
            return Text("open", "a file name");
        }
        if (verb == "new") {
            c.verb = Verb::New;
            return NoArguments("new");
        }
        if (verb == "type") {
            c.verb = Verb::Type;
            return Text("type", "the text to type");
        }
        if (verb == "key") {
            c.verb = Verb::Key;
            for (std::string_view chord = TakeWord(m_rest); !chord.empty(); chord = TakeWord(m_rest))
                c.keys.emplace_back(chord);
            if (c.keys.empty())
                return Fail("\"key\" needs the keys to press, such as ctrl+s");
            return true;
        }
        if (verb == "click") {
            c.verb = Verb::Click;
            if (!Text("click", "a control's text or #id"))
                return false;
            if (c.text.front() == '#' && !ParseId(c.text, c.id))
                return Fail("\"click " + c.text + "\": an id is # and a number");
            return true;
        }
        if (verb == "select") {
            c.verb = Verb::Select;
            std::string_view id = TakeWord(m_rest);
            std::string_view item = TakeWord(m_rest);
            if (!ParseId(id, c.id) || !ParseNumber(item, c.number) || c.number < 0 || !m_rest.empty())
                return Fail("\"select\" needs a control id and an item number: select #1000 2");
            return true;
        }
        if (verb == "run") {
            c.verb = Verb::Run;
            return Text("run", "a command name");
        }
        if (verb == "answer") {
            c.verb = Verb::Answer;
            return Text("answer", "a button of the message box, such as Yes");
        }
        if (verb == "snapshot") {
            c.verb = Verb::Snapshot;
            std::string_view rest = m_rest;
            if (TakeWord(rest) == "window" && !rest.empty()) {
                c.flag = true;
                m_rest = rest;
            }
            return Text("snapshot", "a file name");
        }
        if (verb == "quit") {
            c.verb = Verb::Quit;
            return NoArguments("quit");
        }
        if (verb == "expect")
            return ParseExpect();
        return Fail("unknown command \"" + std::string(verb) + "\"");
    }

    bool ParseExpect()
    {
        Command& c = m_command;
        std::string_view what = TakeWord(m_rest);
        if (what == "caret") {
            c.verb = Verb::ExpectCaret;
            std::string_view where = TakeWord(m_rest);
            size_t colon = where.find(':');
            std::string_view line = where.substr(0, colon);
            bool ok = ParseNumber(line, c.number) && c.number >= 1 && m_rest.empty();
            if (ok && colon != std::string_view::npos)
                ok = ParseNumber(where.substr(colon + 1), c.column) && c.column >= 1;
            if (!ok)
                return Fail(
                    "\"expect caret\" needs a line (from 1), and may give a column: expect caret 12:5");
            return true;
        }
        if (what == "modified") {
            c.verb = Verb::ExpectModified;
            std::string_view answer = TakeWord(m_rest);
            if (!YesNo(answer, c.flag) || !m_rest.empty())
                return Fail("\"expect modified\" needs yes or no");
            return true;
        }
        if (what == "window") {
            c.verb = Verb::ExpectWindow;
            return Text("expect window", "a window's title");
        }
        if (what == "text") {
            c.verb = Verb::ExpectText;
            std::string_view id = TakeWord(m_rest);
            if (!ParseId(id, c.id))
                return Fail("\"expect text\" needs a control id: expect text #1001 Hello");
            // The text may be empty: a control can be expected to be blank.
            c.text = Unescape(m_rest);
            return true;
        }
        if (what == "document") {
            c.verb = Verb::ExpectDocument;
            return Text("expect document", "a document name, or none");
        }
        return Fail("\"expect\" is followed by caret, modified, window, text or document");
    }

    std::string_view m_rest;
    ParseError& m_error;
    Command m_command;
};

// TEXT quoted, so that its own blanks and quotes stay, with its line breaks, tabs and backslashes
// escaped.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out + "\"";
}

} // namespace

bool Parse(std::string_view script, std::vector<Command>& commands, ParseError& error)
{
    commands.clear();
    int number = 0;
    size_t start = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string_view::npos)
            end = script.size();
        std::string_view line = script.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > kLongestLine) {
            error = {number, "the line is too long"};
            return false;
        }
        if (line.find('\0') != std::string_view::npos) {
            error = {number, "the line holds a NUL character"};
            return false;
        }
        std::string_view content = TrimLeft(line);
        if (content.empty() || content.front() == '#')
            continue;
        Command command;
        if (!LineParser(line, number, error).Parse(command))
            return false;
        commands.push_back(std::move(command));
    }
    return true;
}

const char* VerbName(Verb verb)
{
    switch (verb) {
    case Verb::Open:
        return "open";
    case Verb::New:
        return "new";
    case Verb::Type:
        return "type";
    case Verb::Key:
        return "key";
    case Verb::Click:
        return "click";
    case Verb::Select:
        return "select";
    case Verb::Run:
        return "run";
    case Verb::Answer:
        return "answer";
    case Verb::Snapshot:
        return "snapshot";
    case Verb::ExpectCaret:
        return "expect caret";
    case Verb::ExpectModified:
        return "expect modified";
    case Verb::ExpectWindow:
        return "expect window";
    case Verb::ExpectText:
        return "expect text";
    case Verb::ExpectDocument:
        return "expect document";
    case Verb::Quit:
        return "quit";
    }
    return "?";
}

std::string WriteLine(const Command& c)
{
    std::string line = VerbName(c.verb);
    switch (c.verb) {
    case Verb::New:
    case Verb::Quit:
        return line;
    case Verb::Key:
        // A blank after the last chord keeps a carriage return that ends it from reading as a line end.
        for (const std::string& chord : c.keys)
            line += " " + chord;
        return line + " ";
    case Verb::Select:
        return line + " #" + std::to_string(c.id) + " " + std::to_string(c.number);
    case Verb::Snapshot:
        return line + (c.flag ? " window " : " ") + Quoted(c.text);
    case Verb::ExpectCaret:
        line += " " + std::to_string(c.number);
        return c.column ? line + ":" + std::to_string(c.column) : line;
    case Verb::ExpectModified:
        return line + (c.flag ? " yes" : " no");
    case Verb::ExpectText:
        return line + " #" + std::to_string(c.id) + " " + Quoted(c.text);
    case Verb::Open:
    case Verb::Type:
    case Verb::Click:
    case Verb::Run:
    case Verb::Answer:
    case Verb::ExpectWindow:
    case Verb::ExpectDocument:
        return line + " " + Quoted(c.text);
    }
    return line;
}

} // namespace studio::script
