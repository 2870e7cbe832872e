// A module whose DllMain refuses to attach.
#include "probe.h"

extern "C" WINEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    K32ProbeRecord("refuses", reason, instance);
    return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
