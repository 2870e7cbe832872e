#include "CommandLine.h"

const char kStudioUsage[]
    = "usage: kodrin-studio [--headless] [--script FILE] [--addin PROGID]... [--register MODULE]... [FILE...]\n"
      "  --headless         draw into memory: no display is needed (for scripts and tests)\n"
      "  --script FILE      run the commands of FILE, one a line, whenever the studio waits for input\n"
      "  --addin PROGID     enable the add-in (for this and later starts) and load it\n"
      "  --register MODULE  register a COM server module, as regsvr does, before loading add-ins\n"
      "  FILE               open the file; .bmp and .ico files open as pictures\n"
      "  --help             print this and end\n"
      "  --version          print the version and end\n";

bool ParseCommandLine(const std::vector<std::string>& arguments, CStudioOptions& options, std::string& error)
{
    options = CStudioOptions();
    bool onlyFiles = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyFiles || argument.empty() || argument[0] != '-' || argument == "-") {
            options.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        if (argument == "--headless") {
            options.headless = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        std::string* single = nullptr;
        std::vector<std::string>* list = nullptr;
        if (argument == "--script")
            single = &options.script;
        else if (argument == "--addin")
            list = &options.addIns;
        else if (argument == "--register")
            list = &options.modules;
        if (!single && !list) {
            error = "unknown option " + argument;
            return false;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = argument + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (single) {
            if (!single->empty()) {
                error = "only one " + argument + " may be given";
                return false;
            }
            *single = value;
        } else {
            list->push_back(value);
        }
    }
    return true;
}
