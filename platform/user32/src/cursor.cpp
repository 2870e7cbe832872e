// The system cursors, shown by the display.
#include "window.h"

namespace user32 {

namespace {

struct SystemCursor {
    WORD id;
    kodrin::CursorShape shape;
};

const SystemCursor kCursors[] = {
    {32512, kodrin::CursorShape::Arrow},
    {32513, kodrin::CursorShape::IBeam},
    {32514, kodrin::CursorShape::Wait},
    {32515, kodrin::CursorShape::Arrow},
    {32516, kodrin::CursorShape::Arrow},
    {32640, kodrin::CursorShape::SizeNWSE},
    {32641, kodrin::CursorShape::Arrow},
    {32642, kodrin::CursorShape::SizeNWSE},
    {32643, kodrin::CursorShape::SizeNESW},
    {32644, kodrin::CursorShape::SizeWE},
    {32645, kodrin::CursorShape::SizeNS},
    {32646, kodrin::CursorShape::SizeNWSE},
    {32648, kodrin::CursorShape::Arrow},
    {32649, kodrin::CursorShape::Hand},
    {32650, kodrin::CursorShape::Wait},
    {32651, kodrin::CursorShape::Arrow},
};
constexpr size_t kCount = sizeof(kCursors) / sizeof(kCursors[0]);

// The handles are the addresses of these bytes: unique, and never mistaken for anything else.
char g_handles[kCount];
HCURSOR g_current = nullptr;
int g_showCount = 0;

int IndexOf(HCURSOR cursor)
{
    const char* p = reinterpret_cast<const char*>(cursor);
    if (p < g_handles || p >= g_handles + kCount)
        return -1;
    return static_cast<int>(p - g_handles);
}

} // namespace

void ApplyCursor(HCURSOR cursor)
{
    kodrin::Display* display = kodrin::GetDisplay();
    int i = IndexOf(cursor);
    if (display)
        display->SetCursor(i >= 0 ? kCursors[i].shape : kodrin::CursorShape::Arrow);
}

} // namespace user32

using namespace user32;

extern "C" {

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (instance || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    WORD id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    for (size_t i = 0; i < kCount; ++i) {
        if (kCursors[i].id == id)
            return reinterpret_cast<HCURSOR>(&g_handles[i]);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_current;
    if (cursor != g_current) {
        g_current = cursor;
        ApplyCursor(cursor);
    }
    return old;
}

HCURSOR WINAPI GetCursor(void)
{
    return g_current;
}

BOOL WINAPI DestroyCursor(HCURSOR cursor)
{
    return IndexOf(cursor) >= 0;
}

int WINAPI ShowCursor(BOOL show)
{
    g_showCount += show ? 1 : -1;
    return g_showCount;
}

} // extern "C"
