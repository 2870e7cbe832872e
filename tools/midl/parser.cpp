#include "parser.h"

#include "lexer.h"

namespace kodrin::midl {

namespace {

// No interface needs more; each level is a type description of its own, which the compiler, the
// writer and every reader of the library walk in turn.
constexpr int kMaxPointers = 32;

std::string Describe(const Token& t)
{
    switch (t.kind) {
    case TokenKind::End:
        return "the end of the file";
    case TokenKind::String:
        return "a string";
    default:
        return "'" + t.text + "'";
    }
}

class Parser {
public:
    Parser(const std::string& file, std::vector<Token> tokens)
        : m_file(file)
        , m_tokens(std::move(tokens))
    {
    }

    SourceFile Run()
    {
        SourceFile source;
        source.path = m_file;
        while (!At(TokenKind::End)) {
            if (AcceptPunct(";"))
                continue;
            if (AtIdentifier("import")) {
                SkipImport();
                continue;
            }
            AttributeList attrs = ParseAttributesIfAny();
            if (AtIdentifier("library")) {
                if (source.library)
                    Fail("a second library block: expected one library per file");
                source.library = ParseLibrary(std::move(attrs), source);
            } else if (AtIdentifier("interface") || AtIdentifier("dispinterface")) {
                // Outside the library a forward declaration says nothing the definitions do not.
                bool forward = false;
                ParseInterfaceOrForward(std::move(attrs), source, forward);
            } else {
                Fail("expected 'library', 'interface' or 'dispinterface', found " + Describe(Current()));
            }
        }
        return source;
    }

private:
    const Token& Current() const { return m_tokens[m_pos]; }
    Location Here() const { return {m_file, Current().line}; }
    bool At(TokenKind kind) const { return Current().kind == kind; }
    bool AtPunct(const char* p) const { return At(TokenKind::Punct) && Current().text == p; }
    bool AtIdentifier(const char* word) const { return At(TokenKind::Identifier) && Current().text == word; }

    [[noreturn]] void Fail(const std::string& message) const { throw CompileError(Here(), message); }

    const Token& Take()
    {
        const Token& t = m_tokens[m_pos];
        if (t.kind != TokenKind::End)
            ++m_pos;
        return t;
    }

    bool AcceptPunct(const char* p)
    {
        if (!AtPunct(p))
            return false;
        Take();
        return true;
    }

    void ExpectPunct(const char* p, const char* context)
    {
        if (!AcceptPunct(p))
            Fail(std::string("expected '") + p + "' " + context + ", found " + Describe(Current()));
    }

    std::string ExpectIdentifier(const char* what)
    {
        if (!At(TokenKind::Identifier))
            Fail(std::string("expected ") + what + ", found " + Describe(Current()));
        return Take().text;
    }

    void SkipImport()
    {
        Take();
        while (!AtPunct(";") && !At(TokenKind::End))
            Take();
        ExpectPunct(";", "after the import");
    }

    AttributeList ParseAttributesIfAny()
    {
        AttributeList list;
        if (!AtPunct("["))
            return list;
        Take();
        if (AcceptPunct("]"))
            return list;
        do {
            list.items.push_back(ParseAttribute());
        } while (AcceptPunct(","));
        ExpectPunct("]", "to close the attribute list");
        return list;
    }

    Attribute ParseAttribute()
    {
        Attribute attr;
        attr.where = Here();
        attr.name = ExpectIdentifier("an attribute name");
        if (!AcceptPunct("("))
            return attr;
        do {
            attr.values.push_back(ParseAttributeValue(attr.name));
        } while (AcceptPunct(","));
        ExpectPunct(")", ("to close the arguments of '" + attr.name + "'").c_str());
        return attr;
    }

    AttributeValue ParseAttributeValue(const std::string& attrName)
    {
        AttributeValue value;
        if (AcceptPunct("-")) {
            value.negative = true;
            if (!At(TokenKind::Number))
                Fail("expected a number after '-' in '" + attrName + "', found " + Describe(Current()));
        }
        switch (Current().kind) {
        case TokenKind::Number:
            value.kind = AttributeValue::Kind::Number;
            break;
        case TokenKind::String:
            value.kind = AttributeValue::Kind::String;
            break;
        case TokenKind::Uuid:
            value.kind = AttributeValue::Kind::Uuid;
            break;
        case TokenKind::Identifier:
            value.kind = AttributeValue::Kind::Identifier;
            break;
        default:
            Fail("expected a value for '" + attrName + "', found " + Describe(Current()));
        }
        value.text = Take().text;
        return value;
    }

    Library ParseLibrary(AttributeList attrs, SourceFile& source)
    {
        Library lib;
        lib.attrs = std::move(attrs);
        lib.where = Here();
        Take();
        lib.name = ExpectIdentifier("the library's name");
        ExpectPunct("{", "to open the library");
        while (!AcceptPunct("}")) {
            if (At(TokenKind::End))
                Fail("expected '}' to close the library '" + lib.name + "', found the end of the file");
            if (AcceptPunct(";"))
                continue;
            if (AtIdentifier("importlib")) {
                lib.items.push_back(ParseImportLib());
                continue;
            }
            if (AtIdentifier("typedef")) {
                Location where = Here();
                lib.enums.push_back(ParseEnum());
                lib.items.push_back(
                    {LibraryItem::Kind::Enum, lib.enums.back().name, lib.enums.size() - 1, where});
                continue;
            }
            AttributeList itemAttrs = ParseAttributesIfAny();
            Location where = Here();
            if (AtIdentifier("module")) {
                lib.modules.push_back(ParseModule(std::move(itemAttrs)));
                lib.items.push_back(
                    {LibraryItem::Kind::Module, lib.modules.back().name, lib.modules.size() - 1, where});
            } else if (AtIdentifier("coclass")) {
                lib.coclasses.push_back(ParseCoClass(std::move(itemAttrs)));
                lib.items.push_back(
                    {LibraryItem::Kind::CoClass, lib.coclasses.back().name, lib.coclasses.size() - 1, where});
            } else if (AtIdentifier("interface") || AtIdentifier("dispinterface")) {
                bool forward = false;
                std::string name = ParseInterfaceOrForward(std::move(itemAttrs), source, forward);
                if (forward)
                    lib.items.push_back({LibraryItem::Kind::ForwardDeclaration, name, 0, where});
                else
                    lib.items.push_back(
                        {LibraryItem::Kind::Interface, name, source.interfaces.size() - 1, where});
            } else {
                Fail(
                    "expected 'importlib', 'interface', 'dispinterface', 'coclass', 'module' or 'typedef' in the "
                    "library, found "
                    + Describe(Current()));
            }
        }
        AcceptPunct(";");
        return lib;
    }

    // typedef [attributes] enum [tag] { member [= value], ... } Name;
    Enum ParseEnum()
    {
        Take();
        Enum e;
        e.attrs = ParseAttributesIfAny();
        e.where = Here();
        if (!AtIdentifier("enum"))
            Fail("expected 'enum' after 'typedef': only enumerations are declared with typedef, found "
                + Describe(Current()));
        Take();
        std::string tag;
        if (At(TokenKind::Identifier))
            tag = Take().text;
        ExpectPunct("{", "to open the enumeration");
        while (!AcceptPunct("}")) {
            EnumMember m;
            m.attrs = ParseAttributesIfAny();
            m.where = Here();
            m.name = ExpectIdentifier("an enumeration member's name");
            if (AcceptPunct("="))
                m.value = ParseConstantValue(m.name, false);
            e.members.push_back(std::move(m));
            if (!AcceptPunct(",")) {
                ExpectPunct("}", "after the enumeration's last member");
                break;
            }
        }
        e.name = At(TokenKind::Identifier) ? Take().text : tag;
        if (e.name.empty())
            Fail("expected the enumeration's name, found " + Describe(Current()));
        ExpectPunct(";", ("after the enumeration '" + e.name + "'").c_str());
        return e;
    }

    // [attributes] module Name { const TYPE name = value; ... };
    Module ParseModule(AttributeList attrs)
    {
        Module mod;
        mod.attrs = std::move(attrs);
        mod.where = Here();
        Take();
        mod.name = ExpectIdentifier("the module's name");
        ExpectPunct("{", ("to open module '" + mod.name + "'").c_str());
        while (!AcceptPunct("}")) {
            if (At(TokenKind::End))
                Fail("expected '}' to close module '" + mod.name + "', found the end of the file");
            ModuleConstant c;
            c.attrs = ParseAttributesIfAny();
            c.where = Here();
            if (!AtIdentifier("const"))
                Fail("expected 'const' in module '" + mod.name + "': a module holds constants, found "
                    + Describe(Current()));
            c.type = ParseType();
            c.name = ExpectIdentifier("the constant's name");
            ExpectPunct("=", ("after the constant '" + c.name + "'").c_str());
            c.value = ParseConstantValue(c.name, true);
            ExpectPunct(";", ("after the constant '" + c.name + "'").c_str());
            mod.constants.push_back(std::move(c));
        }
        AcceptPunct(";");
        return mod;
    }

    ConstantValue ParseConstantValue(const std::string& of, bool stringAllowed)
    {
        ConstantValue v;
        v.where = Here();
        v.negative = AcceptPunct("-");
        if (At(TokenKind::String) && stringAllowed && !v.negative) {
            v.isString = true;
        } else if (!At(TokenKind::Number)) {
            Fail("expected a number as the value of '" + of + "', found " + Describe(Current()));
        }
        v.text = Take().text;
        return v;
    }

    LibraryItem ParseImportLib()
    {
        LibraryItem item;
        item.kind = LibraryItem::Kind::Import;
        item.where = Here();
        Take();
        ExpectPunct("(", "after 'importlib'");
        if (!At(TokenKind::String))
            Fail("expected the imported library's file name as a string, found " + Describe(Current()));
        item.name = Take().text;
        ExpectPunct(")", "after the imported file name");
        ExpectPunct(";", "after importlib(...)");
        return item;
    }

    // Returns the name; sets forward when the text was only "interface Name;".
    std::string ParseInterfaceOrForward(AttributeList attrs, SourceFile& source, bool& forward)
    {
        Interface itf;
        itf.attrs = std::move(attrs);
        itf.where = Here();
        itf.isDispinterface = Take().text == "dispinterface";
        itf.name = ExpectIdentifier("the interface's name");
        if (AcceptPunct(";")) {
            if (!itf.attrs.items.empty())
                throw CompileError(itf.where,
                    "attributes on a forward declaration of '" + itf.name
                        + "': expected them on its definition");
            forward = true;
            return itf.name;
        }
        if (AcceptPunct(":")) {
            if (itf.isDispinterface)
                Fail("a dispinterface does not name a base: expected '{'");
            itf.base = ExpectIdentifier("the base interface's name");
        }
        ExpectPunct("{", ("to open the body of '" + itf.name + "'").c_str());
        if (itf.isDispinterface)
            ParseDispinterfaceBody(itf);
        else
            ParseMethods(itf, [this] { return AtPunct("}"); });
        ExpectPunct("}", ("to close '" + itf.name + "'").c_str());
        AcceptPunct(";");
        source.interfaces.push_back(std::move(itf));
        return source.interfaces.back().name;
    }

    void ParseDispinterfaceBody(Interface& itf)
    {
        if (!AtIdentifier("properties"))
            Fail("expected 'properties:' in dispinterface '" + itf.name + "', found " + Describe(Current()));
        Take();
        ExpectPunct(":", "after 'properties'");
        while (!AtIdentifier("methods")) {
            if (At(TokenKind::End) || AtPunct("}"))
                Fail("expected 'methods:' in dispinterface '" + itf.name + "', found " + Describe(Current()));
            Property prop;
            prop.attrs = ParseAttributesIfAny();
            prop.where = Here();
            prop.type = ParseType();
            prop.name = ExpectIdentifier("the property's name");
            ExpectPunct(";", "after the property");
            itf.properties.push_back(std::move(prop));
        }
        Take();
        ExpectPunct(":", "after 'methods'");
        ParseMethods(itf, [this] { return AtPunct("}"); });
    }

    template <typename AtClose> void ParseMethods(Interface& itf, AtClose atClose)
    {
        while (!atClose()) {
            if (At(TokenKind::End))
                Fail("expected '}' to close '" + itf.name + "', found the end of the file");
            itf.methods.push_back(ParseMethod());
        }
    }

    Method ParseMethod()
    {
        Method m;
        m.attrs = ParseAttributesIfAny();
        m.where = Here();
        m.result = ParseType();
        m.name = ExpectIdentifier("the method's name");
        ExpectPunct("(", ("after the method name '" + m.name + "'").c_str());
        if (AtIdentifier("void") && m_tokens[m_pos + 1].text == ")") {
            Take();
        } else if (!AtPunct(")")) {
            do {
                m.params.push_back(ParseParam());
            } while (AcceptPunct(","));
        }
        ExpectPunct(")", ("to close the parameters of '" + m.name + "'").c_str());
        ExpectPunct(";", ("after the method '" + m.name + "'").c_str());
        return m;
    }

    Param ParseParam()
    {
        Param p;
        p.attrs = ParseAttributesIfAny();
        p.where = Here();
        p.type = ParseType();
        p.name = ExpectIdentifier("a parameter name");
        return p;
    }

    TypeName ParseType()
    {
        TypeName t;
        t.where = Here();
        if (AtIdentifier("const"))
            Take();
        if (AtIdentifier("unsigned") || AtIdentifier("signed")) {
            t.base = Take().text;
            if (AtIdentifier("char") || AtIdentifier("short") || AtIdentifier("int") || AtIdentifier("long"))
                t.base += " " + Take().text;
            else
                t.base += " int";
        } else {
            t.base = ExpectIdentifier("a type");
            if ((t.base == "long" || t.base == "short") && AtIdentifier("int"))
                Take();
        }
        while (AcceptPunct("*")) {
            if (++t.pointers > kMaxPointers)
                Fail(
                    "'" + t.base + "' has more than " + std::to_string(kMaxPointers) + " levels of pointers");
        }
        return t;
    }

    CoClass ParseCoClass(AttributeList attrs)
    {
        CoClass cls;
        cls.attrs = std::move(attrs);
        cls.where = Here();
        Take();
        cls.name = ExpectIdentifier("the coclass's name");
        ExpectPunct("{", ("to open coclass '" + cls.name + "'").c_str());
        while (!AcceptPunct("}")) {
            CoClassMember member;
            member.attrs = ParseAttributesIfAny();
            member.where = Here();
            if (AtIdentifier("interface") || AtIdentifier("dispinterface"))
                member.isDispinterface = Take().text == "dispinterface";
            else
                Fail("expected 'interface' or 'dispinterface' in coclass '" + cls.name + "', found "
                    + Describe(Current()));
            member.name = ExpectIdentifier("an interface name");
            ExpectPunct(";", "after the coclass member");
            cls.members.push_back(std::move(member));
        }
        AcceptPunct(";");
        return cls;
    }

    const std::string& m_file;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

} // namespace

SourceFile Parse(const std::string& file, std::string_view source)
{
    return Parser(file, Tokenize(file, source)).Run();
}

} // namespace kodrin::midl
