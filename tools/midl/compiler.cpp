#include "compiler.h"

#include "com_ref.h"
#include "import_search.h"
#include "oleauto.h"
#include "parser.h"
#include "text.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace kodrin::midl {

namespace {

std::string HexHr(HRESULT hr)
{
    char buf[16];
    snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

// uuid(...) holds the registry form without its braces: 8-4-4-4-12 hexadecimal digits.
std::optional<GUID> ParseGuid(const std::string& text)
{
    std::u16string braced = u"{";
    for (char c : text)
        braced += static_cast<char16_t>(static_cast<unsigned char>(c));
    braced += u"}";
    GUID g;
    if (FAILED(IIDFromString(reinterpret_cast<LPCOLESTR>(braced.c_str()), &g)))
        return std::nullopt;
    return g;
}

std::optional<int64_t> ParseInteger(const std::string& text)
{
    std::string digits = text;
    while (!digits.empty()
        && (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' || digits.back() == 'u'))
        digits.pop_back();
    if (digits.empty())
        return std::nullopt;
    int base = 10;
    size_t start = 0;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        start = 2;
    }
    int64_t value = 0;
    for (size_t i = start; i < digits.size(); ++i) {
        char c = digits[i];
        int d = isdigit(static_cast<unsigned char>(c))                ? c - '0'
            : (base == 16 && isxdigit(static_cast<unsigned char>(c))) ? (tolower(c) - 'a' + 10)
                                                                      : -1;
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        if (value > 0xFFFFFFFFll)
            return std::nullopt;
    }
    return value;
}

// Which attributes a construct takes, and how many values each has.
struct AttributeRule {
    const char* name;
    int values; // 0 for a flag
};

class AttributeCheck {
public:
    AttributeCheck(const AttributeList& list, const char* construct, const std::string& name,
        std::initializer_list<AttributeRule> rules)
    {
        std::set<std::string> seen;
        for (const Attribute& a : list.items) {
            const AttributeRule* rule = nullptr;
            for (const AttributeRule& r : rules)
                if (a.name == r.name)
                    rule = &r;
            if (!rule)
                throw CompileError(
                    a.where, "unknown attribute '" + a.name + "' on " + construct + " '" + name + "'");
            if (!seen.insert(a.name).second)
                throw CompileError(
                    a.where, "attribute '" + a.name + "' given twice on " + construct + " '" + name + "'");
            if (static_cast<int>(a.values.size()) != rule->values) {
                std::string expected = rule->values == 0 ? "no value"
                    : rule->values == 1                  ? "one value"
                                                         : "values";
                throw CompileError(a.where, "attribute '" + a.name + "' takes " + expected);
            }
        }
    }
};

const AttributeValue& ValueOf(const Attribute& a)
{
    return a.values.front();
}

std::string StringValue(const Attribute& a)
{
    const AttributeValue& v = ValueOf(a);
    if (v.kind != AttributeValue::Kind::String)
        throw CompileError(a.where, "expected a string in '" + a.name + "(...)'");
    return v.text;
}

int64_t IntegerValue(const Attribute& a)
{
    const AttributeValue& v = ValueOf(a);
    std::optional<int64_t> n = v.kind == AttributeValue::Kind::Number ? ParseInteger(v.text) : std::nullopt;
    if (!n)
        throw CompileError(a.where, "expected a number in '" + a.name + "(...)', found '" + v.text + "'");
    return v.negative ? -*n : *n;
}

GUID GuidValue(const Attribute& a)
{
    const AttributeValue& v = ValueOf(a);
    std::optional<GUID> g = ParseGuid(v.text);
    if (!g)
        throw CompileError(a.where,
            "expected a GUID of the form 12345678-1234-1234-1234-123456789ABC in uuid(), found '" + v.text
                + "'");
    return *g;
}

std::pair<WORD, WORD> VersionValue(const Attribute& a)
{
    const AttributeValue& v = ValueOf(a);
    std::string text = v.text;
    size_t dot = text.find('.');
    std::optional<int64_t> major = ParseInteger(text.substr(0, dot));
    std::optional<int64_t> minor
        = dot == std::string::npos ? std::optional<int64_t>(0) : ParseInteger(text.substr(dot + 1));
    if (v.kind != AttributeValue::Kind::Number || v.negative || !major || !minor || *major > 0xFFFF
        || *minor > 0xFFFF)
        throw CompileError(
            a.where, "expected a version of the form major.minor in version(), found '" + text + "'");
    return {static_cast<WORD>(*major), static_cast<WORD>(*minor)};
}

MEMBERID IdValue(const Attribute& a)
{
    int64_t n = IntegerValue(a);
    if (n < INT32_MIN || n > 0xFFFFFFFFll)
        throw CompileError(a.where, "id " + std::to_string(n) + " does not fit in 32 bits");
    return static_cast<MEMBERID>(static_cast<uint32_t>(n));
}

void CheckName(const std::string& name, const Location& where)
{
    if (name.size() > 255)
        throw CompileError(where, "the name '" + name.substr(0, 32) + "...' is longer than 255 characters");
}

// The helpstring and helpcontext attributes of a type, a member or a property, into its model.
template <typename Model> void ReadHelp(const AttributeList& attrs, Model& model)
{
    if (const Attribute* a = attrs.Find("helpstring"))
        model.helpString = StringValue(*a);
    if (const Attribute* a = attrs.Find("helpcontext"))
        model.helpContext = static_cast<DWORD>(IntegerValue(*a));
}

struct BaseTypeRule {
    const char* name;
    VARTYPE vt;
};

const BaseTypeRule kBaseTypes[] = {
    {"void", VT_VOID},
    {"HRESULT", VT_HRESULT},
    {"long", VT_I4},
    {"LONG", VT_I4},
    {"int", VT_INT},
    {"INT", VT_INT},
    {"short", VT_I2},
    {"SHORT", VT_I2},
    {"char", VT_I1},
    {"signed char", VT_I1},
    {"CHAR", VT_I1},
    {"signed long", VT_I4},
    {"signed short", VT_I2},
    {"signed int", VT_INT},
    {"unsigned char", VT_UI1},
    {"byte", VT_UI1},
    {"BYTE", VT_UI1},
    {"unsigned short", VT_UI2},
    {"USHORT", VT_UI2},
    {"WORD", VT_UI2},
    {"unsigned long", VT_UI4},
    {"ULONG", VT_UI4},
    {"DWORD", VT_UI4},
    {"unsigned int", VT_UINT},
    {"UINT", VT_UINT},
    {"float", VT_R4},
    {"double", VT_R8},
    {"BSTR", VT_BSTR},
    {"VARIANT", VT_VARIANT},
    {"VARIANT_BOOL", VT_BOOL},
    {"DATE", VT_DATE},
    {"SCODE", VT_ERROR},
    {"CURRENCY", VT_CY},
    {"LPSTR", VT_LPSTR},
    {"LPWSTR", VT_LPWSTR},
};

std::shared_ptr<const TypeDesc> Share(TypeDesc t)
{
    return std::make_shared<const TypeDesc>(std::move(t));
}

TypeDesc WrapPointers(TypeDesc t, int pointers)
{
    for (int i = 0; i < pointers; ++i) {
        TypeDesc p;
        p.vt = VT_PTR;
        p.element = Share(std::move(t));
        t = std::move(p);
    }
    return t;
}

// One library read for importlib().
struct ImportedLibrary {
    ImportModel model;
    ComRef<ITypeLib> lib;
};

struct ImportedType {
    int importIndex = -1;
    UINT index = 0;
    TYPEKIND kind = TKIND_INTERFACE;
    GUID guid = GUID_NULL;
    WORD flags = 0;
};

// What a derived interface needs of its base.
struct BaseInfo {
    TypeRef ref;
    int slots = 0;
    int depth = 0; // the number of interfaces above it
    bool dispatchable = false;
};

class Binder {
public:
    Binder(const SourceFile& source, const CompileOptions& options)
        : m_src(source)
        , m_options(options)
    {
    }

    LibraryModel Run()
    {
        if (!m_src.library)
            throw CompileError({m_src.path, 0}, "no library block: expected 'library Name { ... }'");
        const Library& lib = *m_src.library;
        CollectLocals(lib);
        BindLibraryAttributes(lib);
        for (const LibraryItem& item : lib.items)
            if (item.kind == LibraryItem::Kind::Import)
                Import(item);
        OrderTypes(lib);
        for (const Pending& p : m_order)
            m_model.types.push_back(p.itf ? BindInterface(*p.itf)
                    : p.enm               ? BindEnum(*p.enm)
                    : p.mod               ? BindModule(*p.mod)
                                          : BindCoClass(*p.cls));
        return std::move(m_model);
    }

private:
    struct Local {
        const Interface* itf = nullptr;
        const CoClass* cls = nullptr;
        const Enum* enm = nullptr;
        const Module* mod = nullptr;
        bool inLibrary = false;
        int index = -1;
        TYPEKIND Kind() const
        {
            return cls ? TKIND_COCLASS : enm ? TKIND_ENUM : mod ? TKIND_MODULE : TKIND_INTERFACE;
        }
    };
    struct Pending {
        const Interface* itf = nullptr;
        const CoClass* cls = nullptr;
        const Enum* enm = nullptr;
        const Module* mod = nullptr;
    };

    void CollectLocals(const Library& lib)
    {
        std::set<size_t> inLibrary;
        for (const LibraryItem& item : lib.items)
            if (item.kind == LibraryItem::Kind::Interface)
                inLibrary.insert(item.index);
        for (size_t i = 0; i < m_src.interfaces.size(); ++i) {
            const Interface& itf = m_src.interfaces[i];
            CheckName(itf.name, itf.where);
            Local local;
            local.itf = &itf;
            local.inLibrary = inLibrary.count(i) != 0;
            if (!m_locals.emplace(itf.name, local).second)
                throw CompileError(itf.where, "'" + itf.name + "' is defined twice");
        }
        for (const CoClass& cls : lib.coclasses) {
            CheckName(cls.name, cls.where);
            Local local;
            local.cls = &cls;
            local.inLibrary = true;
            if (!m_locals.emplace(cls.name, local).second)
                throw CompileError(cls.where, "'" + cls.name + "' is defined twice");
        }
        auto addLocal = [this](const std::string& name, const Location& where, Local local) {
            CheckName(name, where);
            local.inLibrary = true;
            if (!m_locals.emplace(name, local).second)
                throw CompileError(where, "'" + name + "' is defined twice");
        };
        for (const Enum& e : lib.enums) {
            Local local;
            local.enm = &e;
            addLocal(e.name, e.where, local);
        }
        for (const Module& m : lib.modules) {
            Local local;
            local.mod = &m;
            addLocal(m.name, m.where, local);
        }
        for (const LibraryItem& item : lib.items)
            if (item.kind == LibraryItem::Kind::ForwardDeclaration && !m_locals.count(item.name))
                throw CompileError(item.where, "'" + item.name + "' is declared but never defined");
    }

    void BindLibraryAttributes(const Library& lib)
    {
        AttributeCheck(lib.attrs, "library", lib.name,
            {{"uuid", 1}, {"version", 1}, {"lcid", 1}, {"helpstring", 1}, {"helpfile", 1}, {"helpcontext", 1},
                {"restricted", 0}, {"control", 0}, {"hidden", 0}});
        CheckName(lib.name, lib.where);
        m_model.name = lib.name;
        const Attribute* uuid = lib.attrs.Find("uuid");
        if (!uuid)
            throw CompileError(
                lib.where, "library '" + lib.name + "' has no uuid: expected [uuid(...)] before it");
        m_model.libid = GuidValue(*uuid);
        if (const Attribute* a = lib.attrs.Find("version"))
            std::tie(m_model.majorVersion, m_model.minorVersion) = VersionValue(*a);
        if (const Attribute* a = lib.attrs.Find("lcid")) {
            int64_t lcid = IntegerValue(*a);
            if (lcid < 0 || lcid > 0xFFFFFFFFll)
                throw CompileError(a->where, "expected a locale id in lcid()");
            m_model.lcid = static_cast<LCID>(lcid);
        }
        if (const Attribute* a = lib.attrs.Find("helpstring"))
            m_model.helpString = StringValue(*a);
        if (const Attribute* a = lib.attrs.Find("helpfile"))
            m_model.helpFile = StringValue(*a);
        if (const Attribute* a = lib.attrs.Find("helpcontext"))
            m_model.helpContext = static_cast<DWORD>(IntegerValue(*a));
        if (lib.attrs.Has("restricted"))
            m_model.flags |= LIBFLAG_FRESTRICTED;
        if (lib.attrs.Has("control"))
            m_model.flags |= LIBFLAG_FCONTROL;
        if (lib.attrs.Has("hidden"))
            m_model.flags |= LIBFLAG_FHIDDEN;
    }

    void Import(const LibraryItem& item)
    {
        std::string path = FindImport(item.name, m_src.path, m_options);
        if (path.empty())
            throw CompileError(item.where,
                "cannot find the imported library '" + item.name
                    + "': expected it in the source's folder, an -I folder or the registry");
        ImportedLibrary imported;
        std::u16string wide = WideFromAnsi(path);
        HRESULT hr
            = LoadTypeLibEx(reinterpret_cast<LPCOLESTR>(wide.c_str()), REGKIND_NONE, imported.lib.put());
        if (FAILED(hr))
            throw CompileError(
                item.where, "cannot read the imported library '" + path + "' (" + HexHr(hr) + ")");
        TLIBATTR* attr = nullptr;
        if (FAILED(imported.lib->GetLibAttr(&attr)))
            throw CompileError(item.where, "cannot read the attributes of '" + path + "'");
        imported.model.fileName = item.name;
        imported.model.libid = attr->guid;
        imported.model.majorVersion = attr->wMajorVerNum;
        imported.model.minorVersion = attr->wMinorVerNum;
        imported.model.lcid = attr->lcid;
        imported.lib->ReleaseTLibAttr(attr);
        BSTR name = nullptr;
        if (SUCCEEDED(imported.lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr))) {
            imported.model.libraryName = AnsiFromWide(name);
            SysFreeString(name);
        }
        int importIndex = static_cast<int>(m_imports.size());
        UINT count = imported.lib->GetTypeInfoCount();
        for (UINT i = 0; i < count; ++i) {
            ComRef<ITypeInfo> info;
            BSTR typeName = nullptr;
            if (FAILED(imported.lib->GetTypeInfo(i, info.put()))
                || FAILED(imported.lib->GetDocumentation(
                    static_cast<INT>(i), &typeName, nullptr, nullptr, nullptr)))
                throw CompileError(
                    item.where, "cannot read type " + std::to_string(i) + " of '" + path + "'");
            std::string key = AnsiFromWide(typeName);
            SysFreeString(typeName);
            TYPEATTR* ta = nullptr;
            if (FAILED(info->GetTypeAttr(&ta)))
                throw CompileError(
                    item.where, "cannot read the attributes of '" + key + "' in '" + path + "'");
            ImportedType t {importIndex, i, ta->typekind, ta->guid, ta->wTypeFlags};
            info->ReleaseTypeAttr(ta);
            m_importedTypes.emplace(key, t); // the first import that names a type wins
        }
        m_model.imports.push_back(imported.model);
        m_imports.push_back(std::move(imported));
    }

    // The library's type order: as written, each interface after its local base, then the
    // interfaces defined outside the library that the library uses.
    void OrderTypes(const Library& lib)
    {
        for (const LibraryItem& item : lib.items) {
            switch (item.kind) {
            case LibraryItem::Kind::Import:
                break;
            case LibraryItem::Kind::Interface:
            case LibraryItem::Kind::Enum:
            case LibraryItem::Kind::Module:
                Schedule(item.name, item.where);
                break;
            case LibraryItem::Kind::ForwardDeclaration:
                if (!m_locals.at(item.name).inLibrary)
                    Schedule(item.name, item.where);
                break;
            case LibraryItem::Kind::CoClass: {
                const CoClass& cls = lib.coclasses[item.index];
                for (const CoClassMember& m : cls.members)
                    if (auto it = m_locals.find(m.name); it != m_locals.end() && it->second.itf)
                        Schedule(m.name, m.where);
                Schedule(item.name, item.where);
                break;
            }
            }
        }
        // Types used by parameters must be in the library too.
        for (size_t i = 0; i < m_order.size(); ++i) {
            if (!m_order[i].itf)
                continue;
            for (const Method& m : m_order[i].itf->methods) {
                for (const Param& p : m.params)
                    ScheduleIfLocal(p.type);
                ScheduleIfLocal(m.result);
            }
        }
    }

    void ScheduleIfLocal(const TypeName& t)
    {
        auto it = m_locals.find(t.base);
        if (it != m_locals.end())
            Schedule(t.base, t.where);
    }

    void Schedule(const std::string& name, const Location& where)
    {
        Local& local = m_locals.at(name);
        if (local.index >= 0)
            return;
        if (local.index == -2)
            throw CompileError(where, "'" + name + "' derives from itself");
        if (local.itf && !local.itf->base.empty()) {
            local.index = -2;
            if (auto it = m_locals.find(local.itf->base); it != m_locals.end())
                Schedule(local.itf->base, local.itf->where);
        }
        local.index = static_cast<int>(m_order.size());
        m_order.push_back({local.itf, local.cls, local.enm, local.mod});
    }

    TypeRef RefTo(const std::string& name, const Location& where)
    {
        if (auto it = m_locals.find(name); it != m_locals.end()) {
            TypeRef ref;
            ref.localIndex = it->second.index;
            ref.name = name;
            ref.kind = it->second.Kind();
            return ref;
        }
        if (auto it = m_importedTypes.find(name); it != m_importedTypes.end()) {
            TypeRef ref;
            ref.importIndex = it->second.importIndex;
            ref.guid = it->second.guid;
            ref.kind = it->second.kind;
            ref.name = name;
            return ref;
        }
        throw CompileError(where, "unknown type '" + name + "'");
    }

    TypeDesc ResolveType(const TypeName& t)
    {
        for (const BaseTypeRule& rule : kBaseTypes) {
            if (t.base == rule.name) {
                TypeDesc d;
                d.vt = rule.vt;
                return WrapPointers(d, t.pointers);
            }
        }
        if (t.base == "IDispatch" || t.base == "IUnknown") {
            if (t.pointers == 0)
                throw CompileError(t.where, "'" + t.base + "' is used by value: expected a pointer");
            TypeDesc d;
            d.vt = t.base == "IDispatch" ? VT_DISPATCH : VT_UNKNOWN;
            return WrapPointers(d, t.pointers - 1);
        }
        TypeRef ref = RefTo(t.base, t.where);
        if (ref.kind == TKIND_MODULE)
            throw CompileError(t.where, "'" + t.base + "' is a module: expected a type");
        // An enumeration is a number; every other named type is an interface, used by pointer.
        if (t.pointers == 0 && ref.kind != TKIND_ENUM)
            throw CompileError(t.where, "'" + t.base + "' is used by value: expected a pointer");
        TypeDesc d;
        d.vt = VT_USERDEFINED;
        d.ref = ref;
        return WrapPointers(d, t.pointers);
    }

    BaseInfo InfoOf(const std::string& name, const Location& where)
    {
        if (auto it = m_locals.find(name); it != m_locals.end()) {
            const Local& local = it->second;
            if (!local.itf || local.itf->isDispinterface)
                throw CompileError(
                    where, "'" + name + "' is not an interface: expected an interface as the base");
            BaseInfo info;
            info.ref = RefTo(name, where);
            info.dispatchable = GuidOf(*local.itf) == IID_IDispatch;
            info.slots = static_cast<int>(local.itf->methods.size());
            if (!local.itf->base.empty()) {
                BaseInfo base = InfoOf(local.itf->base, local.itf->where);
                info.slots += base.slots;
                info.depth = base.depth + 1;
                info.dispatchable |= base.dispatchable;
            }
            return info;
        }
        auto it = m_importedTypes.find(name);
        if (it == m_importedTypes.end())
            throw CompileError(where, "unknown base interface '" + name + "'");
        return ImportedInfo(name, it->second, where);
    }

    BaseInfo ImportedInfo(const std::string& name, const ImportedType& t, const Location& where)
    {
        auto fail = [&](HRESULT hr) -> CompileError {
            return CompileError(
                where, "cannot read the imported interface '" + name + "' (" + HexHr(hr) + ")");
        };
        if (t.kind != TKIND_INTERFACE && !(t.kind == TKIND_DISPATCH && (t.flags & TYPEFLAG_FDUAL)))
            throw CompileError(
                where, "'" + name + "' is not an interface: expected an interface as the base");
        ComRef<ITypeInfo> info;
        HRESULT hr = m_imports[t.importIndex].lib->GetTypeInfo(t.index, info.put());
        if (FAILED(hr))
            throw fail(hr);
        if (t.kind == TKIND_DISPATCH) {
            HREFTYPE href = 0;
            ComRef<ITypeInfo> vtableView;
            if (FAILED(hr = info->GetRefTypeOfImplType(static_cast<UINT>(-1), &href))
                || FAILED(hr = info->GetRefTypeInfo(href, vtableView.put())))
                throw fail(hr);
            info = vtableView;
        }
        BaseInfo result;
        result.ref = RefTo(name, where);
        TYPEATTR* ta = nullptr;
        if (FAILED(hr = info->GetTypeAttr(&ta)))
            throw fail(hr);
        result.slots = ta->cbSizeVft / static_cast<int>(sizeof(void*));
        bool more = ta->cImplTypes > 0;
        result.dispatchable = ta->guid == IID_IDispatch;
        info->ReleaseTypeAttr(ta);
        for (int guard = 0; more; ++guard) {
            if (guard > 64)
                throw CompileError(where, "the bases of '" + name + "' form a loop");
            HREFTYPE href = 0;
            ComRef<ITypeInfo> base;
            if (FAILED(hr = info->GetRefTypeOfImplType(0, &href))
                || FAILED(hr = info->GetRefTypeInfo(href, base.put())))
                throw fail(hr);
            if (FAILED(hr = base->GetTypeAttr(&ta)))
                throw fail(hr);
            ++result.depth;
            result.dispatchable |= ta->guid == IID_IDispatch;
            more = ta->cImplTypes > 0;
            base->ReleaseTypeAttr(ta);
            info = base;
        }
        return result;
    }

    static GUID GuidOf(const Interface& itf)
    {
        const Attribute* uuid = itf.attrs.Find("uuid");
        return uuid ? GuidValue(*uuid) : GUID_NULL;
    }

    TypeInfoModel BindInterface(const Interface& itf)
    {
        if (itf.isDispinterface)
            return BindDispinterface(itf);
        AttributeCheck(itf.attrs, "interface", itf.name,
            {{"uuid", 1}, {"object", 0}, {"odl", 0}, {"dual", 0}, {"oleautomation", 0}, {"helpstring", 1},
                {"helpcontext", 1}, {"hidden", 0}, {"nonextensible", 0}, {"restricted", 0}, {"version", 1},
                {"local", 0}, {"pointer_default", 1}});
        TypeInfoModel t = Common(itf.attrs, itf.name);
        if (!t.hasGuid)
            throw CompileError(
                itf.where, "interface '" + itf.name + "' has no uuid: expected [uuid(...)] before it");
        bool dual = itf.attrs.Has("dual");
        bool automation = dual || itf.attrs.Has("oleautomation");
        int baseSlots = 0, depth = 0;
        bool dispatchable = t.guid == IID_IDispatch;
        if (!itf.base.empty()) {
            BaseInfo base = InfoOf(itf.base, itf.where);
            baseSlots = base.slots;
            depth = base.depth + 1;
            dispatchable |= base.dispatchable;
            t.implTypes.push_back({base.ref, 0});
        }
        if (dual && !dispatchable)
            throw CompileError(itf.where, "dual interface '" + itf.name + "' does not derive from IDispatch");
        t.kind = dual ? TKIND_DISPATCH : TKIND_INTERFACE;
        if (dual)
            t.flags |= TYPEFLAG_FDUAL;
        if (automation)
            t.flags |= TYPEFLAG_FOLEAUTOMATION;
        if (dispatchable && !itf.base.empty())
            t.flags |= TYPEFLAG_FDISPATCHABLE;
        if (itf.attrs.Has("nonextensible"))
            t.flags |= TYPEFLAG_FNONEXTENSIBLE;
        for (size_t i = 0; i < itf.methods.size(); ++i) {
            const Method& m = itf.methods[i];
            FunctionModel f = BindMethod(itf, m, FUNC_PUREVIRTUAL, automation);
            f.vtableSlot = baseSlots + static_cast<int>(i);
            if (!m.attrs.Has("id"))
                f.memid = static_cast<MEMBERID>(
                    0x60000000u | (static_cast<uint32_t>(depth) << 16) | static_cast<uint32_t>(i));
            t.functions.push_back(std::move(f));
        }
        CheckDistinctMembers(itf, t);
        t.vtableSlots = baseSlots + static_cast<int>(itf.methods.size());
        return t;
    }

    TypeInfoModel BindDispinterface(const Interface& itf)
    {
        AttributeCheck(itf.attrs, "dispinterface", itf.name,
            {{"uuid", 1}, {"helpstring", 1}, {"helpcontext", 1}, {"hidden", 0}, {"nonextensible", 0},
                {"restricted", 0}, {"version", 1}});
        TypeInfoModel t = Common(itf.attrs, itf.name);
        if (!t.hasGuid)
            throw CompileError(
                itf.where, "dispinterface '" + itf.name + "' has no uuid: expected [uuid(...)] before it");
        t.kind = TKIND_DISPATCH;
        t.flags |= TYPEFLAG_FDISPATCHABLE;
        if (itf.attrs.Has("nonextensible"))
            t.flags |= TYPEFLAG_FNONEXTENSIBLE;
        if (!m_locals.count("IDispatch") && !m_importedTypes.count("IDispatch"))
            throw CompileError(itf.where,
                "dispinterface '" + itf.name
                    + "' needs IDispatch: expected importlib(\"stdole2.tlb\") in the library");
        t.implTypes.push_back({RefTo("IDispatch", itf.where), 0});
        for (const Property& p : itf.properties) {
            AttributeCheck(p.attrs, "property", p.name,
                {{"id", 1}, {"readonly", 0}, {"helpstring", 1}, {"helpcontext", 1}, {"hidden", 0},
                    {"restricted", 0}, {"bindable", 0}, {"nonbrowsable", 0}});
            CheckName(p.name, p.where);
            const Attribute* id = p.attrs.Find("id");
            if (!id)
                throw CompileError(p.where,
                    "property '" + p.name + "' of dispinterface '" + itf.name
                        + "' has no id: expected [id(n)]");
            VariableModel v;
            v.name = p.name;
            v.memid = IdValue(*id);
            v.type = ResolveType(p.type);
            if (v.type.vt == VT_VOID)
                throw CompileError(p.where, "property '" + p.name + "' is void: expected a type");
            v.kind = VAR_DISPATCH;
            if (p.attrs.Has("readonly"))
                v.flags |= VARFLAG_FREADONLY;
            if (p.attrs.Has("hidden"))
                v.flags |= VARFLAG_FHIDDEN;
            if (p.attrs.Has("restricted"))
                v.flags |= VARFLAG_FRESTRICTED;
            if (p.attrs.Has("bindable"))
                v.flags |= VARFLAG_FBINDABLE;
            if (p.attrs.Has("nonbrowsable"))
                v.flags |= VARFLAG_FNONBROWSABLE;
            ReadHelp(p.attrs, v);
            t.variables.push_back(std::move(v));
        }
        for (const Method& m : itf.methods) {
            if (!m.attrs.Has("id"))
                throw CompileError(m.where,
                    "method '" + m.name + "' of dispinterface '" + itf.name
                        + "' has no id: expected [id(n)]");
            t.functions.push_back(BindMethod(itf, m, FUNC_DISPATCH, false));
        }
        CheckDistinctMembers(itf, t);
        t.vtableSlots = 7;
        return t;
    }

    // Attributes every type shares.
    TypeInfoModel Common(const AttributeList& attrs, const std::string& name)
    {
        TypeInfoModel t;
        t.name = name;
        t.source = m_src.path;
        if (const Attribute* a = attrs.Find("uuid")) {
            t.guid = GuidValue(*a);
            t.hasGuid = true;
        }
        if (const Attribute* a = attrs.Find("version"))
            std::tie(t.majorVersion, t.minorVersion) = VersionValue(*a);
        ReadHelp(attrs, t);
        if (attrs.Has("hidden"))
            t.flags |= TYPEFLAG_FHIDDEN;
        if (attrs.Has("restricted"))
            t.flags |= TYPEFLAG_FRESTRICTED;
        return t;
    }

    FunctionModel BindMethod(const Interface& itf, const Method& m, FUNCKIND kind, bool automation)
    {
        static const struct {
            const char* name;
            WORD flag;
        } kFuncFlags[] = {
            {"restricted", FUNCFLAG_FRESTRICTED},
            {"source", FUNCFLAG_FSOURCE},
            {"bindable", FUNCFLAG_FBINDABLE},
            {"requestedit", FUNCFLAG_FREQUESTEDIT},
            {"displaybind", FUNCFLAG_FDISPLAYBIND},
            {"defaultbind", FUNCFLAG_FDEFAULTBIND},
            {"hidden", FUNCFLAG_FHIDDEN},
            {"defaultcollelem", FUNCFLAG_FDEFAULTCOLLELEM},
            {"uidefault", FUNCFLAG_FUIDEFAULT},
            {"nonbrowsable", FUNCFLAG_FNONBROWSABLE},
            {"immediatebind", FUNCFLAG_FIMMEDIATEBIND},
        };
        AttributeCheck(m.attrs, "method", m.name,
            {{"id", 1}, {"propget", 0}, {"propput", 0}, {"propputref", 0}, {"helpstring", 1},
                {"helpcontext", 1}, {"restricted", 0}, {"source", 0}, {"bindable", 0}, {"requestedit", 0},
                {"displaybind", 0}, {"defaultbind", 0}, {"hidden", 0}, {"defaultcollelem", 0},
                {"uidefault", 0}, {"nonbrowsable", 0}, {"immediatebind", 0}});
        CheckName(m.name, m.where);
        FunctionModel f;
        f.name = m.name;
        f.funcKind = kind;
        f.callConv = CC_STDCALL;
        if (const Attribute* a = m.attrs.Find("id"))
            f.memid = IdValue(*a);
        int propKinds = 0;
        if (m.attrs.Has("propget")) {
            f.invKind = INVOKE_PROPERTYGET;
            ++propKinds;
        }
        if (m.attrs.Has("propput")) {
            f.invKind = INVOKE_PROPERTYPUT;
            ++propKinds;
        }
        if (m.attrs.Has("propputref")) {
            f.invKind = INVOKE_PROPERTYPUTREF;
            ++propKinds;
        }
        if (propKinds > 1)
            throw CompileError(
                m.where, "method '" + m.name + "' has more than one of propget, propput and propputref");
        for (const auto& ff : kFuncFlags)
            if (m.attrs.Has(ff.name))
                f.flags |= ff.flag;
        ReadHelp(m.attrs, f);
        f.result = ResolveType(m.result);
        if (automation && f.result.vt != VT_HRESULT)
            throw CompileError(m.where,
                "method '" + m.name + "' of '" + itf.name + "' returns '" + m.result.base
                    + "': a dual or oleautomation interface's methods return HRESULT");
        bool seenOptional = false;
        std::set<std::string> names;
        for (size_t i = 0; i < m.params.size(); ++i) {
            ParamModel p = BindParam(m, m.params[i], i + 1 == m.params.size());
            if (!names.insert(p.name).second)
                throw CompileError(
                    m.params[i].where, "parameter '" + p.name + "' appears twice in '" + m.name + "'");
            bool optional = p.flags & PARAMFLAG_FOPT;
            bool trailingKind = p.flags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID);
            if (seenOptional && !optional && !trailingKind)
                throw CompileError(m.params[i].where,
                    "parameter '" + p.name + "' of '" + m.name
                        + "' follows an [optional] one: expected it to be [optional] too");
            seenOptional |= optional;
            if (optional)
                ++f.optionalCount;
            f.params.push_back(std::move(p));
        }
        CheckPropertyShape(m, f);
        return f;
    }

    ParamModel BindParam(const Method& m, const Param& src, bool last)
    {
        AttributeCheck(src.attrs, "parameter", src.name,
            {{"in", 0}, {"out", 0}, {"retval", 0}, {"optional", 0}, {"lcid", 0}});
        CheckName(src.name, src.where);
        ParamModel p;
        p.name = src.name;
        p.type = ResolveType(src.type);
        if (p.type.vt == VT_VOID)
            throw CompileError(src.where, "parameter '" + src.name + "' is void: expected a type");
        if (src.attrs.Has("in"))
            p.flags |= PARAMFLAG_FIN;
        if (src.attrs.Has("out"))
            p.flags |= PARAMFLAG_FOUT;
        if (!(p.flags & (PARAMFLAG_FIN | PARAMFLAG_FOUT)))
            p.flags |= PARAMFLAG_FIN;
        if (src.attrs.Has("optional"))
            p.flags |= PARAMFLAG_FOPT;
        if (src.attrs.Has("lcid"))
            p.flags |= PARAMFLAG_FLCID;
        if (src.attrs.Has("retval")) {
            p.flags |= PARAMFLAG_FRETVAL;
            if (!last)
                throw CompileError(src.where,
                    "[retval] parameter '" + src.name + "' of '" + m.name
                        + "' is not the last: expected it at the end");
            if (!(p.flags & PARAMFLAG_FOUT) || p.type.vt != VT_PTR)
                throw CompileError(src.where,
                    "[retval] parameter '" + src.name
                        + "' is not an [out] pointer: expected [out, retval] T*");
        }
        if ((p.flags & PARAMFLAG_FOUT) && p.type.vt != VT_PTR)
            throw CompileError(src.where,
                "[out] parameter '" + src.name + "' of '" + m.name + "' is not a pointer: expected T*");
        return p;
    }

    static void CheckPropertyShape(const Method& m, const FunctionModel& f)
    {
        if (f.invKind == INVOKE_FUNC)
            return;
        if (f.params.empty())
            throw CompileError(m.where,
                "property '" + m.name + "' has no parameter: expected "
                    + (f.invKind == INVOKE_PROPERTYGET ? "[out, retval] T*" : "the [in] value"));
        USHORT last = f.params.back().flags;
        if (f.invKind == INVOKE_PROPERTYGET && !(last & PARAMFLAG_FOUT))
            throw CompileError(
                m.where, "[propget] '" + m.name + "' ends with an [in] parameter: expected [out, retval] T*");
        if (f.invKind != INVOKE_PROPERTYGET && (last & PARAMFLAG_FOUT))
            throw CompileError(
                m.where, "[propput] '" + m.name + "' ends with an [out] parameter: expected the [in] value");
    }

    static void CheckDistinctMembers(const Interface& itf, const TypeInfoModel& t)
    {
        std::set<std::pair<MEMBERID, int>> ids;
        for (size_t i = 0; i < t.functions.size(); ++i) {
            const FunctionModel& f = t.functions[i];
            if (!ids.insert({f.memid, f.invKind}).second) {
                char id[16];
                snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(f.memid));
                throw CompileError(itf.methods[i].where,
                    "id " + std::string(id) + " of '" + f.name + "' is used twice in '" + itf.name + "'");
            }
        }
        for (size_t i = 0; i < t.variables.size(); ++i)
            if (!ids.insert({t.variables[i].memid, 0}).second)
                throw CompileError(itf.properties[i].where,
                    "id of property '" + t.variables[i].name + "' is used twice in '" + itf.name + "'");
    }

    // An enumeration's members are constants of type INT, numbered from 0 or from the last value.
    TypeInfoModel BindEnum(const Enum& e)
    {
        AttributeCheck(e.attrs, "enumeration", e.name,
            {{"uuid", 1}, {"helpstring", 1}, {"helpcontext", 1}, {"hidden", 0}, {"version", 1}, {"public", 0},
                {"v1_enum", 0}, {"restricted", 0}});
        TypeInfoModel t = Common(e.attrs, e.name);
        t.kind = TKIND_ENUM;
        if (e.attrs.Has("restricted"))
            t.flags |= TYPEFLAG_FRESTRICTED;
        int64_t next = 0;
        std::set<std::string> names;
        for (size_t i = 0; i < e.members.size(); ++i) {
            const EnumMember& m = e.members[i];
            AttributeCheck(m.attrs, "enumeration member", m.name, {{"helpstring", 1}, {"helpcontext", 1}});
            CheckName(m.name, m.where);
            if (!names.insert(m.name).second)
                throw CompileError(
                    m.where, "'" + m.name + "' is listed twice in enumeration '" + e.name + "'");
            if (m.value)
                next = NumberOf(*m.value, m.name);
            if (next < INT32_MIN || next > INT32_MAX)
                throw CompileError(m.where, "the value of '" + m.name + "' does not fit in 32 bits");
            VariableModel v;
            v.name = m.name;
            v.memid = static_cast<MEMBERID>(0x40000000 + i);
            v.kind = VAR_CONST;
            v.type.vt = VT_INT;
            v.value.vt = VT_I4;
            v.value.number = next++;
            ReadHelp(m.attrs, v);
            t.variables.push_back(std::move(v));
        }
        return t;
    }

    // A module's constants: numbers of the integer types, or text of LPSTR, LPWSTR or BSTR.
    TypeInfoModel BindModule(const Module& mod)
    {
        AttributeCheck(mod.attrs, "module", mod.name,
            {{"uuid", 1}, {"dllname", 1}, {"helpstring", 1}, {"helpcontext", 1}, {"hidden", 0},
                {"version", 1}});
        TypeInfoModel t = Common(mod.attrs, mod.name);
        t.kind = TKIND_MODULE;
        if (const Attribute* dll = mod.attrs.Find("dllname"))
            t.dllName = StringValue(*dll);
        std::set<std::string> names;
        for (size_t i = 0; i < mod.constants.size(); ++i) {
            const ModuleConstant& c = mod.constants[i];
            AttributeCheck(c.attrs, "constant", c.name, {{"helpstring", 1}, {"helpcontext", 1}});
            CheckName(c.name, c.where);
            if (!names.insert(c.name).second)
                throw CompileError(c.where, "'" + c.name + "' is defined twice in module '" + mod.name + "'");
            VariableModel v;
            v.name = c.name;
            v.memid = static_cast<MEMBERID>(0x40000000 + i);
            v.kind = VAR_CONST;
            v.type = ResolveType(c.type);
            bool text = v.type.vt == VT_BSTR || v.type.vt == VT_LPSTR || v.type.vt == VT_LPWSTR;
            if (c.value.isString != text)
                throw CompileError(c.value.where,
                    "the value of '" + c.name + "' is " + (text ? "not text" : "text") + ": expected "
                        + (text ? "a string" : "a number"));
            switch (v.type.vt) {
            case VT_I1:
            case VT_UI1:
            case VT_I2:
            case VT_UI2:
            case VT_I4:
            case VT_UI4:
            case VT_INT:
            case VT_UINT:
            case VT_BOOL:
            case VT_ERROR:
            case VT_HRESULT:
            case VT_BSTR:
            case VT_LPSTR:
            case VT_LPWSTR:
                break;
            default:
                throw CompileError(
                    c.where, "constant '" + c.name + "' has a type a module constant cannot have");
            }
            v.value.vt = text         ? static_cast<VARTYPE>(VT_BSTR)
                : v.type.vt == VT_INT ? static_cast<VARTYPE>(VT_I4)
                                      : v.type.vt;
            if (text) {
                v.value.text = c.value.text;
            } else {
                v.value.number = NumberOf(c.value, c.name);
                if (v.value.number < INT32_MIN || v.value.number > 0xFFFFFFFFll)
                    throw CompileError(c.where, "the value of '" + c.name + "' does not fit in 32 bits");
            }
            if (const Attribute* h = c.attrs.Find("helpstring"))
                v.helpString = StringValue(*h);
            t.variables.push_back(std::move(v));
        }
        return t;
    }

    static int64_t NumberOf(const ConstantValue& v, const std::string& of)
    {
        std::optional<int64_t> n = ParseInteger(v.text);
        if (!n)
            throw CompileError(
                v.where, "expected a number as the value of '" + of + "', found '" + v.text + "'");
        return v.negative ? -*n : *n;
    }

    TypeInfoModel BindCoClass(const CoClass& cls)
    {
        AttributeCheck(cls.attrs, "coclass", cls.name,
            {{"uuid", 1}, {"helpstring", 1}, {"helpcontext", 1}, {"hidden", 0}, {"noncreatable", 0},
                {"appobject", 0}, {"control", 0}, {"licensed", 0}, {"aggregatable", 0}, {"restricted", 0},
                {"version", 1}});
        TypeInfoModel t = Common(cls.attrs, cls.name);
        if (!t.hasGuid)
            throw CompileError(
                cls.where, "coclass '" + cls.name + "' has no uuid: expected [uuid(...)] before it");
        t.kind = TKIND_COCLASS;
        if (!cls.attrs.Has("noncreatable"))
            t.flags |= TYPEFLAG_FCANCREATE;
        if (cls.attrs.Has("appobject"))
            t.flags |= TYPEFLAG_FAPPOBJECT;
        if (cls.attrs.Has("control"))
            t.flags |= TYPEFLAG_FCONTROL;
        if (cls.attrs.Has("licensed"))
            t.flags |= TYPEFLAG_FLICENSED;
        if (cls.attrs.Has("aggregatable"))
            t.flags |= TYPEFLAG_FAGGREGATABLE;
        std::set<std::string> seen;
        for (const CoClassMember& m : cls.members) {
            AttributeCheck(m.attrs, "coclass member", m.name,
                {{"default", 0}, {"source", 0}, {"restricted", 0}, {"defaultvtable", 0}});
            if (!seen.insert(m.name).second)
                throw CompileError(m.where, "'" + m.name + "' is listed twice in coclass '" + cls.name + "'");
            ImplTypeModel impl;
            impl.ref = RefTo(m.name, m.where);
            if (impl.ref.kind == TKIND_COCLASS)
                throw CompileError(m.where, "'" + m.name + "' is a coclass: expected an interface");
            if (m.attrs.Has("default"))
                impl.flags |= IMPLTYPEFLAG_FDEFAULT;
            if (m.attrs.Has("source"))
                impl.flags |= IMPLTYPEFLAG_FSOURCE;
            if (m.attrs.Has("restricted"))
                impl.flags |= IMPLTYPEFLAG_FRESTRICTED;
            if (m.attrs.Has("defaultvtable"))
                impl.flags |= IMPLTYPEFLAG_FDEFAULTVTABLE;
            t.implTypes.push_back(impl);
        }
        MarkImplicitDefault(t.implTypes, false);
        MarkImplicitDefault(t.implTypes, true);
        return t;
    }

    // Without a [default] among its incoming (or its [source]) members, a coclass's first
    // unrestricted one of them is the default, as consumers looking for FDEFAULT expect.
    static void MarkImplicitDefault(std::vector<ImplTypeModel>& impls, bool source)
    {
        auto onSide
            = [source](const ImplTypeModel& m) { return ((m.flags & IMPLTYPEFLAG_FSOURCE) != 0) == source; };
        for (const ImplTypeModel& m : impls)
            if (onSide(m) && (m.flags & IMPLTYPEFLAG_FDEFAULT))
                return;
        for (ImplTypeModel& m : impls) {
            if (onSide(m) && !(m.flags & IMPLTYPEFLAG_FRESTRICTED)) {
                m.flags |= IMPLTYPEFLAG_FDEFAULT;
                return;
            }
        }
    }

    const SourceFile& m_src;
    const CompileOptions& m_options;
    LibraryModel m_model;
    std::map<std::string, Local> m_locals;
    std::vector<Pending> m_order;
    std::vector<ImportedLibrary> m_imports;
    std::map<std::string, ImportedType> m_importedTypes;
};

} // namespace

LibraryModel Compile(const std::string& path, std::string_view text, const CompileOptions& options)
{
    SourceFile source = Parse(path, text);
    return Binder(source, options).Run();
}

std::string FindImport(
    const std::string& fileName, const std::string& sourcePath, const CompileOptions& options)
{
    namespace fs = std::filesystem;
    std::vector<std::string> dirs;
    fs::path sourceDir = fs::path(sourcePath).parent_path();
    dirs.push_back(sourceDir.empty() ? "." : sourceDir.string());
    dirs.insert(dirs.end(), options.includeDirs.begin(), options.includeDirs.end());
    for (const std::string& dir : dirs)
        if (std::string found = FindFileInFolder(dir, fileName); !found.empty())
            return found;
    return FindRegisteredTypeLibFile(fileName);
}

} // namespace kodrin::midl
