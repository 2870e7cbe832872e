// The commands that add-ins add, the add-ins that registered themselves, and the toolbar's buttons.
#pragma once

#include <oaidl.h>

#include <string>
#include <string_view>
#include <vector>

struct CStudioCommand {
    std::string name; // what runs it, as ExecuteCommand and toolbar buttons name it
    std::string buttonText; // the button's caption where there is room for one
    std::string statusText; // the status bar's text while the pointer is on the button
    std::string tooltip;
    std::string method; // the dispatch method of the add-in's command object
    LONG bitmapOffset = 0; // the button's glyph in the add-in's strips
    LONG cookie = 0; // the add-in that added it
};

// What an add-in told the studio about itself when it connected.
struct CAddInRecord {
    LONG cookie = 0;
    std::string progId;
    HINSTANCE instance = nullptr; // its module, for the toolbar glyph strips
    IDispatch* dispatch = nullptr; // its command object; one reference held
    LONG bitmapMedium = 0;
    LONG bitmapLarge = 0;
};

class CCommandTable {
public:
    CCommandTable() = default;
    ~CCommandTable();
    CCommandTable(const CCommandTable&) = delete;
    CCommandTable& operator=(const CCommandTable&) = delete;

    // A new add-in's cookie: never 0, never given twice.
    LONG NewCookie(std::string progId);
    CAddInRecord* AddIn(LONG cookie);
    // Keeps the dispatch object (with a reference of its own) and the bitmaps for the add-in.
    bool SetAddInInfo(LONG cookie, HINSTANCE instance, IDispatch* dispatch, LONG medium, LONG large);
    // Forgets the add-in, its commands and its dispatch object.
    void RemoveAddIn(LONG cookie);

    // Parses "Name\nButton text\nStatus text\nTooltip" (missing fields are empty). False when the
    // name is empty, when the cookie names no add-in, or when another add-in has the name already;
    // the same add-in adding it again replaces it.
    bool Add(std::string_view commandText, std::string_view method, LONG bitmapOffset, LONG cookie);
    const CStudioCommand* Find(std::string_view name) const;
    const std::vector<CStudioCommand>& Commands() const { return m_commands; }

private:
    std::vector<CAddInRecord> m_addIns;
    std::vector<CStudioCommand> m_commands;
    LONG m_lastCookie = 0;
};
