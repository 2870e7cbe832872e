// Loading archives from arbitrary bytes: a CArchiveException (or a memory exception for a string
// longer than memory) is the only way to refuse; crashing, reading out of bounds, leaking or
// allocating for counts the input cannot hold is a finding.
#include "afx.h"
#include "afxcoll.h"

#include <cstdint>
#include <cstring>
#include <set>

namespace {

// The fuzzer's bytes as a read-only file.
class CInputFile : public CFile {
public:
    CInputFile(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(static_cast<DWORD>(size))
    {
    }

    UINT Read(void* lpBuf, UINT nCount) override
    {
        UINT n = nCount < m_size - m_position ? nCount : m_size - m_position;
        if (n)
            memcpy(lpBuf, m_data + m_position, n);
        m_position += n;
        return n;
    }
    void Write(const void*, UINT) override { AfxThrowNotSupportedException(); }
    LONG Seek(LONG lOff, UINT nFrom) override
    {
        LONGLONG base = nFrom == begin ? 0 : nFrom == current ? m_position : m_size;
        LONGLONG target = base + lOff;
        if (target < 0 || target > m_size)
            AfxThrowFileException(CFileException::badSeek);
        m_position = static_cast<DWORD>(target);
        return static_cast<LONG>(m_position);
    }
    DWORD GetPosition() const override { return m_position; }
    DWORD GetLength() const override { return m_size; }
    void Close() override { }
    void Abort() override { }
    void Flush() override { }

private:
    const uint8_t* m_data;
    DWORD m_size;
    DWORD m_position = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return 0;
    // Classes that hold no objects, so that every object loaded belongs to this function alone.
    CRuntimeClass* const classes[] = {RUNTIME_CLASS(CDWordArray), RUNTIME_CLASS(CStringList),
        RUNTIME_CLASS(CStringArray), RUNTIME_CLASS(CWordArray), RUNTIME_CLASS(CByteArray)};
    const size_t nClasses = sizeof classes / sizeof classes[0];
    CInputFile file(data, size);
    std::set<CObject*> loaded;
    try {
        CArchive ar(&file, CArchive::load);
        for (size_t i = 0; i < 4; i++) {
            CObject* object = ar.ReadObject(classes[(size + i) % nClasses]);
            if (object)
                loaded.insert(object);
        }
        CString text;
        ar >> text;
        ar.ReadCount();
    } catch (CException* e) {
        e->Delete();
    }
    for (CObject* object : loaded)
        delete object;
    return 0;
}
