#include "typelib_data.h"

#include "msft_format.h"

#include <cstddef>
#include <new>

namespace kodrin::typelib {

namespace {

// The most pointers and arrays one type may nest: midl writes at most 32 pointers.
constexpr int64_t kMaxTypeDescDepth = 64;

struct ParseError {
    HRESULT hr;
};

[[noreturn]] void Truncated()
{
    throw ParseError {TYPE_E_INVDATAREAD};
}
[[noreturn]] void Unsupported()
{
    throw ParseError {TYPE_E_UNSUPFORMAT};
}

struct Range {
    int64_t offset = -1;
    int64_t length = 0;
    bool Contains(int64_t at, int64_t bytes) const
    {
        return offset >= 0 && at >= offset && bytes >= 0 && at + bytes <= offset + length;
    }
};

bool IsPlainType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_VOID:
    case VT_HRESULT:
    case VT_LPSTR:
    case VT_LPWSTR:
    case VT_INT_PTR:
    case VT_UINT_PTR:
        return true;
    default:
        return false;
    }
}

class Parser {
public:
    Parser(const uint8_t* data, size_t size, TypeLibData& out)
        : m_data(data)
        , m_size(static_cast<int64_t>(size))
        , m_out(out)
    {
    }

    void Run()
    {
        msft::Header h = Read<msft::Header>(0);
        if (h.magic1 != msft::kMagic1 || h.magic2 != msft::kMagic2)
            Unsupported();
        int64_t pos = sizeof h;
        if (h.varFlags & msft::kVarFlagsHelpDll)
            pos += 4;
        if (h.typeInfoCount < 0 || h.typeInfoCount > (m_size - pos) / 4)
            Truncated();
        m_typeCount = h.typeInfoCount;
        std::vector<int32_t> typeOffsets(static_cast<size_t>(m_typeCount));
        for (int32_t i = 0; i < m_typeCount; ++i)
            typeOffsets[i] = Read<int32_t>(pos + 4 * i);
        pos += 4 * static_cast<int64_t>(m_typeCount);
        for (int s = 0; s < msft::kSegmentCount; ++s) {
            msft::SegmentEntry e = Read<msft::SegmentEntry>(pos + s * static_cast<int64_t>(sizeof e));
            if (e.offset == -1)
                continue;
            if (e.offset < 0 || e.length < 0 || e.offset + static_cast<int64_t>(e.length) > m_size)
                Truncated();
            m_seg[s] = {e.offset, e.length};
        }

        int sysKind = h.varFlags & msft::kVarFlagsSysKindMask;
        if (sysKind > SYS_WIN64)
            Unsupported();
        m_out.sysKind = static_cast<SYSKIND>(sysKind);
        m_out.name = Name(h.nameOffset);
        m_out.libid = Guid(h.posGuid);
        m_out.lcid = static_cast<LCID>(h.lcid);
        m_out.majorVersion = static_cast<WORD>(h.version & 0xFFFF);
        m_out.minorVersion = static_cast<WORD>((h.version >> 16) & 0xFFFF);
        m_out.flags = static_cast<WORD>(h.flags);
        m_out.helpString = String(h.helpString);
        m_out.helpFile = String(h.helpFile);
        m_out.helpContext = static_cast<DWORD>(h.helpContext);
        m_out.helpStringContext = static_cast<DWORD>(h.helpStringContext);

        ParseImports();
        ParseTypeDescs();
        m_out.types.resize(static_cast<size_t>(m_typeCount));
        for (int32_t i = 0; i < m_typeCount; ++i) {
            if (typeOffsets[i] != i * static_cast<int32_t>(sizeof(msft::TypeInfoBase)))
                Unsupported();
            ParseType(i, m_out.types[i]);
        }
        CheckBasesEnd();
    }

private:
    template <typename T> T Read(int64_t offset) const
    {
        if (offset < 0 || offset + static_cast<int64_t>(sizeof(T)) > m_size)
            Truncated();
        T value;
        memcpy(&value, m_data + offset, sizeof(T));
        return value;
    }

    std::string Bytes(int64_t offset, int64_t length) const
    {
        if (offset < 0 || length < 0 || offset + length > m_size)
            Truncated();
        return std::string(reinterpret_cast<const char*>(m_data + offset), static_cast<size_t>(length));
    }

    const Range& Seg(msft::Segment s) const { return m_seg[s]; }

    std::string Name(int32_t offset) const
    {
        const Range& names = Seg(msft::kSegNameTable);
        int64_t at = names.offset + offset;
        if (offset < 0 || !names.Contains(at, sizeof(msft::NameIntro)))
            Truncated();
        msft::NameIntro intro = Read<msft::NameIntro>(at);
        int64_t length = intro.nameLength & 0xFF;
        at += sizeof intro;
        if (!names.Contains(at, length))
            Truncated();
        std::string name = Bytes(at, length);
        m_out.nameHashes.emplace(name, static_cast<WORD>((intro.nameLength >> 16) & 0xFFFF));
        return name;
    }

    // A parameter may have no name.
    std::string OptionalName(int32_t offset) const { return offset == -1 ? std::string() : Name(offset); }

    std::string String(int32_t offset) const
    {
        if (offset == -1)
            return {};
        const Range& strings = Seg(msft::kSegStringTable);
        int64_t at = strings.offset + offset;
        if (offset < 0 || !strings.Contains(at, 2))
            Truncated();
        int64_t length = static_cast<uint16_t>(Read<int16_t>(at));
        if (!strings.Contains(at + 2, length))
            Truncated();
        return Bytes(at + 2, length);
    }

    GUID Guid(int32_t offset) const
    {
        if (offset == -1)
            return GUID_NULL;
        const Range& guids = Seg(msft::kSegGuidTable);
        int64_t at = guids.offset + offset;
        if (offset < 0 || !guids.Contains(at, sizeof(msft::GuidEntry)))
            Truncated();
        return Read<GUID>(at);
    }

    void ParseImports()
    {
        const Range& infos = Seg(msft::kSegImportInfo);
        if (infos.offset < 0)
            return;
        std::map<int32_t, size_t> fileByOffset;
        int64_t count = infos.length / static_cast<int64_t>(sizeof(msft::ImportInfo));
        for (int64_t k = 0; k < count; ++k) {
            int32_t offset = static_cast<int32_t>(k * sizeof(msft::ImportInfo));
            msft::ImportInfo raw = Read<msft::ImportInfo>(infos.offset + offset);
            ImportInfoData info;
            auto known = fileByOffset.find(raw.importFile);
            if (known == fileByOffset.end()) {
                known = fileByOffset.emplace(raw.importFile, m_out.importFiles.size()).first;
                m_out.importFiles.push_back(ImportFile(raw.importFile));
            }
            info.fileIndex = known->second;
            info.byGuid = (raw.flags & msft::kImportOffsetIsGuid) != 0;
            if (info.byGuid)
                info.guid = Guid(raw.guidOrIndex);
            else if (raw.guidOrIndex < 0)
                Unsupported();
            else
                info.typeIndex = static_cast<UINT>(raw.guidOrIndex);
            int kind = (raw.flags >> msft::kImportTypeKindShift) & msft::kTypeKindMask;
            if (kind >= TKIND_MAX)
                Unsupported();
            info.kind = static_cast<TYPEKIND>(kind);
            m_out.importInfos.emplace(offset, info);
        }
    }

    ImportFileData ImportFile(int32_t offset) const
    {
        const Range& files = Seg(msft::kSegImportFiles);
        int64_t at = files.offset + offset;
        if (offset < 0 || !files.Contains(at, sizeof(msft::ImportFileHead) + 2))
            Truncated();
        msft::ImportFileHead head = Read<msft::ImportFileHead>(at);
        int64_t length
            = static_cast<uint16_t>(Read<int16_t>(at + sizeof head)) >> msft::kImportNameLengthShift;
        if (!files.Contains(at + sizeof head + 2, length))
            Truncated();
        ImportFileData file;
        file.fileName = Bytes(at + sizeof head + 2, length);
        file.libid = Guid(head.guid);
        file.lcid = static_cast<LCID>(head.lcid);
        file.majorVersion = static_cast<WORD>(head.version & 0xFFFF);
        file.minorVersion = static_cast<WORD>((head.version >> 16) & 0xFFFF);
        return file;
    }

    void CheckHref(int32_t href) const
    {
        if (href & msft::kHrefImportedBit) {
            if (!m_out.importInfos.count(href & ~3))
                Unsupported();
            return;
        }
        int32_t size = sizeof(msft::TypeInfoBase);
        if (href < 0 || href % size != 0 || href / size >= m_typeCount)
            Unsupported();
    }

    // An interface whose bases lead back to itself would send every walk up the chain round forever.
    void CheckBasesEnd() const
    {
        for (size_t i = 0; i < m_out.types.size(); ++i) {
            size_t at = i;
            for (size_t steps = 0;; ++steps) {
                const TypeData& t = m_out.types[at];
                if (t.kind == TKIND_COCLASS || t.impls.empty() || (t.impls[0].href & msft::kHrefImportedBit))
                    break;
                if (steps >= m_out.types.size())
                    Unsupported();
                at = t.impls[0].href / sizeof(msft::TypeInfoBase);
            }
        }
    }

    void ParseTypeDescs()
    {
        const Range& descs = Seg(msft::kSegTypeDesc);
        if (descs.offset < 0)
            return;
        m_descCount = descs.length / static_cast<int64_t>(sizeof(msft::TypeDescEntry));
        std::vector<msft::TypeDescEntry> raw(static_cast<size_t>(m_descCount));
        for (int64_t i = 0; i < m_descCount; ++i)
            raw[i] = Read<msft::TypeDescEntry>(
                descs.offset + i * static_cast<int64_t>(sizeof(msft::TypeDescEntry)));
        m_out.typeDescs.resize(static_cast<size_t>(m_descCount));
        // Every descriptor's kind and links first; an array copies its element's descriptor, so
        // the elements are filled in once all of them are.
        std::vector<std::pair<ARRAYDESC*, int32_t>> arrays;
        for (int64_t i = 0; i < m_descCount; ++i) {
            TYPEDESC& d = m_out.typeDescs[i];
            d.vt = static_cast<VARTYPE>(raw[i].kind & 0xFFFF);
            switch (d.vt) {
            case VT_PTR:
            case VT_SAFEARRAY:
                d.lptdesc = Element(raw[i].target);
                break;
            case VT_CARRAY:
                d.lpadesc = ArrayDesc(raw[i].target, arrays);
                break;
            case VT_USERDEFINED:
                CheckHref(raw[i].target);
                d.hreftype = static_cast<HREFTYPE>(raw[i].target);
                break;
            default:
                Unsupported();
            }
        }
        for (auto& [array, element] : arrays)
            array->tdescElem = Decode(element);
        // A chain of pointers or arrays that comes back to itself would never end, and one deeper
        // than any library needs makes every walk of it deep. Following each chain no further than
        // that keeps the check linear: a chain through every descriptor made it quadratic.
        for (int64_t i = 0; i < m_descCount; ++i) {
            const TYPEDESC* d = &m_out.typeDescs[i];
            for (int64_t steps = 0; d->vt == VT_PTR || d->vt == VT_SAFEARRAY || d->vt == VT_CARRAY; ++steps) {
                if (steps >= kMaxTypeDescDepth)
                    Unsupported();
                d = d->vt == VT_CARRAY ? &d->lpadesc->tdescElem : d->lptdesc;
            }
        }
    }

    ARRAYDESC* ArrayDesc(int32_t offset, std::vector<std::pair<ARRAYDESC*, int32_t>>& pending)
    {
        const Range& arrays = Seg(msft::kSegArrayDesc);
        int64_t at = arrays.offset + offset;
        if (offset < 0 || !arrays.Contains(at, sizeof(msft::ArrayDescHead)))
            Truncated();
        msft::ArrayDescHead head = Read<msft::ArrayDescHead>(at);
        int64_t dims = head.dims;
        if (dims < 1)
            Unsupported();
        if (!arrays.Contains(at + sizeof head, dims * static_cast<int64_t>(sizeof(SAFEARRAYBOUND))))
            Truncated();
        size_t bytes = offsetof(ARRAYDESC, rgbounds) + static_cast<size_t>(dims) * sizeof(SAFEARRAYBOUND);
        std::vector<uint8_t>& block = m_out.arrayDescs.emplace_back(bytes, 0);
        ARRAYDESC* desc = reinterpret_cast<ARRAYDESC*>(block.data());
        desc->cDims = static_cast<USHORT>(dims);
        for (int64_t k = 0; k < dims; ++k)
            desc->rgbounds[k]
                = Read<SAFEARRAYBOUND>(at + sizeof head + k * static_cast<int64_t>(sizeof(SAFEARRAYBOUND)));
        pending.emplace_back(desc, head.element);
        return desc;
    }

    // The element a pointer names: a plain type, or another descriptor.
    TYPEDESC* Element(int32_t encoded)
    {
        if (msft::IsBaseType(encoded)) {
            VARTYPE vt = msft::BaseTypeOf(encoded);
            if (!IsPlainType(vt))
                Unsupported();
            TYPEDESC plain {};
            plain.vt = vt;
            m_out.typeDescs.push_back(plain);
            return &m_out.typeDescs.back();
        }
        if (encoded % sizeof(msft::TypeDescEntry) != 0
            || encoded / int64_t(sizeof(msft::TypeDescEntry)) >= m_descCount)
            Unsupported();
        return &m_out.typeDescs[encoded / sizeof(msft::TypeDescEntry)];
    }

    TYPEDESC Decode(int32_t encoded) const
    {
        if (msft::IsBaseType(encoded)) {
            TYPEDESC d {};
            d.vt = msft::BaseTypeOf(encoded);
            if (!IsPlainType(d.vt))
                Unsupported();
            return d;
        }
        if (encoded % sizeof(msft::TypeDescEntry) != 0
            || encoded / int64_t(sizeof(msft::TypeDescEntry)) >= m_descCount)
            Unsupported();
        return m_out.typeDescs[encoded / sizeof(msft::TypeDescEntry)];
    }

    ConstValue Constant(int32_t stored) const
    {
        ConstValue c;
        if (stored & msft::kConstInline) {
            c.vt = static_cast<VARTYPE>((stored >> msft::kConstInlineTypeShift) & 0x1F);
            c.number = stored & msft::kConstInlineValueMask;
            if (!IsConstType(c.vt) || c.vt == VT_BSTR || c.vt == VT_LPSTR || c.vt == VT_LPWSTR)
                Unsupported();
            return c;
        }
        const Range& data = Seg(msft::kSegCustData);
        int64_t at = data.offset + stored;
        if (!data.Contains(at, 2))
            Truncated();
        c.vt = static_cast<VARTYPE>(Read<uint16_t>(at));
        if (!IsConstType(c.vt))
            Unsupported();
        at += 2;
        auto need = [&](int64_t bytes) {
            if (!data.Contains(at, bytes))
                Truncated();
        };
        switch (c.vt) {
        case VT_I1:
            need(1);
            c.number = Read<int8_t>(at);
            break;
        case VT_UI1:
            need(1);
            c.number = Read<uint8_t>(at);
            break;
        case VT_I2:
        case VT_BOOL:
            need(2);
            c.number = Read<int16_t>(at);
            break;
        case VT_UI2:
            need(2);
            c.number = Read<uint16_t>(at);
            break;
        case VT_I4:
        case VT_INT:
        case VT_ERROR:
        case VT_HRESULT:
            need(4);
            c.number = Read<int32_t>(at);
            break;
        case VT_UI4:
        case VT_UINT:
            need(4);
            c.number = Read<uint32_t>(at);
            break;
        case VT_I8:
        case VT_UI8:
        case VT_CY:
            need(8);
            c.number = Read<int64_t>(at);
            break;
        case VT_R4:
            need(4);
            c.real = Read<float>(at);
            break;
        case VT_R8:
        case VT_DATE:
            need(8);
            c.real = Read<double>(at);
            break;
        default: { // text
            need(4);
            int64_t length = Read<int32_t>(at);
            if (length < 0)
                Unsupported();
            need(4 + length);
            c.text = Bytes(at + 4, length);
            break;
        }
        }
        return c;
    }

    static bool IsConstType(VARTYPE vt)
    {
        switch (vt) {
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_I8:
        case VT_UI8:
        case VT_BOOL:
        case VT_ERROR:
        case VT_HRESULT:
        case VT_CY:
        case VT_R4:
        case VT_R8:
        case VT_DATE:
        case VT_BSTR:
        case VT_LPSTR:
        case VT_LPWSTR:
            return true;
        default:
            return false;
        }
    }

    void ParseType(int32_t index, TypeData& t)
    {
        const Range& infos = Seg(msft::kSegTypeInfo);
        int64_t at = infos.offset + index * static_cast<int64_t>(sizeof(msft::TypeInfoBase));
        if (!infos.Contains(at, sizeof(msft::TypeInfoBase)))
            Truncated();
        msft::TypeInfoBase base = Read<msft::TypeInfoBase>(at);
        int kind = base.typeKind & msft::kTypeKindMask;
        if (kind >= TKIND_MAX)
            Unsupported();
        t.kind = static_cast<TYPEKIND>(kind);
        t.name = Name(base.nameOffset);
        t.guid = Guid(base.posGuid);
        t.flags = static_cast<WORD>(base.flags);
        t.majorVersion = static_cast<WORD>(base.version & 0xFFFF);
        t.minorVersion = static_cast<WORD>((base.version >> 16) & 0xFFFF);
        t.helpString = String(base.docString);
        t.helpContext = static_cast<DWORD>(base.helpContext);
        t.helpStringContext = static_cast<DWORD>(base.helpStringContext);
        if (base.cbSizeVft < 0 || base.cImplTypes < 0)
            Unsupported();
        t.vtableSlots = base.cbSizeVft / 4;
        t.instanceSize = static_cast<ULONG>(base.size);

        if (t.kind == TKIND_COCLASS) {
            const Range& refs = Seg(msft::kSegRefTable);
            int32_t next = base.dataType1;
            for (int k = 0; k < base.cImplTypes; ++k) {
                int64_t recAt = refs.offset + next;
                if (next < 0 || !refs.Contains(recAt, sizeof(msft::RefRecord)))
                    Truncated();
                msft::RefRecord rec = Read<msft::RefRecord>(recAt);
                CheckHref(rec.href);
                t.impls.push_back({static_cast<HREFTYPE>(rec.href), rec.flags});
                next = rec.next;
            }
        } else if (base.dataType1 != -1 && (t.kind == TKIND_INTERFACE || t.kind == TKIND_DISPATCH)) {
            CheckHref(base.dataType1);
            t.impls.push_back({static_cast<HREFTYPE>(base.dataType1), 0});
        }

        if (t.kind == TKIND_ALIAS)
            t.aliasType = Decode(base.dataType1);

        // A dual interface's vtable view needs its base.
        if (t.kind == TKIND_DISPATCH && (t.flags & TYPEFLAG_FDUAL) && t.impls.empty())
            Unsupported();

        int32_t funcCount = base.cElement & 0xFFFF;
        int32_t varCount = (base.cElement >> 16) & 0xFFFF;
        if (funcCount + varCount > 0)
            ParseMembers(base.memOffset, funcCount, varCount, t);
    }

    void ParseMembers(int32_t blockOffset, int32_t funcCount, int32_t varCount, TypeData& t)
    {
        int64_t total = funcCount + varCount;
        int32_t recordsLength = Read<int32_t>(blockOffset);
        int64_t records = static_cast<int64_t>(blockOffset) + 4;
        int64_t arrays = records + recordsLength;
        if (blockOffset < 0 || recordsLength < 0 || arrays + 12 * total > m_size)
            Truncated();
        Range recordRange {records, recordsLength};
        t.funcs.resize(static_cast<size_t>(funcCount));
        t.vars.resize(static_cast<size_t>(varCount));
        for (int64_t j = 0; j < total; ++j) {
            int32_t recOffset = Read<int32_t>(arrays + 8 * total + 4 * j);
            int64_t recAt = records + recOffset;
            if (recOffset < 0 || !recordRange.Contains(recAt, 4))
                Truncated();
            int64_t recSize = Read<int32_t>(recAt) & 0xFFFF;
            if (!recordRange.Contains(recAt, recSize))
                Truncated();
            MEMBERID memid = Read<int32_t>(arrays + 4 * j);
            std::string name = Name(Read<int32_t>(arrays + 4 * total + 4 * j));
            if (j < funcCount) {
                FuncData& f = t.funcs[j];
                ParseFunction(recAt, recSize, f);
                f.memid = memid;
                f.name = std::move(name);
            } else {
                VarData& v = t.vars[j - funcCount];
                ParseVariable(recAt, recSize, v);
                v.memid = memid;
                v.name = std::move(name);
            }
        }
    }

    void ParseFunction(int64_t at, int64_t size, FuncData& f)
    {
        if (size < static_cast<int64_t>(sizeof(msft::FuncRecordHead)))
            Truncated();
        msft::FuncRecordHead head = Read<msft::FuncRecordHead>(at);
        if (head.paramCount < 0 || head.vtableOffset < 0 || head.optionalCount < -1
            || head.optionalCount > head.paramCount)
            Unsupported();
        int64_t params = head.paramCount;
        int64_t defaults = (head.fkccic & msft::kFuncHasDefaults) ? params * 4 : 0;
        int64_t fixed = static_cast<int64_t>(sizeof head)
            + params * static_cast<int64_t>(sizeof(msft::ParamInfo)) + defaults;
        if (fixed > size)
            Truncated();
        int64_t optionalFields = (size - fixed) / 4;
        if (optionalFields > msft::kFuncOptHelpContext)
            f.helpContext
                = static_cast<DWORD>(Read<int32_t>(at + sizeof head + 4 * msft::kFuncOptHelpContext));
        if (optionalFields > msft::kFuncOptHelpString)
            f.helpString = String(Read<int32_t>(at + sizeof head + 4 * msft::kFuncOptHelpString));

        int funcKind = head.fkccic & msft::kFuncKindMask;
        int invKind = (head.fkccic >> msft::kInvokeKindShift) & msft::kInvokeKindMask;
        int callConv = (head.fkccic >> msft::kCallConvShift) & msft::kCallConvMask;
        if (funcKind > FUNC_DISPATCH || callConv >= CC_MAX
            || (invKind != INVOKE_FUNC && invKind != INVOKE_PROPERTYGET && invKind != INVOKE_PROPERTYPUT
                && invKind != INVOKE_PROPERTYPUTREF))
            Unsupported();
        f.funcKind = static_cast<FUNCKIND>(funcKind);
        f.invKind = static_cast<INVOKEKIND>(invKind);
        f.callConv = static_cast<CALLCONV>(callConv);
        f.vtableSlot = head.vtableOffset / 4;
        f.flags = static_cast<WORD>(head.flags);
        f.optionalCount = head.optionalCount;
        f.result = Decode(head.dataType);
        f.params.resize(static_cast<size_t>(params));
        int64_t paramAt = at + size - params * static_cast<int64_t>(sizeof(msft::ParamInfo));
        for (int64_t k = 0; k < params; ++k) {
            msft::ParamInfo raw = Read<msft::ParamInfo>(paramAt + k * static_cast<int64_t>(sizeof raw));
            f.params[k].type = Decode(raw.dataType);
            f.params[k].name = OptionalName(raw.name);
            f.params[k].flags = static_cast<USHORT>(raw.flags);
        }
    }

    void ParseVariable(int64_t at, int64_t size, VarData& v)
    {
        if (size < static_cast<int64_t>(sizeof(msft::VarRecordHead)))
            Truncated();
        msft::VarRecordHead head = Read<msft::VarRecordHead>(at);
        if (head.varKind < VAR_PERINSTANCE || head.varKind > VAR_DISPATCH)
            Unsupported();
        v.kind = static_cast<VARKIND>(head.varKind);
        v.type = Decode(head.dataType);
        v.flags = static_cast<WORD>(head.flags);
        if (v.kind == VAR_CONST)
            v.value = Constant(head.value);
        else
            v.instanceOffset = static_cast<ULONG>(head.value);
        int64_t optionalFields = (size - static_cast<int64_t>(sizeof head)) / 4;
        if (optionalFields > msft::kVarOptHelpContext)
            v.helpContext
                = static_cast<DWORD>(Read<int32_t>(at + sizeof head + 4 * msft::kVarOptHelpContext));
        if (optionalFields > msft::kVarOptHelpString)
            v.helpString = String(Read<int32_t>(at + sizeof head + 4 * msft::kVarOptHelpString));
    }

    const uint8_t* m_data;
    int64_t m_size;
    TypeLibData& m_out;
    Range m_seg[msft::kSegmentCount];
    int32_t m_typeCount = 0;
    int64_t m_descCount = 0;
};

} // namespace

HRESULT ParseTypeLib(const uint8_t* data, size_t size, TypeLibData& out)
{
    try {
        Parser(data, size, out).Run();
        return S_OK;
    } catch (const ParseError& e) {
        out = TypeLibData();
        return e.hr;
    } catch (const std::bad_alloc&) {
        out = TypeLibData();
        return E_OUTOFMEMORY;
    }
}

} // namespace kodrin::typelib
