#include "FindReplace.h"

#include <dlgs.h>

#include <cstring>

CFindReplace::CFindReplace() = default;

CFindReplace::~CFindReplace()
{
    Close();
}

UINT CFindReplace::Message()
{
    static const UINT message = RegisterWindowMessageA(FINDMSGSTRING);
    return message;
}

void CFindReplace::Show(HWND owner, bool replace, const std::string& initial)
{
    if (m_dialog && m_replace == replace) {
        if (!initial.empty())
            SetDlgItemTextA(m_dialog, edt1, initial.c_str());
        SetActiveWindow(m_dialog);
        return;
    }
    Close();
    std::string what = initial.empty() ? m_what : initial;
    strncpy(m_findBuffer, what.c_str(), sizeof m_findBuffer - 1);
    m_findBuffer[sizeof m_findBuffer - 1] = 0;
    m_request = FINDREPLACEA {};
    m_request.lStructSize = sizeof m_request;
    m_request.hwndOwner = owner;
    m_request.Flags = (m_options.down ? FR_DOWN : 0) | (m_options.matchCase ? FR_MATCHCASE : 0)
        | (m_options.wholeWord ? FR_WHOLEWORD : 0);
    m_request.lpstrFindWhat = m_findBuffer;
    m_request.wFindWhatLen = sizeof m_findBuffer;
    m_request.lpstrReplaceWith = m_replaceBuffer;
    m_request.wReplaceWithLen = sizeof m_replaceBuffer;
    m_replace = replace;
    m_dialog = replace ? ReplaceTextA(&m_request) : FindTextA(&m_request);
}

void CFindReplace::Close()
{
    // Destroyed without its Cancel, the dialog sends nothing more.
    HWND dialog = m_dialog;
    m_dialog = nullptr;
    if (dialog && IsWindow(dialog))
        DestroyWindow(dialog);
}

void CFindReplace::Find(CTextDocument& document, const CTextSearch& search, std::string& status)
{
    bool wrapped = false;
    if (!document.FindNext(search, &wrapped))
        status = "Cannot find \"" + search.What() + "\"";
    else if (wrapped)
        status
            = search.Options().down ? "Passed the end of the document" : "Passed the start of the document";
}

void CFindReplace::OnMessage(const FINDREPLACEA& request, CTextDocument* document, std::string& status)
{
    if (request.Flags & FR_DIALOGTERM) {
        m_dialog = nullptr;
        return;
    }
    m_what = request.lpstrFindWhat;
    m_options.down = (request.Flags & FR_DOWN) != 0;
    m_options.matchCase = (request.Flags & FR_MATCHCASE) != 0;
    m_options.wholeWord = (request.Flags & FR_WHOLEWORD) != 0;
    m_options.wrap = true;
    if (!document)
        return;
    CTextSearch search(m_what, m_options);
    std::string with = request.lpstrReplaceWith ? request.lpstrReplaceWith : "";
    if (request.Flags & FR_REPLACEALL) {
        int count = document->ReplaceAll(search, with);
        status = count == 0
            ? "Cannot find \"" + m_what + "\""
            : "Replaced " + std::to_string(count) + (count == 1 ? " occurrence" : " occurrences");
        return;
    }
    if (request.Flags & FR_REPLACE) {
        bool wrapped = false;
        document->ReplaceSelectedMatch(search, with, &wrapped);
        if (!document->HasSelection())
            status = "Cannot find \"" + m_what + "\"";
        return;
    }
    if (request.Flags & FR_FINDNEXT)
        Find(*document, search, status);
}

bool CFindReplace::Repeat(CTextDocument& document, bool up, std::string& status)
{
    if (m_what.empty())
        return false;
    SearchOptions options = m_options;
    options.down = !up;
    Find(document, CTextSearch(m_what, options), status);
    return true;
}
