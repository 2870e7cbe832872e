// The code of the resource test module: nothing but its attach, which accepts.
#include <windef.h>

extern "C" WINEXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
