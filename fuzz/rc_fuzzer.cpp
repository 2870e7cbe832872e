// The resource compiler on arbitrary scripts: it may refuse them, never crash. Files the script
// names come from a small in-memory set.
#include "compiler.h"
#include "diagnostics.h"

#include <cstdint>
#include <map>
#include <string>

namespace {

class MemoryFiles : public rc::FileSystem {
public:
    std::map<std::string, std::string> files;
    std::optional<rc::LoadedFile> read(const std::string& path) override
    {
        auto it = files.find(rc::NormalizePath(path));
        if (it == files.end())
            return std::nullopt;
        return rc::LoadedFile {it->first, it->second};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFiles files;
    files.files["script.rc"] = std::string(reinterpret_cast<const char*>(data), size);
    files.files["resource.h"] = "#define IDD_TEST 100\n#define IDC_LIST 1000\n";
    // The smallest bitmap: 1 x 1, 24 bits.
    files.files["a.bmp"] = std::string(
        "BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0"
        "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\0",
        58);
    try {
        rc::CompileResult result = rc::CompileScript(files, "script.rc", rc::CompileOptions());
        rc::GenerateSource(result.resources, "script.rc");
    } catch (const rc::CompileError&) {
    }
    return 0;
}
