// A file outlined in parts and put together in order against the same file read whole, and that
// against a plain reading of the rules, each line whole (long lines are read through in windows):
// the first two bytes choose the part size, the rest is the file. Any difference is a finding.
#include "outline/tests/outline_parts.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t partSize = 1 + (data[0] | (data[1] << 8)) % 4096;
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    BuiltOutline whole = BuildWhole(g_defaultKeywordTable, text);
    if (!(BuildInParts(g_defaultKeywordTable, text, partSize) == whole))
        abort();
    if (!(BuildByTheRules(g_defaultKeywordTable, text) == whole))
        abort();
    return 0;
}
