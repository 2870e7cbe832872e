// The parsed form of an .odl/.idl file, before names are resolved.
#pragma once

#include "diagnostics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kodrin::midl {

// One argument of an attribute: id(5), helpstring("x"), uuid(...), version(1.0), defaultvalue(-1).
struct AttributeValue {
    enum class Kind { Number, String, Uuid, Identifier } kind = Kind::Number;
    std::string text; // the token's text; for Number without the sign
    bool negative = false;
};

struct Attribute {
    std::string name;
    std::vector<AttributeValue> values;
    Location where;
};

struct AttributeList {
    std::vector<Attribute> items;

    const Attribute* Find(const std::string& name) const
    {
        for (const Attribute& a : items)
            if (a.name == name)
                return &a;
        return nullptr;
    }
    bool Has(const std::string& name) const { return Find(name) != nullptr; }
};

// A type as written: "unsigned long", "BSTR", "IApplication" followed by its pointer stars.
struct TypeName {
    std::string base;
    int pointers = 0;
    Location where;
};

struct Param {
    AttributeList attrs;
    TypeName type;
    std::string name;
    Location where;
};

struct Method {
    AttributeList attrs;
    TypeName result;
    std::string name;
    std::vector<Param> params;
    Location where;
};

// A property of a dispinterface's properties: section.
struct Property {
    AttributeList attrs;
    TypeName type;
    std::string name;
    Location where;
};

struct Interface {
    AttributeList attrs;
    std::string name;
    std::string base; // empty for a root interface
    bool isDispinterface = false;
    std::vector<Property> properties; // dispinterfaces only
    std::vector<Method> methods;
    Location where;
};

struct CoClassMember {
    AttributeList attrs;
    std::string name;
    bool isDispinterface = false;
    Location where;
};

struct CoClass {
    AttributeList attrs;
    std::string name;
    std::vector<CoClassMember> members;
    Location where;
};

// A constant's value as written: a number (decimal or 0x, with its sign) or a string.
struct ConstantValue {
    bool isString = false;
    bool negative = false;
    std::string text;
    Location where;
};

// A member of "typedef enum { ... } Name;": its value when written, else one more than the last.
struct EnumMember {
    AttributeList attrs;
    std::string name;
    std::optional<ConstantValue> value;
    Location where;
};

struct Enum {
    AttributeList attrs;
    std::string name;
    std::vector<EnumMember> members;
    Location where;
};

// "const TYPE name = value;" in a module.
struct ModuleConstant {
    AttributeList attrs;
    TypeName type;
    std::string name;
    ConstantValue value;
    Location where;
};

struct Module {
    AttributeList attrs;
    std::string name;
    std::vector<ModuleConstant> constants;
    Location where;
};

// An item of a library block, in the order written.
struct LibraryItem {
    enum class Kind { Import, Interface, ForwardDeclaration, CoClass, Enum, Module } kind = Kind::Interface;
    std::string name; // the import's file name, or the type's name
    size_t index = 0; // into SourceFile::interfaces or Library::coclasses, enums or modules
    Location where;
};

struct Library {
    AttributeList attrs;
    std::string name;
    std::vector<LibraryItem> items;
    std::vector<CoClass> coclasses;
    std::vector<Enum> enums;
    std::vector<Module> modules;
    Location where;
};

struct SourceFile {
    std::string path;
    std::vector<Interface>
        interfaces; // every interface and dispinterface defined, inside or outside the library
    std::optional<Library> library;
};

} // namespace kodrin::midl
