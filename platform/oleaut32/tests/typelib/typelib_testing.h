// Helpers the type library tests share.
#pragma once

#include "ansi_text.h"
#include "com_ref.h"
#include "oleauto.h"

#include <gtest/gtest.h>

#include <string>

namespace kodrin::test {

// A BSTR out parameter that frees itself.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::string& text)
        : m_b(BstrFromAnsi(text))
    {
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(m_b); }
    BSTR* put()
    {
        SysFreeString(m_b);
        m_b = nullptr;
        return &m_b;
    }
    BSTR get() const { return m_b; }
    std::string str() const { return AnsiFromWide(m_b); }

private:
    BSTR m_b = nullptr;
};

inline ComRef<ITypeLib> LoadLibraryFile(const std::string& path, HRESULT* result = nullptr)
{
    std::u16string wide = WideFromAnsi(path);
    ComRef<ITypeLib> lib;
    HRESULT hr = LoadTypeLibEx(reinterpret_cast<LPCOLESTR>(wide.c_str()), REGKIND_NONE, lib.put());
    if (result)
        *result = hr;
    return lib;
}

inline HRESULT Register(ITypeLib* lib, const std::string& path, const char* helpDir = nullptr)
{
    std::u16string wide = WideFromAnsi(path);
    std::u16string dir = WideFromAnsi(helpDir ? helpDir : "");
    return RegisterTypeLib(lib, reinterpret_cast<LPCOLESTR>(wide.c_str()),
        helpDir ? reinterpret_cast<LPCOLESTR>(dir.c_str()) : nullptr);
}

inline std::string NameOf(ITypeInfo* info, MEMBERID memid = MEMBERID_NIL)
{
    Bstr name;
    if (FAILED(info->GetDocumentation(memid, name.put(), nullptr, nullptr, nullptr)))
        return "<none>";
    return name.str();
}

// The library's type of that name, as GetTypeInfo lists it.
inline ComRef<ITypeInfo> TypeNamed(ITypeLib* lib, const std::string& name)
{
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        ComRef<ITypeInfo> info;
        if (SUCCEEDED(lib->GetTypeInfo(i, info.put())) && NameOf(info.get()) == name)
            return info;
    }
    ADD_FAILURE() << "no type " << name;
    return {};
}

inline ComRef<ITypeInfo> VtableView(ITypeInfo* dispatchView)
{
    HREFTYPE href = 0;
    ComRef<ITypeInfo> view;
    EXPECT_EQ(dispatchView->GetRefTypeOfImplType(static_cast<UINT>(-1), &href), S_OK);
    EXPECT_EQ(dispatchView->GetRefTypeInfo(href, view.put()), S_OK);
    return view;
}

// Attributes copied out, so that tests compare plain values.
inline TYPEATTR AttrOf(ITypeInfo* info)
{
    TYPEATTR* a = nullptr;
    TYPEATTR copy {};
    EXPECT_EQ(info->GetTypeAttr(&a), S_OK);
    if (a) {
        copy = *a;
        info->ReleaseTypeAttr(a);
    }
    return copy;
}

inline std::u16string Wide(const std::string& s)
{
    return WideFromAnsi(s);
}

} // namespace kodrin::test
