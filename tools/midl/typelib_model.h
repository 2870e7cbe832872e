// A type library with every name resolved: what the MSFT writer lays out and the header writer
// declares.
#pragma once

#include "oaidl.h"

#include <memory>
#include <string>
#include <vector>

namespace kodrin::midl {

// A type information of this library (localIndex) or of an imported one (importIndex).
struct TypeRef {
    int localIndex = -1;
    int importIndex = -1;
    GUID guid = GUID_NULL; // the imported type's id
    TYPEKIND kind = TKIND_INTERFACE;
    std::string name; // for the header and messages
    bool IsImported() const { return importIndex >= 0; }
};

struct TypeDesc {
    VARTYPE vt = VT_EMPTY;
    std::shared_ptr<const TypeDesc> element; // VT_PTR
    TypeRef ref; // VT_USERDEFINED
};

struct ParamModel {
    std::string name;
    TypeDesc type;
    USHORT flags = 0; // PARAMFLAGS
};

struct FunctionModel {
    std::string name;
    MEMBERID memid = 0;
    FUNCKIND funcKind = FUNC_PUREVIRTUAL;
    INVOKEKIND invKind = INVOKE_FUNC;
    CALLCONV callConv = CC_STDCALL;
    TypeDesc result;
    std::vector<ParamModel> params;
    int vtableSlot = 0; // index in the vtable; 0 for dispatch-only members
    WORD flags = 0; // FUNCFLAGS
    int optionalCount = 0;
    std::string helpString;
    DWORD helpContext = 0;
};

// A constant's value: a number, or text for VT_BSTR and VT_LPSTR.
struct ConstantModel {
    VARTYPE vt = VT_I4;
    int64_t number = 0;
    std::string text;
};

struct VariableModel {
    std::string name;
    MEMBERID memid = 0;
    TypeDesc type;
    WORD flags = 0; // VARFLAGS
    VARKIND kind = VAR_DISPATCH;
    ConstantModel value; // VAR_CONST
    std::string helpString;
    DWORD helpContext = 0;
};

struct ImplTypeModel {
    TypeRef ref;
    INT flags = 0; // IMPLTYPEFLAGS
};

struct TypeInfoModel {
    TYPEKIND kind = TKIND_INTERFACE;
    std::string name;
    GUID guid = GUID_NULL;
    bool hasGuid = false;
    WORD majorVersion = 0;
    WORD minorVersion = 0;
    WORD flags = 0; // TYPEFLAGS
    std::string helpString;
    DWORD helpContext = 0;
    std::vector<FunctionModel> functions;
    std::vector<VariableModel> variables;
    // An interface's base, a dispinterface's IDispatch, or a coclass's interfaces.
    std::vector<ImplTypeModel> implTypes;
    int vtableSlots = 0; // every slot of the interface's vtable, inherited ones included
    std::string dllName; // a module's [dllname]
    std::string source; // the .odl the type was declared in, for the header's comment
};

struct ImportModel {
    std::string fileName; // as importlib() names it
    std::string libraryName;
    GUID libid = GUID_NULL;
    WORD majorVersion = 0;
    WORD minorVersion = 0;
    LCID lcid = 0;
};

struct LibraryModel {
    std::string name;
    GUID libid = GUID_NULL;
    WORD majorVersion = 0;
    WORD minorVersion = 0;
    LCID lcid = 0;
    SYSKIND sysKind = SYS_WIN32;
    WORD flags = 0; // LIBFLAGS
    std::string helpString;
    std::string helpFile;
    DWORD helpContext = 0;
    std::vector<ImportModel> imports;
    std::vector<TypeInfoModel> types;
};

} // namespace kodrin::midl
