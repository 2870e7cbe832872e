// Accelerator tables: from RT_ACCELERATOR resources or built at run time, and TranslateAccelerator.
#include "menu.h"
#include "window.h"

#include <cstring>
#include <utility>

namespace user32 {

namespace {

struct Table {
    std::vector<ACCEL> entries;
};

bool ModifiersMatch(BYTE fVirt)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    return shift == ((fVirt & FSHIFT) != 0) && ctrl == ((fVirt & FCONTROL) != 0)
        && alt == ((fVirt & FALT) != 0);
}

// The pop-ups from the bar down to the one holding the command, each with its place in its parent.
bool PathTo(HMENU menu, UINT command, std::vector<std::pair<HMENU, int>>& path)
{
    Menu* m = MenuFromHandle(menu);
    if (!m)
        return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (!item.submenu) {
            if (item.id == command)
                return true;
            continue;
        }
        path.push_back({item.submenu, static_cast<int>(i)});
        if (PathTo(item.submenu, command, path))
            return true;
        path.pop_back();
    }
    return false;
}

// A command that the window's menu holds is asked about as if the menu were opened: the owner
// gets WM_INITMENU and WM_INITMENUPOPUP for each pop-up on the way, and a grayed item runs nothing.
bool MenuRefuses(HWND hwnd, UINT command)
{
    HMENU bar = GetMenu(hwnd);
    std::vector<std::pair<HMENU, int>> path;
    if (!bar || !IsWindowEnabled(hwnd) || GetCapture() || !PathTo(bar, command, path))
        return false;
    SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    for (const auto& [popup, index] : path) {
        if (!IsWindow(hwnd) || !IsMenu(popup))
            return true;
        SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, FALSE));
    }
    MenuItem* item = FindMenuItem(bar, command, MF_BYCOMMAND);
    return !IsWindow(hwnd) || (item && item->IsGrayed());
}

} // namespace

} // namespace user32

using namespace user32;

extern "C" {

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count)
{
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* t = new Table;
    t->entries.assign(entries, entries + count);
    return reinterpret_cast<HACCEL>(t);
}

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE instance, LPCSTR name)
{
    HRSRC res = FindResourceA(instance, name, RT_ACCELERATOR);
    if (!res)
        return nullptr;
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, res)));
    DWORD size = SizeofResource(instance, res);
    // Each entry: WORD flags (0x80 marks the last), WORD key, WORD command, WORD padding.
    std::vector<ACCEL> entries;
    for (DWORD off = 0; data && off + 8 <= size; off += 8) {
        WORD flags, key, cmd;
        memcpy(&flags, data + off, 2);
        memcpy(&key, data + off + 2, 2);
        memcpy(&cmd, data + off + 4, 2);
        entries.push_back({static_cast<BYTE>(flags & 0x7F), key, cmd});
        if (flags & 0x80)
            break;
    }
    if (entries.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL table)
{
    delete reinterpret_cast<Table*>(table);
    return table != nullptr;
}

int WINAPI TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg)
{
    if (!table || !msg || !IsWindow(hwnd))
        return 0;
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool ch = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!key && !ch)
        return 0;
    for (const ACCEL& a : reinterpret_cast<Table*>(table)->entries) {
        bool match = false;
        if (a.fVirt & FVIRTKEY)
            match = key && a.key == msg->wParam && ModifiersMatch(a.fVirt);
        else
            match = ch && a.key == msg->wParam && ((a.fVirt & FALT) != 0) == (msg->message == WM_SYSCHAR);
        if (match) {
            // The key is taken either way: a grayed command neither runs nor types.
            if (!MenuRefuses(hwnd, a.cmd))
                SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}

} // extern "C"
