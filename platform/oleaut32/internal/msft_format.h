// The layout of a compiled type library in the MSFT format, shared by the reader here and the
// writer of tools/midl. Every field is little-endian; offsets are from the start of the library's
// data (the file, or the TYPELIB resource).
//
// The file is: the header, one offset per type information, the segment directory, the segments in
// directory order, then one block of member records per type information.
#pragma once

#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the MSFT records are read in place");

namespace kodrin::msft {

constexpr uint32_t kMagic1 = 0x5446534D; // "MSFT"
constexpr uint32_t kMagic2 = 0x00010002;

// Header.varflags: the low nibble is the SYSKIND; the rest marks optional header parts.
constexpr int32_t kVarFlagsSysKindMask = 0x0F;
constexpr int32_t kVarFlagsAlways = 0x40;
constexpr int32_t kVarFlagsHelpFile = 0x10;
constexpr int32_t kVarFlagsHelpDll = 0x100; // one more INT after the header: the help DLL's string

struct Header {
    uint32_t magic1;
    uint32_t magic2;
    int32_t posGuid; // the library id in the GUID table
    int32_t lcid;
    int32_t lcid2;
    int32_t varFlags;
    int32_t version; // major | minor << 16
    int32_t flags; // LIBFLAGS
    int32_t typeInfoCount;
    int32_t helpString; // string table offset or -1
    int32_t helpStringContext;
    int32_t helpContext;
    int32_t nameCount;
    int32_t nameChars;
    int32_t nameOffset; // the library's name in the name table
    int32_t helpFile; // string table offset or -1
    int32_t custDataOffset; // -1 when none
    int32_t res44; // 0x20
    int32_t res48; // 0x80
    int32_t dispatchPos; // href of IDispatch when referenced, else -1
    int32_t importInfoCount;
};
static_assert(sizeof(Header) == 0x54);

enum Segment {
    kSegTypeInfo,
    kSegImportInfo,
    kSegImportFiles,
    kSegRefTable,
    kSegGuidHash,
    kSegGuidTable,
    kSegNameHash,
    kSegNameTable,
    kSegStringTable,
    kSegTypeDesc,
    kSegArrayDesc,
    kSegCustData,
    kSegCustDataGuids,
    kSegReserved1,
    kSegReserved2,
    kSegmentCount
};

struct SegmentEntry {
    int32_t offset; // -1 for an empty segment
    int32_t length;
    int32_t res08; // -1
    int32_t res0c; // 0x0F
};
static_assert(sizeof(SegmentEntry) == 16);

constexpr int32_t kGuidHashBytes = 0x80;
constexpr int32_t kNameHashBytes = 0x200;

// The type kind's low nibble is the TYPEKIND; bits 11..15 hold the alignment.
constexpr int32_t kTypeKindMask = 0x0F;
constexpr int kTypeKindAlignShift = 11;

struct TypeInfoBase {
    int32_t typeKind;
    int32_t memOffset; // the member block, -1 when the type has no members
    int32_t res2;
    int32_t res3;
    int32_t res4;
    int32_t res5;
    int32_t cElement; // functions | variables << 16
    int32_t res7;
    int32_t res8;
    int32_t res9;
    int32_t resA;
    int32_t posGuid; // GUID table offset or -1
    int32_t flags; // TYPEFLAGS
    int32_t nameOffset;
    int32_t version; // major | minor << 16
    int32_t docString; // string table offset or -1
    int32_t helpStringContext;
    int32_t helpContext;
    int32_t custData;
    int16_t cImplTypes;
    int16_t cbSizeVft; // in 32-bit slots of 4 bytes
    int32_t size; // cbSizeInstance for the 32-bit system
    int32_t dataType1; // coclass: ref table offset; interface and dual: base href; -1 for none
    int32_t dataType2;
    int32_t res18;
    int32_t res19;
};
static_assert(sizeof(TypeInfoBase) == 0x64);

// An href is a type information's offset in the type-info segment, or an import info's offset
// with this bit set.
constexpr int32_t kHrefImportedBit = 0x1;

struct GuidEntry {
    uint8_t guid[16];
    int32_t hrefType; // -2 for the library; a type's href, an imported one's too; -1 otherwise
    int32_t nextHash; // next entry in the same bucket, -1 at the end
};
static_assert(sizeof(GuidEntry) == 24);

struct NameIntro {
    int32_t hrefType; // the type's offset when this is a type's name, else -1
    int32_t nextHash;
    int32_t nameLength; // length in the low byte; the name's hash in the high word
};
static_assert(sizeof(NameIntro) == 12);

// Import info flags: the low word is unused, then "oGuid is a GUID offset", then the TYPEKIND.
constexpr int32_t kImportOffsetIsGuid = 0x00010000;
constexpr int kImportTypeKindShift = 24;

struct ImportInfo {
    int32_t flags;
    int32_t importFile; // offset in the import files segment
    int32_t guidOrIndex; // GUID table offset, or the type's index in the imported library
};
static_assert(sizeof(ImportInfo) == 12);

// An import file record: these three, then an INT16 of (length << 2) | 1, the name's bytes, and
// padding to four bytes.
struct ImportFileHead {
    int32_t guid; // the imported library's id, in this library's GUID table
    int32_t lcid;
    int32_t version; // major | minor << 16
};
static_assert(sizeof(ImportFileHead) == 12);
constexpr int kImportNameLengthShift = 2;

struct RefRecord {
    int32_t href;
    int32_t flags; // IMPLTYPEFLAGS
    int32_t custData;
    int32_t next; // ref table offset of the next record, -1 at the end
};
static_assert(sizeof(RefRecord) == 16);

// A type descriptor: two INTs. The first's low word is the VARTYPE (VT_PTR, VT_SAFEARRAY,
// VT_CARRAY, VT_USERDEFINED); the second is the element's encoded type, or the href.
struct TypeDescEntry {
    int32_t kind;
    int32_t target;
};
static_assert(sizeof(TypeDescEntry) == 8);

// An encoded type: negative values carry a plain VARTYPE; others are type descriptor offsets.
constexpr int32_t EncodeBaseType(uint16_t vt)
{
    return static_cast<int32_t>(0x80000000u | (static_cast<uint32_t>(vt) << 16) | vt);
}
constexpr bool IsBaseType(int32_t encoded)
{
    return encoded < 0;
}
constexpr uint16_t BaseTypeOf(int32_t encoded)
{
    return static_cast<uint16_t>(encoded & 0x0FFF);
}

// A member block: an INT with the records' total size, the records, then three arrays of one INT
// per member (functions first): member ids, name offsets, record offsets from the first record.
//
// A function record starts with these fields, then optional INTs (help context, help string,
// entry, two reserved, help string context, custom data, per-parameter custom data) as many as
// the record's size leaves room for, then one default value INT per parameter when
// kFuncHasDefaults is set, then one ParamInfo per parameter.
struct FuncRecordHead {
    int32_t info; // record size in the low word, the member's index in the high word
    int32_t dataType; // the result's encoded type
    int32_t flags; // FUNCFLAGS
    int16_t vtableOffset; // for the 32-bit system
    int16_t funcDescSize;
    int32_t fkccic; // see below
    int16_t paramCount;
    int16_t optionalCount;
};
static_assert(sizeof(FuncRecordHead) == 24);

constexpr int32_t kFuncKindMask = 0x7;
constexpr int kInvokeKindShift = 3;
constexpr int32_t kInvokeKindMask = 0xF;
constexpr int32_t kFuncHasCustData = 0x80;
constexpr int kCallConvShift = 8;
constexpr int32_t kCallConvMask = 0xF;
constexpr int32_t kFuncHasDefaults = 0x1000;
constexpr int32_t kFuncEntryIsNumber = 0x2000;
constexpr int32_t kFuncHasRetval = 0x4000;

enum FuncOptionalField {
    kFuncOptHelpContext,
    kFuncOptHelpString,
    kFuncOptEntry,
    kFuncOptRes9,
    kFuncOptResA,
    kFuncOptHelpStringContext,
    kFuncOptCustData,
    kFuncOptFieldCount
};

struct ParamInfo {
    int32_t dataType;
    int32_t name; // name table offset
    int32_t flags; // PARAMFLAGS
};
static_assert(sizeof(ParamInfo) == 12);

// A variable record: these fields, then optional INTs (help context, help string, reserved,
// custom data, help string context).
struct VarRecordHead {
    int32_t info;
    int32_t dataType;
    int32_t flags; // VARFLAGS
    int16_t varKind;
    int16_t varDescSize;
    int32_t value; // VAR_PERINSTANCE: the offset; VAR_CONST: the value or its offset
};
static_assert(sizeof(VarRecordHead) == 20);

enum VarOptionalField {
    kVarOptHelpContext,
    kVarOptHelpString,
    kVarOptRes,
    kVarOptCustData,
    kVarOptHelpStringContext
};

// An array description (kSegArrayDesc): the element's encoded type, an INT16 of dimensions, an
// INT16 of the bounds' bytes, then per dimension its element count and lower bound.
struct ArrayDescHead {
    int32_t element;
    int16_t dims;
    int16_t boundBytes;
};
static_assert(sizeof(ArrayDescHead) == 8);

// A constant's value: inline when the high bit is set (the VARTYPE in bits 26..30, the value in
// the low 26 bits), otherwise the offset in kSegCustData of a VARTYPE INT16 and the value (four
// or eight bytes; text as an INT32 length and its bytes), padded to four bytes.
constexpr int32_t kConstInline = static_cast<int32_t>(0x80000000u);
constexpr int kConstInlineTypeShift = 26;
constexpr int32_t kConstInlineValueMask = 0x03FFFFFF;

// Names and strings are padded to four bytes with this byte.
constexpr uint8_t kPadByte = 0x57;

// The bucket of a GUID: the exclusive-or of its eight 16-bit words.
inline int GuidHashBucket(const uint8_t guid[16])
{
    uint16_t h = 0;
    for (int i = 0; i < 8; ++i)
        h ^= static_cast<uint16_t>(guid[2 * i] | (guid[2 * i + 1] << 8));
    return h & (kGuidHashBytes / 4 - 1);
}

// A name's bucket: the low seven bits of its LHashValOfNameSys hash, which the entry also stores.
inline int NameHashBucket(uint32_t hash)
{
    return static_cast<int>(hash & (kNameHashBytes / 4 - 1));
}

} // namespace kodrin::msft
