// A module that carries nothing but dlgview's test dialogs (its resource table).
#include <windef.h>

extern "C" WINEXPORT int DlgviewTestModule()
{
    return 1;
}
