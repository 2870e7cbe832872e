// The add-in's type library, compiled from res/Kodrin.odl against the studio's two libraries and
// stdole2, read back through ITypeLib as the add-in's dispatch code and the studio read it.
#include "Kodrin_tlb.h"
#include "devdbg.h"
#include "devshl.h"
#include "kodrin_test.h"
#include "kodrin_typelib.h"
#include "tool.h"
#include "typelib_testing.h"

#include <algorithm>
#include <sstream>

namespace kodrin::test {
namespace {

std::string Lower(std::string s)
{
    std::transform(
        s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return s;
}

class KodrinLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        HRESULT hr = E_FAIL;
        m_lib = LoadLibraryFile(KODRIN_KODRIN_TLB, &hr);
        ASSERT_EQ(hr, S_OK);
    }
    // The imports resolve through the registry, as they do in the studio.
    void RegisterImports()
    {
        for (const char* file : {"stdole2.tlb", "devshl.dll", "devdbg.pkg"}) {
            std::string path = std::string(KODRIN_TYPELIB_DIR) + "/" + file;
            ComRef<ITypeLib> lib = LoadLibraryFile(path);
            ASSERT_TRUE(lib) << path;
            ASSERT_EQ(Register(lib.get(), path), S_OK) << path;
        }
    }
    static FUNCDESC Func(ITypeInfo* info, UINT index)
    {
        FUNCDESC* fd = nullptr;
        FUNCDESC copy {};
        EXPECT_EQ(info->GetFuncDesc(index, &fd), S_OK);
        if (fd) {
            copy = *fd;
            copy.lprgelemdescParam = nullptr;
            info->ReleaseFuncDesc(fd);
        }
        return copy;
    }

    ScopedRegistryDir m_registry; // each test registers from nothing
    ComRef<ITypeLib> m_lib;
};

TEST_F(KodrinLibrary, IsLibraryKodrinVersionOneInEnglish)
{
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(m_lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, LIBID_Kodrin);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    EXPECT_EQ(attr->lcid, 0x0409u);
    EXPECT_EQ(attr->syskind, SYS_WIN32);
    EXPECT_EQ(attr->wLibFlags, 0);
    m_lib->ReleaseTLibAttr(attr);
    Bstr name, doc, file;
    ASSERT_EQ(m_lib->GetDocumentation(-1, name.put(), doc.put(), nullptr, file.put()), S_OK);
    EXPECT_EQ(name.str(), "Kodrin");
    EXPECT_EQ(doc.str(), "KODRIN Developer Studio Add-in");
    EXPECT_EQ(file.get(), nullptr);
}

TEST_F(KodrinLibrary, ImportsStdOle2AndTheStudiosTwoLibraries)
{
    ComRef<IKodrinTypeLibImports> imports;
    ASSERT_EQ(
        m_lib->QueryInterface(IID_IKodrinTypeLibImports, reinterpret_cast<void**>(imports.put())), S_OK);
    struct Case {
        const char* file;
        GUID libid;
        WORD major;
    };
    const Case cases[] = {
        {"stdole2.tlb", {0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}, 2},
        {"devshl.dll", LIBID_DevShl, 6},
        {"devdbg.pkg", LIBID_DevDbg, 6},
    };
    ASSERT_EQ(imports->GetImportCount(), std::size(cases));
    for (UINT i = 0; i < std::size(cases); ++i) {
        Bstr file;
        TLIBATTR attr {};
        ASSERT_EQ(imports->GetImport(i, file.put(), &attr), S_OK);
        EXPECT_EQ(Lower(file.str()), cases[i].file);
        EXPECT_EQ(attr.guid, cases[i].libid) << cases[i].file;
        EXPECT_EQ(attr.wMajorVerNum, cases[i].major) << cases[i].file;
        EXPECT_EQ(attr.wMinorVerNum, 0) << cases[i].file;
    }
}

TEST_F(KodrinLibrary, ICommandsIsADualInterfaceWithOneMethodAfterIDispatch)
{
    RegisterImports();
    ComRef<ITypeInfo> commands;
    ASSERT_EQ(m_lib->GetTypeInfoOfGuid(IID_ICommands, commands.put()), S_OK);
    EXPECT_EQ(NameOf(commands.get()), "ICommands");
    TYPEATTR a = AttrOf(commands.get());
    EXPECT_EQ(a.typekind, TKIND_DISPATCH);
    EXPECT_EQ(
        a.wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION), TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION);
    HREFTYPE href = 0;
    ComRef<ITypeInfo> base;
    ASSERT_EQ(commands->GetRefTypeOfImplType(0, &href), S_OK);
    ASSERT_EQ(commands->GetRefTypeInfo(href, base.put()), S_OK);
    EXPECT_EQ(AttrOf(base.get()).guid, IID_IDispatch);

    ComRef<ITypeInfo> vtable = VtableView(commands.get());
    TYPEATTR v = AttrOf(vtable.get());
    EXPECT_EQ(v.typekind, TKIND_INTERFACE);
    ASSERT_EQ(v.cFuncs, 1);
    FUNCDESC f = Func(vtable.get(), 0);
    EXPECT_EQ(NameOf(vtable.get(), f.memid), "KodrinCommandMethod");
    EXPECT_EQ(f.memid, 1);
    EXPECT_EQ(f.oVft, static_cast<SHORT>(7 * sizeof(void*)));
    EXPECT_EQ(f.cParams, 0);
    EXPECT_EQ(f.elemdescFunc.tdesc.vt, VT_HRESULT);
    EXPECT_EQ(f.callconv, CC_STDCALL);
    EXPECT_EQ(f.invkind, INVOKE_FUNC);
    // No help strings.
    Bstr doc;
    EXPECT_EQ(commands->GetDocumentation(MEMBERID_NIL, nullptr, doc.put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(doc.get(), nullptr);
    EXPECT_EQ(vtable->GetDocumentation(1, nullptr, doc.put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(doc.get(), nullptr);

    // As the command object's dispatch code reads it: every function, the method last, by name.
    ASSERT_EQ(a.cFuncs, 8);
    EXPECT_EQ(Func(commands.get(), 7).memid, 1);
    EXPECT_EQ(NameOf(commands.get(), Func(commands.get(), 0).memid), "QueryInterface");
    std::u16string name = Wide("KodrinCommandMethod");
    LPOLESTR names[] = {name.data()};
    MEMBERID id = 0;
    EXPECT_EQ(commands->GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, 1);
}

TEST_F(KodrinLibrary, CoClassesDescribeTheAddInsObjects)
{
    RegisterImports();
    struct Case {
        const char* name;
        CLSID clsid;
        WORD flags;
        IID defaultInterface;
        const char* library;
    };
    const Case cases[] = {
        {"Commands", CLSID_Commands, TYPEFLAG_FCANCREATE, IID_ICommands, "Kodrin"},
        {"ApplicationEvents", CLSID_ApplicationEvents, TYPEFLAG_FCANCREATE | TYPEFLAG_FHIDDEN,
            IID_IApplicationEvents, "DevShl"},
        {"DebuggerEvents", CLSID_DebuggerEvents, TYPEFLAG_FCANCREATE | TYPEFLAG_FHIDDEN, IID_IDebuggerEvents,
            "DevDbg"},
    };
    ASSERT_EQ(m_lib->GetTypeInfoCount(), 1 + std::size(cases));
    for (const Case& c : cases) {
        ComRef<ITypeInfo> cls;
        ASSERT_EQ(m_lib->GetTypeInfoOfGuid(c.clsid, cls.put()), S_OK) << c.name;
        EXPECT_EQ(NameOf(cls.get()), c.name);
        TYPEATTR a = AttrOf(cls.get());
        EXPECT_EQ(a.typekind, TKIND_COCLASS) << c.name;
        EXPECT_EQ(a.wTypeFlags, c.flags) << c.name;
        ASSERT_EQ(a.cImplTypes, 1) << c.name;
        INT implFlags = 0;
        EXPECT_EQ(cls->GetImplTypeFlags(0, &implFlags), S_OK);
        EXPECT_EQ(implFlags, IMPLTYPEFLAG_FDEFAULT) << c.name;
        HREFTYPE href = 0;
        ComRef<ITypeInfo> itf;
        ASSERT_EQ(cls->GetRefTypeOfImplType(0, &href), S_OK);
        ASSERT_EQ(cls->GetRefTypeInfo(href, itf.put()), S_OK) << c.name;
        EXPECT_EQ(AttrOf(itf.get()).guid, c.defaultInterface) << c.name;
        ComRef<ITypeLib> home;
        UINT index = 0;
        ASSERT_EQ(itf->GetContainingTypeLib(home.put(), &index), S_OK);
        Bstr libName;
        home->GetDocumentation(-1, libName.put(), nullptr, nullptr, nullptr);
        EXPECT_EQ(libName.str(), c.library) << c.name;
    }
}

TEST_F(KodrinLibrary, FindsTheEventInterfacesThroughItsImports)
{
    // The event sinks' dispatch code asks the add-in's own library for the studio's interfaces.
    ComRef<ITypeInfo> events;
    EXPECT_EQ(m_lib->GetTypeInfoOfGuid(IID_IApplicationEvents, events.put()), TYPE_E_LIBNOTREGISTERED);
    RegisterImports();
    ASSERT_EQ(m_lib->GetTypeInfoOfGuid(IID_IApplicationEvents, events.put()), S_OK);
    EXPECT_EQ(NameOf(events.get()), "IApplicationEvents");
    EXPECT_EQ(AttrOf(events.get()).cFuncs, 7 + 12);
    ASSERT_EQ(m_lib->GetTypeInfoOfGuid(IID_IDebuggerEvents, events.put()), S_OK);
    EXPECT_EQ(AttrOf(events.get()).cFuncs, 7 + 1);
}

TEST_F(KodrinLibrary, DumpShowsWhatTheLibraryHolds)
{
    std::ostringstream out, err;
    ASSERT_EQ(midl::RunMidl({"-I", KODRIN_TYPELIB_DIR, "--dump", KODRIN_KODRIN_TLB}, out, err), 0)
        << err.str();
    std::string dump = out.str();
    std::string slot = std::to_string(7 * sizeof(void*));
    const char* const expected[] = {
        "library Kodrin\n  guid {ABFBA0EE-DDF5-4504-831E-D65066A175BD}\n  version 1.0\n  lcid 0x0409\n  syskind win32\n"
        "  flags 0x0000\n  helpstring \"KODRIN Developer Studio Add-in\"\n  helpfile none\n",
        "  import \"stdole2.tlb\" {00020430-0000-0000-C000-000000000046} version 2.0 lcid 0x0000\n",
        "  import \"devshl.dll\" {E78EE48C-82FD-4EA8-A4A1-056AEFBC68F0} version 6.0 lcid 0x0000\n",
        "  import \"devdbg.pkg\" {01088C15-6651-4550-8305-B36B7E44A3B1} version 6.0 lcid 0x0000\n",
        "dispatch ICommands\n  guid {46D4BB47-8185-4CE4-8DAB-05D46FEE28C0}\n  version 0.0\n"
        "  flags dual oleautomation dispatchable\n  base IDispatch (from stdole)\n",
        "    function KodrinCommandMethod\n      id 0x00000001, purevirtual, func, stdcall, vtable offset ",
        "coclass Commands\n  guid {E4FB9143-5F57-44A9-8406-25D842E7903C}\n  version 0.0\n  flags cancreate\n"
        "  interface ICommands [default]\n",
        "coclass ApplicationEvents\n  guid {E658E2FE-07E4-45B4-80DF-A01D9926AB5C}\n  version 0.0\n"
        "  flags cancreate hidden\n  interface IApplicationEvents (from DevShl) [default]\n",
        "coclass DebuggerEvents\n  guid {0E2508DF-E33D-4D87-8524-26C2BDAA6620}\n  version 0.0\n"
        "  flags cancreate hidden\n  interface IDebuggerEvents (from DevDbg) [default]\n",
    };
    for (const char* part : expected)
        EXPECT_NE(dump.find(part), std::string::npos) << "missing:\n" << part << "\nin:\n" << dump;
    EXPECT_NE(dump.find("vtable offset " + slot + ", flags none\n      returns HRESULT\n"), std::string::npos)
        << dump;
}

} // namespace
} // namespace kodrin::test
