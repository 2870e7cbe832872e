// The clipboard of the process, which the edit control cuts to and pastes from. One window (or the
// program, with a null window) has it open at a time; the data are global memory blocks that the
// clipboard owns and frees when it is emptied.
#include "controls.h"

#include <algorithm>
#include <vector>

namespace user32 {

namespace {

struct Entry {
    UINT format;
    HANDLE data;
};

struct Clipboard {
    bool open = false;
    HWND openedBy = nullptr;
    HWND owner = nullptr;
    std::vector<Entry> entries;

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
    return hMem;
}

HANDLE WINAPI GetClipboardData(UINT uFormat)
{
    Clipboard& c = TheClipboard();
    if (!RequireOpen(c))
        return nullptr;
    Entry* e = c.Find(uFormat);
    return e ? e->data : nullptr;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format)
{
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
    return IsWindow(c.owner) ? c.owner : nullptr;
}

HWND WINAPI GetOpenClipboardWindow(void)
{
    Clipboard& c = TheClipboard();
    return c.open && IsWindow(c.openedBy) ? c.openedBy : nullptr;
}

} // extern "C"
