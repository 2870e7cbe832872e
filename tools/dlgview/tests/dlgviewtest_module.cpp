// A module that carries nothing but dlgview's test dialogs (its resource table).
#include <windows.h>

extern "C" WINEXPORT int DlgviewTestModule()
{
    return 1;
}
