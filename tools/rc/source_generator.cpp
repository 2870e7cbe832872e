#include "compiler.h"

#include <cstdio>

namespace rc {

namespace {

// A C string literal for a resource name; names come from the script, so any byte may appear.
std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out.push_back(static_cast<char>(c));
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            out += buffer;
        }
    }
    return out + "\"";
}

std::string IdFields(const ResourceId& id)
{
    if (id.isNamed())
        return Quoted(id.name) + ", 0";
    return "nullptr, " + std::to_string(id.id);
}

void AppendData(std::string& out, size_t index, const std::vector<uint8_t>& data)
{
    out += "alignas(4) static const unsigned char kData" + std::to_string(index) + "[] = {";
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        out += i % 16 == 0 ? "\n    " : " ";
        out += "0x";
        out.push_back(kHex[data[i] >> 4]);
        out.push_back(kHex[data[i] & 0xF]);
        out.push_back(',');
    }
    out += "\n};\n";
}

// The script's own name, without its directory, for the header line.
std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string GenerateSource(const std::vector<Resource>& resources, const std::string& scriptName)
{
    std::string out;
    out += "// Resources compiled by rc from " + BaseName(scriptName) + ". Do not edit.\n";
    out += "#include \"kodrin_resources.h\"\n\n";
    out += "namespace {\n\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        if (!resources[i].data.empty())
            AppendData(out, i, resources[i].data);
    }
    if (!resources.empty()) {
        out += "\nstatic const KodrinResourceEntry kEntries[] = {\n";
        for (size_t i = 0; i < resources.size(); ++i) {
            const Resource& r = resources[i];
            char language[16];
            std::snprintf(language, sizeof language, "0x%04x", r.language);
            std::string data = r.data.empty()
                ? "nullptr, 0"
                : "kData" + std::to_string(i) + ", sizeof(kData" + std::to_string(i) + ")";
            out += "    {" + IdFields(r.type) + ", " + IdFields(r.name) + ", " + language + ", " + data
                + "},\n";
        }
        out += "};\n";
    }
    out += "\nstatic const KodrinResourceTable kTable = {KODRIN_RESOURCE_TABLE_MAGIC, "
        + std::to_string(resources.size()) + ", " + (resources.empty() ? "nullptr" : "kEntries") + "};\n\n";
    out += "// Registers the table while the module is loaded.\n";
    out += "struct Registration {\n";
    out += "    Registration() { KodrinRegisterResources(&kTable, &kTable); }\n";
    out += "    ~Registration() { KodrinUnregisterResources(&kTable); }\n";
    out += "};\n\n";
    out += "static Registration g_registration;\n\n";
    out += "} // namespace\n";
    return out;
}

} // namespace rc
