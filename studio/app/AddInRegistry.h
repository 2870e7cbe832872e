// The add-ins there are to choose from: every class registered under HKEY_CLASSES_ROOT\CLSID with
// an "InprocServer32", a "ProgID" and a "Description" (what an add-in writes for the IDE's list),
// and every add-in the studio's settings name, registered still or not.
#pragma once

#include <string>
#include <vector>

struct CAddInChoice {
    std::string progId;
    std::string description; // the class's "Description", or the ProgID when it has none
    bool registered = false; // the ProgID names a class
    bool enabled = false; // the settings load it at start
};

// Sorted by description.
std::vector<CAddInChoice> FindAddIns();
