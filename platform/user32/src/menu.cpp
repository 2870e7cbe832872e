// Menu records and the functions that build, change and ask them; MENU and MENUEX templates.
#include "menu.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>

namespace user32 {

namespace {

std::map<HMENU, std::unique_ptr<Menu>>& Menus()
{
    static std::map<HMENU, std::unique_ptr<Menu>> menus;
    return menus;
}

HMENU NewMenu()
{
    // Handles are small numbers, never reused, so a stale handle finds no menu.
    static UINT_PTR next = 0x00C00000;
    next += 4;
    auto handle = reinterpret_cast<HMENU>(next);
    auto menu = std::make_unique<Menu>();
    menu->handle = handle;
    Menus()[handle] = std::move(menu);
    return handle;
}

Menu* Require(HMENU handle)
{
    Menu* menu = MenuFromHandle(handle);
    if (!menu)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return menu;
}

// What MF_* flags say of an item's kind and state.
constexpr UINT kTypeFlags
    = MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// Fills an item from the arguments of AppendMenu, InsertMenu and ModifyMenu. False when a pop-up
// handle names no menu.
bool ItemFromFlags(MenuItem& item, UINT flags, UINT_PTR idOrMenu, LPCSTR text)
{
    if ((flags & MF_POPUP) && !MenuFromHandle(reinterpret_cast<HMENU>(idOrMenu))) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    item.type = flags & kTypeFlags;
    item.state = flags & kStateFlags;
    item.submenu = (flags & MF_POPUP) ? reinterpret_cast<HMENU>(idOrMenu) : nullptr;
    item.id = static_cast<UINT>(idOrMenu);
    // Text only for string items: for the others the pointer is a bitmap or the owner's data.
    item.text = !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text ? text : "";
    if (flags & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(text);
    return true;
}

// The index to insert at: by position (the end when past it), or before the item with the id.
bool InsertIndex(Menu* menu, UINT position, UINT flags, Menu** target, size_t* index)
{
    if (flags & MF_BYPOSITION) {
        *target = menu;
        *index = position >= menu->items.size() ? menu->items.size() : position;
        return true;
    }
    if (position == static_cast<UINT>(-1)) {
        *target = menu;
        *index = menu->items.size();
        return true;
    }
    int at = -1;
    if (!FindMenuItem(menu->handle, position, MF_BYCOMMAND, target, &at)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return false;
    }
    *index = static_cast<size_t>(at);
    return true;
}

void Changed(Menu* menu)
{
    menu->laidOutWidth = -1;
    if (menu->popup)
        InvalidateRect(menu->popup, nullptr, TRUE);
}

UINT StateOf(const MenuItem& item)
{
    UINT state = item.state | item.type;
    if (item.submenu) {
        Menu* sub = MenuFromHandle(item.submenu);
        state = (state & 0xFF) | MF_POPUP | (sub ? static_cast<UINT>(sub->items.size() & 0xFF) << 8 : 0);
    }
    return state;
}

// ---- Templates -------------------------------------------------------------------------------------------

class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool Word(WORD& value) { return Read(&value, 2); }
    bool Dword(DWORD& value) { return Read(&value, 4); }
    bool Text(std::string& text)
    {
        std::u16string wide;
        for (;;) {
            WORD c = 0;
            if (!Word(c))
                return false;
            if (c == 0)
                break;
            wide.push_back(static_cast<char16_t>(c));
        }
        text.clear();
        if (wide.empty())
            return true;
        int length = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(wide.data()),
            static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<size_t>(length > 0 ? length : 0));
        if (length > 0)
            WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(wide.data()),
                static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
        return true;
    }
    bool AlignDword()
    {
        size_t aligned = (m_at + 3) & ~size_t(3);
        if (aligned > m_size)
            return false;
        m_at = aligned;
        return true;
    }
    bool Skip(size_t count)
    {
        if (count > m_size - m_at)
            return false;
        m_at += count;
        return true;
    }

private:
    bool Read(void* out, size_t count)
    {
        if (count > m_size - m_at)
            return false;
        memcpy(out, m_data + m_at, count);
        m_at += count;
        return true;
    }

    const BYTE* m_data;
    size_t m_size;
    size_t m_at = 0;
};

constexpr int kDeepestTemplate = 64;

// The items of one level of a standard template, up to the one marked MF_END.
bool ReadStandardItems(TemplateReader& in, HMENU menu, int depth)
{
    if (depth > kDeepestTemplate)
        return false;
    for (;;) {
        WORD flags = 0, id = 0;
        if (!in.Word(flags))
            return false;
        if (!(flags & MF_POPUP) && !in.Word(id))
            return false;
        MenuItem item;
        if (!in.Text(item.text))
            return false;
        if (flags & MF_POPUP) {
            item.submenu = CreatePopupMenu();
            item.id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(item.submenu));
            if (!ReadStandardItems(in, item.submenu, depth + 1)) {
                DestroyMenu(item.submenu);
                return false;
            }
        } else {
            item.id = id;
        }
        item.type = flags & kTypeFlags;
        item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        // An item with no text, no id and no flags is how a template writes a separator.
        if (!item.submenu && item.text.empty() && id == 0 && !(flags & ~MF_END))
            item.type |= MFT_SEPARATOR;
        MenuFromHandle(menu)->items.push_back(std::move(item));
        if (flags & MF_END)
            return true;
    }
}

bool ReadExtendedItems(TemplateReader& in, HMENU menu, int depth)
{
    if (depth > kDeepestTemplate)
        return false;
    for (;;) {
        DWORD type = 0, state = 0, id = 0, helpId = 0;
        WORD flags = 0;
        MenuItem item;
        if (!in.Dword(type) || !in.Dword(state) || !in.Dword(id) || !in.Word(flags) || !in.Text(item.text)
            || !in.AlignDword())
            return false;
        item.type = type;
        item.state = state;
        item.id = id;
        if (flags & 0x01) {
            if (!in.Dword(helpId))
                return false;
            item.submenu = CreatePopupMenu();
            if (!ReadExtendedItems(in, item.submenu, depth + 1)) {
                DestroyMenu(item.submenu);
                return false;
            }
        } else if (item.text.empty() && !(item.type & (MFT_BITMAP | MFT_OWNERDRAW))) {
            item.type |= MFT_SEPARATOR;
        }
        MenuFromHandle(menu)->items.push_back(std::move(item));
        if (flags & 0x80)
            return true;
    }
}

HMENU MenuFromTemplate(const BYTE* data, size_t size)
{
    TemplateReader in(data, size);
    WORD version = 0, offset = 0;
    if (!data || !in.Word(version) || !in.Word(offset) || version > 1) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    bool ok = version == 0 ? in.Skip(offset) && ReadStandardItems(in, menu, 0)
                           : offset >= 4 && in.Skip(offset) && ReadExtendedItems(in, menu, 0);
    if (!ok) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}

} // namespace

char MenuItem::Mnemonic() const
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&') {
            auto c = static_cast<unsigned char>(text[i + 1]);
            return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        ++i;
    }
    return 0;
}

Menu* MenuFromHandle(HMENU handle)
{
    auto found = Menus().find(handle);
    return found == Menus().end() ? nullptr : found->second.get();
}

MenuItem* FindMenuItem(HMENU handle, UINT item, UINT flags, Menu** owner, int* index)
{
    Menu* menu = MenuFromHandle(handle);
    if (!menu)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size())
            return nullptr;
        if (owner)
            *owner = menu;
        if (index)
            *index = static_cast<int>(item);
        return &menu->items[item];
    }
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& candidate = menu->items[i];
        if (candidate.submenu) {
            if (MenuItem* inner = FindMenuItem(candidate.submenu, item, flags, owner, index))
                return inner;
        }
        if (candidate.id == item) {
            if (owner)
                *owner = menu;
            if (index)
                *index = static_cast<int>(i);
            return &candidate;
        }
    }
    return nullptr;
}

} // namespace user32

using namespace user32;

extern "C" {

HMENU WINAPI CreateMenu(void)
{
    return NewMenu();
}

HMENU WINAPI CreatePopupMenu(void)
{
    return NewMenu();
}

BOOL WINAPI DestroyMenu(HMENU handle)
{
    auto found = Menus().find(handle);
    if (found == Menus().end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    std::unique_ptr<Menu> menu = std::move(found->second);
    Menus().erase(found);
    if (menu->popup)
        DestroyWindow(menu->popup);
    for (MenuItem& item : menu->items) {
        if (item.submenu)
            DestroyMenu(item.submenu);
    }
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU handle)
{
    return MenuFromHandle(handle) != nullptr;
}

HMENU WINAPI LoadMenuIndirectA(LPCMENUTEMPLATEA data)
{
    // The caller vouches for the template; it is read up to the item that ends it.
    return MenuFromTemplate(static_cast<const BYTE*>(data), static_cast<size_t>(1) << 24);
}

HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR name)
{
    HRSRC resource = FindResourceA(instance, name, RT_MENU);
    if (!resource)
        return nullptr;
    const void* data = LockResource(LoadResource(instance, resource));
    return MenuFromTemplate(static_cast<const BYTE*>(data), SizeofResource(instance, resource));
}

BOOL WINAPI InsertMenuA(HMENU handle, UINT position, UINT flags, UINT_PTR idOrMenu, LPCSTR text)
{
    Menu* menu = Require(handle);
    if (!menu)
        return FALSE;
    Menu* target = nullptr;
    size_t index = 0;
    MenuItem item;
    if (!InsertIndex(menu, position, flags, &target, &index) || !ItemFromFlags(item, flags, idOrMenu, text))
        return FALSE;
    target->items.insert(target->items.begin() + static_cast<long>(index), std::move(item));
    Changed(target);
    return TRUE;
}

BOOL WINAPI AppendMenuA(HMENU handle, UINT flags, UINT_PTR idOrMenu, LPCSTR text)
{
    return InsertMenuA(handle, static_cast<UINT>(-1), flags | MF_BYPOSITION, idOrMenu, text);
}

BOOL WINAPI ModifyMenuA(HMENU handle, UINT position, UINT flags, UINT_PTR idOrMenu, LPCSTR text)
{
    Menu* owner = nullptr;
    MenuItem* item = FindMenuItem(handle, position, flags, &owner);
    if (!item) {
        SetLastError(MenuFromHandle(handle) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    MenuItem changed;
    if (!ItemFromFlags(changed, flags, idOrMenu, text))
        return FALSE;
    // A pop-up replaced by another item is destroyed, as Windows does.
    if (item->submenu && item->submenu != changed.submenu)
        DestroyMenu(item->submenu);
    *item = std::move(changed);
    Changed(owner);
    return TRUE;
}

BOOL WINAPI RemoveMenu(HMENU handle, UINT position, UINT flags)
{
    Menu* owner = nullptr;
    int index = -1;
    if (!FindMenuItem(handle, position, flags, &owner, &index)) {
        SetLastError(MenuFromHandle(handle) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    owner->items.erase(owner->items.begin() + index);
    if (owner->hilite >= static_cast<int>(owner->items.size()))
        owner->hilite = -1;
    Changed(owner);
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU handle, UINT position, UINT flags)
{
    MenuItem* item = FindMenuItem(handle, position, flags);
    HMENU submenu = item ? item->submenu : nullptr;
    if (!RemoveMenu(handle, position, flags))
        return FALSE;
    if (submenu)
        DestroyMenu(submenu);
    return TRUE;
}

BOOL WINAPI InsertMenuItemA(HMENU handle, UINT position, BOOL byPosition, LPCMENUITEMINFOA info)
{
    Menu* menu = Require(handle);
    if (!menu)
        return FALSE;
    if (!info || info->cbSize < offsetof(MENUITEMINFOA, hbmpItem)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Menu* target = nullptr;
    size_t index = 0;
    if (!InsertIndex(menu, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &target, &index))
        return FALSE;
    target->items.insert(target->items.begin() + static_cast<long>(index), MenuItem());
    if (!SetMenuItemInfoA(target->handle, static_cast<UINT>(index), TRUE, info)) {
        target->items.erase(target->items.begin() + static_cast<long>(index));
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI SetMenuItemInfoA(HMENU handle, UINT position, BOOL byPosition, LPCMENUITEMINFOA info)
{
    if (!info || info->cbSize < offsetof(MENUITEMINFOA, hbmpItem)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Menu* owner = nullptr;
    MenuItem* item = FindMenuItem(handle, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner);
    if (!item) {
        SetLastError(MenuFromHandle(handle) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !MenuFromHandle(info->hSubMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        item->type = info->fType;
    if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
        bool text
            = (info->fMask & MIIM_STRING) || !(info->fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW));
        if (text)
            item->text = info->dwTypeData ? info->dwTypeData : "";
    }
    if (info->fMask & MIIM_STATE)
        item->state = info->fState;
    if (info->fMask & MIIM_ID)
        item->id = info->wID;
    if (info->fMask & MIIM_SUBMENU)
        item->submenu = info->hSubMenu;
    if (info->fMask & MIIM_DATA)
        item->data = info->dwItemData;
    Changed(owner);
    return TRUE;
}

BOOL WINAPI GetMenuItemInfoA(HMENU handle, UINT position, BOOL byPosition, LPMENUITEMINFOA info)
{
    if (!info || info->cbSize < offsetof(MENUITEMINFOA, hbmpItem)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem* item = FindMenuItem(handle, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!item) {
        SetLastError(MenuFromHandle(handle) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = item->type;
    if (info->fMask & MIIM_STATE)
        info->fState = item->state;
    if (info->fMask & MIIM_ID)
        info->wID = item->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = item->submenu;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = item->data;
    if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
        // The text's length without its NUL when there is no buffer; else as much as fits.
        if (info->dwTypeData && info->cch > 0) {
            size_t n = std::min<size_t>(item->text.size(), info->cch - 1);
            memcpy(info->dwTypeData, item->text.data(), n);
            info->dwTypeData[n] = 0;
            info->cch = static_cast<UINT>(n);
        } else {
            info->cch = static_cast<UINT>(item->text.size());
        }
    }
    return TRUE;
}

int WINAPI GetMenuItemCount(HMENU handle)
{
    Menu* menu = Require(handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU handle, int position)
{
    MenuItem* item
        = position >= 0 ? FindMenuItem(handle, static_cast<UINT>(position), MF_BYPOSITION) : nullptr;
    if (!item || item->submenu)
        return static_cast<UINT>(-1);
    return item->id;
}

HMENU WINAPI GetSubMenu(HMENU handle, int position)
{
    MenuItem* item
        = position >= 0 ? FindMenuItem(handle, static_cast<UINT>(position), MF_BYPOSITION) : nullptr;
    return item ? item->submenu : nullptr;
}

UINT WINAPI GetMenuState(HMENU handle, UINT position, UINT flags)
{
    MenuItem* item = FindMenuItem(handle, position, flags);
    return item ? StateOf(*item) : static_cast<UINT>(-1);
}

int WINAPI GetMenuStringA(HMENU handle, UINT position, LPSTR buffer, int size, UINT flags)
{
    MenuItem* item = FindMenuItem(handle, position, flags);
    if (!item)
        return 0;
    if (!buffer || size <= 0)
        return static_cast<int>(item->text.size());
    size_t n = std::min<size_t>(item->text.size(), static_cast<size_t>(size) - 1);
    memcpy(buffer, item->text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

DWORD WINAPI CheckMenuItem(HMENU handle, UINT position, UINT check)
{
    Menu* owner = nullptr;
    MenuItem* item = FindMenuItem(handle, position, check, &owner);
    if (!item)
        return static_cast<DWORD>(-1);
    DWORD previous = item->state & MF_CHECKED;
    item->state = (item->state & ~MF_CHECKED) | (check & MF_CHECKED);
    Changed(owner);
    return previous;
}

BOOL WINAPI CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags)
{
    Menu* owner = nullptr;
    int from = -1, to = -1, on = -1;
    if (!FindMenuItem(handle, first, flags, &owner, &from))
        return FALSE;
    Menu* lastOwner = nullptr;
    if (!FindMenuItem(handle, last, flags, &lastOwner, &to) || lastOwner != owner)
        return FALSE;
    Menu* checkOwner = nullptr;
    if (!FindMenuItem(handle, check, flags, &checkOwner, &on) || checkOwner != owner)
        return FALSE;
    for (int i = from; i <= to; ++i) {
        MenuItem& item = owner->items[static_cast<size_t>(i)];
        if (i == on) {
            item.state |= MFS_CHECKED;
            item.type |= MFT_RADIOCHECK;
        } else {
            item.state &= ~MFS_CHECKED;
        }
    }
    Changed(owner);
    return TRUE;
}

BOOL WINAPI EnableMenuItem(HMENU handle, UINT position, UINT enable)
{
    Menu* owner = nullptr;
    MenuItem* item = FindMenuItem(handle, position, enable, &owner);
    if (!item)
        return -1;
    UINT previous = item->state & MFS_GRAYED;
    item->state = (item->state & ~MFS_GRAYED) | (enable & MFS_GRAYED);
    Changed(owner);
    return static_cast<BOOL>(previous);
}

} // extern "C"
