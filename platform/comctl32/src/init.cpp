// InitCommonControls and the registration of the module's classes.
#include "comctl32.h"

namespace comctl32 {

namespace {

// The classes live as long as the module's code: a class left behind when the module is unloaded
// would send its windows' messages to code that is gone, and refuse the next load's registration.
struct ModuleClasses {
    ModuleClasses()
    {
        RegisterTabControl();
        RegisterToolTips();
    }
    ~ModuleClasses()
    {
        UnregisterClassA(WC_TABCONTROLA, nullptr);
        UnregisterClassA(TOOLTIPS_CLASSA, nullptr);
    }
};

} // namespace

void EnsureClasses()
{
    static ModuleClasses classes;
}

std::string TextOrResource(HINSTANCE instance, LPCSTR text)
{
    if (!text)
        return {};
    if (!IS_INTRESOURCE(text))
        return text;
    char buffer[1024];
    int length = LoadStringA(instance, LOWORD(reinterpret_cast<ULONG_PTR>(text)), buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(length > 0 ? length : 0));
}

namespace {
// As the module loads, so that dialog templates may name the classes from the start.
[[maybe_unused]] const bool g_registered = (EnsureClasses(), true);
} // namespace

} // namespace comctl32

extern "C" {

void WINAPI InitCommonControls(void)
{
    comctl32::EnsureClasses();
}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    comctl32::EnsureClasses();
    return TRUE;
}

} // extern "C"
