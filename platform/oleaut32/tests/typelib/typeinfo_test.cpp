// ITypeLib and ITypeInfo2 over a compiled library: what a dispatch implementation reads.
#include "counter.h"
#include "kodrin_test.h"
#include "typelib.h"
#include "typelib_testing.h"

#include <string>
#include <vector>

namespace kodrin::test {
namespace {

constexpr WORD kPtr = sizeof(void*);
constexpr WORD kDualFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;

class CounterLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        m_lib = LoadLibraryFile(KODRIN_COUNTER_TLB);
        ASSERT_TRUE(m_lib);
    }
    // The imported stdole2, alive so that IDispatch and IUnknown resolve without the registry.
    void LoadStdOle() { m_stdole = LoadLibraryFile(KODRIN_STDOLE2_TLB); }

    ComRef<ITypeInfo> Type(const char* name) { return TypeNamed(m_lib.get(), name); }

    static FUNCDESC Func(ITypeInfo* info, UINT index, HRESULT expected = S_OK)
    {
        FUNCDESC* fd = nullptr;
        FUNCDESC copy {};
        EXPECT_EQ(info->GetFuncDesc(index, &fd), expected) << index;
        if (fd) {
            copy = *fd;
            copy.lprgelemdescParam = nullptr;
            info->ReleaseFuncDesc(fd);
        }
        return copy;
    }

    ScopedRegistryDir m_registry; // stdole2 is registered nowhere
    ComRef<ITypeLib> m_lib;
    ComRef<ITypeLib> m_stdole;
};

TEST_F(CounterLibrary, ListsEachTypeWithItsAttributes)
{
    struct Case {
        const char* name;
        TYPEKIND kind;
        WORD flags;
        WORD funcs, vars, impls, vtableBytes;
    };
    const Case cases[] = {
        {"ICounter", TKIND_DISPATCH, kDualFlags, 7 + 9, 0, 1, 7 * kPtr},
        {"IResettableCounter", TKIND_DISPATCH, kDualFlags, 7 + 9 + 1, 0, 1, 7 * kPtr},
        {"DCounterEvents", TKIND_DISPATCH, TYPEFLAG_FDISPATCHABLE, 1, 1, 1, 7 * kPtr},
        {"Counter", TKIND_COCLASS, TYPEFLAG_FCANCREATE, 0, 0, 2, 0},
    };
    ASSERT_EQ(m_lib->GetTypeInfoCount(), std::size(cases));
    for (UINT i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ComRef<ITypeInfo> info;
        ASSERT_EQ(m_lib->GetTypeInfo(i, info.put()), S_OK);
        EXPECT_EQ(NameOf(info.get()), c.name);
        TYPEKIND listed = TKIND_MAX;
        EXPECT_EQ(m_lib->GetTypeInfoType(i, &listed), S_OK);
        EXPECT_EQ(listed, c.kind) << c.name;
        TYPEATTR a = AttrOf(info.get());
        EXPECT_EQ(a.typekind, c.kind) << c.name;
        EXPECT_EQ(a.wTypeFlags, c.flags) << c.name;
        EXPECT_EQ(a.cFuncs, c.funcs) << c.name;
        EXPECT_EQ(a.cVars, c.vars) << c.name;
        EXPECT_EQ(a.cImplTypes, c.impls) << c.name;
        EXPECT_EQ(a.cbSizeVft, c.vtableBytes) << c.name;
        EXPECT_EQ(a.lcid, 0u);
        EXPECT_EQ(a.memidConstructor, MEMBERID_NIL);
    }
    ComRef<ITypeInfo> none;
    EXPECT_EQ(m_lib->GetTypeInfo(4, none.put()), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(CounterLibrary, DualInterfaceHasAVtableViewWithItsOwnSlots)
{
    LoadStdOle();
    struct Case {
        const char* name;
        IID iid;
        WORD funcs;
        WORD slots;
        const char* base;
    };
    const Case cases[] = {{"ICounter", IID_ICounter, 9, 16, "IDispatch"},
        {"IResettableCounter", IID_IResettableCounter, 1, 17, "ICounter"}};
    for (const Case& c : cases) {
        ComRef<ITypeInfo> view = VtableView(Type(c.name).get());
        TYPEATTR a = AttrOf(view.get());
        EXPECT_EQ(a.typekind, TKIND_INTERFACE) << c.name;
        EXPECT_EQ(a.cFuncs, c.funcs) << c.name;
        EXPECT_EQ(a.cbSizeVft, c.slots * kPtr) << c.name;
        EXPECT_EQ(a.guid, c.iid) << c.name;
        for (UINT i = 0; i < c.funcs; ++i) {
            FUNCDESC f = Func(view.get(), i);
            EXPECT_EQ(f.oVft, (c.slots - c.funcs + i) * kPtr) << c.name << " " << i;
            EXPECT_EQ(f.funckind, FUNC_PUREVIRTUAL);
            EXPECT_EQ(f.callconv, CC_STDCALL);
            EXPECT_EQ(f.elemdescFunc.tdesc.vt, VT_HRESULT);
        }
        HREFTYPE href = 0;
        ComRef<ITypeInfo> base;
        ASSERT_EQ(view->GetRefTypeOfImplType(0, &href), S_OK);
        ASSERT_EQ(view->GetRefTypeInfo(href, base.put()), S_OK);
        EXPECT_EQ(NameOf(base.get()), c.base);
        EXPECT_EQ(view->GetRefTypeOfImplType(static_cast<UINT>(-1), &href), TYPE_E_ELEMENTNOTFOUND);
    }
}

TEST_F(CounterLibrary, DispatchViewDerivesFromIDispatchAndTakesRetvalAsResult)
{
    LoadStdOle();
    ComRef<ITypeInfo> derived = Type("IResettableCounter");
    HREFTYPE href = 0;
    ComRef<ITypeInfo> base;
    ASSERT_EQ(derived->GetRefTypeOfImplType(0, &href), S_OK);
    ASSERT_EQ(derived->GetRefTypeInfo(href, base.put()), S_OK);
    EXPECT_EQ(NameOf(base.get()), "IDispatch");

    ComRef<ITypeInfo> counter = Type("ICounter");
    ComRef<ITypeInfo> view = VtableView(counter.get());
    // Add(amount, [out, retval] total), the fourth of ICounter's own functions.
    FUNCDESC dispatch = Func(counter.get(), 7 + 3);
    FUNCDESC vtable = Func(view.get(), 3);
    EXPECT_EQ(dispatch.memid, 3);
    EXPECT_EQ(dispatch.funckind, FUNC_DISPATCH);
    EXPECT_EQ(dispatch.cParams, 1);
    EXPECT_EQ(dispatch.elemdescFunc.tdesc.vt, VT_I4);
    EXPECT_EQ(vtable.cParams, 2);
    EXPECT_EQ(vtable.elemdescFunc.tdesc.vt, VT_HRESULT);
    // Reset() returns nothing to a dispatch caller.
    EXPECT_EQ(Func(counter.get(), 7 + 2).elemdescFunc.tdesc.vt, VT_VOID);
    // Step's two optional VARIANTs.
    EXPECT_EQ(Func(counter.get(), 7 + 5).cParamsOpt, 2);
}

TEST_F(CounterLibrary, DispatchViewListsTheInheritedFunctionsFirst)
{
    ComRef<ITypeInfo> counter = Type("ICounter");
    // Without stdole2 loaded or registered the inherited seven cannot be read; the rest can.
    Func(counter.get(), 0, TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(Func(counter.get(), 7).memid, 1);

    LoadStdOle();
    struct Case {
        UINT index;
        MEMBERID memid;
    };
    const Case cases[]
        = {{0, 0x60000000}, {2, 0x60000002}, {3, 0x60010000}, {6, 0x60010003}, {7, 1}, {15, 8}};
    for (const Case& c : cases) {
        FUNCDESC f = Func(counter.get(), c.index);
        EXPECT_EQ(f.memid, c.memid) << c.index;
        EXPECT_EQ(f.funckind, FUNC_DISPATCH) << c.index;
    }
    EXPECT_EQ(Func(counter.get(), 0).wFuncFlags, FUNCFLAG_FRESTRICTED);
    Func(counter.get(), 16, TYPE_E_ELEMENTNOTFOUND);
    // IResettableCounter: IUnknown, IDispatch, ICounter, then its own.
    ComRef<ITypeInfo> derived = Type("IResettableCounter");
    EXPECT_EQ(Func(derived.get(), 7).memid, 1);
    EXPECT_EQ(Func(derived.get(), 16).memid, 20);
}

TEST_F(CounterLibrary, AnUnknownNameStaysUnknownWhenTheBasesCannotBeRead)
{
    // stdole2 is neither loaded nor registered: IDispatch cannot be read, which changes nothing
    // for a name or member the interface does not have.
    ComRef<ITypeInfo> counter = Type("ICounter");
    std::u16string name = Wide("Nothing");
    LPOLESTR names[] = {name.data()};
    MEMBERID id = 0;
    EXPECT_EQ(counter->GetIDsOfNames(names, 1, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, MEMBERID_NIL);
    EXPECT_EQ(VtableView(counter.get())->GetIDsOfNames(names, 1, &id), DISP_E_UNKNOWNNAME);
    int object = 0;
    EXPECT_EQ(counter->Invoke(&object, 99, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);
    Bstr text;
    EXPECT_EQ(counter->GetDocumentation(99, text.put(), nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(CounterLibrary, MapsNamesToIdsWithoutRegardToCase)
{
    LoadStdOle();
    struct Case {
        const char* type;
        std::vector<std::string> names;
        HRESULT expected;
        std::vector<MEMBERID> ids;
    };
    const Case cases[] = {
        {"ICounter", {"value"}, S_OK, {1}},
        {"ICounter", {"DESCRIBE", "Loud", "label"}, S_OK, {4, 2, 0}},
        {"ICounter", {"Describe", "text"}, DISP_E_UNKNOWNNAME,
            {4, MEMBERID_NIL}}, // the [retval] is no argument
        {"ICounter", {"Nothing"}, DISP_E_UNKNOWNNAME, {MEMBERID_NIL}},
        {"ICounter", {"queryinterface"}, S_OK, {0x60000000}},
        {"IResettableCounter", {"add", "amount"}, S_OK, {3, 0}},
        {"IResettableCounter", {"ResetTo"}, S_OK, {20}},
        {"DCounterEvents", {"last"}, S_OK, {1}},
        {"DCounterEvents", {"Changed", "VALUE"}, S_OK, {2, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> wide;
        std::vector<LPOLESTR> names;
        for (const std::string& n : c.names)
            wide.push_back(Wide(n));
        for (std::u16string& w : wide)
            names.push_back(w.data());
        std::vector<MEMBERID> ids(names.size(), 12345);
        EXPECT_EQ(Type(c.type)->GetIDsOfNames(names.data(), static_cast<UINT>(names.size()), ids.data()),
            c.expected)
            << c.type << " " << c.names[0];
        EXPECT_EQ(ids, c.ids) << c.type << " " << c.names[0];
    }
}

TEST_F(CounterLibrary, NamesAFunctionAndItsParameters)
{
    ComRef<ITypeInfo> counter = Type("ICounter");
    auto names = [](ITypeInfo* info, MEMBERID memid) {
        BSTR raw[8] = {};
        UINT count = 0;
        EXPECT_EQ(info->GetNames(memid, raw, 8, &count), S_OK);
        std::vector<std::string> out;
        for (UINT i = 0; i < count; ++i) {
            out.push_back(AnsiFromWide(raw[i]));
            SysFreeString(raw[i]);
        }
        return out;
    };
    EXPECT_EQ(names(counter.get(), 4), (std::vector<std::string> {"Describe", "label", "scale", "loud"}));
    EXPECT_EQ(names(VtableView(counter.get()).get(), 4),
        (std::vector<std::string> {"Describe", "label", "scale", "loud", "text"}));
    EXPECT_EQ(names(Type("DCounterEvents").get(), 1), (std::vector<std::string> {"Last"}));
    BSTR one = nullptr;
    UINT count = 9;
    EXPECT_EQ(counter->GetNames(77, &one, 1, &count), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(count, 0u);
}

TEST_F(CounterLibrary, DocumentsTheLibraryTypesAndMembers)
{
    Bstr name, doc, file;
    DWORD context = 99;
    ASSERT_EQ(m_lib->GetDocumentation(-1, name.put(), doc.put(), &context, file.put()), S_OK);
    EXPECT_EQ(name.str(), "CounterLib");
    EXPECT_EQ(doc.str(), "Counters for the type library tests");
    EXPECT_EQ(file.get(), nullptr);
    EXPECT_EQ(context, 0u);
    ComRef<ITypeInfo> counter = Type("ICounter");
    ASSERT_EQ(counter->GetDocumentation(MEMBERID_NIL, name.put(), doc.put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.str() + "|" + doc.str(), "ICounter|A counter");
    ASSERT_EQ(counter->GetDocumentation(1, name.put(), doc.put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.str() + "|" + doc.str(), "Value|The count");
    ASSERT_EQ(counter->GetDocumentation(2, name.put(), doc.put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(doc.get(), nullptr);
    EXPECT_EQ(counter->GetDocumentation(77, name.put(), nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(CounterLibrary, FindsAFunctionsIndexByIdAndKind)
{
    LoadStdOle();
    ComRef<ITypeInfo2> counter, derived;
    ASSERT_EQ(
        Type("ICounter")->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(counter.put())), S_OK);
    ASSERT_EQ(
        Type("IResettableCounter")->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(derived.put())),
        S_OK);
    struct Case {
        ITypeInfo2* info;
        MEMBERID memid;
        INVOKEKIND kind;
        HRESULT expected;
        UINT index;
    };
    const Case cases[] = {
        {counter.get(), 1, INVOKE_PROPERTYGET, S_OK, 7},
        {counter.get(), 1, INVOKE_PROPERTYPUT, S_OK, 8},
        {counter.get(), 1, INVOKE_FUNC, TYPE_E_ELEMENTNOTFOUND, 0},
        {counter.get(), 0x60010003, INVOKE_FUNC, S_OK, 6},
        {derived.get(), 20, INVOKE_FUNC, S_OK, 16},
        {derived.get(), 3, INVOKE_FUNC, S_OK, 10},
    };
    for (const Case& c : cases) {
        UINT index = 0;
        EXPECT_EQ(c.info->GetFuncIndexOfMemId(c.memid, c.kind, &index), c.expected) << c.memid;
        if (c.expected == S_OK) {
            EXPECT_EQ(index, c.index) << c.memid;
        }
    }
}

TEST_F(CounterLibrary, DescribesADispinterfacesPropertyAndMethod)
{
    ComRef<ITypeInfo> events = Type("DCounterEvents");
    VARDESC* vd = nullptr;
    ASSERT_EQ(events->GetVarDesc(0, &vd), S_OK);
    EXPECT_EQ(vd->memid, 1);
    EXPECT_EQ(vd->varkind, VAR_DISPATCH);
    EXPECT_EQ(vd->elemdescVar.tdesc.vt, VT_I4);
    EXPECT_EQ(vd->wVarFlags, VARFLAG_FREADONLY);
    events->ReleaseVarDesc(vd);
    EXPECT_EQ(events->GetVarDesc(1, &vd), TYPE_E_ELEMENTNOTFOUND);
    FUNCDESC changed = Func(events.get(), 0);
    EXPECT_EQ(changed.memid, 2);
    EXPECT_EQ(changed.funckind, FUNC_DISPATCH);
    EXPECT_EQ(changed.cParams, 1);
    EXPECT_EQ(changed.elemdescFunc.tdesc.vt, VT_VOID);
}

TEST_F(CounterLibrary, CoClassNamesItsInterfacesWithTheirFlags)
{
    ComRef<ITypeInfo> cls = Type("Counter");
    EXPECT_EQ(AttrOf(cls.get()).guid, CLSID_Counter);
    struct Case {
        UINT index;
        const char* name;
        INT flags;
    };
    // The only [source] member is the default one.
    const Case cases[] = {{0, "IResettableCounter", IMPLTYPEFLAG_FDEFAULT},
        {1, "DCounterEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
    for (const Case& c : cases) {
        HREFTYPE href = 0;
        INT flags = -1;
        ComRef<ITypeInfo> itf;
        ASSERT_EQ(cls->GetRefTypeOfImplType(c.index, &href), S_OK);
        ASSERT_EQ(cls->GetRefTypeInfo(href, itf.put()), S_OK);
        EXPECT_EQ(NameOf(itf.get()), c.name);
        EXPECT_EQ(cls->GetImplTypeFlags(c.index, &flags), S_OK);
        EXPECT_EQ(flags, c.flags);
    }
    HREFTYPE href = 0;
    EXPECT_EQ(cls->GetRefTypeOfImplType(2, &href), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(CounterLibrary, FindsTypesByGuidAndNamesAnywhere)
{
    ComRef<ITypeInfo> byGuid, listed;
    ASSERT_EQ(m_lib->GetTypeInfoOfGuid(IID_IResettableCounter, byGuid.put()), S_OK);
    ASSERT_EQ(m_lib->GetTypeInfo(1, listed.put()), S_OK);
    EXPECT_EQ(byGuid.get(), listed.get());
    const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    ComRef<ITypeInfo> none;
    EXPECT_EQ(m_lib->GetTypeInfoOfGuid(unknown, none.put()), TYPE_E_ELEMENTNOTFOUND);
    // A type the library imports is found in the library it comes from.
    EXPECT_EQ(m_lib->GetTypeInfoOfGuid(IID_IDispatch, none.put()), TYPE_E_LIBNOTREGISTERED);
    LoadStdOle();
    ASSERT_EQ(m_lib->GetTypeInfoOfGuid(IID_IDispatch, none.put()), S_OK);
    EXPECT_EQ(NameOf(none.get()), "IDispatch");

    std::u16string buffer = Wide("reset");
    BOOL found = FALSE;
    EXPECT_EQ(m_lib->IsName(buffer.data(), 0, &found), S_OK);
    EXPECT_TRUE(found);
    EXPECT_EQ(AnsiFromWide(buffer.c_str()), "Reset");
    buffer = Wide("Absent");
    EXPECT_EQ(m_lib->IsName(buffer.data(), 0, &found), S_OK);
    EXPECT_FALSE(found);

    buffer = Wide("COUNTER");
    ITypeInfo* infos[2] = {};
    MEMBERID ids[2] = {};
    USHORT count = 2;
    EXPECT_EQ(m_lib->FindName(buffer.data(), 0, infos, ids, &count), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(NameOf(infos[0]), "Counter");
    EXPECT_EQ(ids[0], MEMBERID_NIL);
    infos[0]->Release();
}

TEST_F(CounterLibrary, CountsReferencesExactly)
{
    ITypeLib* lib = m_lib.get();
    auto libRefs = [lib] {
        lib->AddRef();
        return lib->Release();
    };
    ASSERT_EQ(libRefs(), 1u);
    ITypeInfo* first = nullptr;
    ITypeInfo* second = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(0, &first), S_OK);
    EXPECT_EQ(libRefs(), 2u); // a live type information holds its library
    ASSERT_EQ(lib->GetTypeInfo(0, &second), S_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(libRefs(), 2u);
    EXPECT_EQ(first->AddRef(), 3u);
    EXPECT_EQ(first->Release(), 2u);
    ITypeLib* containing = nullptr;
    UINT index = 99;
    ASSERT_EQ(first->GetContainingTypeLib(&containing, &index), S_OK);
    EXPECT_EQ(containing, lib);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(libRefs(), 3u);
    containing->Release();
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(libRefs(), 1u);
    // The vtable view of a dual interface counts the same way.
    ComRef<ITypeInfo> counter = Type("ICounter");
    {
        ComRef<ITypeInfo> view = VtableView(counter.get());
        EXPECT_EQ(libRefs(), 3u);
    }
    EXPECT_EQ(libRefs(), 2u);
}

TEST_F(CounterLibrary, TypeCompIsNotProvided)
{
    ITypeComp* comp = reinterpret_cast<ITypeComp*>(1);
    EXPECT_EQ(m_lib->GetTypeComp(&comp), E_NOTIMPL);
    EXPECT_EQ(comp, nullptr);
}

// A library made in memory: an interface of thousands of functions, two of whose names differ
// only in case, and an enumeration whose names have letters beyond ASCII.
TEST(TypeInfoNames, EveryMemberOfALargeTypeIsFoundByItsNameInAnyCase)
{
    const int kFunctions = 5000;
    kodrin::typelib::TypeLibData data;
    kodrin::typelib::TypeData& many = data.types.emplace_back();
    many.name = "IMany";
    for (int i = 0; i < kFunctions; ++i) {
        kodrin::typelib::FuncData& f = many.funcs.emplace_back();
        f.name = "Method" + std::to_string(i);
        f.memid = 1000 + i;
    }
    many.funcs.push_back({.name = "Twice", .memid = 1});
    many.funcs.push_back({.name = "TWICE", .memid = 2});
    kodrin::typelib::TypeData& values = data.types.emplace_back();
    values.kind = TKIND_ENUM;
    values.name = "Values";
    const char16_t* const wideNames[] = {u"Caf\u00e9", u"\u00c6ther", u"Plain"};
    for (int i = 0; i < 3; ++i)
        values.vars.push_back({.name = AnsiFromWide(wideNames[i]), .memid = 10 + i});
    ComRef<ITypeLib> lib;
    *lib.put() = new kodrin::typelib::TypeLib(std::move(data), "in-memory names");
    ComRef<ITypeInfo> interfaceInfo, enumInfo;
    ASSERT_EQ(lib->GetTypeInfo(0, interfaceInfo.put()), S_OK);
    ASSERT_EQ(lib->GetTypeInfo(1, enumInfo.put()), S_OK);

    auto idOf = [](ITypeInfo* info, std::u16string name, HRESULT expected) {
        LPOLESTR names[] = {name.data()};
        MEMBERID id = 12345;
        EXPECT_EQ(info->GetIDsOfNames(names, 1, &id), expected) << AnsiFromWide(name.c_str());
        return id;
    };
    // Every function, asked for in another case: each finds its own.
    for (int i = 0; i < kFunctions; ++i) {
        std::u16string upper = Wide("METHOD" + std::to_string(i));
        ASSERT_EQ(idOf(interfaceInfo.get(), upper, S_OK), 1000 + i) << i;
    }
    struct Case {
        ITypeInfo* info;
        std::u16string name;
        HRESULT expected;
        MEMBERID id;
    };
    const Case cases[] = {
        {interfaceInfo.get(), u"twice", S_OK, 1}, // the first of the name
        {interfaceInfo.get(), u"TWICE", S_OK, 1},
        {interfaceInfo.get(), u"Method", DISP_E_UNKNOWNNAME, MEMBERID_NIL}, // a prefix is no name
        {interfaceInfo.get(), u"Method49999", DISP_E_UNKNOWNNAME, MEMBERID_NIL},
        {interfaceInfo.get(), u"", DISP_E_UNKNOWNNAME, MEMBERID_NIL},
        {enumInfo.get(), u"CAF\u00c9", S_OK, 10},
        {enumInfo.get(), u"caf\u00e9", S_OK, 10},
        {enumInfo.get(), u"\u00e6THER", S_OK, 11},
        {enumInfo.get(), u"plain", S_OK, 12},
        {enumInfo.get(), u"Cafe", DISP_E_UNKNOWNNAME, MEMBERID_NIL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idOf(c.info, c.name, c.expected), c.id) << AnsiFromWide(c.name.c_str());
}

} // namespace
} // namespace kodrin::test
