// The studio's script language: one command a line, for tests and for people who automate the
// studio. This library reads scripts and writes commands back as lines; the studio runs them.
//
//   open PATH               open a file            new             a new text document
//   type TEXT               type the text          key KEYS        press chords: ctrl+s enter f2 …
//   click TARGET            click the first visible control of the active window whose text is
//                           TARGET, or whose id is #N
//   select #ID N            pick item N (from 0) of a list or combo box, as a click would
//   run COMMAND             run an add-in's command, as its button does
//   answer BUTTON           press a button of the open message box (Yes, No, OK …)
//   snapshot FILE.png       save the screen      snapshot window FILE.png    only the active window
//   expect caret LINE[:COLUMN]   expect modified yes|no      expect window TEXT
//   expect text #ID TEXT    expect document NAME (or "none")
//   quit
//
// "#" starts a comment line. TEXT runs to the end of the line; wrapped in double quotes it may
// begin or end with blanks. In TEXT, \n is a line break, \t a tab and \\ a backslash.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace studio::script {

enum class Verb {
    Open,
    New,
    Type,
    Key,
    Click,
    Select,
    Run,
    Answer,
    Snapshot,
    ExpectCaret,
    ExpectModified,
    ExpectWindow,
    ExpectText,
    ExpectDocument,
    Quit,
};

struct Command {
    Verb verb = Verb::Quit;
    int line = 0; // 1-based line of the script
    std::string source; // the line as written, for messages
    std::string text; // path, text, target, command, button, file, name
    std::vector<std::string> keys; // the chords of `key`
    int id = -1; // #ID of select, expect text, and click #N
    int number = 0; // item of select; line of expect caret
    int column = 0; // column of expect caret; 0 when not given
    bool flag = false; // expect modified yes; snapshot window
};

struct ParseError {
    int line = 0;
    std::string message;
};

// The commands of a script, or the first line that is not one.
bool Parse(std::string_view script, std::vector<Command>& commands, ParseError& error);

// The name of a verb as scripts write it ("expect caret").
const char* VerbName(Verb verb);

// The command as a script line (without its line break) that parses back to the same command: its
// text quoted and escaped, whatever blanks, quotes or words it begins with.
std::string WriteLine(const Command& command);

} // namespace studio::script
