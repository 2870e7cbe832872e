// The task allocator: memory that one module allocates and another frees.
#include "objbase.h"

#include <cstdlib>

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb)
{
    // A zero-byte request still gives a pointer that can be freed, as on Windows.
    return std::malloc(cb ? cb : 1);
}

LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb)
{
    if (!pv)
        return CoTaskMemAlloc(cb);
    if (cb == 0) {
        std::free(pv);
        return nullptr;
    }
    return std::realloc(pv, cb);
}

void WINAPI CoTaskMemFree(LPVOID pv)
{
    std::free(pv);
}
