#include "msft_writer.h"

#include "msft_format.h"
#include "oleauto.h"

#include <array>
#include <cctype>
#include <map>
#include <stdexcept>
#include <utility>

namespace kodrin::midl {

namespace {

using GuidBytes = std::array<uint8_t, 16>;

GuidBytes BytesOf(const GUID& g)
{
    GuidBytes b;
    static_assert(sizeof(GUID) == 16);
    memcpy(b.data(), &g, 16);
    return b;
}

class Bytes {
public:
    void I32(int32_t v) { Raw(&v, 4); }
    void I16(int16_t v) { Raw(&v, 2); }
    void Raw(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        m_data.insert(m_data.end(), b, b + n);
    }
    template <typename Record> void Put(const Record& r) { Raw(&r, sizeof r); }
    void PadTo4(uint8_t pad)
    {
        while (m_data.size() % 4)
            m_data.push_back(pad);
    }
    int32_t Size() const { return static_cast<int32_t>(m_data.size()); }
    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    std::vector<uint8_t> m_data;
};

constexpr int32_t kTypeAlignment = 4; // pointers of the 32-bit system
constexpr int32_t kSlotBytes = 4;
constexpr int32_t kDispatchSlots = 7;

class Writer {
public:
    explicit Writer(const LibraryModel& lib)
        : m_lib(lib)
        , m_guidHash(msft::kGuidHashBytes / 4, -1)
        , m_nameHash(msft::kNameHashBytes / 4, -1)
    {
    }

    std::vector<uint8_t> Run()
    {
        m_libGuid = AddGuid(m_lib.libid, -2);
        m_libName = AddName(m_lib.name, -1);
        m_libHelpString = AddString(m_lib.helpString);
        m_libHelpFile = AddString(m_lib.helpFile);
        for (const ImportModel& imp : m_lib.imports)
            m_importFileOffsets.push_back(AddImportFile(imp));
        // Type names first, so that their name entries carry the type's href.
        for (size_t i = 0; i < m_lib.types.size(); ++i)
            AddName(m_lib.types[i].name, LocalHref(static_cast<int>(i)));
        for (size_t i = 0; i < m_lib.types.size(); ++i)
            AddTypeInfo(m_lib.types[i], static_cast<int>(i));
        return Assemble();
    }

private:
    static int32_t LocalHref(int index) { return index * static_cast<int32_t>(sizeof(msft::TypeInfoBase)); }

    int32_t AddGuid(const GUID& guid, int32_t hrefType)
    {
        GuidBytes key = BytesOf(guid);
        if (auto it = m_guidOffsets.find(key); it != m_guidOffsets.end())
            return it->second;
        msft::GuidEntry entry;
        memcpy(entry.guid, key.data(), 16);
        entry.hrefType = hrefType;
        int bucket = msft::GuidHashBucket(entry.guid);
        entry.nextHash = m_guidHash[bucket];
        int32_t offset = m_guids.Size();
        m_guids.Put(entry);
        m_guidHash[bucket] = offset;
        m_guidOffsets.emplace(key, offset);
        return offset;
    }

    int32_t AddName(const std::string& name, int32_t hrefType)
    {
        // One entry serves every spelling of a name, the first one written, as the system's
        // compiler shares them: names of a library differ in more than case.
        std::string key = name;
        for (char& c : key)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (auto it = m_nameOffsets.find(key); it != m_nameOffsets.end())
            return it->second;
        if (name.empty() || name.size() > 255)
            throw std::length_error(
                "a name of " + std::to_string(name.size()) + " bytes: names have 1 to 255");
        uint32_t hash = WHashValOfLHashVal(LHashValOfNameSysA(m_lib.sysKind, m_lib.lcid, name.c_str()));
        int bucket = msft::NameHashBucket(hash);
        msft::NameIntro intro;
        intro.hrefType = hrefType;
        intro.nextHash = m_nameHash[bucket];
        intro.nameLength = static_cast<int32_t>(name.size() | (hash << 16));
        int32_t offset = m_names.Size();
        m_names.Put(intro);
        m_names.Raw(name.data(), name.size());
        m_names.PadTo4(msft::kPadByte);
        m_nameHash[bucket] = offset;
        m_nameOffsets.emplace(key, offset);
        ++m_nameCount;
        m_nameChars += static_cast<int32_t>(name.size());
        return offset;
    }

    int32_t AddString(const std::string& text)
    {
        if (text.empty())
            return -1;
        if (auto it = m_stringOffsets.find(text); it != m_stringOffsets.end())
            return it->second;
        if (text.size() > 0x7FFF)
            throw std::length_error(
                "a string of " + std::to_string(text.size()) + " bytes: strings have at most 32767");
        int32_t offset = m_strings.Size();
        m_strings.I16(static_cast<int16_t>(text.size()));
        m_strings.Raw(text.data(), text.size());
        m_strings.PadTo4(msft::kPadByte);
        while (m_strings.Size() - offset < 8)
            m_strings.Raw(&msft::kPadByte, 1);
        m_stringOffsets.emplace(text, offset);
        return offset;
    }

    int32_t AddImportFile(const ImportModel& imp)
    {
        int32_t offset = m_importFiles.Size();
        msft::ImportFileHead head;
        head.guid = AddGuid(imp.libid, -1);
        head.lcid = static_cast<int32_t>(imp.lcid);
        head.version = imp.majorVersion | (imp.minorVersion << 16);
        m_importFiles.Put(head);
        if (imp.fileName.size() > 0x3FFF)
            throw std::length_error(
                "an imported file name of " + std::to_string(imp.fileName.size()) + " bytes");
        m_importFiles.I16(static_cast<int16_t>((imp.fileName.size() << msft::kImportNameLengthShift) | 1));
        m_importFiles.Raw(imp.fileName.data(), imp.fileName.size());
        m_importFiles.PadTo4(msft::kPadByte);
        return offset;
    }

    int32_t Href(const TypeRef& ref)
    {
        if (!ref.IsImported())
            return LocalHref(ref.localIndex);
        std::pair<int, GuidBytes> key {ref.importIndex, BytesOf(ref.guid)};
        if (auto it = m_importInfoOffsets.find(key); it != m_importInfoOffsets.end())
            return it->second | msft::kHrefImportedBit;
        msft::ImportInfo info;
        info.flags
            = msft::kImportOffsetIsGuid | (static_cast<int32_t>(ref.kind) << msft::kImportTypeKindShift);
        info.importFile = m_importFileOffsets.at(ref.importIndex);
        int32_t offset = m_importInfos.Size();
        info.guidOrIndex = AddGuid(ref.guid, offset | msft::kHrefImportedBit);
        m_importInfos.Put(info);
        ++m_importInfoCount;
        m_importInfoOffsets.emplace(key, offset);
        int32_t href = offset | msft::kHrefImportedBit;
        if (ref.guid == IID_IDispatch)
            m_dispatchHref = href;
        return href;
    }

    int32_t Encode(const TypeDesc& type)
    {
        switch (type.vt) {
        case VT_PTR:
        case VT_SAFEARRAY:
            return AddTypeDesc(type.vt | (0x7FFE << 16), Encode(*type.element));
        case VT_USERDEFINED:
            return AddTypeDesc(VT_USERDEFINED | (0x7FFF << 16), Href(type.ref));
        default:
            return msft::EncodeBaseType(type.vt);
        }
    }

    int32_t AddTypeDesc(int32_t kind, int32_t target)
    {
        std::pair<int32_t, int32_t> key {kind, target};
        if (auto it = m_typeDescOffsets.find(key); it != m_typeDescOffsets.end())
            return it->second;
        int32_t offset = m_typeDescs.Size();
        m_typeDescs.Put(msft::TypeDescEntry {kind, target});
        m_typeDescOffsets.emplace(key, offset);
        return offset;
    }

    int32_t AddImplChain(const std::vector<ImplTypeModel>& impls)
    {
        if (impls.empty())
            return -1;
        int32_t first = m_refs.Size();
        for (size_t i = 0; i < impls.size(); ++i) {
            msft::RefRecord r;
            r.href = Href(impls[i].ref);
            r.flags = impls[i].flags;
            r.custData = -1;
            r.next = i + 1 < impls.size() ? m_refs.Size() + static_cast<int32_t>(sizeof r) : -1;
            m_refs.Put(r);
        }
        return first;
    }

    static void CheckCount(size_t n, const std::string& what)
    {
        if (n > 0x7FFF)
            throw std::length_error(std::to_string(n) + " " + what + ": the format holds at most 32767");
    }

    void AddTypeInfo(const TypeInfoModel& t, int index)
    {
        CheckCount(t.functions.size(), "functions");
        CheckCount(t.variables.size(), "variables");
        CheckCount(t.implTypes.size(), "implemented interfaces");
        int32_t href = LocalHref(index);
        msft::TypeInfoBase base {};
        base.typeKind = t.kind | (kTypeAlignment << msft::kTypeKindAlignShift);
        base.memOffset = -1;
        base.res3 = -1;
        base.cElement = static_cast<int32_t>(t.functions.size() | (t.variables.size() << 16));
        base.posGuid = t.hasGuid ? AddGuid(t.guid, href) : -1;
        base.flags = t.flags;
        base.nameOffset = AddName(t.name, href);
        base.version = t.majorVersion | (t.minorVersion << 16);
        base.docString = AddString(t.helpString);
        base.helpContext = static_cast<int32_t>(t.helpContext);
        base.custData = -1;
        base.cImplTypes = static_cast<int16_t>(t.implTypes.size());
        base.size = kTypeAlignment;
        if (t.kind == TKIND_COCLASS) {
            base.dataType1 = AddImplChain(t.implTypes);
        } else {
            base.dataType1 = t.implTypes.empty() ? -1 : Href(t.implTypes[0].ref);
            // A pure dispinterface counts IDispatch's seven slots and one per method: readers take
            // its function count from this size.
            bool pureDispatch = t.kind == TKIND_DISPATCH && !(t.flags & TYPEFLAG_FDUAL);
            int slots = pureDispatch ? kDispatchSlots + static_cast<int>(t.functions.size()) : t.vtableSlots;
            if (slots * kSlotBytes > 0x7FFF)
                throw std::length_error(std::to_string(slots) + " vtable slots");
            base.cbSizeVft = static_cast<int16_t>(slots * kSlotBytes);
        }
        if (t.kind == TKIND_ENUM)
            base.size = 4; // an INT
        if (t.kind == TKIND_MODULE) {
            base.size = 0;
            base.dataType1 = AddString(t.dllName);
        }
        base.res19 = -1;
        m_typeInfos.push_back(base);
        m_memberBlocks.push_back(MemberBlock(t));
    }

    Bytes MemberBlock(const TypeInfoModel& t)
    {
        Bytes records;
        std::vector<int32_t> ids, names, offsets;
        for (size_t i = 0; i < t.functions.size(); ++i) {
            const FunctionModel& f = t.functions[i];
            // The member's name before its parameters', so that a spelling both share is the member's.
            names.push_back(AddName(f.name, -1));
            offsets.push_back(records.Size());
            AddFunctionRecord(records, f, static_cast<int>(i), NextWithSameId(t, i));
            ids.push_back(f.memid);
        }
        for (size_t i = 0; i < t.variables.size(); ++i) {
            const VariableModel& v = t.variables[i];
            names.push_back(AddName(v.name, -1));
            offsets.push_back(records.Size());
            AddVariableRecord(records, v, static_cast<int>(t.functions.size() + i));
            ids.push_back(v.memid);
        }
        Bytes block;
        if (offsets.empty())
            return block;
        block.I32(records.Size());
        block.Raw(records.Data().data(), records.Data().size());
        for (int32_t id : ids)
            block.I32(id);
        for (int32_t n : names)
            block.I32(n);
        for (int32_t o : offsets)
            block.I32(o);
        return block;
    }

    // A property's get and put share their id; each points at the next of the same id.
    static int NextWithSameId(const TypeInfoModel& t, size_t i)
    {
        for (size_t j = i + 1; j < t.functions.size(); ++j)
            if (t.functions[j].memid == t.functions[i].memid)
                return static_cast<int>(j);
        return 0xFFFF;
    }

    // The TYPEDESCs a type description points to, each of which a reader allocates beside it.
    static size_t NestedTypeDescs(const TypeDesc& type)
    {
        size_t count = 0;
        for (const TypeDesc* t = &type; (t->vt == VT_PTR || t->vt == VT_SAFEARRAY) && t->element;
             t = t->element.get())
            ++count;
        return count;
    }

    // What a reader allocates to rebuild the function's 32-bit FUNCDESC: the description, one
    // ELEMDESC per parameter and every TYPEDESC they point to.
    static size_t FuncDescSize(const FunctionModel& f)
    {
        constexpr size_t kFuncDesc = 52, kElemDesc = 16, kTypeDesc = 8;
        size_t nested = NestedTypeDescs(f.result);
        for (const ParamModel& p : f.params)
            nested += NestedTypeDescs(p.type);
        return kFuncDesc + f.params.size() * kElemDesc + nested * kTypeDesc;
    }

    void AddFunctionRecord(Bytes& out, const FunctionModel& f, int index, int nextSameId)
    {
        CheckCount(f.params.size(), "parameters");
        bool hasHelp = !f.helpString.empty() || f.helpContext;
        int optionalFields = hasHelp ? 2 : 0;
        size_t size
            = sizeof(msft::FuncRecordHead) + optionalFields * 4 + f.params.size() * sizeof(msft::ParamInfo);
        if (size > 0xFFFF)
            throw std::length_error("a function record of " + std::to_string(size) + " bytes");
        bool hasRetval = false;
        for (const ParamModel& p : f.params)
            hasRetval |= (p.flags & PARAMFLAG_FRETVAL) != 0;

        msft::FuncRecordHead head;
        head.info = static_cast<int32_t>(size | (index << 16));
        head.dataType = Encode(f.result);
        head.flags = f.flags;
        head.vtableOffset = static_cast<int16_t>(f.funcKind == FUNC_DISPATCH ? 0 : f.vtableSlot * kSlotBytes);
        head.funcDescSize = static_cast<int16_t>(FuncDescSize(f));
        head.fkccic = f.funcKind | (f.invKind << msft::kInvokeKindShift)
            | (f.callConv << msft::kCallConvShift) | (hasRetval ? msft::kFuncHasRetval : 0)
            | (nextSameId << 16);
        head.paramCount = static_cast<int16_t>(f.params.size());
        head.optionalCount = static_cast<int16_t>(f.optionalCount);
        out.Put(head);
        if (hasHelp) {
            out.I32(static_cast<int32_t>(f.helpContext));
            out.I32(AddString(f.helpString));
        }
        for (const ParamModel& p : f.params)
            out.Put(msft::ParamInfo {Encode(p.type), AddName(p.name, -1), p.flags});
    }

    void AddVariableRecord(Bytes& out, const VariableModel& v, int index)
    {
        bool hasHelp = !v.helpString.empty() || v.helpContext;
        int optionalFields = hasHelp ? 2 : 0;
        size_t size = sizeof(msft::VarRecordHead) + optionalFields * 4;
        msft::VarRecordHead head;
        head.info = static_cast<int32_t>(size | (index << 16));
        head.dataType = Encode(v.type);
        head.flags = v.flags;
        head.varKind = static_cast<int16_t>(v.kind);
        // A constant's VARDESC carries its VARIANT too.
        head.varDescSize = v.kind == VAR_CONST ? 52 : 36;
        head.value = v.kind == VAR_CONST ? AddConstant(v.value) : 0;
        out.Put(head);
        if (hasHelp) {
            out.I32(static_cast<int32_t>(v.helpContext));
            out.I32(AddString(v.helpString));
        }
    }

    // Small non-negative numbers go in the record itself; others, and text, in the data segment.
    int32_t AddConstant(const ConstantModel& c)
    {
        bool text = c.vt == VT_BSTR || c.vt == VT_LPSTR || c.vt == VT_LPWSTR;
        if (!text && c.number >= 0 && c.number <= msft::kConstInlineValueMask)
            return msft::kConstInline | (static_cast<int32_t>(c.vt) << msft::kConstInlineTypeShift)
                | static_cast<int32_t>(c.number);
        int32_t offset = m_custData.Size();
        m_custData.I16(static_cast<int16_t>(text ? static_cast<VARTYPE>(VT_BSTR) : c.vt));
        if (text) {
            if (c.text.size() > 0x7FFFFFFF - 8)
                throw std::length_error("a constant of " + std::to_string(c.text.size()) + " bytes");
            m_custData.I32(static_cast<int32_t>(c.text.size()));
            m_custData.Raw(c.text.data(), c.text.size());
        } else if (c.vt == VT_I2 || c.vt == VT_UI2 || c.vt == VT_BOOL) {
            m_custData.I16(static_cast<int16_t>(c.number));
        } else if (c.vt == VT_I1 || c.vt == VT_UI1) {
            uint8_t b = static_cast<uint8_t>(c.number);
            m_custData.Raw(&b, 1);
        } else {
            m_custData.I32(static_cast<int32_t>(c.number));
        }
        m_custData.PadTo4(msft::kPadByte);
        return offset;
    }

    std::vector<uint8_t> Assemble()
    {
        Bytes typeInfoSegment;
        // The member blocks follow the segments; their offsets go into the type records.
        std::vector<const Bytes*> segments(msft::kSegmentCount, nullptr);
        Bytes guidHash, nameHash;
        for (int32_t h : m_guidHash)
            guidHash.I32(h);
        for (int32_t h : m_nameHash)
            nameHash.I32(h);
        segments[msft::kSegTypeInfo] = &typeInfoSegment;
        segments[msft::kSegImportInfo] = &m_importInfos;
        segments[msft::kSegImportFiles] = &m_importFiles;
        segments[msft::kSegRefTable] = &m_refs;
        segments[msft::kSegGuidHash] = &guidHash;
        segments[msft::kSegGuidTable] = &m_guids;
        segments[msft::kSegNameHash] = &nameHash;
        segments[msft::kSegNameTable] = &m_names;
        segments[msft::kSegStringTable] = &m_strings;
        segments[msft::kSegTypeDesc] = &m_typeDescs;
        segments[msft::kSegCustData] = &m_custData;

        int32_t typeCount = static_cast<int32_t>(m_typeInfos.size());
        int32_t pos = sizeof(msft::Header) + 4 * typeCount + msft::kSegmentCount * sizeof(msft::SegmentEntry);
        std::vector<msft::SegmentEntry> directory(msft::kSegmentCount, msft::SegmentEntry {-1, 0, -1, 0x0F});
        int32_t typeInfoBytes = typeCount * static_cast<int32_t>(sizeof(msft::TypeInfoBase));
        for (int s = 0; s < msft::kSegmentCount; ++s) {
            int32_t length = s == msft::kSegTypeInfo ? typeInfoBytes : segments[s] ? segments[s]->Size() : 0;
            if (length == 0)
                continue;
            directory[s].offset = pos;
            directory[s].length = length;
            pos += length;
        }
        for (size_t i = 0; i < m_typeInfos.size(); ++i) {
            if (m_memberBlocks[i].Size() == 0)
                continue;
            m_typeInfos[i].memOffset = pos;
            pos += m_memberBlocks[i].Size();
        }
        for (const msft::TypeInfoBase& t : m_typeInfos)
            typeInfoSegment.Put(t);

        msft::Header header {};
        header.magic1 = msft::kMagic1;
        header.magic2 = msft::kMagic2;
        header.posGuid = m_libGuid;
        header.lcid = static_cast<int32_t>(m_lib.lcid);
        header.lcid2 = static_cast<int32_t>(m_lib.lcid);
        header.varFlags
            = m_lib.sysKind | msft::kVarFlagsAlways | (m_lib.helpFile.empty() ? 0 : msft::kVarFlagsHelpFile);
        header.version = m_lib.majorVersion | (m_lib.minorVersion << 16);
        header.flags = m_lib.flags;
        header.typeInfoCount = typeCount;
        header.helpString = m_libHelpString;
        header.helpStringContext = 0;
        header.helpContext = static_cast<int32_t>(m_lib.helpContext);
        header.nameCount = m_nameCount;
        header.nameChars = m_nameChars;
        header.nameOffset = m_libName;
        header.helpFile = m_libHelpFile;
        header.custDataOffset = -1;
        header.res44 = 0x20;
        header.res48 = 0x80;
        header.dispatchPos = m_dispatchHref;
        header.importInfoCount = m_importInfoCount;

        Bytes file;
        file.Put(header);
        for (int32_t i = 0; i < typeCount; ++i)
            file.I32(i * static_cast<int32_t>(sizeof(msft::TypeInfoBase)));
        for (const msft::SegmentEntry& e : directory)
            file.Put(e);
        for (int s = 0; s < msft::kSegmentCount; ++s)
            if (segments[s])
                file.Raw(segments[s]->Data().data(), segments[s]->Data().size());
        for (const Bytes& block : m_memberBlocks)
            file.Raw(block.Data().data(), block.Data().size());
        return file.Data();
    }

    const LibraryModel& m_lib;
    Bytes m_guids, m_names, m_strings, m_typeDescs, m_refs, m_importInfos, m_importFiles, m_custData;
    std::vector<int32_t> m_guidHash, m_nameHash;
    std::map<GuidBytes, int32_t> m_guidOffsets;
    std::map<std::string, int32_t> m_nameOffsets, m_stringOffsets;
    std::map<std::pair<int32_t, int32_t>, int32_t> m_typeDescOffsets;
    std::map<std::pair<int, GuidBytes>, int32_t> m_importInfoOffsets;
    std::vector<int32_t> m_importFileOffsets;
    std::vector<msft::TypeInfoBase> m_typeInfos;
    std::vector<Bytes> m_memberBlocks;
    int32_t m_libGuid = -1, m_libName = -1, m_libHelpString = -1, m_libHelpFile = -1, m_dispatchHref = -1;
    int32_t m_nameCount = 0, m_nameChars = 0, m_importInfoCount = 0;
};

} // namespace

std::vector<uint8_t> WriteMsft(const LibraryModel& lib)
{
    return Writer(lib).Run();
}

} // namespace kodrin::midl
