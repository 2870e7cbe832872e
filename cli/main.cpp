// kodrin-outline: the outline of source files on the command line, built by the same code and with
// the same settings as the add-in's dialog.
#include "OutlinePrinter.h"
#include "OutlineRun.h"

#include "kodrin_code_page.h"
#include "outline/KeywordTable.h"
#include "settings/KeywordSettings.h"

#include <kodrin_version.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

const char USAGE[] = "usage: kodrin-outline [--format text|tsv|json] FILE...\n";

// What is said on stderr about an argument, which may hold anything.
std::string Shown(const std::string& argument)
{
    return CEscaper(TerminalEscaping(STDERR_FILENO)).Escaped(argument);
}

const char HELP[]
    = "usage: kodrin-outline [--format text|tsv|json] FILE...\n"
      "       kodrin-outline --help | --version\n"
      "\n"
      "Prints the outline of each C/C++ source file: its line counts, the files its #include lines\n"
      "name, and its outline entries (function definitions, #define, class, message maps ...), found\n"
      "as Kodrin's outline dialog finds them, with the keyword rules and colours of your settings\n"
      "(HKEY_CURRENT_USER\\Software\\Velmora\\Kodrin in the registry folder). A FILE of - is\n"
      "standard input. A FILE that is a FIFO or a device is read until it ends, as cat reads it.\n"
      "\n"
      "An entry's text is its line with each tab as three blanks and its leading blanks kept: the\n"
      "text the dialog goes to, which its list shows without those blanks. An include name is what\n"
      "stands between the quotes or angle brackets, byte for byte.\n"
      "\n"
      "Formats:\n"
      "  text  (default) the counts, the include names, then each entry with its line number; in its\n"
      "        rule's colour when standard output is a terminal and NO_COLOR is not set. With several\n"
      "        files, each file's outline follows a line ==> PATH <==. On a terminal, control\n"
      "        characters show as cat -v shows them (ESC as ^[, DEL as ^?, the C1 control CSI as\n"
      "        M-BM-^[ in UTF-8), so no escape sequence of a file reaches it; written elsewhere, the\n"
      "        text is the file's bytes.\n"
      "  tsv   one record per line, fields separated by tabs:\n"
      "          lines<TAB>TOTAL<TAB>PROGRAM\n"
      "          entry<TAB>LINE<TAB>0xCOLORREF<TAB>TEXT      (in outline order)\n"
      "          include<TAB>LINE<TAB>NAME                  (in file order)\n"
      "        TEXT and NAME as above, except that a tab in NAME is written as one blank. With\n"
      "        several files, each file's records follow a record file<TAB>PATH. In every field a\n"
      "        backslash is written \\\\, a tab \\t, a line feed \\n, a carriage return \\r and every\n"
      "        other control character (0x00 to 0x1F, 0x7F) \\xHH, so no field holds a tab or a line\n"
      "        feed of its own.\n"
      "  json  one object per file, each on its own line: path, totalLines, programLines,\n"
      "        entries (line, color as \"#RRGGBB\", text) and includes (line, name). Under a UTF-8\n"
      "        locale (or KODRIN_CODEPAGE=65001) a string whose bytes are valid UTF-8 is written as\n"
      "        that text; in any other string, and under any other locale, the bytes of 0x80 and\n"
      "        above are the characters U+0080 to U+00FF, so no byte is lost. Control characters\n"
      "        (U+0000 to U+001F and U+007F to U+009F) are written \\uXXXX.\n"
      "\n"
      "The total counts the final empty read at the end of a file, as the dialog does. Program lines\n"
      "are the lines that are neither blank nor comment.\n"
      "\n"
      "Exit status: 0 when every file was read, 1 when one could not be (a line on standard error\n"
      "names it and the reason, and the other files are still printed) or the output could not be\n"
      "written, 2 for a usage error.\n";

bool ParseFormat(const char* name, OutlineFormat& format)
{
    if (strcmp(name, "text") == 0)
        format = OutlineFormat::Text;
    else if (strcmp(name, "tsv") == 0)
        format = OutlineFormat::Tsv;
    else if (strcmp(name, "json") == 0)
        format = OutlineFormat::Json;
    else
        return false;
    return true;
}

// Large enough that a part costs far more to build than to hand out, small enough that a large
// file gives every thread several.
const size_t PART_SIZE = 64 * 1024;

// Memory ran short: from then on the heap grows by what is asked for, not in the large steps that
// suit a run with room; new tries once more, and fails for good the next time.
void GiveUpLargeHeapSteps()
{
    mallopt(M_TOP_PAD, 0);
    std::set_new_handler(nullptr);
}

int UsageError(const std::string& message)
{
    fprintf(stderr, "kodrin-outline: %s\n%s", message.c_str(), USAGE);
    return 2;
}

} // namespace

static int Outline(int argc, char** argv)
{
    OutlineFormat format = OutlineFormat::Text;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            fputs(HELP, stdout);
            return kodrin::AnsweredStatus("kodrin-outline");
        } else if (argument == "--version") {
            fputs(KODRIN_VERSION_LINE("kodrin-outline"), stdout);
            return kodrin::AnsweredStatus("kodrin-outline");
        } else if (argument == "--format" || argument.rfind("--format=", 0) == 0) {
            const char* value = nullptr;
            if (argument == "--format") {
                if (i + 1 >= argc)
                    return UsageError("--format needs a value");
                value = argv[++i];
            } else {
                value = argv[i] + strlen("--format=");
            }
            if (!ParseFormat(value, format))
                return UsageError("unknown format '" + Shown(value) + "'");
        } else {
            return UsageError("unknown option '" + Shown(argument) + "'");
        }
    }
    if (files.empty())
        return UsageError("no file given");

    // The build's threads take memory side by side. A heap for each thread, heaps grown and shrunk
    // by mapping and unmapping, and large blocks mapped on their own all change the address space,
    // which stops every thread of the process for a while; one heap grown in large steps and never
    // given back does not.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 4 << 20);
    std::set_new_handler(GiveUpLargeHeapSteps);

    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof(buffer));
    bool colour = format == OutlineFormat::Text && isatty(STDOUT_FILENO) && !getenv("NO_COLOR");
    // Only JSON's strings depend on the locale, and asking costs a locale's loading.
    bool utf8 = format == OutlineFormat::Json && kodrin::AnsiCodePageOfEnvironment() == 65001;
    COutlinePrinter printer(stdout, format, colour, files.size() > 1, utf8, TerminalEscaping(STDOUT_FILENO));

    // The settings are read once for the whole run, and every file is classified by the same rules.
    LoadKeywordTable();
    COutlineRun run(files, g_keywordTable, OutlineHelperThreads(files, PART_SIZE), PART_SIZE);
    int status = run.Print(printer);
    // An outline cut short by a full disk or a closed pipe is no success.
    int error = fflush(stdout) != 0 ? errno : 0;
    if (ferror(stdout)) {
        fprintf(stderr, "kodrin-outline: the outline could not be written%s%s\n", error ? ": " : "",
            error ? strerror(error) : "");
        return 1;
    }
    return status;
}

int main(int argc, char** argv)
{
    // Memory that runs short while a file is built fails that file, which is reported; only what the
    // run itself needs ends it, after the outlines printed so far.
    try {
        return Outline(argc, argv);
    } catch (const std::bad_alloc&) {
        fflush(stdout);
        fputs("kodrin-outline: there is not enough memory to go on\n", stderr);
        return 1;
    }
}
