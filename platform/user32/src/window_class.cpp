// Window classes: registration, lookup by name or atom, and the class data of GetClassLong.
#include "menu.h"
#include "window.h"

#include "../controls/controls.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace user32 {

namespace {

std::vector<std::unique_ptr<WindowClass>>& Classes()
{
    static std::vector<std::unique_ptr<WindowClass>> classes;
    return classes;
}

ATOM g_nextAtom = 0xC000;

bool SameName(const WindowClass& c, LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return c.atom == LOWORD(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] == '#') {
        // "#32770" names the atom 32770.
        char* end = nullptr;
        unsigned long n = strtoul(name + 1, &end, 10);
        if (end != name + 1 && *end == 0)
            return c.atom == n;
    }
    return strcasecmp(c.name.c_str(), name) == 0;
}

WindowClass* FindExact(LPCSTR name, HINSTANCE instance)
{
    for (auto& c : Classes()) {
        if (!c->system && c->instance == instance && SameName(*c, name))
            return c.get();
    }
    return nullptr;
}

ATOM Register(const WNDCLASSEXA& wc, bool system, ATOM atom)
{
    if (!wc.lpszClassName || (!IS_INTRESOURCE(wc.lpszClassName) && !wc.lpszClassName[0]) || !wc.lpfnWndProc
        || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (IS_INTRESOURCE(wc.lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!system) {
        EnsureSystemClasses();
        if (FindExact(wc.lpszClassName, wc.hInstance)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto c = std::make_unique<WindowClass>();
    c->name = wc.lpszClassName;
    c->atom = atom ? atom : g_nextAtom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = wc.cbClsExtra;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        c->menuNameText = wc.lpszMenuName;
        c->menuName = c->menuNameText.c_str();
    } else {
        c->menuName = wc.lpszMenuName;
    }
    c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    c->system = system;
    ATOM result = c->atom;
    Classes().push_back(std::move(c));
    return result;
}

WindowClass* ClassOf(HWND hwnd)
{
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w->cls;
}

ULONG_PTR ReadClassLong(WindowClass* c, int index, bool pointer)
{
    if (index >= 0) {
        size_t size = pointer ? sizeof(ULONG_PTR) : sizeof(DWORD);
        if (static_cast<size_t>(index) + size > c->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        ULONG_PTR v = 0;
        memcpy(&v, c->extra.data() + index, size);
        return v;
    }
    switch (index) {
    case GCLP_MENUNAME:
        return reinterpret_cast<ULONG_PTR>(c->menuName);
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c->background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c->iconSmall);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(c->wndExtra);
    case GCL_CBCLSEXTRA:
        return static_cast<ULONG_PTR>(c->clsExtra);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE:
        return c->style;
    case GCW_ATOM:
        return c->atom;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

ULONG_PTR WriteClassLong(WindowClass* c, int index, LONG_PTR value, bool pointer)
{
    ULONG_PTR old = ReadClassLong(c, index, pointer);
    if (index >= 0) {
        size_t size = pointer ? sizeof(ULONG_PTR) : sizeof(DWORD);
        if (static_cast<size_t>(index) + size <= c->extra.size())
            memcpy(c->extra.data() + index, &value, size);
        return old;
    }
    switch (index) {
    case GCLP_HBRBACKGROUND:
        c->background = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        c->cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        c->icon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_HICONSM:
        c->iconSmall = reinterpret_cast<HICON>(value);
        break;
    case GCLP_WNDPROC:
        c->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        c->style = static_cast<UINT>(value);
        break;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return old;
}

} // namespace

WindowClass* FindClass(LPCSTR name, HINSTANCE instance)
{
    EnsureSystemClasses();
    if (!name)
        return nullptr;
    if (WindowClass* c = FindExact(name, instance))
        return c;
    // Every module of the process shares one window manager, so a class registered by any module
    // serves them all, as a global class would.
    for (auto& c : Classes()) {
        if (!c->system && SameName(*c, name))
            return c.get();
    }
    for (auto& c : Classes()) {
        if (c->system && SameName(*c, name))
            return c.get();
    }
    return nullptr;
}

ATOM RegisterSystemClass(const WNDCLASSEXA& wc, ATOM atom)
{
    return Register(wc, true, atom);
}

void EnsureSystemClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterDialogClass();
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterEditClass();
    RegisterScrollBarClass();
    RegisterMenuClass();
}

} // namespace user32

using namespace user32;

extern "C" {

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(*wc, false, 0);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA ex = {sizeof(ex), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
        wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return Register(ex, false, 0);
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE instance)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& classes = Classes();
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        WindowClass& c = **it;
        if (c.system || c.instance != instance || !SameName(c, name))
            continue;
        if (c.liveWindows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR name, LPWNDCLASSEXA out)
{
    WindowClass* c = FindClass(name, instance);
    if (!c || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->system ? nullptr : c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = c->menuName;
    out->lpszClassName = c->name.c_str();
    out->hIconSm = c->iconSmall;
    return c->atom;
}

BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR name, LPWNDCLASSA out)
{
    WNDCLASSEXA ex = {};
    ex.cbSize = sizeof(ex);
    if (!out || !GetClassInfoExA(instance, name, &ex))
        return FALSE;
    out->style = ex.style;
    out->lpfnWndProc = ex.lpfnWndProc;
    out->cbClsExtra = ex.cbClsExtra;
    out->cbWndExtra = ex.cbWndExtra;
    out->hInstance = ex.hInstance;
    out->hIcon = ex.hIcon;
    out->hCursor = ex.hCursor;
    out->hbrBackground = ex.hbrBackground;
    out->lpszMenuName = ex.lpszMenuName;
    out->lpszClassName = ex.lpszClassName;
    return TRUE;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int size)
{
    WindowClass* c = ClassOf(hwnd);
    if (!c || !buffer || size <= 0)
        return 0;
    lstrcpynA(buffer, c->name.c_str(), size);
    return lstrlenA(buffer);
}

DWORD WINAPI GetClassLongA(HWND hwnd, int index)
{
    WindowClass* c = ClassOf(hwnd);
    return c ? static_cast<DWORD>(ReadClassLong(c, index, false)) : 0;
}

DWORD WINAPI SetClassLongA(HWND hwnd, int index, LONG value)
{
    WindowClass* c = ClassOf(hwnd);
    return c ? static_cast<DWORD>(WriteClassLong(c, index, value, false)) : 0;
}

ULONG_PTR WINAPI GetClassLongPtrA(HWND hwnd, int index)
{
    WindowClass* c = ClassOf(hwnd);
    return c ? ReadClassLong(c, index, true) : 0;
}

ULONG_PTR WINAPI SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    WindowClass* c = ClassOf(hwnd);
    return c ? WriteClassLong(c, index, value, true) : 0;
}

} // extern "C"
