// Window data: GetWindowLong and SetWindowLong with their indices, window text and properties.
#include "window.h"

#include <strings.h>

#include <cstring>

namespace user32 {

namespace {

LONG_PTR ReadExtra(Window* w, int index, size_t size)
{
    if (index < 0 || static_cast<size_t>(index) + size > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (size == sizeof(LONG)) {
        LONG v;
        memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    LONG_PTR v;
    memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
}

LONG_PTR WriteExtra(Window* w, int index, size_t size, LONG_PTR value)
{
    LONG_PTR old = ReadExtra(w, index, size);
    if (index < 0 || static_cast<size_t>(index) + size > w->extra.size())
        return 0;
    if (size == sizeof(LONG)) {
        LONG v = static_cast<LONG>(value);
        memcpy(w->extra.data() + index, &v, sizeof v);
    } else {
        memcpy(w->extra.data() + index, &value, sizeof value);
    }
    return old;
}

LONG_PTR SetStyle(Window* w, int index, DWORD value)
{
    DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
    STYLESTRUCT ss = {field, value};
    HWND h = w->hwnd;
    Send(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    if (!(w = FromHandle(h)))
        return 0;
    DWORD& now = index == GWL_STYLE ? w->style : w->exStyle;
    DWORD old = now;
    now = ss.styleNew;
    ss.styleOld = old;
    Send(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    return static_cast<LONG_PTR>(static_cast<LONG>(old));
}

LONG_PTR GetLong(HWND hwnd, int index, size_t size)
{
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index >= 0)
        return ReadExtra(w, index, size);
    bool pointer = size == sizeof(LONG_PTR);
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA:
        return pointer ? w->userData : static_cast<LONG>(w->userData);
    }
    if (!pointer) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        if (w->IsChild())
            return reinterpret_cast<LONG_PTR>(w->parent ? w->parent->hwnd : nullptr);
        return reinterpret_cast<LONG_PTR>(w->owner ? w->owner->hwnd : nullptr);
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t size)
{
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index >= 0)
        return WriteExtra(w, index, size, value);
    bool pointer = size == sizeof(LONG_PTR);
    LONG_PTR old = 0;
    switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE:
        return SetStyle(w, index, static_cast<DWORD>(value));
    case GWLP_ID:
        old = static_cast<LONG_PTR>(w->id);
        w->id = static_cast<UINT_PTR>(value);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = pointer ? value : static_cast<LONG>(value);
        return old;
    }
    if (!pointer) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        if (w->IsChild())
            return 0;
        old = reinterpret_cast<LONG_PTR>(w->owner ? w->owner->hwnd : nullptr);
        w->owner = value ? RootOf(FromHandle(reinterpret_cast<HWND>(value))) : nullptr;
        if (w->owner == w)
            w->owner = nullptr;
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

} // namespace

} // namespace user32

using namespace user32;

extern "C" {

LONG WINAPI GetWindowLongA(HWND hwnd, int index)
{
    return static_cast<LONG>(GetLong(hwnd, index, sizeof(LONG)));
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(SetLong(hwnd, index, value, sizeof(LONG)));
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index)
{
    return GetLong(hwnd, index, sizeof(LONG_PTR));
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    return SetLong(hwnd, index, value, sizeof(LONG_PTR));
}

WORD WINAPI GetWindowWord(HWND hwnd, int index)
{
    Window* w = FromHandle(hwnd);
    if (!w || index < 0 || static_cast<size_t>(index) + sizeof(WORD) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD v;
    memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(
        SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthA(HWND hwnd)
{
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

static std::string PropName(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    return name;
}

BOOL WINAPI SetPropA(HWND hwnd, LPCSTR name, HANDLE data)
{
    Window* w = FromHandle(hwnd);
    if (!w || !name)
        return FALSE;
    std::string key = PropName(name);
    for (auto& p : w->props) {
        if (strcasecmp(p.first.c_str(), key.c_str()) == 0) {
            p.second = data;
            return TRUE;
        }
    }
    w->props.emplace_back(key, data);
    return TRUE;
}

HANDLE WINAPI GetPropA(HWND hwnd, LPCSTR name)
{
    Window* w = FromHandle(hwnd);
    if (!w || !name)
        return nullptr;
    std::string key = PropName(name);
    for (auto& p : w->props) {
        if (strcasecmp(p.first.c_str(), key.c_str()) == 0)
            return p.second;
    }
    return nullptr;
}

HANDLE WINAPI RemovePropA(HWND hwnd, LPCSTR name)
{
    Window* w = FromHandle(hwnd);
    if (!w || !name)
        return nullptr;
    std::string key = PropName(name);
    for (auto it = w->props.begin(); it != w->props.end(); ++it) {
        if (strcasecmp(it->first.c_str(), key.c_str()) == 0) {
            HANDLE h = it->second;
            w->props.erase(it);
            return h;
        }
    }
    return nullptr;
}

} // extern "C"
