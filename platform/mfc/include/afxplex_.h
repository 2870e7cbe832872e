// CPlex: the blocks that lists allocate their nodes in, a block of many nodes at a time.
#pragma once

#include "afx.h"

#include <cstddef>

struct alignas(alignof(std::max_align_t)) CPlex {
    CPlex* pNext;

    void* data() { return this + 1; }

    // A new block of nMax elements of cbElement bytes, put at the head of the chain.
    static CPlex* PASCAL Create(CPlex*& pHead, UINT_PTR nMax, UINT_PTR cbElement);
    // Frees this block and every one after it.
    void FreeDataChain();
};
