// The collection templates: CList (nodes allocated in blocks) and CArray (one growing block).
//
// A bad index or position, or the head of an empty list, throws CInvalidArgException.
#pragma once

#include "afx.h"
#include "afxplex_.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// ---- Element helpers, which a program may specialise for its own types ---------------------------------

namespace AfxDetail {

template <class T>
concept Streamable = requires(CArchive& ar, T& value)
{
    ar << value;
    ar >> value;
};

// Plain data goes to the archive as its bytes; pointers to objects and strings through the
// archive's operators.
template <class T> constexpr bool kRawElements = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>;

// The fewest bytes one stored element takes, so that a count can be checked against the file.
template <class T> constexpr ULONGLONG MinStoredSize()
{
    return kRawElements<T> ? sizeof(T) : 1;
}

inline void SerializeRaw(CArchive& ar, void* p, ULONGLONG nBytes)
{
    BYTE* bytes = static_cast<BYTE*>(p);
    while (nBytes) {
        UINT chunk = nBytes > 0x40000000u ? 0x40000000u : static_cast<UINT>(nBytes);
        if (ar.IsStoring())
            ar.Write(bytes, chunk);
        else if (ar.Read(bytes, chunk) != chunk)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        bytes += chunk;
        nBytes -= chunk;
    }
}

template <class T> T* AllocElements(INT_PTR nCount)
{
    if (nCount <= 0)
        return nullptr;
    if (static_cast<ULONGLONG>(nCount) > (SIZE_MAX / 2) / sizeof(T))
        AfxThrowMemoryException();
    void* p = malloc(static_cast<size_t>(nCount) * sizeof(T));
    if (!p)
        AfxThrowMemoryException();
    return static_cast<T*>(p);
}

} // namespace AfxDetail

template <class TYPE> void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    if constexpr (AfxDetail::kRawElements<TYPE>) {
        if (nCount > 0)
            AfxDetail::SerializeRaw(ar, pElements, static_cast<ULONGLONG>(nCount) * sizeof(TYPE));
    } else if constexpr (AfxDetail::Streamable<TYPE>) {
        for (INT_PTR i = 0; i < nCount; i++) {
            if (ar.IsStoring())
                ar << pElements[i];
            else
                ar >> pElements[i];
        }
    } else {
        // Its bytes would mean nothing when read back.
        if (nCount > 0)
            AfxThrowNotSupportedException();
    }
}

template <class TYPE, class ARG_TYPE>
BOOL AFXAPI CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

// ---- CList -------------------------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject {
protected:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(INT_PTR nBlockSize = 10)
        : m_pNodeHead(nullptr)
        , m_pNodeTail(nullptr)
        , m_nCount(0)
        , m_pNodeFree(nullptr)
        , m_pBlocks(nullptr)
        , m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10)
    {
    }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return CheckedNode(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return CheckedNode(m_pNodeHead)->data; }
    TYPE& GetTail() { return CheckedNode(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return CheckedNode(m_pNodeTail)->data; }

    TYPE RemoveHead()
    {
        CNode* node = CheckedNode(m_pNodeHead);
        TYPE value(std::move(node->data));
        RemoveAt(reinterpret_cast<POSITION>(node));
        return value;
    }
    TYPE RemoveTail()
    {
        CNode* node = CheckedNode(m_pNodeTail);
        TYPE value(std::move(node->data));
        RemoveAt(reinterpret_cast<POSITION>(node));
        return value;
    }

    POSITION AddHead(ARG_TYPE newElement)
    {
        CNode* node = NewNode(nullptr, m_pNodeHead, newElement);
        if (m_pNodeHead)
            m_pNodeHead->pPrev = node;
        else
            m_pNodeTail = node;
        m_pNodeHead = node;
        return reinterpret_cast<POSITION>(node);
    }
    POSITION AddTail(ARG_TYPE newElement)
    {
        CNode* node = NewNode(m_pNodeTail, nullptr, newElement);
        if (m_pNodeTail)
            m_pNodeTail->pNext = node;
        else
            m_pNodeHead = node;
        m_pNodeTail = node;
        return reinterpret_cast<POSITION>(node);
    }
    void AddHead(CList* pNewList)
    {
        if (!pNewList)
            AfxThrowInvalidArgException();
        // Walk backwards, so that the list keeps its order at our head.
        for (POSITION pos = pNewList->GetTailPosition(); pos;)
            AddHead(pNewList->GetPrev(pos));
    }
    void AddTail(CList* pNewList)
    {
        if (!pNewList)
            AfxThrowInvalidArgException();
        INT_PTR n = pNewList->GetCount();
        POSITION pos = pNewList->GetHeadPosition();
        for (INT_PTR i = 0; i < n; i++)
            AddTail(pNewList->GetNext(pos));
    }

    void RemoveAll()
    {
        for (CNode* node = m_pNodeHead; node; node = node->pNext)
            node->data.~TYPE();
        m_nCount = 0;
        m_pNodeHead = m_pNodeTail = nullptr;
        m_pNodeFree = nullptr;
        if (m_pBlocks)
            m_pBlocks->FreeDataChain();
        m_pBlocks = nullptr;
    }

    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }

    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* node = NodeAt(rPosition);
        rPosition = reinterpret_cast<POSITION>(node->pNext);
        return node->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* node = NodeAt(rPosition);
        rPosition = reinterpret_cast<POSITION>(node->pNext);
        return node->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* node = NodeAt(rPosition);
        rPosition = reinterpret_cast<POSITION>(node->pPrev);
        return node->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* node = NodeAt(rPosition);
        rPosition = reinterpret_cast<POSITION>(node->pPrev);
        return node->data;
    }

    TYPE& GetAt(POSITION position) { return NodeAt(position)->data; }
    const TYPE& GetAt(POSITION position) const { return NodeAt(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { NodeAt(pos)->data = newElement; }

    void RemoveAt(POSITION position)
    {
        CNode* node = NodeAt(position);
        if (node == m_pNodeHead)
            m_pNodeHead = node->pNext;
        else
            node->pPrev->pNext = node->pNext;
        if (node == m_pNodeTail)
            m_pNodeTail = node->pPrev;
        else
            node->pNext->pPrev = node->pPrev;
        FreeNode(node);
    }

    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        if (!position)
            return AddHead(newElement);
        CNode* old = NodeAt(position);
        CNode* node = NewNode(old->pPrev, old, newElement);
        if (old->pPrev)
            old->pPrev->pNext = node;
        else
            m_pNodeHead = node;
        old->pPrev = node;
        return reinterpret_cast<POSITION>(node);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        if (!position)
            return AddTail(newElement);
        CNode* old = NodeAt(position);
        CNode* node = NewNode(old, old->pNext, newElement);
        if (old->pNext)
            old->pNext->pPrev = node;
        else
            m_pNodeTail = node;
        old->pNext = node;
        return reinterpret_cast<POSITION>(node);
    }

    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        CNode* node = startAfter ? NodeAt(startAfter)->pNext : m_pNodeHead;
        for (; node; node = node->pNext)
            if (CompareElements<TYPE, std::remove_cvref_t<ARG_TYPE>>(&node->data, &searchValue))
                return reinterpret_cast<POSITION>(node);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        CNode* node = m_pNodeHead;
        while (nIndex--)
            node = node->pNext;
        return reinterpret_cast<POSITION>(node);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(m_nCount));
            for (CNode* node = m_pNodeHead; node; node = node->pNext)
                SerializeElements<TYPE>(ar, &node->data, 1);
            return;
        }
        DWORD count = ar.ReadCount();
        ar.EnsureAvailable(count * AfxDetail::MinStoredSize<TYPE>());
        if constexpr (std::is_default_constructible_v<TYPE>) {
            while (count--) {
                TYPE value {};
                SerializeElements<TYPE>(ar, &value, 1);
                AddTail(value);
            }
        } else if (count) {
            AfxThrowNotSupportedException();
        }
    }

protected:
    static CNode* CheckedNode(CNode* node)
    {
        if (!node)
            AfxThrowInvalidArgException();
        return node;
    }
    static CNode* NodeAt(POSITION position) { return CheckedNode(reinterpret_cast<CNode*>(position)); }

    // Free nodes are raw memory in the blocks, chained through their first bytes.
    CNode* NewNode(CNode* pPrev, CNode* pNext, ARG_TYPE value)
    {
        if (!m_pNodeFree) {
            CPlex* block = CPlex::Create(m_pBlocks, static_cast<UINT_PTR>(m_nBlockSize), sizeof(CNode));
            BYTE* first = static_cast<BYTE*>(block->data());
            for (INT_PTR i = m_nBlockSize - 1; i >= 0; i--)
                PushFree(first + i * sizeof(CNode));
        }
        void* raw = m_pNodeFree;
        memcpy(&m_pNodeFree, raw, sizeof(void*));
        try {
            CNode* node = ::new (raw) CNode {pNext, pPrev, TYPE(value)};
            m_nCount++;
            return node;
        } catch (...) {
            PushFree(raw);
            throw;
        }
    }
    void FreeNode(CNode* node)
    {
        node->~CNode();
        PushFree(node);
        // The last node gone gives every block back.
        if (--m_nCount == 0)
            RemoveAll();
    }
    void PushFree(void* raw)
    {
        memcpy(raw, &m_pNodeFree, sizeof(void*));
        m_pNodeFree = raw;
    }

    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    INT_PTR m_nCount;
    void* m_pNodeFree;
    CPlex* m_pBlocks;
    INT_PTR m_nBlockSize;
};

// ---- CArray ------------------------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject {
public:
    CArray()
        : m_pData(nullptr)
        , m_nSize(0)
        , m_nMaxSize(0)
        , m_nGrowBy(0)
    {
    }
    ~CArray() override { SetSize(0, -1); }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    // nGrowBy -1 keeps the current growth; 0 lets the array choose.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        if (nNewSize == 0) {
            DestroyRange(0, m_nSize);
            free(m_pData);
            m_pData = nullptr;
            m_nSize = m_nMaxSize = 0;
            return;
        }
        if (nNewSize <= m_nMaxSize) {
            if (nNewSize > m_nSize)
                ConstructRange(m_nSize, nNewSize);
            else
                DestroyRange(nNewSize, m_nSize);
            m_nSize = nNewSize;
            return;
        }
        // The first block is as large as asked; later ones grow by the step given, or else by an
        // eighth of the size, so that adding one element at a time stays linear.
        INT_PTR newMax = m_nGrowBy;
        if (m_pData) {
            INT_PTR grow = m_nGrowBy ? m_nGrowBy : (m_nSize / 8 < 4 ? 4 : m_nSize / 8);
            newMax = m_nMaxSize + grow;
        }
        if (newMax < nNewSize)
            newMax = nNewSize;
        Reallocate(newMax);
        ConstructRange(m_nSize, nNewSize);
        m_nSize = nNewSize;
    }
    void FreeExtra()
    {
        if (m_nSize == m_nMaxSize)
            return;
        if (m_nSize == 0) {
            SetSize(0, -1);
            return;
        }
        Reallocate(m_nSize);
    }
    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[CheckedIndex(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_pData[CheckedIndex(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[CheckedIndex(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[CheckedIndex(nIndex)]; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_pData[CheckedIndex(nIndex)]; }
    const TYPE& operator[](INT_PTR nIndex) const { return m_pData[CheckedIndex(nIndex)]; }
    TYPE& operator[](INT_PTR nIndex) { return m_pData[CheckedIndex(nIndex)]; }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            AfxThrowInvalidArgException();
        // The element may live in this array, which growing moves.
        TYPE value(newElement);
        if (nIndex >= m_nSize)
            SetSize(nIndex + 1, -1);
        m_pData[nIndex] = std::move(value);
    }
    INT_PTR Add(ARG_TYPE newElement)
    {
        INT_PTR nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    INT_PTR Append(const CArray& src)
    {
        INT_PTR oldSize = m_nSize;
        INT_PTR count = src.m_nSize;
        SetSize(m_nSize + count, -1);
        for (INT_PTR i = 0; i < count; i++)
            m_pData[oldSize + i] = src.m_pData[i];
        return oldSize;
    }
    void Copy(const CArray& src)
    {
        if (this == &src)
            return;
        SetSize(src.m_nSize, -1);
        for (INT_PTR i = 0; i < m_nSize; i++)
            m_pData[i] = src.m_pData[i];
    }

    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount <= 0)
            AfxThrowInvalidArgException();
        TYPE value(newElement);
        INT_PTR oldSize = m_nSize;
        if (nIndex >= oldSize) {
            SetSize(nIndex + nCount, -1);
        } else {
            SetSize(oldSize + nCount, -1);
            for (INT_PTR i = oldSize - 1; i >= nIndex; i--)
                m_pData[i + nCount] = std::move(m_pData[i]);
        }
        for (INT_PTR i = 0; i < nCount; i++)
            m_pData[nIndex + i] = value;
    }
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray)
    {
        if (!pNewArray || nStartIndex < 0)
            AfxThrowInvalidArgException();
        if (pNewArray->GetSize() == 0)
            return;
        if (pNewArray == this) {
            CArray copy;
            copy.Copy(*this);
            InsertAt(nStartIndex, &copy);
            return;
        }
        InsertAt(nStartIndex, pNewArray->GetAt(0), pNewArray->GetSize());
        for (INT_PTR i = 1; i < pNewArray->GetSize(); i++)
            m_pData[nStartIndex + i] = pNewArray->m_pData[i];
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nCount > m_nSize - nIndex)
            AfxThrowInvalidArgException();
        for (INT_PTR i = nIndex; i + nCount < m_nSize; i++)
            m_pData[i] = std::move(m_pData[i + nCount]);
        SetSize(m_nSize - nCount, -1);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(m_nSize));
            SerializeElements<TYPE>(ar, m_pData, m_nSize);
            return;
        }
        DWORD count = ar.ReadCount();
        // Refuse a count the rest of the file cannot hold before allocating anything for it.
        ar.EnsureAvailable(count * AfxDetail::MinStoredSize<TYPE>());
        SetSize(static_cast<INT_PTR>(count), -1);
        SerializeElements<TYPE>(ar, m_pData, m_nSize);
    }

protected:
    INT_PTR CheckedIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nSize)
            AfxThrowInvalidArgException();
        return nIndex;
    }
    void ConstructRange(INT_PTR from, INT_PTR to)
    {
        for (INT_PTR i = from; i < to; i++)
            ::new (static_cast<void*>(m_pData + i)) TYPE();
    }
    void DestroyRange(INT_PTR from, INT_PTR to)
    {
        if constexpr (!std::is_trivially_destructible_v<TYPE>)
            for (INT_PTR i = from; i < to; i++)
                m_pData[i].~TYPE();
    }
    // Moves the elements into a block of newMax slots.
    void Reallocate(INT_PTR newMax)
    {
        TYPE* data = AfxDetail::AllocElements<TYPE>(newMax);
        if constexpr (std::is_trivially_copyable_v<TYPE>) {
            if (m_nSize)
                memcpy(static_cast<void*>(data), static_cast<const void*>(m_pData),
                    static_cast<size_t>(m_nSize) * sizeof(TYPE));
        } else {
            for (INT_PTR i = 0; i < m_nSize; i++) {
                ::new (static_cast<void*>(data + i)) TYPE(std::move(m_pData[i]));
                m_pData[i].~TYPE();
            }
        }
        free(m_pData);
        m_pData = data;
        m_nMaxSize = newMax;
    }

    TYPE* m_pData;
    INT_PTR m_nSize;
    INT_PTR m_nMaxSize;
    INT_PTR m_nGrowBy;
};
