// The main window's menu bar: loaded from the resources, and brought up to date as each pop-up
// opens: the recent files, the add-ins' commands and the open documents are put in, and every
// command is grayed or checked as the frame says.
#pragma once

#include "Studio.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CMainMenu {
public:
    // What a command's item shows: MF_GRAYED when it cannot run, MF_CHECKED when it is on.
    using StateOf = std::function<UINT(UINT command)>;

    CMainMenu(CStudio& studio, StateOf state)
        : m_studio(studio)
        , m_state(std::move(state))
    {
    }

    // Gives the frame its bar.
    bool Attach(HWND frame);
    // WM_INITMENUPOPUP.
    void Update(HMENU popup);

    // What the items that come and go name; empty or null when the id is not one of them.
    std::string RecentFile(UINT id) const;
    std::string ToolsCommand(UINT id) const;
    CDocument* WindowDocument(UINT id) const;

private:
    HMENU Popup(int place) const;
    void FillRecentFiles(HMENU file);
    void FillTools(HMENU tools);
    void FillWindow(HMENU window);

    CStudio& m_studio;
    StateOf m_state;
    HWND m_frame = nullptr;
    std::vector<std::string> m_recent;
    std::vector<std::string> m_commands;
    std::vector<CDocument*> m_documents;
};
