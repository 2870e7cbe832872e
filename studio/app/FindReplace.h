// Find and Replace in the studio: the one modeless dialog (Find or Replace) over the main window,
// what it asks of the active document, and the last search again with F3 and Shift+F3.
#pragma once

#include "TextDocument.h"

#include <windows.h>

#include <commdlg.h>

#include <string>

class CFindReplace {
public:
    CFindReplace();
    ~CFindReplace();
    CFindReplace(const CFindReplace&) = delete;
    CFindReplace& operator=(const CFindReplace&) = delete;

    // Shows the dialog over `owner` (or brings it forward) with `initial` to look for; the Find
    // dialog and the Replace dialog take each other's place.
    void Show(HWND owner, bool replace, const std::string& initial);
    void Close();
    // The dialog while it shows, for the message loop's IsDialogMessage.
    HWND Dialog() const { return m_dialog; }
    // The message the dialog sends its owner.
    static UINT Message();

    // The dialog's message: Find Next, Replace, Replace All or the dialog closing, done on the
    // document (which may be null). `status` says what came of it.
    void OnMessage(const FINDREPLACEA& request, CTextDocument* document, std::string& status);
    // F3 and Shift+F3: the last search again, down or up. False when nothing was looked for yet.
    bool Repeat(CTextDocument& document, bool up, std::string& status);
    bool HasSearch() const { return !m_what.empty(); }
    const std::string& What() const { return m_what; }

private:
    void Find(CTextDocument& document, const CTextSearch& search, std::string& status);

    FINDREPLACEA m_request {};
    char m_findBuffer[256] = "";
    char m_replaceBuffer[256] = "";
    HWND m_dialog = nullptr;
    bool m_replace = false;
    std::string m_what;
    SearchOptions m_options;
};
