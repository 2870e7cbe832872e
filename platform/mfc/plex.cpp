// CPlex: one allocation per block of list nodes.
#include "afxplex_.h"

#include <cstdint>
#include <cstdlib>

// Allocates raw blocks for list nodes, each behind a CPlex header, and chains them newest first so
// that one call frees the chain.
CPlex* PASCAL CPlex::Create(CPlex*& pHead, UINT_PTR nMax, UINT_PTR cbElement)
{
    // Dividing instead of multiplying keeps the test itself from overflowing.
    if (nMax == 0 || cbElement == 0 || nMax > (SIZE_MAX - sizeof(CPlex)) / cbElement)
        AfxThrowMemoryException();
    auto* block = static_cast<CPlex*>(malloc(sizeof(CPlex) + nMax * cbElement));
    if (!block)
        AfxThrowMemoryException();
    block->pNext = pHead;
    pHead = block;
    return block;
}

void CPlex::FreeDataChain()
{
    CPlex* block = this;
    while (block) {
        CPlex* next = block->pNext;
        free(block);
        block = next;
    }
}
