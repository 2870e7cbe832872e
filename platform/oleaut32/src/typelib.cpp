#include "typelib.h"

#include "ansi_text.h"
#include "typeinfo.h"
#include "typelib_cache.h"

#include <cstdlib>
#include <new>

namespace kodrin::typelib {

namespace {

char16_t FoldCase(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    return c;
}

HRESULT SetBstr(BSTR* out, const std::string& text)
{
    if (!out)
        return S_OK;
    *out = text.empty() ? nullptr : BstrFromAnsi(text);
    return text.empty() || *out ? S_OK : E_OUTOFMEMORY;
}

// Gives the caller's buffer the stored spelling, as the lookups of ITypeLib do.
void CopySpelling(LPOLESTR buffer, const std::string& stored)
{
    std::u16string wide = WideFromAnsi(stored);
    for (size_t i = 0; i < wide.size() && buffer[i]; ++i)
        buffer[i] = wide[i];
}

} // namespace

bool SameName(const std::string& stored, const OLECHAR* name)
{
    if (!name)
        return false;
    std::u16string wide = WideFromAnsi(stored);
    size_t i = 0;
    for (; i < wide.size(); ++i)
        if (!name[i] || FoldCase(wide[i]) != FoldCase(name[i]))
            return false;
    return name[i] == 0;
}

std::u16string FoldedName(const std::string& stored)
{
    std::u16string folded = WideFromAnsi(stored);
    for (char16_t& c : folded)
        c = FoldCase(c);
    return folded;
}

std::u16string FoldedName(const OLECHAR* name)
{
    std::u16string folded;
    for (; name && *name; ++name)
        folded += FoldCase(*name);
    return folded;
}

TypeLib::TypeLib(TypeLibData data, std::string cacheKey)
    : m_data(std::move(data))
    , m_cacheKey(std::move(cacheKey))
{
    m_infos.resize(m_data.types.size() * 2);
    m_imports.resize(m_data.importFiles.size());
}

TypeLib::~TypeLib() = default;

STDMETHODIMP TypeLib::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITypeLib)
        *ppv = static_cast<ITypeLib*>(this);
    else if (riid == IID_IKodrinTypeLibImports)
        *ppv = static_cast<IKodrinTypeLibImports*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) TypeLib::AddRef()
{
    return static_cast<ULONG>(++m_refs);
}

STDMETHODIMP_(ULONG) TypeLib::Release()
{
    LONG refs = --m_refs;
    if (refs == 0) {
        RemoveLoaded(this);
        delete this;
    }
    return static_cast<ULONG>(refs);
}

bool TypeLib::TryAddRef()
{
    LONG refs = m_refs.load();
    while (refs > 0)
        if (m_refs.compare_exchange_weak(refs, refs + 1))
            return true;
    return false;
}

STDMETHODIMP_(UINT) TypeLib::GetTypeInfoCount()
{
    return static_cast<UINT>(m_data.types.size());
}

HRESULT TypeLib::TypeInfoAt(size_t index, bool vtableView, ITypeInfo** out)
{
    *out = nullptr;
    if (index >= m_data.types.size())
        return TYPE_E_ELEMENTNOTFOUND;
    const TypeData& t = m_data.types[index];
    if (vtableView && !(t.kind == TKIND_DISPATCH && (t.flags & TYPEFLAG_FDUAL)))
        return TYPE_E_ELEMENTNOTFOUND;
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::unique_ptr<TypeInfo>& slot = m_infos[index * 2 + (vtableView ? 1 : 0)];
        if (!slot)
            slot = std::make_unique<TypeInfo>(*this, index, vtableView);
        *out = slot.get();
        slot->AddRef();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP TypeLib::GetTypeInfo(UINT index, ITypeInfo** ppTInfo)
{
    if (!ppTInfo)
        return E_INVALIDARG;
    return TypeInfoAt(index, false, ppTInfo);
}

STDMETHODIMP TypeLib::GetTypeInfoType(UINT index, TYPEKIND* pTKind)
{
    if (!pTKind)
        return E_INVALIDARG;
    if (index >= m_data.types.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *pTKind = m_data.types[index].kind;
    return S_OK;
}

STDMETHODIMP TypeLib::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo)
{
    if (!ppTinfo)
        return E_INVALIDARG;
    *ppTinfo = nullptr;
    for (size_t i = 0; i < m_data.types.size(); ++i)
        if (m_data.types[i].guid == guid && guid != GUID_NULL)
            return TypeInfoAt(i, false, ppTinfo);
    // A type the library imports is found through the library that defines it.
    for (const auto& [offset, info] : m_data.importInfos)
        if (info.byGuid && info.guid == guid) {
            ResolveDepth depth;
            if (depth.TooDeep())
                return TYPE_E_CIRCULARTYPE;
            return RefTypeInfo(static_cast<HREFTYPE>(offset) | 1, ppTinfo);
        }
    return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP TypeLib::GetLibAttr(TLIBATTR** ppTLibAttr)
{
    if (!ppTLibAttr)
        return E_INVALIDARG;
    TLIBATTR* a = static_cast<TLIBATTR*>(calloc(1, sizeof(TLIBATTR)));
    *ppTLibAttr = a;
    if (!a)
        return E_OUTOFMEMORY;
    a->guid = m_data.libid;
    a->lcid = m_data.lcid;
    a->syskind = m_data.sysKind;
    a->wMajorVerNum = m_data.majorVersion;
    a->wMinorVerNum = m_data.minorVersion;
    a->wLibFlags = m_data.flags;
    return S_OK;
}

STDMETHODIMP TypeLib::GetTypeComp(ITypeComp** ppTComp)
{
    if (ppTComp)
        *ppTComp = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TypeLib::GetDocumentation(
    INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext, BSTR* pBstrHelpFile)
{
    const std::string* name = &m_data.name;
    const std::string* doc = &m_data.helpString;
    DWORD context = m_data.helpContext;
    if (index != -1) {
        if (index < 0 || static_cast<size_t>(index) >= m_data.types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        const TypeData& t = m_data.types[index];
        name = &t.name;
        doc = &t.helpString;
        context = t.helpContext;
    }
    if (pdwHelpContext)
        *pdwHelpContext = context;
    if (FAILED(SetBstr(pBstrName, *name)) || FAILED(SetBstr(pBstrDocString, *doc))
        || FAILED(SetBstr(pBstrHelpFile, m_data.helpFile)))
        return E_OUTOFMEMORY;
    return S_OK;
}

// A stored name matches when its entry's hash is the one asked for (the caller's, or the name's
// own under the library's system and locale) and it is the same name but for case.
bool TypeLib::Matches(const std::string& stored, const OLECHAR* name, ULONG hash) const
{
    auto it = m_data.nameHashes.find(stored);
    if (it == m_data.nameHashes.end() || it->second != WHashValOfLHashVal(hash))
        return false;
    return SameName(stored, name);
}

ULONG TypeLib::HashOf(const OLECHAR* name, ULONG given) const
{
    return given ? given : LHashValOfNameSys(m_data.sysKind, m_data.lcid, name);
}

STDMETHODIMP TypeLib::IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName)
{
    if (!szNameBuf || !pfName)
        return E_INVALIDARG;
    *pfName = FALSE;
    ULONG hash = HashOf(szNameBuf, lHashVal);
    auto check = [&](const std::string& stored) {
        if (*pfName || !Matches(stored, szNameBuf, hash))
            return;
        CopySpelling(szNameBuf, stored);
        *pfName = TRUE;
    };
    for (const TypeData& t : m_data.types) {
        check(t.name);
        for (const FuncData& f : t.funcs) {
            check(f.name);
            for (const ParamData& p : f.params)
                check(p.name);
        }
        for (const VarData& v : t.vars)
            check(v.name);
    }
    return S_OK;
}

STDMETHODIMP TypeLib::FindName(
    LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo, MEMBERID* rgMemId, USHORT* pcFound)
{
    if (!szNameBuf || !ppTInfo || !rgMemId || !pcFound)
        return E_INVALIDARG;
    ULONG hash = HashOf(szNameBuf, lHashVal);
    USHORT capacity = *pcFound;
    USHORT found = 0;
    for (size_t i = 0; i < m_data.types.size() && found < capacity; ++i) {
        const TypeData& t = m_data.types[i];
        MEMBERID memid = MEMBERID_NIL;
        const std::string* stored = nullptr;
        if (Matches(t.name, szNameBuf, hash)) {
            stored = &t.name;
        } else {
            for (const FuncData& f : t.funcs)
                if (!stored && Matches(f.name, szNameBuf, hash)) {
                    stored = &f.name;
                    memid = f.memid;
                }
            for (const VarData& v : t.vars)
                if (!stored && Matches(v.name, szNameBuf, hash)) {
                    stored = &v.name;
                    memid = v.memid;
                }
        }
        if (!stored)
            continue;
        HRESULT hr = TypeInfoAt(i, false, &ppTInfo[found]);
        if (FAILED(hr))
            return hr;
        rgMemId[found] = memid;
        CopySpelling(szNameBuf, *stored);
        ++found;
    }
    *pcFound = found;
    return S_OK;
}

STDMETHODIMP_(void) TypeLib::ReleaseTLibAttr(TLIBATTR* pTLibAttr)
{
    free(pTLibAttr);
}

STDMETHODIMP_(UINT) TypeLib::GetImportCount()
{
    return static_cast<UINT>(m_data.importFiles.size());
}

STDMETHODIMP TypeLib::GetImport(UINT index, BSTR* pBstrFileName, TLIBATTR* pAttr)
{
    if (index >= m_data.importFiles.size())
        return TYPE_E_ELEMENTNOTFOUND;
    const ImportFileData& f = m_data.importFiles[index];
    if (pAttr) {
        *pAttr = TLIBATTR {};
        pAttr->guid = f.libid;
        pAttr->lcid = f.lcid;
        pAttr->wMajorVerNum = f.majorVersion;
        pAttr->wMinorVerNum = f.minorVersion;
    }
    return SetBstr(pBstrFileName, f.fileName);
}

bool TypeLib::DispatchHref(HREFTYPE& href) const
{
    for (const auto& [offset, info] : m_data.importInfos) {
        if (info.byGuid && info.guid == IID_IDispatch) {
            href = static_cast<HREFTYPE>(offset) | 1;
            return true;
        }
    }
    for (size_t i = 0; i < m_data.types.size(); ++i) {
        if (m_data.types[i].guid == IID_IDispatch) {
            href = LocalHref(i);
            return true;
        }
    }
    return false;
}

HRESULT TypeLib::ResolveImport(size_t fileIndex, ITypeLib** out)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_imports[fileIndex]) {
            *out = m_imports[fileIndex].get();
            (*out)->AddRef();
            return S_OK;
        }
    }
    // Outside the lock: loading may come back into this library through another import.
    const ImportFileData& f = m_data.importFiles[fileIndex];
    ComRef<ITypeLib> lib;
    HRESULT hr = LoadRegTypeLib(f.libid, f.majorVersion, f.minorVersion, f.lcid, lib.put());
    if (FAILED(hr)) {
        lib = FindLoadedById(f.libid, f.majorVersion, f.minorVersion);
        if (!lib)
            return hr;
    }
    if (lib.get() != static_cast<ITypeLib*>(this)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_imports[fileIndex])
            m_imports[fileIndex] = lib;
    }
    *out = lib.detach();
    return S_OK;
}

HRESULT TypeLib::RefTypeInfo(HREFTYPE href, ITypeInfo** out)
{
    *out = nullptr;
    if (href & 1) {
        auto it = m_data.importInfos.find(static_cast<int32_t>(href & ~3u));
        if (it == m_data.importInfos.end())
            return TYPE_E_ELEMENTNOTFOUND;
        ComRef<ITypeLib> lib;
        HRESULT hr = ResolveImport(it->second.fileIndex, lib.put());
        if (FAILED(hr))
            return hr;
        if (it->second.byGuid)
            return lib->GetTypeInfoOfGuid(it->second.guid, out);
        return lib->GetTypeInfo(it->second.typeIndex, out);
    }
    bool vtableView = (href & kVtableViewBit) != 0;
    HREFTYPE offset = href & ~kVtableViewBit;
    if (offset % LocalHref(1) != 0)
        return TYPE_E_ELEMENTNOTFOUND;
    return TypeInfoAt(offset / LocalHref(1), vtableView, out);
}

} // namespace kodrin::typelib
