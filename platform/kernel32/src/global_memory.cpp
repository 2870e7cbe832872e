// The global heap. Fixed blocks are their own handles; movable blocks have a handle of their own that
// GlobalLock turns into the address, counting locks as Windows does.
#include "winbase.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

struct Block {
    void* data = nullptr;
    SIZE_T size = 0;
    bool movable = false;
    unsigned locks = 0;
};

struct Heap {
    std::mutex lock;
    std::unordered_map<HGLOBAL, Block> blocks;
};

Heap& TheHeap()
{
    static Heap* heap = new Heap; // blocks on the clipboard may be freed while statics go away
    return *heap;
}

// A movable block's handle: the address of a byte of its own, so that it never equals a block's address.
HGLOBAL NewMovableHandle()
{
    return static_cast<HGLOBAL>(malloc(1));
}

void* Allocate(SIZE_T bytes, UINT flags)
{
    if (bytes > static_cast<SIZE_T>(PTRDIFF_MAX))
        return nullptr;
    size_t n = bytes ? bytes : 1;
    return (flags & GMEM_ZEROINIT) ? calloc(1, n) : malloc(n);
}

// The block of a handle; none, with ERROR_INVALID_HANDLE as the last error, for a handle that is not one.
Block* Find(Heap& heap, HGLOBAL handle)
{
    auto it = heap.blocks.find(handle);
    if (it == heap.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

} // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    void* data = Allocate(dwBytes, uFlags);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool movable = (uFlags & GMEM_MOVEABLE) != 0;
    HGLOBAL handle = movable ? NewMovableHandle() : data;
    if (!handle) {
        free(data);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    heap.blocks[handle] = Block {data, dwBytes, movable, 0};
    return handle;
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, hMem);
    if (!block)
        return nullptr;
    if (uFlags & GMEM_MODIFY)
        return hMem;
    if (dwBytes > static_cast<SIZE_T>(PTRDIFF_MAX)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* data = realloc(block->data, dwBytes ? dwBytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > block->size)
        memset(static_cast<char*>(data) + block->size, 0, dwBytes - block->size);
    Block moved = *block;
    moved.data = data;
    moved.size = dwBytes;
    if (moved.movable) {
        *block = moved;
        return hMem;
    }
    // A fixed block that moved has a new handle: its new address.
    heap.blocks.erase(hMem);
    heap.blocks[data] = moved;
    return data;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return nullptr;
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    auto it = heap.blocks.find(hMem);
    if (it == heap.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    free(it->second.data);
    if (it->second.movable)
        free(hMem);
    heap.blocks.erase(it);
    return nullptr;
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, hMem);
    if (!block)
        return nullptr;
    if (block->movable && block->locks < GMEM_LOCKCOUNT)
        ++block->locks;
    return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, hMem);
    if (!block)
        return FALSE;
    if (!block->movable || block->locks == 0) {
        SetLastError(block->movable ? ERROR_NOT_LOCKED : NO_ERROR);
        return FALSE;
    }
    if (--block->locks == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, hMem);
    if (!block)
        return 0;
    return block->size;
}

UINT WINAPI GlobalFlags(HGLOBAL hMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, hMem);
    if (!block)
        return GMEM_INVALID_HANDLE;
    return block->locks;
}

HGLOBAL WINAPI GlobalHandle(LPCVOID pMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    for (auto& [handle, block] : heap.blocks) {
        if (block.data == pMem)
            return handle;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

} // extern "C"
