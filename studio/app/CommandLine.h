// The studio's command line:
//   kodrin-studio [--headless] [--script FILE] [--addin PROGID]... [--register MODULE]... [FILE...]
//   kodrin-studio --help | --version
#pragma once

#include <string>
#include <vector>

struct CStudioOptions {
    bool headless = false; // no display needed: a screen in memory
    std::string script; // run this script
    std::vector<std::string> addIns; // enable these add-ins (kept in the settings) and load them
    std::vector<std::string> modules; // register these COM servers first
    std::vector<std::string> files; // open these
    bool help = false;
    bool version = false;
};

// False with the reason when the command line is not one of the studio's.
bool ParseCommandLine(const std::vector<std::string>& arguments, CStudioOptions& options, std::string& error);

extern const char kStudioUsage[];
