// The clipboard, which the edit control cuts to and pastes from. One window (or the program, with
// a null window) has it open at a time; the data are global memory blocks that the clipboard owns
// and frees when it is emptied. On a display with selections (X11) it is the system's: text put
// there takes the CLIPBOARD selection when the clipboard closes, and text asked for while another
// program owns it is fetched from that program. Headless, it stays in this process.
#include "controls.h"

#include <kodrin_display.h>
#include <kodrin_selection.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace user32 {

namespace {

struct Entry {
    UINT format;
    HANDLE data;
};

struct Clipboard {
    bool open = false;
    bool changed = false; // emptied or given data since it was opened
    HWND openedBy = nullptr;
    HWND owner = nullptr;
    std::vector<Entry> entries;
    std::string primary; // the primary selection, where the display has none

    Entry* Find(UINT format)
    {
        auto it = std::find_if(
            entries.begin(), entries.end(), [&](const Entry& e) { return e.format == format; });
        return it == entries.end() ? nullptr : &*it;
    }
};

Clipboard& TheClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

bool RequireOpen(const Clipboard& c)
{
    if (c.open)
        return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

// The display's selections, when it has them.
kodrin::Display* SystemSelections()
{
    kodrin::Display* display = kodrin::GetDisplay();
    return display && display->HasSelections() ? display : nullptr;
}

constexpr int kSelectionTimeout = 2000; // ms an owner has to answer

std::string Convert(UINT from, UINT to, std::string_view text)
{
    if (text.empty())
        return {};
    int wide = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::vector<WCHAR> buffer(static_cast<size_t>(std::max(wide, 0)));
    if (wide > 0)
        MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), buffer.data(), wide);
    int narrow = WideCharToMultiByte(to, 0, buffer.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(std::max(narrow, 0)), '\0');
    if (narrow > 0)
        WideCharToMultiByte(to, 0, buffer.data(), wide, out.data(), narrow, nullptr, nullptr);
    return out;
}

// The text of a CF_TEXT block, up to its NUL.
std::string TextOf(HANDLE data)
{
    const char* bytes = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (!bytes)
        return {};
    std::string text(bytes, strnlen(bytes, GlobalSize(data)));
    GlobalUnlock(data);
    return text;
}

HANDLE BlockOf(const std::string& text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr) {
        memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    return block;
}

// Another program owns the system's clipboard: what this process holds is out of date.
bool SomeoneElseOwns(kodrin::Display* display)
{
    return display && !display->OwnsSelection(kodrin::Display::Selection::Clipboard);
}

} // namespace

} // namespace user32

using namespace user32;

extern "C" {

BOOL WINAPI OpenClipboard(HWND hWndNewOwner)
{
    Clipboard& c = TheClipboard();
    if (hWndNewOwner && !IsWindow(hWndNewOwner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (c.open && c.openedBy != hWndNewOwner) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.openedBy = hWndNewOwner;
    return TRUE;
}

BOOL WINAPI CloseClipboard(void)
{
    Clipboard& c = TheClipboard();
    if (!RequireOpen(c))
        return FALSE;
    c.open = false;
    c.openedBy = nullptr;
    if (c.changed) {
        c.changed = false;
        if (kodrin::Display* display = SystemSelections()) {
            Entry* text = c.Find(CF_TEXT);
            if (text)
                display->OwnSelection(
                    kodrin::Display::Selection::Clipboard, Convert(CP_ACP, CP_UTF8, TextOf(text->data)));
        }
    }
    return TRUE;
}

BOOL WINAPI EmptyClipboard(void)
{
    Clipboard& c = TheClipboard();
    if (!RequireOpen(c))
        return FALSE;
    for (const Entry& e : c.entries)
        GlobalFree(e.data);
    c.entries.clear();
    c.owner = c.openedBy;
    c.changed = true;
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem)
{
    Clipboard& c = TheClipboard();
    if (!RequireOpen(c))
        return nullptr;
    // Data rendered on request (a null handle) is not served: a format is available with its data.
    if (!hMem || uFormat == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Entry* e = c.Find(uFormat)) {
        if (e->data != hMem)
            GlobalFree(e->data);
        e->data = hMem;
    } else {
        c.entries.push_back({uFormat, hMem});
    }
    c.changed = true;
    return hMem;
}

HANDLE WINAPI GetClipboardData(UINT uFormat)
{
    Clipboard& c = TheClipboard();
    if (!RequireOpen(c))
        return nullptr;
    kodrin::Display* display = SystemSelections();
    if (SomeoneElseOwns(display) && !c.changed) {
        // Whatever this process held is gone; the other program's text takes its place.
        for (const Entry& e : c.entries)
            GlobalFree(e.data);
        c.entries.clear();
        c.owner = nullptr;
        std::string utf8;
        if (uFormat == CF_TEXT
            && display->ReadSelection(kodrin::Display::Selection::Clipboard, utf8, kSelectionTimeout)) {
            if (HANDLE block = BlockOf(Convert(CP_UTF8, CP_ACP, utf8)))
                c.entries.push_back({CF_TEXT, block});
        }
    }
    Entry* e = c.Find(uFormat);
    return e ? e->data : nullptr;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format)
{
    kodrin::Display* display = SystemSelections();
    if (SomeoneElseOwns(display) && !TheClipboard().changed)
        return format == CF_TEXT && display->SelectionHasOwner(kodrin::Display::Selection::Clipboard);
    return TheClipboard().Find(format) ? TRUE : FALSE;
}

int WINAPI CountClipboardFormats(void)
{
    return static_cast<int>(TheClipboard().entries.size());
}

UINT WINAPI EnumClipboardFormats(UINT format)
{
    Clipboard& c = TheClipboard();
    if (!RequireOpen(c))
        return 0;
    SetLastError(NO_ERROR);
    if (format == 0)
        return c.entries.empty() ? 0 : c.entries.front().format;
    for (size_t i = 0; i + 1 < c.entries.size(); ++i) {
        if (c.entries[i].format == format)
            return c.entries[i + 1].format;
    }
    return 0;
}

HWND WINAPI GetClipboardOwner(void)
{
    Clipboard& c = TheClipboard();
    if (SomeoneElseOwns(SystemSelections()) && !c.changed)
        return nullptr;
    return IsWindow(c.owner) ? c.owner : nullptr;
}

HWND WINAPI GetOpenClipboardWindow(void)
{
    Clipboard& c = TheClipboard();
    return c.open && IsWindow(c.openedBy) ? c.openedBy : nullptr;
}

} // extern "C"

namespace kodrin {

void SetPrimarySelection(std::string_view text)
{
    if (Display* display = SystemSelections()) {
        display->OwnSelection(Display::Selection::Primary, Convert(CP_ACP, CP_UTF8, text));
        return;
    }
    TheClipboard().primary.assign(text);
}

bool GetPrimarySelection(std::string& text)
{
    if (Display* display = SystemSelections()) {
        std::string utf8;
        if (!display->ReadSelection(Display::Selection::Primary, utf8, kSelectionTimeout))
            return false;
        text = Convert(CP_UTF8, CP_ACP, utf8);
        return true;
    }
    text = TheClipboard().primary;
    return !text.empty();
}

} // namespace kodrin
