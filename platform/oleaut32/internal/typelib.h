// The objects of a loaded type library: ITypeLib over the parsed data, and one ITypeInfo2 per type
// (two for a dual interface: its dispatch view, which the library lists, and its vtable view).
#pragma once

#include "com_ref.h"
#include "kodrin_typelib.h"
#include "typelib_data.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kodrin::typelib {

class TypeInfo;

// A dual interface's vtable view has the href of its dispatch view with this bit set.
constexpr HREFTYPE kVtableViewBit = 0x2;

class TypeLib final : public ITypeLib, public IKodrinTypeLibImports {
public:
    // Takes the parsed data; the object starts with one reference, the caller's. cacheKey names the
    // file the library came from, so that loading it again finds this object while it lives.
    TypeLib(TypeLibData data, std::string cacheKey);
    TypeLib(const TypeLib&) = delete;
    TypeLib& operator=(const TypeLib&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // ITypeLib
    STDMETHODIMP_(UINT) GetTypeInfoCount() override;
    STDMETHODIMP GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetTypeInfoType(UINT index, TYPEKIND* pTKind) override;
    STDMETHODIMP GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override;
    STDMETHODIMP GetLibAttr(TLIBATTR** ppTLibAttr) override;
    STDMETHODIMP GetTypeComp(ITypeComp** ppTComp) override;
    STDMETHODIMP GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
        BSTR* pBstrHelpFile) override;
    STDMETHODIMP IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) override;
    STDMETHODIMP FindName(
        LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo, MEMBERID* rgMemId, USHORT* pcFound) override;
    STDMETHODIMP_(void) ReleaseTLibAttr(TLIBATTR* pTLibAttr) override;

    // IKodrinTypeLibImports
    STDMETHODIMP_(UINT) GetImportCount() override;
    STDMETHODIMP GetImport(UINT index, BSTR* pBstrFileName, TLIBATTR* pAttr) override;

    const TypeLibData& Data() const { return m_data; }
    const std::string& CacheKey() const { return m_cacheKey; }
    // A reference for the cache's lookups: fails once the count has reached zero.
    bool TryAddRef();

    // The type information of type index (its vtable view for a dual interface), with a reference.
    HRESULT TypeInfoAt(size_t index, bool vtableView, ITypeInfo** out);
    // Resolves any href of this library: local types, vtable views and imported types.
    HRESULT RefTypeInfo(HREFTYPE href, ITypeInfo** out);
    // The href of IDispatch, when the library refers to it.
    bool DispatchHref(HREFTYPE& href) const;

    // The library's place in the process's list of live libraries, guarded by that list's lock.
    struct LiveLink {
        TypeLib* next = nullptr;
        TypeLib* prev = nullptr;
        bool linked = false;
    };
    LiveLink& Link() { return m_link; }

private:
    bool Matches(const std::string& stored, const OLECHAR* name, ULONG hash) const;
    ULONG HashOf(const OLECHAR* name, ULONG given) const;
    ~TypeLib();
    HRESULT ResolveImport(size_t fileIndex, ITypeLib** out);

    std::atomic<LONG> m_refs {1};
    TypeLibData m_data;
    std::string m_cacheKey;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<TypeInfo>> m_infos; // two per type: the listed view, the vtable view
    std::vector<ComRef<ITypeLib>> m_imports; // per import file, once resolved
    LiveLink m_link;
};

// Calls that pass a request on to a base interface or to an imported library count how deep they
// are, so that references leading round through other libraries end with an error, not the stack.
class ResolveDepth {
public:
    ResolveDepth() { ++Depth(); }
    ~ResolveDepth() { --Depth(); }
    ResolveDepth(const ResolveDepth&) = delete;
    ResolveDepth& operator=(const ResolveDepth&) = delete;
    bool TooDeep() const { return Depth() > 64; }

private:
    static int& Depth()
    {
        static thread_local int depth = 0;
        return depth;
    }
};

// Case-blind name comparison as type information does it.
bool SameName(const std::string& stored, const OLECHAR* name);

// A name with its case folded as SameName folds it: two names are the same exactly when their
// folded forms are equal.
std::u16string FoldedName(const std::string& stored);
std::u16string FoldedName(const OLECHAR* name);

} // namespace kodrin::typelib
