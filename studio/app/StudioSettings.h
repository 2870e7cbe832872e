// The studio's own settings, under HKEY_CURRENT_USER\Software\Kodrin Studio:
//   Add-ins\<ProgID>  "Enabled" and "Connected" (DWORD 0 or 1): load it at start; it has been
//                     connected before, so it is not told that this is its first time
//   Toolbar           "Buttons" (REG_MULTI_SZ): the commands that have a toolbar button, in order
//   Add-in modules    one value per module of the studio's own add-in folder, named by its path
//                     (REG_MULTI_SZ): the file's size and time as last seen, then its ProgIDs
//   Recent File List  "File1" … "File8" (REG_SZ): the files opened last, the latest first
//   View              "Line Numbers", "Status Bar", "Toolbar" (DWORD 0 or 1): what the windows show
// Each call opens the key, reads or writes, and closes it; a failing registry reads as defaults.
// Enabling an add-in says whether it was recorded (a registry error code), since the user asked for
// it to last; the other writes are remembered when they can be.
#pragma once

#include "windef.h"

#include <string>
#include <vector>

class CStudioSettings {
public:
    static std::vector<std::string> EnabledAddIns();
    // Every add-in the settings name, enabled or not.
    static std::vector<std::string> KnownAddIns();
    static bool IsAddInEnabled(const std::string& progId);
    static LONG SetAddInEnabled(const std::string& progId, bool enabled);

    // Whether the add-in has any settings: the user, or an earlier start, has enabled or used it.
    static bool IsKnownAddIn(const std::string& progId);

    static bool HasConnectedBefore(const std::string& progId);
    static void SetConnectedBefore(const std::string& progId);

    static std::vector<std::string> ToolbarButtons();
    static void SetToolbarButtons(const std::vector<std::string>& commands);

    // What the studio learnt about a module of its add-in folder; false when it never met it.
    static bool BundledModule(const std::string& path, std::string& stamp, std::vector<std::string>& progIds);
    static void SetBundledModule(
        const std::string& path, const std::string& stamp, const std::vector<std::string>& progIds);
    static constexpr size_t kRecentFiles = 8;
    static std::vector<std::string> RecentFiles();
    // Puts the file first, once, and lets the oldest go beyond kRecentFiles.
    static void AddRecentFile(const std::string& path);

    static bool ViewOption(const char* name, bool fallback);
    static void SetViewOption(const char* name, bool on);
};
