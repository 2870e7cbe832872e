// The clipboard of the process: one text at a time, shared by edit controls and the programs.
#include "window.h"

namespace user32 {

namespace {

bool g_open = false;
HWND g_opener = nullptr;
HWND g_owner = nullptr;
HANDLE g_text = nullptr;

void Release()
{
    if (g_text)
        LocalFree(g_text);
    g_text = nullptr;
}

} // namespace

} // namespace user32

using namespace user32;

extern "C" {

BOOL WINAPI OpenClipboard(HWND owner)
{
    if (g_open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    g_open = true;
    g_opener = owner;
    return TRUE;
}

BOOL WINAPI CloseClipboard(void)
{
    if (!g_open)
        return FALSE;
    g_open = false;
    g_opener = nullptr;
    return TRUE;
}

BOOL WINAPI EmptyClipboard(void)
{
    if (!g_open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Release();
    g_owner = g_opener;
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data)
{
    if (!g_open || (format != CF_TEXT && format != CF_OEMTEXT)) {
        SetLastError(g_open ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (data != g_text)
        Release();
    g_text = data;
    return data;
}

HANDLE WINAPI GetClipboardData(UINT format)
{
    if (!g_open || (format != CF_TEXT && format != CF_OEMTEXT))
        return nullptr;
    return g_text;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format)
{
    return (format == CF_TEXT || format == CF_OEMTEXT) && g_text != nullptr;
}

HWND WINAPI GetClipboardOwner(void)
{
    return IsWindow(g_owner) ? g_owner : nullptr;
}

} // extern "C"
