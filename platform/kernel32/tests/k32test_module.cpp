// A module that attaches and exports a function; its resources are k32test_module.rc.
#include "probe.h"

extern "C" WINEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    K32ProbeRecord("module", reason, instance);
    return TRUE;
}

extern "C" WINEXPORT int K32TestModuleAnswer()
{
    return 42;
}
