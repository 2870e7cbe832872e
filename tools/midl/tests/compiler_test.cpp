// The .odl language as midl reads it: what it accepts, the ids and slots it gives, and the
// message each mistake gets.
#include "compiler.h"
#include "devshl.h"
#include "diagnostics.h"
#include "kodrin_test.h"
#include "typelib_testing.h"

#include <gtest/gtest.h>

namespace kodrin::midl {
namespace {

CompileOptions WithStdOle()
{
    CompileOptions options;
    options.includeDirs.push_back(KODRIN_TYPELIB_DIR);
    return options;
}

LibraryModel CompileText(const std::string& text)
{
    return Compile("test.odl", text, WithStdOle());
}

const TypeInfoModel& TypeNamed(const LibraryModel& lib, const std::string& name)
{
    for (const TypeInfoModel& t : lib.types)
        if (t.name == name)
            return t;
    throw std::runtime_error("no type " + name);
}

TEST(MidlCompiler, AssignsSlotsAndIdsAlongTheInheritance)
{
    LibraryModel lib = CompileText(R"(
        #define UNUSED 1
        // A comment, and /* another */ one.
        [uuid(11111111-0000-0000-0000-000000000000), version(2.5), lcid(0x0409), helpstring("Test")]
        library Test
        {
            importlib("stdole2.tlb");
            interface IChild;
            [object, uuid(22222222-0000-0000-0000-000000000000)]
            interface IChild : IBase { HRESULT Five(); };
            [object, uuid(33333333-0000-0000-0000-000000000000)]
            interface IBase : IUnknown { HRESULT One(); [id(9)] HRESULT Two([in] long x); };
            [dual, uuid(44444444-0000-0000-0000-000000000000)]
            interface IDual : IDispatch { HRESULT Three(); [propget] HRESULT Four([out, retval] BSTR* text); };
        };
    )");
    EXPECT_EQ(lib.name, "Test");
    EXPECT_EQ(lib.majorVersion, 2);
    EXPECT_EQ(lib.minorVersion, 5);
    EXPECT_EQ(lib.lcid, 0x0409u);
    EXPECT_EQ(lib.helpString, "Test");
    ASSERT_EQ(lib.imports.size(), 1u);
    EXPECT_EQ(lib.imports[0].majorVersion, 2);
    // A base comes before the interface that derives from it.
    ASSERT_EQ(lib.types.size(), 3u);
    EXPECT_EQ(lib.types[0].name, "IBase");
    EXPECT_EQ(lib.types[1].name, "IChild");
    EXPECT_EQ(lib.types[2].name, "IDual");

    struct Case {
        const char* type;
        size_t function;
        int slot;
        MEMBERID memid;
    };
    const Case cases[] = {
        {"IBase", 0, 3, 0x60010000},
        {"IBase", 1, 4, 9},
        {"IChild", 0, 5, 0x60020000},
        {"IDual", 0, 7, 0x60020000},
        {"IDual", 1, 8, 0x60020001},
    };
    for (const Case& c : cases) {
        const FunctionModel& f = TypeNamed(lib, c.type).functions.at(c.function);
        EXPECT_EQ(f.vtableSlot, c.slot) << c.type << " " << f.name;
        EXPECT_EQ(f.memid, c.memid) << c.type << " " << f.name;
    }
    const TypeInfoModel& dual = TypeNamed(lib, "IDual");
    EXPECT_EQ(dual.kind, TKIND_DISPATCH);
    EXPECT_EQ(dual.flags, TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE);
    EXPECT_EQ(dual.vtableSlots, 9);
    EXPECT_EQ(dual.functions[1].invKind, INVOKE_PROPERTYGET);
    EXPECT_EQ(dual.functions[1].params[0].flags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    EXPECT_EQ(TypeNamed(lib, "IBase").kind, TKIND_INTERFACE);
    EXPECT_EQ(TypeNamed(lib, "IBase").flags, 0);
    EXPECT_EQ(TypeNamed(lib, "IBase").functions[1].params[0].flags, PARAMFLAG_FIN);
}

TEST(MidlCompiler, TakesInterfacesDefinedOutsideTheLibraryThatItUses)
{
    LibraryModel lib = CompileText(R"(
        [object, uuid(55555555-0000-0000-0000-000000000000)]
        interface IOutside : IUnknown { HRESULT Go(); };
        [object, uuid(66666666-0000-0000-0000-000000000000)]
        interface IUnused : IUnknown { HRESULT Stop(); };
        [uuid(11111111-0000-0000-0000-000000000000)]
        library Test
        {
            importlib("stdole2.tlb");
            [uuid(77777777-0000-0000-0000-000000000000), noncreatable]
            coclass Thing { [default] interface IOutside; };
        };
    )");
    ASSERT_EQ(lib.types.size(), 2u);
    EXPECT_EQ(lib.types[0].name, "IOutside");
    EXPECT_EQ(lib.types[1].name, "Thing");
    EXPECT_EQ(lib.types[1].flags, 0);
    EXPECT_EQ(lib.types[1].implTypes.at(0).flags, IMPLTYPEFLAG_FDEFAULT);
}

TEST(MidlCompiler, FindsAnImportAmongTheRegisteredLibraries)
{
    test::ScopedRegistryDir registry;
    const std::string source = R"(
        [uuid(11111111-0000-0000-0000-000000000000)]
        library Test
        {
            importlib("DEVSHL.DLL");
            [uuid(77777777-0000-0000-0000-000000000000)]
            coclass Studio { [default] interface IApplication; };
        };
    )";
    // devshl.dll lies in no folder midl searches.
    EXPECT_THROW(Compile("test.odl", source, CompileOptions()), CompileError);
    std::string path = std::string(KODRIN_TYPELIB_DIR) + "/devshl.dll";
    ComRef<ITypeLib> devshl = test::LoadLibraryFile(path);
    ASSERT_TRUE(devshl);
    ASSERT_EQ(test::Register(devshl.get(), path), S_OK);
    LibraryModel lib = Compile("test.odl", source, CompileOptions());
    ASSERT_EQ(lib.imports.size(), 1u);
    EXPECT_EQ(lib.imports[0].fileName, "DEVSHL.DLL");
    EXPECT_EQ(lib.imports[0].libid, LIBID_DevShl);
    const TypeRef& ref = lib.types.at(0).implTypes.at(0).ref;
    EXPECT_EQ(ref.importIndex, 0);
    EXPECT_EQ(ref.guid, IID_IApplication);
    EXPECT_EQ(ref.kind, TKIND_DISPATCH);
}

struct ErrorCase {
    const char* what;
    const char* source;
    int line;
    const char* message;
};

const char* const kLib
    = "[uuid(11111111-0000-0000-0000-000000000000)]\nlibrary L {\nimportlib(\"stdole2.tlb\");\n";

const ErrorCase kErrors[] = {
    {"no library",
        "[object, uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown { HRESULT F(); };", 0,
        "no library block: expected 'library Name { ... }'"},
    {"library without uuid", "library L { };", 1, "library 'L' has no uuid"},
    {"malformed uuid", "[uuid(1234)] library L { };", 1, "expected a GUID of the form"},
    {"missing semicolon",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\nHRESULT F()\n};\n};", 6,
        "expected ';' after the method 'F', found '}'"},
    {"unterminated string", "#L\n[helpstring(\"open\n", 4, "unterminated string"},
    {"unknown attribute",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\n[id(1), shiny] HRESULT F();\n};\n};",
        5, "unknown attribute 'shiny' on method 'F'"},
    {"unknown type",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\nHRESULT F([in] IMissing* p);\n};\n};",
        5, "unknown type 'IMissing'"},
    {"interface by value",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\nHRESULT F([in] IDispatch p);\n};\n};",
        5, "'IDispatch' is used by value: expected a pointer"},
    {"dual off IUnknown",
        "#L\n[dual, uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\n};\n};", 4,
        "dual interface 'I' does not derive from IDispatch"},
    {"dual method not HRESULT",
        "#L\n[dual, uuid(22222222-0000-0000-0000-000000000000)] interface I : IDispatch {\nlong F();\n};\n};",
        5, "method 'F' of 'I' returns 'long': a dual or oleautomation interface's methods return HRESULT"},
    {"retval not last",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\nHRESULT F([out, retval] long* a,\n[in] "
        "long b);\n};\n};",
        5, "[retval] parameter 'a' of 'F' is not the last"},
    {"out by value",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\nHRESULT F([out] long a);\n};\n};",
        5, "[out] parameter 'a' of 'F' is not a pointer"},
    {"required after optional",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\nHRESULT F([in, optional] VARIANT a, "
        "[in] long b);\n};\n};",
        5, "parameter 'b' of 'F' follows an [optional] one"},
    {"duplicate id",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\n[id(1)] HRESULT F();\n[id(1)] HRESULT "
        "G();\n};\n};",
        6, "id 0x00000001 of 'G' is used twice in 'I'"},
    {"propget without parameter",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\n[propget] HRESULT P();\n};\n};",
        5, "property 'P' has no parameter: expected [out, retval] T*"},
    {"interface without uuid", "#L\ninterface I : IUnknown {\n};\n};", 4, "interface 'I' has no uuid"},
    {"declared, never defined", "#L\ninterface INever;\n};", 4, "'INever' is declared but never defined"},
    {"missing import",
        "[uuid(11111111-0000-0000-0000-000000000000)]\nlibrary L {\nimportlib(\"nowhere.tlb\");\n};", 3,
        "cannot find the imported library 'nowhere.tlb'"},
    {"a name twice",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {};\n[uuid(33333333-0000-0000-0000-"
        "000000000000)] interface I : IUnknown {};\n};",
        5, "'I' is defined twice"},
    {"unexpected character", "#L\n@\n};", 4, "unexpected character '@'"},
    {"too many pointers",
        "#L\n[uuid(22222222-0000-0000-0000-000000000000)] interface I : IUnknown {\nHRESULT F([in] long"
        "*********************************" // 33
        " p);\n};\n};",
        5, "'long' has more than 32 levels of pointers"},
};

void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << c.what;
}

class MidlCompilerErrors : public testing::TestWithParam<ErrorCase> { };

TEST_P(MidlCompilerErrors, NameTheFileTheLineAndWhatWasExpected)
{
    const ErrorCase& c = GetParam();
    std::string source = c.source;
    // "#L" stands for the library's three opening lines.
    if (source.rfind("#L\n", 0) == 0)
        source = kLib + source.substr(3);
    try {
        CompileText(source);
        FAIL() << "compiled: " << c.what;
    } catch (const CompileError& e) {
        EXPECT_EQ(e.where().file, "test.odl");
        EXPECT_EQ(e.where().line, c.line) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        std::string prefix
            = c.line > 0 ? "test.odl:" + std::to_string(c.line) + ": error: " : "test.odl: error: ";
        EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Each, MidlCompilerErrors, testing::ValuesIn(kErrors), [](const testing::TestParamInfo<ErrorCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
} // namespace kodrin::midl
