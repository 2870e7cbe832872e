// GetACP: the code page the user's locale asks for (kodrin_code_page.h), looked up again only when
// the variables it follows change.
#include "windows.h"

#include "kodrin_code_page.h"

#include <cstdlib>
#include <string>

namespace {

using kodrin::kCodePageVariableCount;
constexpr size_t kVariableCount = kCodePageVariableCount;

// The environment is read on every call, so that a program (or a test) that changes its locale
// variables is followed; the locale is opened again only when they changed.
struct CachedCodePage {
    bool valid = false;
    bool present[kVariableCount] = {};
    std::string values[kVariableCount];
    UINT codePage = 1252;

    bool Matches(const char* const (&now)[kVariableCount]) const
    {
        if (!valid)
            return false;
        for (size_t i = 0; i < kVariableCount; ++i) {
            if (present[i] != (now[i] != nullptr) || (now[i] && values[i] != now[i]))
                return false;
        }
        return true;
    }
};

} // namespace

extern "C" UINT WINAPI GetACP(void)
{
    thread_local CachedCodePage cache;
    const char* now[kVariableCount];
    for (size_t i = 0; i < kVariableCount; ++i)
        now[i] = std::getenv(kodrin::kCodePageVariables[i]);
    if (cache.Matches(now))
        return cache.codePage;
    cache.codePage = kodrin::AnsiCodePageFor(now);
    for (size_t i = 0; i < kVariableCount; ++i) {
        cache.present[i] = now[i] != nullptr;
        cache.values[i] = now[i] ? now[i] : "";
    }
    cache.valid = true;
    return cache.codePage;
}
