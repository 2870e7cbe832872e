// The constants that scripts take from the system's resource headers (windows.h, winres.h,
// afxres.h, commctrl.h, winver.h), which this compiler knows without reading them.
#pragma once

#include <string_view>

namespace rc {

struct BuiltinSymbol {
    std::string_view name;
    std::string_view value; // preprocessor text, as a header would define it
};

// The table, ending with an entry whose name is empty.
const BuiltinSymbol* BuiltinSymbols();

// Whether an #include names one of those headers, which is then skipped.
bool IsSystemResourceHeader(std::string_view includeName);

} // namespace rc
