// Damaged type libraries fail to load with TYPE_E_INVDATAREAD or TYPE_E_UNSUPFORMAT; whatever does
// load can be walked through every call without reading outside what was parsed.
#include "compiler.h"
#include "kodrin_test.h"
#include "msft_format.h"
#include "msft_writer.h"
#include "typelib_data.h"
#include "typelib_testing.h"
#include "typelib_walk.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace kodrin::test {
namespace {

std::string Fixture()
{
    return ReadFileBytes(KODRIN_COUNTER_TLB);
}

HRESULT LoadBytes(const TempDir& dir, const std::string& bytes, ComRef<ITypeLib>& lib)
{
    std::string path = dir.file("damaged.tlb");
    WriteFileBytes(path, bytes);
    HRESULT hr = E_FAIL;
    lib = LoadLibraryFile(path, &hr);
    return hr;
}

bool IsCleanFailure(HRESULT hr)
{
    return hr == TYPE_E_INVDATAREAD || hr == TYPE_E_UNSUPFORMAT;
}

template <typename T> T At(const std::string& bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

template <typename T> void Put(std::string& bytes, size_t offset, T value)
{
    memcpy(bytes.data() + offset, &value, sizeof value);
}

size_t DirectoryOffset(const std::string& bytes)
{
    return sizeof(msft::Header) + 4 * At<msft::Header>(bytes, 0).typeInfoCount;
}

msft::SegmentEntry Segment(const std::string& bytes, int s)
{
    return At<msft::SegmentEntry>(bytes, DirectoryOffset(bytes) + s * sizeof(msft::SegmentEntry));
}

size_t TypeInfoOffset(const std::string& bytes, int index)
{
    return Segment(bytes, msft::kSegTypeInfo).offset + index * sizeof(msft::TypeInfoBase);
}

// Every library cut short of its whole length fails to load, cleanly.
void ExpectEveryTruncationFailsCleanly(const TempDir& dir, const std::string& whole)
{
    for (size_t length = 0; length < whole.size(); ++length) {
        ComRef<ITypeLib> lib;
        HRESULT hr = LoadBytes(dir, whole.substr(0, length), lib);
        ASSERT_TRUE(IsCleanFailure(hr)) << "length " << length << ": " << std::hex << hr;
    }
}

TEST(DamagedTypeLib, EveryTruncationFailsCleanly)
{
    TempDir dir;
    std::string whole = Fixture();
    ASSERT_GT(whole.size(), 1000u);
    ExpectEveryTruncationFailsCleanly(dir, whole);
    ComRef<ITypeLib> lib;
    EXPECT_EQ(LoadBytes(dir, whole, lib), S_OK);
}

TEST(DamagedTypeLib, EachBrokenFieldIsRefused)
{
    std::string whole = Fixture();
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        HRESULT expected;
    };
    const Case cases[] = {
        {"magic", [](std::string& b) { b[0] = 'X'; }, TYPE_E_UNSUPFORMAT},
        {"type count beyond the file",
            [](std::string& b) { Put<int32_t>(b, offsetof(msft::Header, typeInfoCount), 0x10000000); },
            TYPE_E_INVDATAREAD},
        {"negative type count",
            [](std::string& b) { Put<int32_t>(b, offsetof(msft::Header, typeInfoCount), -1); },
            TYPE_E_INVDATAREAD},
        {"library name outside the name table",
            [](std::string& b) { Put<int32_t>(b, offsetof(msft::Header, nameOffset), 0x7FFFFF00); },
            TYPE_E_INVDATAREAD},
        {"segment past the end",
            [](std::string& b) {
                Put<int32_t>(
                    b, DirectoryOffset(b) + msft::kSegNameTable * sizeof(msft::SegmentEntry) + 4, 0x7FFFFFF0);
            },
            TYPE_E_INVDATAREAD},
        {"type information offset out of order",
            [](std::string& b) { Put<int32_t>(b, sizeof(msft::Header), 0x64); }, TYPE_E_UNSUPFORMAT},
        {"member block outside the file",
            [](std::string& b) {
                Put<int32_t>(b, TypeInfoOffset(b, 0) + offsetof(msft::TypeInfoBase, memOffset), -1);
            },
            TYPE_E_INVDATAREAD},
        {"unknown type kind",
            [](std::string& b) {
                Put<int32_t>(b, TypeInfoOffset(b, 0) + offsetof(msft::TypeInfoBase, typeKind), 0x0F);
            },
            TYPE_E_UNSUPFORMAT},
        {"dual interface without a base",
            [](std::string& b) {
                Put<int32_t>(b, TypeInfoOffset(b, 0) + offsetof(msft::TypeInfoBase, dataType1), -1);
            },
            TYPE_E_UNSUPFORMAT},
        {"interface deriving from itself",
            [](std::string& b) {
                Put<int32_t>(b, TypeInfoOffset(b, 1) + offsetof(msft::TypeInfoBase, dataType1), 0x64);
            },
            TYPE_E_UNSUPFORMAT},
        {"base href naming no type",
            [](std::string& b) {
                Put<int32_t>(b, TypeInfoOffset(b, 1) + offsetof(msft::TypeInfoBase, dataType1), 0x6400);
            },
            TYPE_E_UNSUPFORMAT},
        {"a pointer descriptor that points at itself",
            [](std::string& b) {
                msft::SegmentEntry descs = Segment(b, msft::kSegTypeDesc);
                for (int32_t at = descs.offset; at < descs.offset + descs.length; at += 8) {
                    if ((At<int32_t>(b, at) & 0xFFFF) == VT_PTR)
                        Put<int32_t>(b, at + 4, at - descs.offset);
                }
            },
            TYPE_E_UNSUPFORMAT},
        {"huge parameter count",
            [](std::string& b) {
                int32_t block
                    = At<int32_t>(b, TypeInfoOffset(b, 0) + offsetof(msft::TypeInfoBase, memOffset));
                Put<int16_t>(b, block + 4 + offsetof(msft::FuncRecordHead, paramCount), 0x7FFF);
            },
            TYPE_E_INVDATAREAD},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string damaged = whole;
        c.damage(damaged);
        ComRef<ITypeLib> lib;
        EXPECT_EQ(LoadBytes(dir, damaged, lib), c.expected) << c.what;
        EXPECT_FALSE(lib) << c.what;
    }
}

// A library whose one method takes a long, a short and a double, each behind 32 pointers; the
// end of one chain may be linked to the head of the next, making chains of 64 and 96 pointers.
std::string LibraryOfLinkedChains(int chains)
{
    const std::string stars(32, '*');
    std::string source
        = "[uuid(11111111-0000-0000-0000-000000000000), version(1.0)]\nlibrary Deep\n{\n"
          "[uuid(00000000-0000-0000-C000-000000000046)]\n"
          "interface IUnknown { HRESULT QueryInterface([in] void* riid, [out] void** ppv); };\n"
          "[uuid(22222222-0000-0000-0000-000000000000)]\n"
          "interface IDeep : IUnknown { HRESULT F([in] long"
        + stars + " a, [in] short" + stars + " b, [in] double" + stars + " c); };\n};\n";
    std::vector<uint8_t> tlb = midl::WriteMsft(midl::Compile("deep.odl", source, midl::CompileOptions()));
    std::string b(tlb.begin(), tlb.end());
    msft::SegmentEntry descs = Segment(b, msft::kSegTypeDesc);
    auto entry = [&](int32_t offset) { return static_cast<size_t>(descs.offset + offset); };
    // Each chain's head is a pointer no other descriptor names; its end names the plain type.
    std::vector<int32_t> pointers, named;
    for (int32_t at = 0; at < descs.length; at += 8) {
        if ((At<int32_t>(b, entry(at)) & 0xFFFF) != VT_PTR)
            continue;
        pointers.push_back(at);
        int32_t target = At<int32_t>(b, entry(at) + 4);
        if (!msft::IsBaseType(target))
            named.push_back(target);
    }
    struct Chain {
        int32_t head = -1, end = -1;
    };
    std::map<VARTYPE, Chain> byType;
    for (int32_t head : pointers) {
        if (std::find(named.begin(), named.end(), head) != named.end())
            continue;
        int32_t at = head;
        while (!msft::IsBaseType(At<int32_t>(b, entry(at) + 4)))
            at = At<int32_t>(b, entry(at) + 4);
        byType[msft::BaseTypeOf(At<int32_t>(b, entry(at) + 4))] = Chain {head, at};
    }
    const VARTYPE order[] = {VT_I4, VT_I2, VT_R8};
    for (VARTYPE vt : order)
        EXPECT_NE(byType[vt].head, -1) << vt;
    for (int i = 0; i + 1 < chains; ++i)
        Put<int32_t>(b, entry(byType[order[i]].end) + 4, byType[order[i + 1]].head);
    return b;
}

TEST(DamagedTypeLib, AChainOfMorePointersThanAnyTypeHasIsRefused)
{
    struct Case {
        int chains;
        HRESULT expected;
    };
    const Case cases[] = {{1, S_OK}, {2, S_OK}, {3, TYPE_E_UNSUPFORMAT}};
    for (const Case& c : cases) {
        std::string bytes = LibraryOfLinkedChains(c.chains);
        typelib::TypeLibData data;
        EXPECT_EQ(typelib::ParseTypeLib(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), data),
            c.expected)
            << c.chains << " chains";
    }
}

TEST(DamagedTypeLib, FlippedBytesInOffsetsNeverCrash)
{
    std::string whole = Fixture();
    // The parts made of offsets and counts: the header, the type offsets and the segment directory,
    // the type records, and the member blocks after the segments.
    size_t directoryEnd = DirectoryOffset(whole) + msft::kSegmentCount * sizeof(msft::SegmentEntry);
    msft::SegmentEntry types = Segment(whole, msft::kSegTypeInfo);
    int32_t blocks = At<int32_t>(whole, TypeInfoOffset(whole, 0) + offsetof(msft::TypeInfoBase, memOffset));
    std::vector<std::pair<size_t, size_t>> regions = {
        {0, directoryEnd},
        {static_cast<size_t>(types.offset), static_cast<size_t>(types.offset + types.length)},
        {static_cast<size_t>(blocks), whole.size()},
    };
    std::mt19937 random(20261222);
    TempDir dir;
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = whole;
        int flips = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < flips; ++f) {
            const auto& [from, to] = regions[random() % regions.size()];
            size_t at = from + random() % (to - from);
            damaged[at] = static_cast<char>(damaged[at] ^ (1u << (random() % 8)));
        }
        ComRef<ITypeLib> lib;
        HRESULT hr = LoadBytes(dir, damaged, lib);
        if (FAILED(hr)) {
            ASSERT_TRUE(IsCleanFailure(hr)) << "round " << round << ": " << std::hex << hr;
            continue;
        }
        ++loaded;
        WalkTypeLib(lib.get());
    }
    // Some flips land on fields no check can judge (a version, a flag); those libraries load.
    EXPECT_GT(loaded, 0);
}

} // namespace
} // namespace kodrin::test

namespace kodrin::test {
namespace {

// The peer compiler's library with constants, arrays, nested arrays, records and aliases.
std::string WidlFixture()
{
    return ReadFileBytes(KODRIN_WIDL_KINDS_TLB);
}

TEST(DamagedWidlTypeLib, EveryTruncationFailsCleanly)
{
    TempDir dir;
    std::string whole = WidlFixture();
    ASSERT_GT(whole.size(), 1000u);
    ExpectEveryTruncationFailsCleanly(dir, whole);
}

// Each array descriptor of the library, by its offset in the array segment.
std::vector<int32_t> CArrayTargets(const std::string& b)
{
    std::vector<int32_t> at;
    msft::SegmentEntry descs = Segment(b, msft::kSegTypeDesc);
    for (int32_t d = descs.offset; d < descs.offset + descs.length; d += 8)
        if ((At<int32_t>(b, d) & 0xFFFF) == VT_CARRAY)
            at.push_back(d);
    return at;
}

// Where the value of member j of the library's first type, the enumeration, is stored.
size_t EnumValueField(const std::string& b, int j)
{
    msft::TypeInfoBase t = At<msft::TypeInfoBase>(b, TypeInfoOffset(b, 0));
    int total = (t.cElement & 0xFFFF) + ((t.cElement >> 16) & 0xFFFF);
    size_t records = t.memOffset + 4;
    size_t arrays = records + At<int32_t>(b, t.memOffset);
    return records + At<int32_t>(b, arrays + 8 * total + 4 * j) + offsetof(msft::VarRecordHead, value);
}

TEST(DamagedWidlTypeLib, EachBrokenArrayOrConstantIsRefused)
{
    std::string whole = WidlFixture();
    ASSERT_FALSE(CArrayTargets(whole).empty());
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        HRESULT expected;
    };
    const Case cases[] = {
        {"array description outside its segment",
            [](std::string& b) {
                Put<int32_t>(b, CArrayTargets(b)[0] + 4, Segment(b, msft::kSegArrayDesc).length);
            },
            TYPE_E_INVDATAREAD},
        {"more dimensions than the file holds",
            [](std::string& b) {
                int32_t at = Segment(b, msft::kSegArrayDesc).offset + At<int32_t>(b, CArrayTargets(b)[0] + 4);
                Put<int16_t>(b, at + offsetof(msft::ArrayDescHead, dims), 0x7FFF);
            },
            TYPE_E_INVDATAREAD},
        {"no dimensions",
            [](std::string& b) {
                int32_t at = Segment(b, msft::kSegArrayDesc).offset + At<int32_t>(b, CArrayTargets(b)[0] + 4);
                Put<int16_t>(b, at + offsetof(msft::ArrayDescHead, dims), 0);
            },
            TYPE_E_UNSUPFORMAT},
        {"an array whose element is itself",
            [](std::string& b) {
                msft::SegmentEntry descs = Segment(b, msft::kSegTypeDesc);
                int32_t d = CArrayTargets(b)[0];
                int32_t at = Segment(b, msft::kSegArrayDesc).offset + At<int32_t>(b, d + 4);
                Put<int32_t>(b, at + offsetof(msft::ArrayDescHead, element), d - descs.offset);
            },
            TYPE_E_UNSUPFORMAT},
        {"a constant's value outside its segment",
            [](std::string& b) {
                Put<int32_t>(b, EnumValueField(b, 2), Segment(b, msft::kSegCustData).length - 1);
            },
            TYPE_E_INVDATAREAD},
        {"a constant's value at a negative offset",
            [](std::string& b) { Put<int32_t>(b, EnumValueField(b, 2), 0x7FFFFFF0); }, TYPE_E_INVDATAREAD},
        {"a constant of a type no constant has",
            [](std::string& b) {
                Put<int32_t>(b, EnumValueField(b, 0), msft::kConstInline | (VT_DISPATCH << 26));
            },
            TYPE_E_UNSUPFORMAT},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string damaged = whole;
        c.damage(damaged);
        ComRef<ITypeLib> lib;
        EXPECT_EQ(LoadBytes(dir, damaged, lib), c.expected) << c.what;
        EXPECT_FALSE(lib) << c.what;
    }
}

} // namespace
} // namespace kodrin::test
