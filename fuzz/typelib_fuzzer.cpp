// The type library reader on arbitrary bytes: it may refuse them, never read outside them; what
// it accepts, every ITypeLib and ITypeInfo call can walk. Inputs that claim to be ELF modules go
// through the module's resources read from its file.
#include "com_ref.h"
#include "typelib.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

using kodrin::ComRef;

// Follows a type to what it names: through pointers, safe arrays and C arrays (whose bounds are
// read), to a user-defined type, which is looked up.
void WalkType(ITypeInfo* info, const TYPEDESC* t)
{
    for (int depth = 0; depth < 64; ++depth) {
        if (t->vt == VT_PTR || t->vt == VT_SAFEARRAY) {
            t = t->lptdesc;
        } else if (t->vt == VT_CARRAY) {
            volatile ULONG elements = 0;
            for (USHORT d = 0; d < t->lpadesc->cDims; ++d)
                elements = elements + t->lpadesc->rgbounds[d].cElements;
            t = &t->lpadesc->tdescElem;
        } else {
            break;
        }
    }
    ComRef<ITypeInfo> ref;
    if (t->vt == VT_USERDEFINED)
        info->GetRefTypeInfo(t->hreftype, ref.put());
}

void WalkFunctions(ITypeInfo* info, UINT count)
{
    for (UINT f = 0; f < count; ++f) {
        FUNCDESC* fd = nullptr;
        if (FAILED(info->GetFuncDesc(f, &fd)))
            continue;
        BSTR names[16] = {};
        UINT named = 0;
        info->GetNames(fd->memid, names, 16, &named);
        if (named) {
            MEMBERID id = 0;
            info->GetIDsOfNames(names, 1, &id);
        }
        for (UINT n = 0; n < named; ++n)
            SysFreeString(names[n]);
        for (SHORT p = 0; p < fd->cParams; ++p)
            WalkType(info, &fd->lprgelemdescParam[p].tdesc);
        WalkType(info, &fd->elemdescFunc.tdesc);
        info->ReleaseFuncDesc(fd);
    }
}

void Walk(ITypeLib* lib)
{
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        ComRef<ITypeInfo> info;
        if (FAILED(lib->GetTypeInfo(i, info.put())))
            continue;
        TYPEATTR* a = nullptr;
        if (FAILED(info->GetTypeAttr(&a)))
            continue;
        TYPEATTR attr = *a;
        info->ReleaseTypeAttr(a);
        if (attr.typekind == TKIND_ALIAS)
            WalkType(info.get(), &attr.tdescAlias);
        WalkFunctions(info.get(), attr.cFuncs);
        for (UINT v = 0; v < attr.cVars; ++v) {
            VARDESC* vd = nullptr;
            if (FAILED(info->GetVarDesc(v, &vd)))
                continue;
            WalkType(info.get(), &vd->elemdescVar.tdesc);
            if (vd->varkind == VAR_CONST) {
                VARIANT text;
                VariantInit(&text);
                VariantChangeType(&text, vd->lpvarValue, 0, VT_BSTR);
                VariantClear(&text);
            }
            info->ReleaseVarDesc(vd);
        }
        for (UINT k = 0; k < attr.cImplTypes; ++k) {
            HREFTYPE href = 0;
            ComRef<ITypeInfo> ref;
            if (SUCCEEDED(info->GetRefTypeOfImplType(k, &href)))
                info->GetRefTypeInfo(href, ref.put());
        }
        HREFTYPE vtable = 0;
        ComRef<ITypeInfo> view;
        if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable))
            && SUCCEEDED(info->GetRefTypeInfo(vtable, view.put()))) {
            TYPEATTR* va = nullptr;
            if (SUCCEEDED(view->GetTypeAttr(&va))) {
                UINT count = va->cFuncs;
                view->ReleaseTypeAttr(va);
                WalkFunctions(view.get(), count);
            }
        }
    }
}

// The file LoadTypeLibEx reads each input from.
std::u16string g_file;

void WriteInput(const uint8_t* data, size_t size)
{
    std::string path(g_file.begin(), g_file.end());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size))
        abort();
    close(fd);
}

// LoadTypeLibEx on the input as a file. A library must be accepted exactly when the parser accepts
// it, and give the same library. Anything else with an ELF module's magic is read as a module: its
// program headers, notes and resource table (kernel32's data-file load, which runs nothing), and
// the library in its TYPELIB resource, which must then walk like any other.
void LoadFromFile(const uint8_t* data, size_t size, HRESULT parsed, UINT parsedCount)
{
    bool library = size >= 4 && memcmp(data, "MSFT", 4) == 0;
    bool module = size >= 4 && memcmp(data, "\x7F" "ELF", 4) == 0;
    if (!library && !module)
        return;
    WriteInput(data, size);
    ComRef<ITypeLib> lib;
    HRESULT loaded = LoadTypeLibEx(reinterpret_cast<LPCOLESTR>(g_file.c_str()), REGKIND_NONE, lib.put());
    if (library && (SUCCEEDED(loaded) != SUCCEEDED(parsed) || (lib && lib->GetTypeInfoCount() != parsedCount)))
        abort();
    if (module && lib)
        Walk(lib.get());
}

} // namespace

// Imports are looked up in a registry of the fuzzer's own, never the user's.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char dir[] = "/tmp/kodrin-fuzz-typelib-XXXXXX";
    if (!mkdtemp(dir))
        abort();
    setenv("KODRIN_REGISTRY_DIR", dir, 1);
    std::string file = std::string(dir) + "/input.tlb";
    g_file.assign(file.begin(), file.end());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kodrin::typelib::TypeLibData parsed;
    HRESULT hr = kodrin::typelib::ParseTypeLib(data, size, parsed);
    UINT count = static_cast<UINT>(parsed.types.size());
    LoadFromFile(data, size, hr, count);
    if (FAILED(hr))
        return 0;
    auto* lib = new kodrin::typelib::TypeLib(std::move(parsed), "fuzz");
    Walk(lib);
    lib->Release();
    return 0;
}
