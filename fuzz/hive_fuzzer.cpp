// The registry's hive parser on arbitrary text: refusing is fine, crashing is not, and whatever it
// accepts must read back the same after being written out again.
#include "hive_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    kodrin::registry::Key root("HKEY_CURRENT_USER");
    std::string error;
    if (!kodrin::registry::ParseHive(text, root, error))
        return 0;
    std::string written = kodrin::registry::FormatHive(root);
    kodrin::registry::Key again("HKEY_CURRENT_USER");
    if (!kodrin::registry::ParseHive(written, again, error))
        abort();
    if (kodrin::registry::FormatHive(again) != written)
        abort();
    return 0;
}
