#include "dump.h"

#include "com_ref.h"
#include "kodrin_typelib.h"
#include "text.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace kodrin::midl {

namespace {

std::string Hex(uint32_t value, int digits)
{
    char text[16];
    snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string GuidText(const GUID& g)
{
    OLECHAR text[CHARS_IN_GUID];
    StringFromGUID2(g, text, CHARS_IN_GUID);
    return AnsiFromWide(text);
}

std::string Quoted(BSTR text)
{
    return "\"" + AnsiFromWide(text) + "\"";
}

// Owns the BSTRs a call hands out.
struct Strings {
    BSTR name = nullptr, doc = nullptr, file = nullptr;
    ~Strings()
    {
        SysFreeString(name);
        SysFreeString(doc);
        SysFreeString(file);
    }
};

std::string HrText(HRESULT hr)
{
    return "<error " + Hex(static_cast<uint32_t>(hr), 8) + ">";
}

const char* KindName(TYPEKIND kind)
{
    static const char* names[]
        = {"enum", "record", "module", "interface", "dispatch", "coclass", "alias", "union"};
    return kind < TKIND_MAX ? names[kind] : "?";
}

std::string FlagNames(unsigned flags, const std::vector<std::pair<unsigned, const char*>>& table)
{
    std::string out;
    for (const auto& [bit, name] : table) {
        if (flags & bit) {
            out += out.empty() ? "" : " ";
            out += name;
            flags &= ~bit;
        }
    }
    if (flags)
        out += (out.empty() ? "" : " ") + Hex(flags, 4);
    return out.empty() ? "none" : out;
}

std::string TypeFlags(unsigned flags)
{
    return FlagNames(flags,
        {{TYPEFLAG_FAPPOBJECT, "appobject"}, {TYPEFLAG_FCANCREATE, "cancreate"},
            {TYPEFLAG_FLICENSED, "licensed"}, {TYPEFLAG_FPREDECLID, "predeclid"},
            {TYPEFLAG_FHIDDEN, "hidden"}, {TYPEFLAG_FCONTROL, "control"}, {TYPEFLAG_FDUAL, "dual"},
            {TYPEFLAG_FNONEXTENSIBLE, "nonextensible"}, {TYPEFLAG_FOLEAUTOMATION, "oleautomation"},
            {TYPEFLAG_FRESTRICTED, "restricted"}, {TYPEFLAG_FAGGREGATABLE, "aggregatable"},
            {TYPEFLAG_FREPLACEABLE, "replaceable"}, {TYPEFLAG_FDISPATCHABLE, "dispatchable"},
            {TYPEFLAG_FREVERSEBIND, "reversebind"}, {TYPEFLAG_FPROXY, "proxy"}});
}

std::string FuncFlags(unsigned flags)
{
    return FlagNames(flags,
        {{FUNCFLAG_FRESTRICTED, "restricted"}, {FUNCFLAG_FSOURCE, "source"}, {FUNCFLAG_FBINDABLE, "bindable"},
            {FUNCFLAG_FREQUESTEDIT, "requestedit"}, {FUNCFLAG_FDISPLAYBIND, "displaybind"},
            {FUNCFLAG_FDEFAULTBIND, "defaultbind"}, {FUNCFLAG_FHIDDEN, "hidden"},
            {FUNCFLAG_FUSESGETLASTERROR, "usesgetlasterror"}, {FUNCFLAG_FDEFAULTCOLLELEM, "defaultcollelem"},
            {FUNCFLAG_FUIDEFAULT, "uidefault"}, {FUNCFLAG_FNONBROWSABLE, "nonbrowsable"},
            {FUNCFLAG_FREPLACEABLE, "replaceable"}, {FUNCFLAG_FIMMEDIATEBIND, "immediatebind"}});
}

std::string ParamFlags(unsigned flags)
{
    return FlagNames(flags,
        {{PARAMFLAG_FIN, "in"}, {PARAMFLAG_FOUT, "out"}, {PARAMFLAG_FLCID, "lcid"},
            {PARAMFLAG_FRETVAL, "retval"}, {PARAMFLAG_FOPT, "optional"},
            {PARAMFLAG_FHASDEFAULT, "hasdefault"}});
}

std::string ImplFlags(int flags)
{
    return FlagNames(static_cast<unsigned>(flags),
        {{IMPLTYPEFLAG_FDEFAULT, "default"}, {IMPLTYPEFLAG_FSOURCE, "source"},
            {IMPLTYPEFLAG_FRESTRICTED, "restricted"}, {IMPLTYPEFLAG_FDEFAULTVTABLE, "defaultvtable"}});
}

const char* InvokeKindName(INVOKEKIND kind)
{
    switch (kind) {
    case INVOKE_PROPERTYGET:
        return "propget";
    case INVOKE_PROPERTYPUT:
        return "propput";
    case INVOKE_PROPERTYPUTREF:
        return "propputref";
    default:
        return "func";
    }
}

const char* FuncKindName(FUNCKIND kind)
{
    static const char* names[] = {"virtual", "purevirtual", "nonvirtual", "static", "dispatch"};
    return kind <= FUNC_DISPATCH ? names[kind] : "?";
}

const char* CallConvName(CALLCONV cc)
{
    switch (cc) {
    case CC_CDECL:
        return "cdecl";
    case CC_STDCALL:
        return "stdcall";
    case CC_FASTCALL:
        return "fastcall";
    case CC_PASCAL:
        return "pascal";
    default:
        return "other";
    }
}

// "name (from library)" for a referenced type.
std::string RefName(ITypeInfo* owner, HREFTYPE href)
{
    ComRef<ITypeInfo> ref;
    HRESULT hr = owner->GetRefTypeInfo(href, ref.put());
    if (FAILED(hr))
        return HrText(hr);
    Strings s;
    ref->GetDocumentation(MEMBERID_NIL, &s.name, nullptr, nullptr, nullptr);
    std::string text = AnsiFromWide(s.name);
    ComRef<ITypeLib> mine, theirs;
    UINT index = 0;
    owner->GetContainingTypeLib(mine.put(), &index);
    ref->GetContainingTypeLib(theirs.put(), &index);
    if (mine.get() != theirs.get() && theirs) {
        Strings lib;
        theirs->GetDocumentation(-1, &lib.name, nullptr, nullptr, nullptr);
        text += " (from " + AnsiFromWide(lib.name) + ")";
    }
    return text;
}

std::string TypeText(ITypeInfo* owner, const TYPEDESC& t)
{
    switch (t.vt) {
    case VT_PTR:
        return TypeText(owner, *t.lptdesc) + "*";
    case VT_SAFEARRAY:
        return "SAFEARRAY(" + TypeText(owner, *t.lptdesc) + ")";
    case VT_CARRAY: {
        std::string text = TypeText(owner, t.lpadesc->tdescElem);
        for (USHORT d = 0; d < t.lpadesc->cDims; ++d)
            text += "[" + std::to_string(t.lpadesc->rgbounds[d].cElements) + "]";
        return text;
    }
    case VT_USERDEFINED:
        return RefName(owner, t.hreftype);
    case VT_VOID:
        return "void";
    case VT_HRESULT:
        return "HRESULT";
    case VT_I1:
        return "char";
    case VT_UI1:
        return "unsigned char";
    case VT_I2:
        return "short";
    case VT_UI2:
        return "unsigned short";
    case VT_I4:
        return "long";
    case VT_UI4:
        return "unsigned long";
    case VT_INT:
        return "int";
    case VT_UINT:
        return "unsigned int";
    case VT_R4:
        return "float";
    case VT_R8:
        return "double";
    case VT_BSTR:
        return "BSTR";
    case VT_VARIANT:
        return "VARIANT";
    case VT_BOOL:
        return "VARIANT_BOOL";
    case VT_DATE:
        return "DATE";
    case VT_ERROR:
        return "SCODE";
    case VT_CY:
        return "CURRENCY";
    case VT_DISPATCH:
        return "IDispatch*";
    case VT_UNKNOWN:
        return "IUnknown*";
    default:
        return "vt" + std::to_string(t.vt);
    }
}

void DumpFunctions(std::ostringstream& out, ITypeInfo* info, UINT count, const char* indent)
{
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* fd = nullptr;
        HRESULT hr = info->GetFuncDesc(i, &fd);
        if (FAILED(hr)) {
            out << indent << "function " << i << " " << HrText(hr) << "\n";
            continue;
        }
        BSTR names[64] = {};
        UINT named = 0;
        info->GetNames(fd->memid, names, 64, &named);
        out << indent << "function " << (named ? AnsiFromWide(names[0]) : "?") << "\n";
        out << indent << "  id " << Hex(static_cast<uint32_t>(fd->memid), 8) << ", "
            << FuncKindName(fd->funckind) << ", " << InvokeKindName(fd->invkind) << ", "
            << CallConvName(fd->callconv) << ", vtable offset " << fd->oVft << ", flags "
            << FuncFlags(fd->wFuncFlags) << "\n";
        out << indent << "  returns " << TypeText(info, fd->elemdescFunc.tdesc) << "\n";
        for (SHORT p = 0; p < fd->cParams; ++p) {
            const ELEMDESC& e = fd->lprgelemdescParam[p];
            std::string name = static_cast<UINT>(p + 1) < named ? AnsiFromWide(names[p + 1]) : "";
            out << indent << "  param " << name << ": " << TypeText(info, e.tdesc) << " ["
                << ParamFlags(e.paramdesc.wParamFlags) << "]\n";
        }
        if (fd->cParamsOpt)
            out << indent << "  optional params " << fd->cParamsOpt << "\n";
        for (UINT n = 0; n < named && n < 64; ++n)
            SysFreeString(names[n]);
        info->ReleaseFuncDesc(fd);
    }
}

void DumpVariables(std::ostringstream& out, ITypeInfo* info, UINT count)
{
    for (UINT i = 0; i < count; ++i) {
        VARDESC* vd = nullptr;
        if (FAILED(info->GetVarDesc(i, &vd)))
            continue;
        Strings s;
        info->GetDocumentation(vd->memid, &s.name, nullptr, nullptr, nullptr);
        if (vd->varkind == VAR_CONST) {
            VARIANT text;
            VariantInit(&text);
            bool shown = vd->lpvarValue && SUCCEEDED(VariantChangeType(&text, vd->lpvarValue, 0, VT_BSTR));
            out << "  constant " << AnsiFromWide(s.name) << ": " << TypeText(info, vd->elemdescVar.tdesc)
                << " = "
                << (shown ? (
                        vd->lpvarValue->vt == VT_BSTR ? Quoted(text.bstrVal) : AnsiFromWide(text.bstrVal))
                          : "?")
                << ", id " << Hex(static_cast<uint32_t>(vd->memid), 8) << "\n";
            VariantClear(&text);
            info->ReleaseVarDesc(vd);
            continue;
        }
        out << "  property " << AnsiFromWide(s.name) << ": " << TypeText(info, vd->elemdescVar.tdesc)
            << ", id " << Hex(static_cast<uint32_t>(vd->memid), 8)
            << (vd->wVarFlags & VARFLAG_FREADONLY ? ", readonly" : "") << "\n";
        info->ReleaseVarDesc(vd);
    }
}

void DumpImplTypes(std::ostringstream& out, ITypeInfo* info, UINT count, const char* label)
{
    for (UINT k = 0; k < count; ++k) {
        HREFTYPE href = 0;
        INT flags = 0;
        if (FAILED(info->GetRefTypeOfImplType(k, &href)))
            continue;
        info->GetImplTypeFlags(k, &flags);
        out << "  " << label << " " << RefName(info, href);
        if (flags)
            out << " [" << ImplFlags(flags) << "]";
        out << "\n";
    }
}

void DumpType(std::ostringstream& out, ITypeLib* lib, UINT index)
{
    ComRef<ITypeInfo> info;
    HRESULT hr = lib->GetTypeInfo(index, info.put());
    TYPEATTR* attr = nullptr;
    if (FAILED(hr) || FAILED(hr = info->GetTypeAttr(&attr))) {
        out << "type " << index << " " << HrText(hr) << "\n";
        return;
    }
    Strings s;
    info->GetDocumentation(MEMBERID_NIL, &s.name, &s.doc, nullptr, nullptr);
    out << "\n" << KindName(attr->typekind) << " " << AnsiFromWide(s.name) << "\n";
    out << "  guid " << GuidText(attr->guid) << "\n";
    out << "  version " << attr->wMajorVerNum << "." << attr->wMinorVerNum << "\n";
    out << "  flags " << TypeFlags(attr->wTypeFlags) << "\n";
    if (s.doc)
        out << "  helpstring " << Quoted(s.doc) << "\n";
    bool dual = attr->typekind == TKIND_DISPATCH && (attr->wTypeFlags & TYPEFLAG_FDUAL);
    if (attr->typekind == TKIND_COCLASS) {
        DumpImplTypes(out, info.get(), attr->cImplTypes, "interface");
    } else {
        DumpImplTypes(out, info.get(), attr->cImplTypes, "base");
        out << "  functions " << attr->cFuncs << ", vtable " << attr->cbSizeVft << " bytes\n";
    }
    if (dual) {
        // The dispatch view lists the bases' functions too; the vtable view holds the interface's own.
        HREFTYPE href = 0;
        ComRef<ITypeInfo> vtable;
        TYPEATTR* va = nullptr;
        if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &href))
            && SUCCEEDED(info->GetRefTypeInfo(href, vtable.put())) && SUCCEEDED(vtable->GetTypeAttr(&va))) {
            out << "  vtable view: " << KindName(va->typekind) << ", functions " << va->cFuncs << ", vtable "
                << va->cbSizeVft << " bytes\n";
            DumpImplTypes(out, vtable.get(), va->cImplTypes, "  base");
            DumpFunctions(out, vtable.get(), va->cFuncs, "    ");
            vtable->ReleaseTypeAttr(va);
        } else {
            out << "  vtable view: " << HrText(E_FAIL) << "\n";
        }
    } else {
        DumpVariables(out, info.get(), attr->cVars);
        DumpFunctions(out, info.get(), attr->cFuncs, "  ");
    }
    info->ReleaseTypeAttr(attr);
}

} // namespace

std::string DumpTypeLib(ITypeLib* lib)
{
    std::ostringstream out;
    TLIBATTR* attr = nullptr;
    if (FAILED(lib->GetLibAttr(&attr)))
        return "<no library attributes>\n";
    Strings s;
    DWORD context = 0;
    lib->GetDocumentation(-1, &s.name, &s.doc, &context, &s.file);
    static const char* sysKinds[] = {"win16", "win32", "mac", "win64"};
    out << "library " << AnsiFromWide(s.name) << "\n";
    out << "  guid " << GuidText(attr->guid) << "\n";
    out << "  version " << attr->wMajorVerNum << "." << attr->wMinorVerNum << "\n";
    out << "  lcid " << Hex(attr->lcid, 4) << "\n";
    out << "  syskind " << (attr->syskind <= SYS_WIN64 ? sysKinds[attr->syskind] : "?") << "\n";
    out << "  flags " << Hex(attr->wLibFlags, 4) << "\n";
    out << "  helpstring " << (s.doc ? Quoted(s.doc) : "none") << "\n";
    out << "  helpfile " << (s.file ? Quoted(s.file) : "none") << "\n";
    lib->ReleaseTLibAttr(attr);

    ComRef<IKodrinTypeLibImports> imports;
    if (SUCCEEDED(lib->QueryInterface(IID_IKodrinTypeLibImports, reinterpret_cast<void**>(imports.put())))) {
        for (UINT i = 0; i < imports->GetImportCount(); ++i) {
            BSTR file = nullptr;
            TLIBATTR imported {};
            if (FAILED(imports->GetImport(i, &file, &imported)))
                continue;
            out << "  import " << Quoted(file) << " " << GuidText(imported.guid) << " version "
                << imported.wMajorVerNum << "." << imported.wMinorVerNum << " lcid " << Hex(imported.lcid, 4)
                << "\n";
            SysFreeString(file);
        }
    }
    UINT count = lib->GetTypeInfoCount();
    out << "  types " << count << "\n";
    for (UINT i = 0; i < count; ++i)
        DumpType(out, lib, i);
    return out.str();
}

} // namespace kodrin::midl
