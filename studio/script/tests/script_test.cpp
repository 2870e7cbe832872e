// Reading scripts: every command with its arguments, comments and blank lines, quoting and
// escapes, the line and reason of the first mistake, and commands written back as lines.
#include "Script.h"

#include <gtest/gtest.h>

namespace {

using studio::script::Command;
using studio::script::Parse;
using studio::script::ParseError;
using studio::script::Verb;
using studio::script::WriteLine;

Command ParseOne(const std::string& line)
{
    std::vector<Command> commands;
    ParseError error;
    EXPECT_TRUE(Parse(line, commands, error)) << line << ": " << error.message;
    EXPECT_EQ(commands.size(), 1u) << line;
    return commands.empty() ? Command() : commands.front();
}

TEST(Script, ReadsEveryCommand)
{
    struct Case {
        const char* line;
        Verb verb;
        const char* text;
        int id;
        int number;
        int column;
        bool flag;
    };
    const Case cases[] = {
        {"open /tmp/a b.cpp", Verb::Open, "/tmp/a b.cpp", -1, 0, 0, false},
        {"new", Verb::New, "", -1, 0, 0, false},
        {"type int main()", Verb::Type, "int main()", -1, 0, 0, false},
        {"type \"  padded  \"", Verb::Type, "  padded  ", -1, 0, 0, false},
        {"type a\\nb\\tc\\\\d\\x", Verb::Type, "a\nb\tc\\d\\x", -1, 0, 0, false},
        {"click &Open", Verb::Click, "&Open", -1, 0, 0, false},
        {"click #1001", Verb::Click, "#1001", 1001, 0, 0, false},
        {"select #1000 3", Verb::Select, "", 1000, 3, 0, false},
        {"run KodrinCommand", Verb::Run, "KodrinCommand", -1, 0, 0, false},
        {"answer Yes", Verb::Answer, "Yes", -1, 0, 0, false},
        {"snapshot shot.png", Verb::Snapshot, "shot.png", -1, 0, 0, false},
        {"snapshot window dialog.png", Verb::Snapshot, "dialog.png", -1, 0, 0, true},
        {"snapshot window", Verb::Snapshot, "window", -1, 0, 0, false},
        {"expect caret 12", Verb::ExpectCaret, "", -1, 12, 0, false},
        {"expect caret 12:5", Verb::ExpectCaret, "", -1, 12, 5, false},
        {"expect modified yes", Verb::ExpectModified, "", -1, 0, 0, true},
        {"expect modified no", Verb::ExpectModified, "", -1, 0, 0, false},
        {"expect window Save As", Verb::ExpectWindow, "Save As", -1, 0, 0, false},
        {"expect text #59393 Read only", Verb::ExpectText, "Read only", 59393, 0, 0, false},
        {"expect text #7", Verb::ExpectText, "", 7, 0, 0, false},
        {"expect document main.cpp", Verb::ExpectDocument, "main.cpp", -1, 0, 0, false},
        {"  quit  ", Verb::Quit, "", -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        Command command = ParseOne(c.line);
        EXPECT_EQ(command.verb, c.verb) << c.line;
        EXPECT_EQ(command.text, c.text) << c.line;
        EXPECT_EQ(command.id, c.id) << c.line;
        EXPECT_EQ(command.number, c.number) << c.line;
        EXPECT_EQ(command.column, c.column) << c.line;
        EXPECT_EQ(command.flag, c.flag) << c.line;
    }
}

TEST(Script, KeysAreChordsSeparatedByBlanks)
{
    Command command = ParseOne("key ctrl+shift+f2  down\tenter");
    EXPECT_EQ(command.verb, Verb::Key);
    EXPECT_EQ(command.keys, (std::vector<std::string> {"ctrl+shift+f2", "down", "enter"}));
}

TEST(Script, SkipsCommentsAndBlankLinesAndCountsThem)
{
    std::vector<Command> commands;
    ParseError error;
    ASSERT_TRUE(Parse("# a script\r\n\r\n   \nopen x.cpp\r\n  # indented comment\nquit", commands, error));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].line, 4);
    EXPECT_EQ(commands[0].text, "x.cpp");
    EXPECT_EQ(commands[0].source, "open x.cpp");
    EXPECT_EQ(commands[1].line, 6);
}

TEST(Script, NamesTheLineOfTheFirstMistake)
{
    struct Case {
        const char* script;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"new\nfrobnicate now", 2, "unknown command \"frobnicate\""},
        {"open", 1, "needs a file name"},
        {"new please", 1, "takes nothing"},
        {"key", 1, "needs the keys"},
        {"select 1000 3", 1, "control id"},
        {"select #1000", 1, "item number"},
        {"select #1000 -1", 1, "item number"},
        {"select #1000 2 3", 1, "item number"},
        {"click #x", 1, "an id is #"},
        {"expect caret", 1, "needs a line"},
        {"expect caret 0", 1, "needs a line"},
        {"expect caret 3:0", 1, "column"},
        {"expect caret 3x", 1, "needs a line"},
        {"expect modified maybe", 1, "yes or no"},
        {"expect text 12 a", 1, "control id"},
        {"expect colour red", 1, "followed by caret"},
        {"# fine\n\nexpect document", 3, "document name"},
        {"new\nquit now", 2, "takes nothing"},
        {"type \"\"", 1, "needs the text"},
    };
    for (const Case& c : cases) {
        std::vector<Command> commands;
        ParseError error;
        EXPECT_FALSE(Parse(c.script, commands, error)) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
        EXPECT_NE(error.message.find(c.says), std::string::npos) << c.script << " said: " << error.message;
    }
}

TEST(Script, RefusesBytesNoScriptHas)
{
    std::vector<Command> commands;
    ParseError error;
    EXPECT_FALSE(Parse(std::string("type a\0b", 8), commands, error));
    EXPECT_EQ(error.line, 1);
    EXPECT_FALSE(Parse("new\n" + std::string(70000, 'x'), commands, error));
    EXPECT_EQ(error.line, 2);
}

TEST(Script, CommandsWrittenBackReadAsTheSameCommands)
{
    // Each line parses to a command whose written line must parse to it again: the window form of
    // snapshot keeps its flag, and a screen snapshot whose file begins with "window " stays one.
    const char* const lines[] = {
        "snapshot window od 2wn\tenter",
        "snapshot window dialog.png",
        "snapshot window window",
        "snapshot window",
        "snapshot \"window od.png\"",
        "snapshot shot.png",
        "type \"  padded  \"",
        "type a\\nb\\tc\\\\d\\x \"quoted\"",
        "type \"",
        "open # not a comment.cpp",
        "click #1001",
        "click \"#1001\"",
        "key ctrl+s\tenter",
        "select #1000 3",
        "expect caret 12:5",
        "expect caret 12",
        "expect modified yes",
        "expect text #7",
        "expect text #7 \" a \"",
        "expect window Save As",
        "expect document none",
        "answer Yes",
        "run KodrinCommand",
        "new",
        "quit",
    };
    for (const char* line : lines) {
        Command command = ParseOne(line);
        std::string written = WriteLine(command);
        Command again = ParseOne(written);
        EXPECT_EQ(again.verb, command.verb) << line << " written as " << written;
        EXPECT_EQ(again.text, command.text) << line << " written as " << written;
        EXPECT_EQ(again.keys, command.keys) << line << " written as " << written;
        EXPECT_EQ(again.id, command.id) << line << " written as " << written;
        EXPECT_EQ(again.number, command.number) << line << " written as " << written;
        EXPECT_EQ(again.column, command.column) << line << " written as " << written;
        EXPECT_EQ(again.flag, command.flag) << line << " written as " << written;
    }
}

} // namespace
