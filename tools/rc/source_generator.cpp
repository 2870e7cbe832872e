#include "compiler.h"

#include "kodrin_resource_writer.h"

#include <cstdio>

namespace rc {

namespace {

// The script's own name, without its directory, for the header line.
std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

kodrin::ResourceItem ItemOf(const Resource& resource)
{
    kodrin::ResourceItem item;
    item.typeName = resource.type.name;
    item.typeId = resource.type.id;
    item.name = resource.name.name;
    item.nameId = resource.name.id;
    item.language = resource.language;
    item.data = resource.data;
    return item;
}

} // namespace

std::string GenerateSource(const std::vector<Resource>& resources, const std::string& scriptName)
{
    std::vector<kodrin::ResourceItem> items;
    for (const Resource& resource : resources)
        items.push_back(ItemOf(resource));
    std::vector<uint8_t> note = kodrin::ResourceNoteBytes(kodrin::ResourceTableBytes(items));

    std::string out;
    out += "// Resources compiled by rc from " + BaseName(scriptName) + ". Do not edit.\n";
    out += "//\n";
    out += "// The module's resource table, as the ELF note that kernel32 reads through the program headers of\n";
    out += "// the loaded module or of its file (kodrin_resources.h). There is no code here: finding the\n";
    out += "// resources runs nothing.\n";
    out += "#include \"kodrin_resources.h\"\n\n";
    out += "KODRIN_RESOURCE_NOTE static const unsigned char kodrin_resource_note[] = {";
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < note.size(); ++i) {
        out += i % 16 == 0 ? "\n    " : " ";
        out += "0x";
        out.push_back(kHex[note[i] >> 4]);
        out.push_back(kHex[note[i] & 0xF]);
        out.push_back(',');
    }
    out += "\n};\n";
    return out;
}

} // namespace rc
