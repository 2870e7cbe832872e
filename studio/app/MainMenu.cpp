#include "MainMenu.h"

#include "MenuText.h"
#include "StudioSettings.h"
#include "resource.h"

namespace {

// A long path keeps its start and its file name: "/home/me/.../deep/file.cpp".
std::string Shortened(const std::string& path)
{
    constexpr size_t kWidest = 48;
    if (path.size() <= kWidest)
        return path;
    size_t name = path.find_last_of('/');
    std::string tail = name == std::string::npos ? path : path.substr(name);
    if (tail.size() + 12 >= kWidest)
        return "..." + path.substr(path.size() - (kWidest - 3));
    return path.substr(0, kWidest - tail.size() - 3) + "..." + tail;
}

int IndexOf(HMENU menu, UINT id)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (GetMenuItemID(menu, i) == id)
            return i;
    }
    return -1;
}

void RemoveRange(HMENU menu, UINT first, UINT last)
{
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        UINT id = GetMenuItemID(menu, i);
        if (id >= first && id <= last)
            RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
}

} // namespace

bool CMainMenu::Attach(HWND frame)
{
    HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    if (!bar)
        return false;
    m_frame = frame;
    return SetMenu(frame, bar) != FALSE;
}

HMENU CMainMenu::Popup(int place) const
{
    return GetSubMenu(GetMenu(m_frame), place);
}

void CMainMenu::Update(HMENU popup)
{
    if (popup == Popup(MENU_FILE))
        FillRecentFiles(popup);
    else if (popup == Popup(MENU_TOOLS))
        FillTools(popup);
    else if (popup == Popup(MENU_WINDOW))
        FillWindow(popup);
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        UINT id = GetMenuItemID(popup, i);
        if (id == 0 || id == static_cast<UINT>(-1)
            || (GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR))
            continue;
        // The items put in above show their state already.
        if ((id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST)
            || (id >= ID_TOOLS_COMMAND_FIRST && id <= ID_TOOLS_COMMAND_LAST)
            || (id >= ID_WINDOW_DOCUMENT_FIRST && id <= ID_WINDOW_DOCUMENT_LAST))
            continue;
        UINT state = m_state ? m_state(id) : 0;
        EnableMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | (state & MF_GRAYED));
        CheckMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | (state & MF_CHECKED));
    }
}

void CMainMenu::FillRecentFiles(HMENU file)
{
    int at = IndexOf(file, ID_FILE_MRU_FIRST);
    if (at < 0)
        return;
    RemoveRange(file, ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST);
    m_recent = CStudioSettings::RecentFiles();
    if (m_recent.empty()) {
        InsertMenuA(file, static_cast<UINT>(at), MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FIRST,
            "Recent File");
        return;
    }
    for (size_t i = 0; i < m_recent.size() && ID_FILE_MRU_FIRST + i <= ID_FILE_MRU_LAST; ++i) {
        std::string text = "&" + std::to_string(i + 1) + " " + EscapeMnemonics(Shortened(m_recent[i]));
        InsertMenuA(file, static_cast<UINT>(at + static_cast<int>(i)), MF_BYPOSITION | MF_STRING,
            ID_FILE_MRU_FIRST + i, text.c_str());
    }
}

void CMainMenu::FillTools(HMENU tools)
{
    RemoveRange(tools, ID_TOOLS_COMMAND_FIRST, ID_TOOLS_COMMAND_LAST);
    while (GetMenuItemCount(tools) > 0 && (GetMenuState(tools, 0, MF_BYPOSITION) & MF_SEPARATOR))
        RemoveMenu(tools, 0, MF_BYPOSITION);
    m_commands.clear();
    for (const CStudioCommand& command : m_studio.Commands().Commands()) {
        if (ID_TOOLS_COMMAND_FIRST + m_commands.size() > ID_TOOLS_COMMAND_LAST)
            break;
        InsertMenuA(tools, static_cast<UINT>(m_commands.size()), MF_BYPOSITION | MF_STRING,
            ID_TOOLS_COMMAND_FIRST + m_commands.size(), EscapeMnemonics(command.name).c_str());
        m_commands.push_back(command.name);
    }
    if (!m_commands.empty())
        InsertMenuA(tools, static_cast<UINT>(m_commands.size()), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void CMainMenu::FillWindow(HMENU window)
{
    RemoveRange(window, ID_WINDOW_DOCUMENT_FIRST, ID_WINDOW_DOCUMENT_LAST);
    while (GetMenuItemCount(window) > 0
        && (GetMenuState(window, static_cast<UINT>(GetMenuItemCount(window) - 1), MF_BYPOSITION)
            & MF_SEPARATOR))
        RemoveMenu(window, static_cast<UINT>(GetMenuItemCount(window) - 1), MF_BYPOSITION);
    m_documents.clear();
    for (const auto& document : m_studio.Documents()) {
        if (ID_WINDOW_DOCUMENT_FIRST + m_documents.size() > ID_WINDOW_DOCUMENT_LAST)
            break;
        if (m_documents.empty())
            AppendMenuA(window, MF_SEPARATOR, 0, nullptr);
        size_t n = m_documents.size() + 1;
        std::string text = (n < 10 ? "&" + std::to_string(n) : std::to_string(n)) + " "
            + EscapeMnemonics(document->Name());
        UINT flags = MF_STRING | (document.get() == m_studio.Active() ? MF_CHECKED : 0);
        AppendMenuA(window, flags, ID_WINDOW_DOCUMENT_FIRST + m_documents.size(), text.c_str());
        m_documents.push_back(document.get());
    }
}

std::string CMainMenu::RecentFile(UINT id) const
{
    size_t index = id - ID_FILE_MRU_FIRST;
    return id >= ID_FILE_MRU_FIRST && index < m_recent.size() ? m_recent[index] : std::string();
}

std::string CMainMenu::ToolsCommand(UINT id) const
{
    size_t index = id - ID_TOOLS_COMMAND_FIRST;
    return id >= ID_TOOLS_COMMAND_FIRST && index < m_commands.size() ? m_commands[index] : std::string();
}

CDocument* CMainMenu::WindowDocument(UINT id) const
{
    size_t index = id - ID_WINDOW_DOCUMENT_FIRST;
    if (id < ID_WINDOW_DOCUMENT_FIRST || index >= m_documents.size())
        return nullptr;
    // Closed since the menu showed: no longer the studio's.
    CDocument* document = m_documents[index];
    return m_studio.Find(document) ? document : nullptr;
}
