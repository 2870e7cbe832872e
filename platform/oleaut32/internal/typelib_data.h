// A compiled type library read into memory and checked: every offset, count and reference of the
// file has been validated, so the objects built on it never read outside what was parsed.
#pragma once

#include "oleauto.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace kodrin::typelib {

struct ParamData {
    std::string name;
    TYPEDESC type {}; // nested descriptions live in TypeLibData::typeDescs
    USHORT flags = 0;
};

struct FuncData {
    std::string name;
    MEMBERID memid = 0;
    FUNCKIND funcKind = FUNC_PUREVIRTUAL;
    INVOKEKIND invKind = INVOKE_FUNC;
    CALLCONV callConv = CC_STDCALL;
    TYPEDESC result {};
    std::vector<ParamData> params;
    int vtableSlot = 0; // the stored 32-bit offset divided by the 32-bit slot size
    WORD flags = 0;
    SHORT optionalCount = 0;
    std::string helpString;
    DWORD helpContext = 0;
};

// A constant's value: numbers in `number` (or `real`), text in `text`.
struct ConstValue {
    VARTYPE vt = VT_EMPTY;
    int64_t number = 0;
    double real = 0;
    std::string text;
};

struct VarData {
    std::string name;
    MEMBERID memid = 0;
    TYPEDESC type {};
    WORD flags = 0;
    VARKIND kind = VAR_DISPATCH;
    ULONG instanceOffset = 0;
    ConstValue value; // VAR_CONST
    std::string helpString;
    DWORD helpContext = 0;
};

struct ImplData {
    HREFTYPE href = 0;
    INT flags = 0;
};

struct TypeData {
    TYPEKIND kind = TKIND_INTERFACE;
    std::string name;
    GUID guid = GUID_NULL;
    WORD flags = 0;
    WORD majorVersion = 0;
    WORD minorVersion = 0;
    std::string helpString;
    DWORD helpContext = 0;
    DWORD helpStringContext = 0;
    int vtableSlots = 0; // the stored vtable size in slots
    ULONG instanceSize = 0;
    TYPEDESC aliasType {}; // TKIND_ALIAS
    std::vector<FuncData> funcs;
    std::vector<VarData> vars;
    std::vector<ImplData> impls;
};

struct ImportFileData {
    std::string fileName;
    GUID libid = GUID_NULL;
    LCID lcid = 0;
    WORD majorVersion = 0;
    WORD minorVersion = 0;
};

struct ImportInfoData {
    size_t fileIndex = 0;
    bool byGuid = true;
    GUID guid = GUID_NULL; // when byGuid
    UINT typeIndex = 0; // otherwise
    TYPEKIND kind = TKIND_INTERFACE;
};

struct TypeLibData {
    std::string name;
    GUID libid = GUID_NULL;
    LCID lcid = 0;
    SYSKIND sysKind = SYS_WIN32;
    WORD majorVersion = 0;
    WORD minorVersion = 0;
    WORD flags = 0;
    std::string helpString;
    std::string helpFile;
    DWORD helpContext = 0;
    DWORD helpStringContext = 0;
    std::vector<TypeData> types;
    std::vector<ImportFileData> importFiles;
    std::map<int32_t, ImportInfoData> importInfos; // by their offset in the import info segment
    std::deque<TYPEDESC> typeDescs; // stable addresses for TYPEDESC::lptdesc
    std::deque<std::vector<uint8_t>> arrayDescs; // ARRAYDESC blocks for TYPEDESC::lpadesc
    std::map<std::string, WORD> nameHashes; // each stored name's hash, as its entry holds it
};

// The href of type i of the library itself.
inline HREFTYPE LocalHref(size_t index)
{
    return static_cast<HREFTYPE>(index * 0x64);
}

// Parses an MSFT image. TYPE_E_INVDATAREAD when a part lies outside the data, TYPE_E_UNSUPFORMAT
// when the data is not a type library we can read.
HRESULT ParseTypeLib(const uint8_t* data, size_t size, TypeLibData& out);

} // namespace kodrin::typelib
