// The records midl writes as the system's readers take them: vtable sizes, name hashes, a
// co-class's default interfaces and the size each function's description needs.
#include "compiler.h"
#include "diagnostics.h"
#include "kodrin_test.h"
#include "msft_format.h"
#include "header_writer.h"
#include "msft_writer.h"
#include "typelib_testing.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kodrin::midl {
namespace {

std::vector<uint8_t> CompileToMsft(const std::string& body, const char* lcid = "0x0409")
{
    CompileOptions options;
    options.includeDirs.push_back(KODRIN_TYPELIB_DIR);
    std::string text = std::string("[uuid(5A0C0000-0000-0000-0000-000000000001), version(1.0), lcid(") + lcid
        + ")] library Records { importlib(\"stdole2.tlb\");\n" + body + "\n};";
    return WriteMsft(Compile("records.odl", text, options));
}

// Raw views of a written library, read by offset as a reader of the format does.
class RawLibrary {
public:
    explicit RawLibrary(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
        msft::Header h = At<msft::Header>(0);
        m_typeCount = h.typeInfoCount;
        size_t dir = sizeof h + 4 * static_cast<size_t>(m_typeCount);
        for (int s = 0; s < msft::kSegmentCount; ++s)
            m_seg[s] = At<msft::SegmentEntry>(dir + s * sizeof(msft::SegmentEntry));
    }
    template <typename T> T At(size_t offset) const
    {
        T v;
        EXPECT_LE(offset + sizeof(T), m_bytes.size());
        memcpy(&v, m_bytes.data() + offset, sizeof(T));
        return v;
    }
    msft::SegmentEntry Seg(msft::Segment s) const { return m_seg[s]; }
    std::string NameAt(int32_t offset, msft::NameIntro* intro = nullptr) const
    {
        msft::NameIntro n = At<msft::NameIntro>(Seg(msft::kSegNameTable).offset + offset);
        if (intro)
            *intro = n;
        const char* p = reinterpret_cast<const char*>(m_bytes.data()) + Seg(msft::kSegNameTable).offset
            + offset + sizeof n;
        return std::string(p, n.nameLength & 0xFF);
    }
    msft::TypeInfoBase Type(const std::string& name) const
    {
        for (int i = 0; i < m_typeCount; ++i) {
            auto t = At<msft::TypeInfoBase>(Seg(msft::kSegTypeInfo).offset + i * sizeof(msft::TypeInfoBase));
            if (NameAt(t.nameOffset) == name)
                return t;
        }
        ADD_FAILURE() << "no type " << name;
        return {};
    }
    // The function records of a type, in order.
    std::vector<msft::FuncRecordHead> Functions(const std::string& type) const
    {
        msft::TypeInfoBase t = Type(type);
        std::vector<msft::FuncRecordHead> out;
        int count = t.cElement & 0xFFFF;
        int total = count + ((t.cElement >> 16) & 0xFFFF);
        size_t records = t.memOffset + 4;
        size_t arrays = records + At<int32_t>(t.memOffset);
        for (int j = 0; j < count; ++j)
            out.push_back(At<msft::FuncRecordHead>(records + At<int32_t>(arrays + 8 * total + 4 * j)));
        return out;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_typeCount = 0;
    msft::SegmentEntry m_seg[msft::kSegmentCount] {};
};

ComRef<ITypeLib> Load(const RawLibrary& raw, const test::TempDir& dir)
{
    std::string path = dir.file("records.tlb");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.Bytes().data()), raw.Bytes().size());
    HRESULT hr = E_FAIL;
    ComRef<ITypeLib> lib = test::LoadLibraryFile(path, &hr);
    EXPECT_EQ(hr, S_OK);
    return lib;
}

TEST(MsftWriter, APureDispinterfaceCountsDispatchsSlotsAndOnePerMethod)
{
    RawLibrary raw(CompileToMsft(R"(
        [uuid(5A0C0000-0000-0000-0000-000000000002)]
        dispinterface DEvents {
        properties:
            [id(1)] long Last;
        methods:
            [id(2)] void Changed([in] long value);
            [id(3)] void Closed();
            [id(4)] void Opened([in] BSTR name);
        };)"));
    EXPECT_EQ(raw.Type("DEvents").cbSizeVft, (7 + 3) * 4);

    test::TempDir dir;
    ComRef<ITypeLib> lib = Load(raw, dir);
    ASSERT_TRUE(lib);
    ComRef<ITypeInfo> events = test::TypeNamed(lib.get(), "DEvents");
    TYPEATTR attr = test::AttrOf(events.get());
    EXPECT_EQ(attr.cFuncs, 3);
    EXPECT_EQ(attr.cbSizeVft, 7 * sizeof(void*)); // what a dispatch caller sees: IDispatch
    for (UINT i = 0; i < 3; ++i) {
        FUNCDESC* f = nullptr;
        ASSERT_EQ(events->GetFuncDesc(i, &f), S_OK);
        EXPECT_EQ(f->memid, static_cast<MEMBERID>(i + 2));
        events->ReleaseFuncDesc(f);
    }
}

TEST(MsftWriter, NameEntriesHoldTheSystemsHashInItsBucket)
{
    RawLibrary raw(CompileToMsft(R"(
        [object, uuid(5A0C0000-0000-0000-0000-000000000003)]
        interface IShape : IUnknown { HRESULT Area([out, retval] double* area); HRESULT Scale([in] double by); };)"));
    msft::SegmentEntry hashes = raw.Seg(msft::kSegNameHash);
    msft::SegmentEntry names = raw.Seg(msft::kSegNameTable);
    ASSERT_EQ(hashes.length, msft::kNameHashBytes);
    int seen = 0;
    for (int bucket = 0; bucket < msft::kNameHashBytes / 4; ++bucket) {
        for (int32_t at = raw.At<int32_t>(hashes.offset + 4 * bucket); at != -1; ++seen) {
            ASSERT_GE(at, 0);
            ASSERT_LT(at, names.length);
            msft::NameIntro intro;
            std::string name = raw.NameAt(at, &intro);
            ULONG system = LHashValOfNameSysA(SYS_WIN32, 0x0409, name.c_str());
            EXPECT_EQ((intro.nameLength >> 16) & 0xFFFF, static_cast<int32_t>(WHashValOfLHashVal(system)))
                << name;
            EXPECT_EQ(bucket, static_cast<int>(system & 0x7F)) << name;
            at = intro.nextHash;
        }
    }
    EXPECT_EQ(seen, raw.At<msft::Header>(0).nameCount);
    // The library, the interface, two methods and "by": the parameter "area" shares the method's
    // entry, the first spelling written, as the system's compiler shares names.
    EXPECT_EQ(seen, 5);

    test::TempDir dir;
    ComRef<ITypeLib> lib = Load(raw, dir);
    ASSERT_TRUE(lib);
    std::u16string area = u"AREA";
    BOOL found = FALSE;
    EXPECT_EQ(lib->IsName(area.data(), 0, &found), S_OK);
    EXPECT_TRUE(found);
    EXPECT_EQ(area, u"Area"); // given back as stored
    area = u"Area";
    EXPECT_EQ(lib->IsName(area.data(), LHashValOfName(0x0409, u"Area"), &found), S_OK);
    EXPECT_TRUE(found);
    // A caller's hash that is not the name's finds nothing, as the system's lookup does.
    EXPECT_EQ(lib->IsName(area.data(), LHashValOfName(0x0409, u"Scale"), &found), S_OK);
    EXPECT_FALSE(found);
    ITypeInfo* info = nullptr;
    MEMBERID memid = 0;
    USHORT count = 1;
    std::u16string scale = u"scale";
    ASSERT_EQ(lib->FindName(scale.data(), LHashValOfName(0x0409, u"scale"), &info, &memid, &count), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(test::NameOf(info), "IShape");
    info->Release();
}

TEST(MsftWriter, ACoClassWithoutADefaultMakesTheFirstUnrestrictedMemberOfEachSideTheDefault)
{
    struct Case {
        const char* members;
        INT flags[3];
    };
    const Case cases[] = {
        {"interface IA; [source] dispinterface DB;",
            {IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}},
        {"[restricted] interface IA; interface IC; [source] dispinterface DB;",
            {IMPLTYPEFLAG_FRESTRICTED, IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}},
        {"interface IA; [default] interface IC; [source] dispinterface DB;",
            {0, IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}},
        {"interface IA; [source] interface IC; [default, source] dispinterface DB;",
            {IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FSOURCE, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}},
    };
    for (const Case& c : cases) {
        std::string members = c.members;
        LibraryModel lib = Compile("records.odl",
            R"(
            [uuid(5A0C0000-0000-0000-0000-000000000001)] library Records {
                importlib("stdole2.tlb");
                [object, uuid(5A0C0000-0000-0000-0000-000000000004)] interface IA : IUnknown { HRESULT A(); };
                [object, uuid(5A0C0000-0000-0000-0000-000000000005)] interface IC : IUnknown { HRESULT C(); };
                [uuid(5A0C0000-0000-0000-0000-000000000006)] dispinterface DB { properties: methods: [id(1)] void B(); };
                [uuid(5A0C0000-0000-0000-0000-000000000007)] coclass Thing { )"
                + members + R"( };
            };)",
            [] {
                CompileOptions o;
                o.includeDirs.push_back(KODRIN_TYPELIB_DIR);
                return o;
            }());
        const TypeInfoModel& thing = lib.types.back();
        ASSERT_EQ(thing.name, "Thing");
        for (size_t i = 0; i < thing.implTypes.size(); ++i)
            EXPECT_EQ(thing.implTypes[i].flags, c.flags[i]) << c.members << " member " << i;
    }
}

TEST(MsftWriter, AFunctionsDescriptionSizeCountsEveryTypeDescriptionItPointsTo)
{
    // The sizes the peer compiler writes for the same functions.
    struct Case {
        const char* function;
        int size;
    };
    const Case cases[] = {
        {"HRESULT Reset();", 52},
        {"[propput] HRESULT Value([in] long value);", 68},
        {"[propget] HRESULT Value([out, retval] long* value);", 76},
        {"HRESULT Add([in] long amount, [out, retval] long* total);", 92},
        {"HRESULT Describe([in] BSTR label, [in] double scale, [in] VARIANT_BOOL loud, [out, retval] BSTR* "
         "text);",
            124},
        {"HRESULT Attach([in] IShape* other, [out, retval] long* value);", 100},
        {"HRESULT Deep([out] long** value);", 84},
    };
    for (const Case& c : cases) {
        RawLibrary raw(CompileToMsft(std::string(R"(
            [object, uuid(5A0C0000-0000-0000-0000-000000000003)]
            interface IShape : IUnknown { )")
            + c.function + " };"));
        std::vector<msft::FuncRecordHead> f = raw.Functions("IShape");
        ASSERT_EQ(f.size(), 1u) << c.function;
        EXPECT_EQ(f[0].funcDescSize, c.size) << c.function;
    }
}

} // namespace
} // namespace kodrin::midl

namespace kodrin::midl {
namespace {

TEST(MsftWriter, EnumerationsAndModuleConstantsComeBackWithTheirValues)
{
    const char* body = R"(
        typedef [uuid(5A0C0000-0000-0000-0000-000000000010), helpstring("How a save ended")]
        enum DsSaveStatus { dsSaveSucceeded = 1, dsSaveCanceled, dsLarge = 0x7FFFFFFF, dsNegative = -3 } DsSaveStatus;
        [dllname("records.dll")]
        module Limits {
            const long kMost = 1000;
            const short kLeast = -2;
            [helpstring("The greeting")] const LPSTR kHello = "hello";
        };
        [object, uuid(5A0C0000-0000-0000-0000-000000000011)]
        interface ISaver : IUnknown { HRESULT Save([out, retval] DsSaveStatus* status); HRESULT Set([in] DsSaveStatus status); };)";
    RawLibrary raw(CompileToMsft(body));
    test::TempDir dir;
    ComRef<ITypeLib> lib = Load(raw, dir);
    ASSERT_TRUE(lib);

    ComRef<ITypeInfo> status = test::TypeNamed(lib.get(), "DsSaveStatus");
    TYPEATTR attr = test::AttrOf(status.get());
    EXPECT_EQ(attr.typekind, TKIND_ENUM);
    EXPECT_EQ(attr.cbSizeInstance, 4u);
    struct Case {
        const char* type;
        UINT index;
        const char* name;
        VARTYPE vt;
        LONG number;
        const char* text;
    };
    const Case cases[] = {
        {"DsSaveStatus", 0, "dsSaveSucceeded", VT_I4, 1, nullptr},
        {"DsSaveStatus", 1, "dsSaveCanceled", VT_I4, 2, nullptr}, // one more than the last
        {"DsSaveStatus", 2, "dsLarge", VT_I4, 0x7FFFFFFF, nullptr},
        {"DsSaveStatus", 3, "dsNegative", VT_I4, -3, nullptr},
        {"Limits", 0, "kMost", VT_I4, 1000, nullptr},
        {"Limits", 1, "kLeast", VT_I2, -2, nullptr},
        {"Limits", 2, "kHello", VT_BSTR, 0, "hello"},
    };
    for (const Case& c : cases) {
        ComRef<ITypeInfo> info = test::TypeNamed(lib.get(), c.type);
        VARDESC* v = nullptr;
        ASSERT_EQ(info->GetVarDesc(c.index, &v), S_OK) << c.name;
        EXPECT_EQ(v->varkind, VAR_CONST) << c.name;
        EXPECT_EQ(test::NameOf(info.get(), v->memid), c.name);
        ASSERT_NE(v->lpvarValue, nullptr);
        EXPECT_EQ(v->lpvarValue->vt, c.vt) << c.name;
        if (c.text)
            EXPECT_EQ(AnsiFromWide(v->lpvarValue->bstrVal), c.text);
        else
            EXPECT_EQ(c.vt == VT_I2 ? v->lpvarValue->iVal : v->lpvarValue->lVal, c.number) << c.name;
        info->ReleaseVarDesc(v);
    }
    EXPECT_EQ(test::AttrOf(test::TypeNamed(lib.get(), "Limits").get()).typekind, TKIND_MODULE);

    // The interface takes the enumeration by value.
    ComRef<ITypeInfo> saver = test::TypeNamed(lib.get(), "ISaver");
    FUNCDESC* set = nullptr;
    ASSERT_EQ(saver->GetFuncDesc(1, &set), S_OK);
    ASSERT_EQ(set->cParams, 1);
    ASSERT_EQ(set->lprgelemdescParam[0].tdesc.vt, VT_USERDEFINED);
    ComRef<ITypeInfo> ref;
    EXPECT_EQ(saver->GetRefTypeInfo(set->lprgelemdescParam[0].tdesc.hreftype, ref.put()), S_OK);
    EXPECT_EQ(test::NameOf(ref.get()), "DsSaveStatus");
    saver->ReleaseFuncDesc(set);
}

TEST(MsftWriter, TheHeaderDeclaresEnumerationsAndConstantsBeforeTheInterfaces)
{
    CompileOptions options;
    options.includeDirs.push_back(KODRIN_TYPELIB_DIR);
    LibraryModel lib = Compile("records.odl", R"(
        [uuid(5A0C0000-0000-0000-0000-000000000001)] library Records {
            importlib("stdole2.tlb");
            [object, uuid(5A0C0000-0000-0000-0000-000000000011)]
            interface ISaver : IUnknown { HRESULT Set([in] DsWindowState state); };
            typedef enum DsWindowState { dsWindowStateMaximized = 1, dsWindowStateMinimized, dsWindowStateNormal } DsWindowState;
            module Limits { const long kMost = 1000; const LPSTR kHello = "say \"hi\""; };
        };)",
        options);
    std::string header = WriteHeader(lib, "records.odl");
    size_t enumAt = header.find("enum DsWindowState {");
    ASSERT_NE(enumAt, std::string::npos) << header;
    EXPECT_NE(header.find("    dsWindowStateNormal = 3,"), std::string::npos) << header;
    EXPECT_NE(header.find("inline constexpr LONG kMost = 1000;"), std::string::npos) << header;
    EXPECT_NE(header.find("inline constexpr char kHello[] = \"say \\\"hi\\\"\";"), std::string::npos)
        << header;
    EXPECT_LT(enumAt, header.find("struct ISaver :"));
    EXPECT_NE(header.find("STDMETHOD(Set)(DsWindowState state) PURE;"), std::string::npos) << header;
    EXPECT_EQ(header.find("struct DsWindowState;"), std::string::npos) << header;
}

TEST(MsftWriter, EnumerationsAndModulesRefuseWhatTheyCannotHold)
{
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"typedef enum E { a = 0x80000000 } E;", "does not fit in 32 bits"},
        {"typedef enum E { a, a } E;", "listed twice"},
        {"typedef struct S { long a; } S;", "expected 'enum' after 'typedef'"},
        {"module M { const long k = \"text\"; };", "is text"},
        {"module M { const LPSTR k = 5; };", "is not text"},
        {"module M { long k; };", "expected 'const'"},
        {"module M { const double k = 1; };", "cannot have"},
        {"module M { const long k = 1; }; [object, uuid(5A0C0000-0000-0000-0000-000000000011)] interface I : "
         "IUnknown { HRESULT F([in] M m); };",
            "is a module"},
    };
    for (const Case& c : cases) {
        try {
            CompileToMsft(c.body);
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const CompileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.body << "\n" << e.what();
        }
    }
}

} // namespace
} // namespace kodrin::midl
